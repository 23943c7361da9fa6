#pragma once
// Character-level rules of the settings file: which bytes are blanks, how
// names are compared, and the three encodings a file may be in.
//
// Each file has one encoding, decided when it is read:
// - UTF-16LE or UTF-16BE when it starts with that byte order mark (FF FE or
//   FE FF, as Notepad writes them). Its text is held as generalized UTF-8
//   (lone surrogates kept as three-byte forms) so that the same byte rules
//   apply, and turned back into UTF-16 of the same byte order exactly.
// - UTF-8 when it starts with the UTF-8 byte order mark or is valid UTF-8
//   as a whole (plain ASCII included). A byte of a UTF-8 file that starts no
//   valid sequence (written there by an 8-bit program) reads as its
//   character of the 8-bit code page, so that it is not lost.
// - Otherwise the 8-bit code page of files written on Windows: the system's
//   ANSI code page on Windows (chosen in its region settings, "language for
//   non-Unicode programs"), Windows-1252 elsewhere.
// Every byte of an 8-bit file reads as one character and writes back as the
// same byte, so a value read and written back unchanged keeps its bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace IniText {

enum class Encoding : quint8 { EightBit, Utf8, Utf16Le, Utf16Be };

constexpr bool isUtf16(Encoding encoding) { return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be; }

// Blanks around names and values: space, tab, vertical tab, form feed and
// Ctrl-Z (the old end-of-file mark of DOS tools).
constexpr bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == 0x1A; }

QByteArrayView trimBlanks(QByteArrayView bytes);
QStringView trimBlanks(QStringView text);
// Up to the first zero character (a zero ends a name or a value).
QByteArrayView cutAtZero(QByteArrayView bytes);
QStringView cutAtZero(QStringView text);

// The form under which two names are the same: cut at a zero character,
// blanks removed, case folded.
QString nameKey(QStringView name);
// Whether the name spelt as `bytes` in a file of `encoding` has `key`
// (a nameKey()) as its name key. `bytes` is already cut and trimmed.
bool nameBytesHaveKey(QByteArrayView bytes, Encoding encoding, QStringView key);
// The name key of the name spelt as `bytes` in a file of `encoding`.
QString nameKeyOfBytes(QByteArrayView bytes, Encoding encoding);

// A 32-bit hash of a name key; nameKeyHash(nameKeyOfBytes(b, e)) equals
// nameBytesHash(b, e).
quint32 nameKeyHash(QStringView key);
quint32 nameBytesHash(QByteArrayView bytes, Encoding encoding);

// Text of a file (its held form, see above) to characters and back. encode()
// gives nothing when the encoding cannot hold a character of `text`.
QString decode(QByteArrayView bytes, Encoding encoding);
std::optional<QByteArray> encode(QStringView text, Encoding encoding);
// Whether encode() would give bytes.
bool canEncode(QStringView text, Encoding encoding);

inline constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF", 3);
inline constexpr QByteArrayView kUtf16LeBom("\xFF\xFE", 2);
inline constexpr QByteArrayView kUtf16BeBom("\xFE\xFF", 2);

// The UTF-16 encoding whose byte order mark starts `bytes`, if any.
std::optional<Encoding> utf16ByMark(QByteArrayView bytes);
// The byte order mark of a UTF-16 encoding.
QByteArrayView utf16Mark(Encoding encoding);

// A UTF-16 file's bytes after its byte order mark, as held text, and back,
// in the byte order of `encoding` (Utf16Le or Utf16Be). A last odd byte is
// no character: the caller keeps it apart and puts it back as it was.
QByteArray utf16ToHeld(QByteArrayView units, Encoding encoding);
QByteArray heldToUtf16(QByteArrayView held, Encoding encoding);

// Incremental UTF-8 check, fed the bytes of a file in order.
class Utf8Check
{
public:
    // Feeds one byte of 0x80 or above, or any byte while a sequence is open.
    void feed(uchar c);
    bool inSequence() const { return need_ != 0; }
    // Valid so far and no sequence left open.
    bool validAtEnd() const { return valid_ && need_ == 0; }
    bool valid() const { return valid_; }

private:
    bool valid_ = true;
    quint8 need_ = 0;
    uchar low_ = 0x80;
    uchar high_ = 0xBF;
};

} // namespace IniText
