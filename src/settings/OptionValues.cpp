#include "settings/OptionValues.h"

#include <charconv>
#include <cmath>
#include <limits>

std::int16_t optionValueFromText(const QString& text)
{
    // Leading blanks and one sign are ours to read; std::from_chars takes the
    // longest number that follows (digits, fraction, exponent) and stops at
    // the first character that cannot continue it. Characters outside Latin-1
    // become '?', which no number holds.
    const QByteArray bytes = text.toLatin1();
    const char* first = bytes.constData();
    const char* const last = first + bytes.size();
    while (first != last && (*first == ' ' || *first == '\t'))
        ++first;
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    // A second sign, or a word such as "inf" or "nan", is no number here.
    if (first == last || !((*first >= '0' && *first <= '9') || *first == '.'))
        return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // A number too large even for a double, or one beyond 16 bits after
    // rounding, is no value this program writes: it counts as 0, like junk.
    if (error != std::errc() || end == first || !std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(negative ? -value : value); // a half to the even neighbour
    if (rounded < std::numeric_limits<std::int16_t>::min() || rounded > std::numeric_limits<std::int16_t>::max())
        return 0;
    return static_cast<std::int16_t>(rounded);
}

QString optionValueText(std::int16_t value)
{
    return QString::number(value);
}
