/*
 * Converts the settings file's bytes between their stored form and text, and reduces names to keys
 * that can be compared and hashed. Bytes after a UTF-16 mark first pass through utf16ToHeld, so
 * the byte-wise trimming, cutting and name functions serve every encoding, and heldToUtf16 turns
 * them back for writing. Names have an ASCII path that works on bytes directly and a general path
 * that decodes and case-folds; both must agree, or a name would be hashed one way and compared
 * another. Nothing here keeps state between calls except a Utf8Check object, which its caller
 * feeds byte by byte.
 */
#include "settings/IniText.h"

#include "platform/EightBitText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>

namespace IniText {

using Modulo2::decodeEightBit;
using Modulo2::encodeEightBit;

namespace {

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// Takes a byte, so a wider character must be known to be below 0x80 before it is narrowed for this
// call.
char16_t lowerAscii(uchar c) { return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : char16_t(c); }

// The length of the valid UTF-8 sequence at `at`, or 0 when none starts there.
qsizetype utf8SequenceLength(QByteArrayView bytes, qsizetype at)
{
    // A fresh check for each call, since a Utf8Check that has failed never becomes valid again.
    Utf8Check check;
    qsizetype i = at;
    do {
        // The bytes ended inside a sequence, so a truncated character counts as no sequence at
        // all.
        if (i >= bytes.size())
            return 0;
        check.feed(uchar(bytes[i++]));
        if (!check.valid())
            return 0;
    } while (check.inSequence());
    return i - at;
}

// UTF-8 bytes as text, a leading U+FEFF kept: QString::fromUtf8 drops it
// as a byte order mark, which would take it from a name or a value (the
// file's own mark is taken off before its text gets here).
QString fromUtf8KeepingMark(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// UTF-8 text in which a byte that starts no valid sequence (one written
// into the file by an 8-bit program) reads as its character of the 8-bit
// code page, not as a replacement character that would lose it.
QString decodeUtf8(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    // Valid bytes collect in a run from here to i and are converted together. With 41 E9 42, E9
    // expects a continuation but meets 42, so "A" is emitted, E9 goes through the 8-bit code page,
    // and the run restarts at index 2 with "B".
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        if (uchar(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const qsizetype length = utf8SequenceLength(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        text += fromUtf8KeepingMark(bytes.sliced(runStart, i - runStart));
        text += decodeEightBit(bytes.sliced(i, 1));
        runStart = ++i;
    }
    // Each stray byte moves runStart to at least 1, so zero means that none was found and the
    // whole input converts in one step.
    if (runStart == 0)
        return fromUtf8KeepingMark(bytes);
    text += fromUtf8KeepingMark(bytes.sliced(runStart));
    return text;
}

quint32 finish(quint32 h)
{
    // Each step can be undone, so two different inputs never become equal here; the shifts carry
    // high bits down into the low ones.
    h ^= h >> 16;
    h *= 0x85EBCA6BU;
    h ^= h >> 13;
    h *= 0xC2B2AE35U;
    h ^= h >> 16;
    return h;
}

constexpr quint32 kFnvBasis = 2166136261U;
constexpr quint32 kFnvPrime = 16777619U;

// Accepts surrogate values too and gives them three bytes, which utf16ToHeld relies on: D83D alone
// becomes ED A0 BD.
void appendUtf8(QByteArray& out, quint32 cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

void appendUnit(QByteArray& out, char16_t unit, bool bigEndian)
{
    if (bigEndian) {
        out.append(char(unit >> 8));
        out.append(char(unit & 0xFF));
    } else {
        out.append(char(unit & 0xFF));
        out.append(char(unit >> 8));
    }
}

} // namespace

QByteArrayView trimBlanks(QByteArrayView bytes)
{
    // The second loop stops at begin, so input made only of blanks gives an empty view. The result
    // points into the caller's bytes, which must outlive it.
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlank(uchar(bytes[begin])))
        ++begin;
    while (end > begin && isBlank(uchar(bytes[end - 1])))
        --end;
    return bytes.sliced(begin, end - begin);
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin].unicode()))
        ++begin;
    while (end > begin && isBlank(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

QByteArrayView cutAtZero(QByteArrayView bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.first(zero);
}

QStringView cutAtZero(QStringView text)
{
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    return zero < 0 ? text : text.first(zero);
}

QString nameKey(QStringView name)
{
    // Cut first, then trimmed: blanks just before the zero character become trailing blanks only
    // after the cut.
    const QStringView trimmed = trimBlanks(cutAtZero(name));
    // One character outside ASCII sends the whole name through full case folding; below that,
    // lowering A to Z gives the same result.
    if (std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.unicode() >= 0x80; }))
        return trimmed.toString().toCaseFolded();
    QString key(trimmed.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    for (QChar c : trimmed)
        *out++ = lowerAscii(uchar(c.unicode()));
    return key;
}

// Neither cuts nor trims, so the bytes must already be cut and trimmed to give the same key as
// nameKey().
QString nameKeyOfBytes(QByteArrayView bytes, Encoding encoding) { return decode(bytes, encoding).toCaseFolded(); }

bool nameBytesHaveKey(QByteArrayView bytes, Encoding encoding, QStringView key)
{
    if (isAscii(bytes)) {
        // Lengths can be compared directly because each ASCII byte is one UTF-16 unit; this also
        // keeps key[i] in range below.
        if (bytes.size() != key.size())
            return false;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (lowerAscii(uchar(bytes[i])) != key[i].unicode())
                return false;
        }
        return true;
    }
    return nameKeyOfBytes(bytes, encoding) == key;
}

quint32 nameKeyHash(QStringView key)
{
    quint32 h = kFnvBasis;
    for (QChar c : key)
        h = (h ^ c.unicode()) * kFnvPrime;
    return finish(h);
}

quint32 nameBytesHash(QByteArrayView bytes, Encoding encoding)
{
    if (!isAscii(bytes))
        return nameKeyHash(nameKeyOfBytes(bytes, encoding));
    // Repeats the loop of nameKeyHash() on lowered bytes without building a string. A change to
    // one must be made to the other, or equal names would get different hashes.
    quint32 h = kFnvBasis;
    for (char c : bytes)
        h = (h ^ lowerAscii(uchar(c))) * kFnvPrime;
    return finish(h);
}

QString decode(QByteArrayView bytes, Encoding encoding)
{
    // Plain ASCII reads the same in every encoding and skips the converters.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    if (encoding == Encoding::EightBit)
        return decodeEightBit(bytes);
    if (encoding == Encoding::Utf8)
        return decodeUtf8(bytes);
    // UTF-16 files arrive here as held text, which is why a UTF-8 decoder reads them.
    return fromUtf8KeepingMark(bytes);
}

std::optional<QByteArray> encode(QStringView text, Encoding encoding)
{
    if (encoding == Encoding::EightBit)
        return encodeEightBit(text);
    // For a UTF-16 encoding this is held text as well, still to be passed through heldToUtf16()
    // before it is file content.
    return text.toUtf8();
}

bool canEncode(QStringView text, Encoding encoding)
{
    if (encoding != Encoding::EightBit)
        return true;
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return true;
    return encodeEightBit(text).has_value();
}

std::optional<Encoding> utf16ByMark(QByteArrayView bytes)
{
    if (bytes.startsWith(kUtf16LeBom))
        return Encoding::Utf16Le;
    if (bytes.startsWith(kUtf16BeBom))
        return Encoding::Utf16Be;
    return std::nullopt;
}

// Any encoding other than Utf16Be gets the little-endian mark, so callers should ask only for
// UTF-16 encodings.
QByteArrayView utf16Mark(Encoding encoding) { return encoding == Encoding::Utf16Be ? kUtf16BeBom : kUtf16LeBom; }

QByteArray utf16ToHeld(QByteArrayView units, Encoding encoding)
{
    QByteArray held;
    held.reserve(units.size() / 2 + units.size() / 8);
    // The division drops a last odd byte.
    const qsizetype count = units.size() / 2;
    const int low = encoding == Encoding::Utf16Be ? 1 : 0; // offset of a unit's low byte
    const auto unitAt = [&](qsizetype i) {
        return char16_t(uchar(units[2 * i + low]) | (uchar(units[2 * i + 1 - low]) << 8));
    };
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = unitAt(i);
        // A pair must become one four-byte sequence: D83D DE00 is U+1F600, held as F0 9F 98 80.
        // The bound is tested before the next unit is read.
        if (QChar::isHighSurrogate(unit) && i + 1 < count && QChar::isLowSurrogate(unitAt(i + 1))) {
            appendUtf8(held, QChar::surrogateToUcs4(unit, unitAt(i + 1)));
            ++i;
        } else {
            appendUtf8(held, unit); // a lone surrogate keeps its three-byte form
        }
    }
    return held;
}

QByteArray heldToUtf16(QByteArrayView held, Encoding encoding)
{
    const bool bigEndian = encoding == Encoding::Utf16Be;
    QByteArray out;
    // Two output bytes per held byte is the most needed, reached by ASCII; longer sequences take
    // less.
    out.reserve(held.size() * 2);
    const qsizetype size = held.size();
    for (qsizetype i = 0; i < size;) {
        const uchar lead = uchar(held[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (lead < 0x80) {
            appendUnit(out, lead, bigEndian);
            ++i;
            continue;
        }
        // Tested before the continuation bytes are read, so a sequence cut off by the end is not
        // read past it. Only one byte is skipped, and the next is looked at afresh.
        if ((lead & 0xC0) == 0x80 || i + length > size) {
            appendUnit(out, 0xFFFD, bigEndian); // not produced by this program's own conversions
            ++i;
            continue;
        }
        // Keeps the lead byte's payload: the mask is 1F, 0F or 07 for lengths 2, 3 and 4. C3 A9
        // gives 3, then (3 << 6) | 29 = E9.
        quint32 cp = lead & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k)
            cp = (cp << 6) | (uchar(held[i + k]) & 0x3F);
        if (cp >= 0x10000) {
            appendUnit(out, QChar::highSurrogate(cp), bigEndian);
            appendUnit(out, QChar::lowSurrogate(cp), bigEndian);
        } else {
            appendUnit(out, char16_t(cp), bigEndian);
        }
        i += length;
    }
    return out;
}

void Utf8Check::feed(uchar c)
{
    if (need_ == 0) {
        if (c < 0x80)
            return;
        if (c >= 0xC2 && c <= 0xDF) {
            // The bounds need no setting here, as they return to 80..BF after every continuation
            // byte.
            need_ = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need_ = 2;
            // The bounds narrow the second byte only. After E0 a value below A0 would be an
            // overlong form, and after ED one above 9F would be a surrogate.
            low_ = c == 0xE0 ? 0xA0 : 0x80;
            high_ = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need_ = 3;
            // Below 90 after F0 is again overlong; above 8F after F4 lies beyond U+10FFFF.
            low_ = c == 0xF0 ? 0x90 : 0x80;
            high_ = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            // Stray continuation bytes, C0 and C1 (always overlong) and F5 upwards end here;
            // valid_ is never set back to true.
            valid_ = false;
        }
        return;
    }
    if (c < low_ || c > high_) {
        valid_ = false;
        need_ = 0;
        low_ = 0x80;
        high_ = 0xBF;
        return;
    }
    --need_;
    low_ = 0x80;
    high_ = 0xBF;
}

} // namespace IniText
