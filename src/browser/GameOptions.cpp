#include "browser/GameOptions.h"

#include "platform/FileNameResolver.h"
#include "platform/PathRules.h"
#include "settings/IniFile.h"
#include "settings/IniText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace Modulo1 {

namespace {

// The keys in the value order, the order in which both save operations take
// their eight texts.
constexpr std::array<const char*, 8> kValueOrderKeys = {"ScanLines", "NoSound", "FM",    "Joystick",
                                                        "Sync",      "Frame",   "Rotate", "VideoMode"};
enum ValuePosition { ScanLines, NoSound, FM, Joystick, Sync, Frame, Rotate, VideoMode };

// SaveOptionsGame writes its keys in this order (as positions of the value order).
constexpr std::array<int, 8> kSaveOneOrder = {VideoMode, Sync, ScanLines, Frame, Joystick, NoSound, Rotate, FM};

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The longest prefix of `text` (after leading blanks) that reads as a decimal
// number: sign, digits, optional fraction, optional exponent. Empty when the
// text does not start with a number.
std::string numberPrefix(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;

    std::string number;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-'))
            number += '-';
        ++i;
    }
    bool anyDigit = false;
    while (i < n && isAsciiDigit(text[i])) {
        number += char(text[i].unicode());
        anyDigit = true;
        ++i;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        std::string fraction = ".";
        qsizetype j = i + 1;
        while (j < n && isAsciiDigit(text[j]))
            fraction += char(text[j++].unicode());
        if (fraction.size() > 1 || anyDigit) {
            anyDigit = anyDigit || fraction.size() > 1;
            number += fraction;
            i = j;
        }
    }
    if (!anyDigit)
        return {};
    // An exponent counts only when digits follow it ("1e" is the number 1).
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        std::string exponent = "e";
        qsizetype j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            exponent += char(text[j++].unicode());
        const std::size_t signLength = exponent.size();
        while (j < n && isAsciiDigit(text[j]))
            exponent += char(text[j++].unicode());
        if (exponent.size() > signLength)
            number += exponent;
    }
    return number;
}

} // namespace

std::int16_t optionValueFromText(const QString& text)
{
    const std::string number = numberPrefix(text);
    if (number.empty())
        return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A number too large even for a double, or one beyond 16 bits after
    // rounding, is no value this program writes: it counts as 0, like junk.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(value); // to nearest, a half to the even neighbour
    if (rounded < std::numeric_limits<std::int16_t>::min() || rounded > std::numeric_limits<std::int16_t>::max())
        return 0;
    return static_cast<std::int16_t>(rounded);
}

QString optionValueText(std::int16_t value)
{
    return QString::number(value);
}

QStringList valuesInValueOrder(const OptionValues& v)
{
    return {optionValueText(v.ScanLines), optionValueText(v.NoSound), optionValueText(v.FM),
            optionValueText(v.Joystick),  optionValueText(v.Sync),    optionValueText(v.Frame),
            optionValueText(v.Rotate),    optionValueText(v.VideoMode)};
}

OptionValues fromValueOrder(const QStringList& values)
{
    const auto at = [&values](int position) { return optionValueFromText(values.value(position)); };
    OptionValues v;
    v.ScanLines = at(ScanLines);
    v.NoSound = at(NoSound);
    v.FM = at(FM);
    v.Joystick = at(Joystick);
    v.Sync = at(Sync);
    v.Frame = at(Frame);
    v.Rotate = at(Rotate);
    v.VideoMode = at(VideoMode);
    return v;
}

OptionValues readGameOptions(const QString& game, const QString& settingsFile)
{
    const auto read = [&](const char* key) {
        return optionValueFromText(ReadIni(game, QLatin1String(key), settingsFile));
    };
    // The loader's order; the joystick key is asked for as "JoyStick" and
    // found as "Joystick" because key names match without regard to case.
    OptionValues v;
    v.VideoMode = read("VideoMode");
    v.FM = read("FM");
    v.Sync = read("Sync");
    v.Joystick = read("JoyStick");
    v.Frame = read("Frame");
    v.NoSound = read("NoSound");
    v.Rotate = read("Rotate");
    v.ScanLines = read("ScanLines");
    return v;
}

bool sharesTheFolderSection(const QString& section)
{
    static const QString folderSection = IniText::nameKey(u"Path");
    return IniText::nameKey(section) == folderSection;
}

IniWriteResult SaveOptionsGame(const QString& section, const QStringList& values, const QString& settingsFile)
{
    IniBatch batch(settingsFile);
    for (int position : kSaveOneOrder)
        batch.writeKey(section, QLatin1String(kValueOrderKeys[position]), values.value(position, QStringLiteral("0")));
    return batch.commit();
}

IniWriteResult SaveOptionsAllGames(const QStringList& games, const QStringList& values, bool firstRun,
                                   const QString& settingsFile)
{
    if (games.isEmpty())
        return IniWriteResult::unchanged();

    std::vector<std::pair<QString, QString>> entries;
    entries.reserve(kValueOrderKeys.size());
    for (std::size_t position = 0; position < kValueOrderKeys.size(); ++position)
        entries.emplace_back(QLatin1String(kValueOrderKeys[position]),
                             values.value(int(position), QStringLiteral("0")));

    IniBatch batch(settingsFile);
    for (const QString& game : games) {
        // A game named Path shares its section with the three folders: it is
        // merged key by key, so a whole-section write can never drop them.
        if (firstRun && !sharesTheFolderSection(game)) {
            batch.writeSection(game, entries);
        } else {
            for (const auto& [key, value] : entries)
                batch.writeKey(game, key, value);
        }
    }
    return batch.commit();
}

QString findScreenshot(const QString& screenshotFolder, const QString& game)
{
    static const std::array<QString, 3> extensions = {QStringLiteral(".bmp"), QStringLiteral(".gif"),
                                                      QStringLiteral(".jpg")};
    for (const QString& extension : extensions) {
        const QString candidate = Modulo2::resolvePath(screenshotFolder, game + extension);
        if (Modulo2::isOrdinaryFile(candidate))
            return candidate;
    }
    return {};
}

} // namespace Modulo1
