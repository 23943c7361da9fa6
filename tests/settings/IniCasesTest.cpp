// The settings operations as a table: the file before, one operation, the
// value read back afterwards and the exact bytes of the file afterwards.

#include "settings/IniCache.h"
#include "settings/IniFile.h"
#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Modulo1;

namespace {

// Literals that may hold zero characters.
template <size_t N> QByteArray bytes(const char (&literal)[N]) { return QByteArray(literal, N - 1); }
// The array length N counts the zero that ends the literal, so N - 1 units are taken and zeros
// written inside it survive. For u"b\0c" N is 4 and the string has 3 units; a conversion that
// looks for the end by itself would stop after "b". An item list such as u"a=1\0" therefore keeps
// its one written zero.
template <size_t N> QString text(const char16_t (&literal)[N]) { return QStringView(literal, N - 1).toString(); }

// Read performs no operation at all: such a row consists only of the read that follows in the
// test, and it also proves that reading leaves the file alone.
enum class Op { Read, Write, WriteSection };

// One row of the table. The rows are built through read(), write() and writeSection() below, which
// put their arguments in this field order and work out noFileAfter.
struct IniCase
{
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only what GoogleTest accepts there: letters, digits and underscores.
    const char* name;
    // A set but zero-length value is a different start from no value: then an empty file is
    // written before the operation.
    std::optional<QByteArray> before; // no file when empty
    Op op;
    QString section;
    // In a section write the operation itself never sees this key. It only picks the entry to look
    // at afterwards, which may be one that should have disappeared, as "old" in
    // SectionWriteReplacesEveryKey.
    QString key;   // also the key read back after a section write
    QString value; // the items of a section write
    QString expectedRead;
    // Unset means that the bytes of `before` are expected again, so a refused or needless write is
    // checked to the byte as well.
    std::optional<QByteArray> after; // the file unchanged when empty
    // Looked at before `after`: when true, the file must not exist and no bytes are compared.
    bool noFileAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IniCase. Without it a failing row would be printed as a dump of the object's raw bytes.
void PrintTo(const IniCase& c, std::ostream* out) { *out << c.name; }

// Same value as kUnchanged, under a name that suits the start of a row. A refused write also
// passes it as the end, where together with a missing start it means that still no file exists.
const std::optional<QByteArray> kNoFile;
const std::optional<QByteArray> kUnchanged;

// Builds a row without an operation. The bytes afterwards are fixed to "unchanged", so a read that
// tidied up the file would fail its row.
IniCase read(const char* name, std::optional<QByteArray> before, const QString& section, const QString& key,
             const QString& expected)
{
    // Reading a missing file must not create it, so a row that starts without a file also has to
    // end without one.
    const bool noFile = !before;
    return IniCase{name, std::move(before), Op::Read, section, key, QString(), expected, kUnchanged, noFile};
}

// `expected` is what a read returns after the write, which need not be `value`: a refused write
// still reads the old value, and a value given in quotes reads back without them.
IniCase write(const char* name, std::optional<QByteArray> before, const QString& section, const QString& key,
              const QString& value, const QString& expected, std::optional<QByteArray> after)
{
    // Both sides unset is the refused write on a missing file: nothing may be created, not even an
    // empty file. With only `after` unset the row expects the old bytes; with only `before` unset
    // it expects a new file.
    const bool noFile = !before && !after;
    return IniCase{name, std::move(before), Op::Write, section, key, value, expected, std::move(after), noFile};
}

// Items come before the key to read back here, while IniCase holds the key first, so the two
// change places in the initialiser below.
IniCase writeSection(const char* name, std::optional<QByteArray> before, const QString& section, const QString& items,
                     const QString& readKey, const QString& expected, std::optional<QByteArray> after)
{
    // The last field is fixed to false, so a row that starts from kNoFile has to give the bytes it
    // expects afterwards. Otherwise the test would look for a file with no content instead of no
    // file.
    return IniCase{name, std::move(before), Op::WriteSection, section, readKey, items, expected, std::move(after), false};
}

// A UTF-16LE file with its byte order mark, from UTF-8 text.
QByteArray utf16(const QByteArray& utf8)
{
    // Going through QString gives the UTF-16 units to write out, surrogate pairs included, while
    // the table rows stay readable as ordinary UTF-8 literals.
    const QString text = QString::fromUtf8(utf8);
    QByteArray out("\xFF\xFE", 2);
    // Steps through 16-bit units, not characters: a character outside the basic plane passes as
    // its two halves in order and takes four bytes.
    for (QChar c : text) {
        // Low byte first, which is what makes it little-endian: É is 0x00C9 and becomes C9 00.
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Longer than the 254 characters a read returns, so it shows the cut. The strings here must stay
// above kCases, because objects at namespace scope in one file are initialised from top to bottom
// and the table copies them.
const QString k300 = QString(300, u'v');
// One character, but two UTF-16 units and four UTF-8 bytes. That difference tells a limit counted
// in characters from one counted in units or bytes.
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");
const QString kEte = QString::fromUtf8("été");
// The section is stored in capitals and its key in small letters. Asking for "CLÉ" finds "clé"
// only if case folding reaches beyond ASCII; É is the two bytes C3 89 here.
const QByteArray kEteFile = bytes("[\xC3\x89T\xC3\x89]\r\ncl\xC3\xA9=1\r\n");

// Two rows worth tracing. CutCountsCharactersNotUnits stores 253 é and 3 emoji, 256 characters;
// the cut at 254 leaves 253 é and one whole emoji, which is 255 units. LongValueWrittenBackCut
// writes the 254 characters that a read already returns, yet the file changes, because the line
// held 300: reading the same is not enough when the stored value was cut. Literals with zeros
// inside must go through bytes() or text(), or they end at the first zero.
const IniCase kCases[] = {
    // Reading.
    read("MissingFileReadsEmpty", kNoFile, "Path", "Rage", ""),
    read("LowerCaseNamesMatch", bytes("[path]\r\nrage=C:\\EMU\\\r\n"), "Path", "Rage", "C:\\EMU\\"),
    read("JoyStickFindsJoystick", bytes("[GAME]\r\nJoystick=1\r\n"), "GAME", "JoyStick", "1"),
    read("EmptyValueReadsEmpty", bytes("[Path]\r\nBmp=\r\n"), "Path", "Bmp", ""),
    read("MissingKeyReadsEmpty", bytes("[Path]\r\nBmp=x\r\n"), "Path", "Rage", ""),
    read("MissingSectionReadsEmpty", bytes("[Path]\r\nBmp=x\r\n"), "Game", "Bmp", ""),
    read("BlanksAroundNamesAndValues", bytes("[ Path\t]\r\n\t Rage \t=  x y \t\r\n"), " Path ", "Rage\t", "x y"),
    read("DoubleQuotesRemoved", bytes("[A]\r\nk= \"C:\\A B\\\" \r\n"), "A", "k", "C:\\A B\\"),
    read("SingleQuotesRemoved", bytes("[A]\r\nk='x'\r\n"), "A", "k", "x"),
    read("UnmatchedQuotesKept", bytes("[A]\r\nk=\"x'\r\n"), "A", "k", "\"x'"),
    read("LoneQuoteKept", bytes("[A]\r\nk=\"\r\n"), "A", "k", "\""),
    read("ValueCutTo254", "[A]\r\nk=" + k300.toUtf8() + "\r\n", "A", "k", k300.left(254)),
    // A character outside the basic plane counts once and is never split.
    read("CutCountsCharactersNotUnits", "[A]\r\nk=" + (QString(253, u'é') + kEmoji.repeated(3)).toUtf8(), "A", "k",
         QString(253, u'é') + kEmoji),
    read("NonAsciiNamesFolded", kEteFile, kEte.toUpper(), QString::fromUtf8("CLÉ"), "1"),
    read("FirstDuplicateSectionWins", bytes("[A]\r\nk=1\r\n[a]\r\nk=2\r\nj=3\r\n"), "A", "k", "1"),
    read("KeysOfLaterDuplicateSectionIgnored", bytes("[A]\r\nk=1\r\n[a]\r\nj=3\r\n"), "A", "j", ""),
    read("FirstDuplicateKeyWins", bytes("[A]\r\nk=1\r\nK=2\r\n"), "A", "k", "1"),
    read("LineFeedOnly", bytes("[A]\nx=0\nk=1\n"), "A", "k", "1"),
    read("LoneCarriageReturn", bytes("[A]\rx=0\rk=1\r"), "A", "k", "1"),
    read("LastLineWithoutEnd", bytes("[A]\r\nk=1"), "A", "k", "1"),
    read("CommentIsNoKey", bytes("[A]\r\n;k=1\r\n"), "A", ";k", ""),
    read("KeyBeforeAnySectionIgnored", bytes("k=1\r\n[A]\r\n"), "A", "k", ""),
    read("ValueKeepsLaterEquals", bytes("[A]\r\nk=a=b\r\n"), "A", "k", "a=b"),
    read("ValueEndsAtZero", bytes("[A]\r\nk=ab\0cd\r\n"), "A", "k", "ab"),
    read("ZeroBytesElsewhereHarmless", bytes("\0\0[\0\r\n[A]\r\n\0junk\r\nk=1\r\n"), "A", "k", "1"),
    read("ByteOrderMarkSkipped", bytes("\xEF\xBB\xBF[Path]\r\nRage=x\r\n"), "Path", "Rage", "x"),
    read("HeaderWithTrailingText", bytes("[A] ; note\r\nk=1\r\n"), "A", "k", "1"),
    read("UnclosedHeaderIsNoSection", bytes("[A\r\nk=1\r\n"), "A", "k", ""),
    read("EmptyNamesReadEmpty", bytes("[]\r\n=1\r\n"), "", "", ""),

    // WriteIni.
    write("WriteCreatesFile", kNoFile, "Path", "Rage", "x", "x", bytes("[Path]\r\nRage=x\r\n")),
    write("WriteChangesOnlyThatKey", bytes("[Path]\r\nRage=a\r\nRoms=b\r\nBmp=c\r\n"), "Path", "Roms", "z", "z",
          bytes("[Path]\r\nRage=a\r\nRoms=z\r\nBmp=c\r\n")),
    write("WriteKeepsTheFilesSpelling", bytes("[path]\r\n  rage = a\r\n"), "Path", "Rage", "b", "b",
          bytes("[path]\r\nrage=b\r\n")),
    write("WriteAddsKeyBeforeTrailingBlanks", bytes("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"), "a", "z", "3", "3",
          bytes("[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n")),
    write("WriteAddsKeyToEmptySection", bytes("[A]\r\n[B]\r\n"), "A", "k", "1", "1", bytes("[A]\r\nk=1\r\n[B]\r\n")),
    // A new section follows the last line directly, as Windows writes it; the
    // lines before it keep their bytes.
    write("WriteAppendsSection", bytes("[A]\r\nx=1\r\n"), "B", "y", "2", "2", bytes("[A]\r\nx=1\r\n[B]\r\ny=2\r\n")),
    write("SectionAfterBlankLinesKeepsThem", bytes("[A]\r\nx=1\r\n\r\n\n"), "B", "y", "2", "2",
          bytes("[A]\r\nx=1\r\n\r\n\n[B]\r\ny=2\r\n")),
    write("SectionAfterLineFeedEndKeepsIt", bytes("[A]\nx=1\n"), "B", "y", "2", "2", bytes("[A]\nx=1\n[B]\r\ny=2\r\n")),
    write("SectionAfterCommentOnlyFile", bytes("; mine"), "B", "y", "2", "2", bytes("; mine\r\n[B]\r\ny=2\r\n")),
    write("WriteAfterLastLineWithoutEnd", bytes("[A]\r\nx=1"), "A", "y", "2", "2", bytes("[A]\r\nx=1\r\ny=2\r\n")),
    write("SectionAfterLastLineWithoutEnd", bytes("[A]\r\nx=1"), "B", "y", "2", "2",
          bytes("[A]\r\nx=1\r\n[B]\r\ny=2\r\n")),
    write("KeyAfterHeaderWithoutEnd", bytes("[A]"), "A", "k", "1", "1", bytes("[A]\r\nk=1\r\n")),
    write("UntouchedLinesKeepTheirEnds", bytes("; c\n[A]\nx=1\ny=2\rz=3"), "A", "x", "5", "5",
          bytes("; c\n[A]\nx=5\r\ny=2\rz=3")),
    write("ForeignLinesKeptByteForByte", bytes("junk line \t\r\n[A]\r\n; comment\r\n  x = 1  \r\n!!@#\r\n\r\n"), "A", "x",
          "2", "2", bytes("junk line \t\r\n[A]\r\n; comment\r\nx=2\r\n!!@#\r\n\r\n")),
    write("WriteGoesToFirstDuplicate", bytes("[A]\r\nk=1\r\nk=2\r\n[a]\r\nk=3\r\n"), "A", "k", "9", "9",
          bytes("[A]\r\nk=9\r\nk=2\r\n[a]\r\nk=3\r\n")),
    write("SameValueLeavesFile", bytes("[A]\nk=1\n"), "A", "k", "1", "1", kUnchanged),
    // Files of other writers: the same value in their own spelling stays.
    write("SameValueWithBlanksLeavesFile", bytes("[Path]\r\nRage = C:\\Emu\\ \t\r\n"), "Path", "Rage", "C:\\Emu\\",
          "C:\\Emu\\", kUnchanged),
    write("SameValueInQuotesLeavesFile", bytes("[A]\r\nk=\"1\"\r\n"), "A", "k", "1", "1", kUnchanged),
    write("SameEmptyValueWithoutEqualsLeavesFile", bytes("[A]\r\nSync\r\n"), "A", "sync", "", "", kUnchanged),
    write("SameValueBeforeAZeroLeavesFile", bytes("[A]\r\nk=1\0junk\r\n"), "A", "k", "1", "1", kUnchanged),
    read("Utf8BomFileWithAnAnsiByteInASectionName", bytes("\xEF\xBB\xBF[\xC9T\xC9]\r\nk=1\r\n"), QString::fromUtf8("été"),
         "K", "1"),
    write("Utf8BomFileWithAnAnsiByteKeepsItsValue", bytes("\xEF\xBB\xBF[Path]\r\nRage=C:\\\xC9\\\r\n"), "Path", "Rage",
          QString::fromUtf8("C:\\É\\"), QString::fromUtf8("C:\\É\\"), kUnchanged),
    write("Utf8BomFileWithAnAnsiByteTakesANewKey", bytes("\xEF\xBB\xBF[Path]\r\nRage=C:\\\xC9\\\r\n"), "Path", "Bmp",
          QString::fromUtf8("É"), QString::fromUtf8("É"),
          bytes("\xEF\xBB\xBF[Path]\r\nRage=C:\\\xC9\\\r\nBmp=\xC3\x89\r\n")),
    write("LongValueWrittenBackCut", bytes("[A]\r\nk=") + QByteArray(300, 'v') + "\r\n", "A", "k", QString(254, u'v'),
          QString(254, u'v'), bytes("[A]\r\nk=") + QByteArray(254, 'v') + "\r\n"),
    write("ValueWrittenAsGiven", bytes("[A]\r\n"), "A", "k", " \"q\" ", "q", bytes("[A]\r\nk= \"q\" \r\n")),
    write("NamesTrimmedOnWrite", kNoFile, " B\t", " k ", "1", "1", bytes("[B]\r\nk=1\r\n")),
    write("NonAsciiWrite", kEteFile, kEte.toUpper(), QString::fromUtf8("CLÉ"), QString::fromUtf8("ü"),
          QString::fromUtf8("ü"), bytes("[\xC3\x89T\xC3\x89]\r\ncl\xC3\xA9=\xC3\xBC\r\n")),
    write("LineBreakInValueRefused", bytes("[Path]\r\nRage=a\r\n"), "Path", "Rage", "b\r\n[Path]", "a", kUnchanged),
    write("ZeroInValueRefused", bytes("[A]\r\nk=a\r\n"), "A", "k", text(u"b\0c"), "a", kUnchanged),
    write("EqualsInKeyRefused", kNoFile, "A", "k=j", "1", "", kNoFile),
    write("BracketKeyRefused", kNoFile, "A", "[B]", "1", "", kNoFile),
    write("EmptySectionRefused", kNoFile, " ", "k", "1", "", kNoFile),

    // WriteIniSection.
    writeSection("SectionWriteCreatesFile", kNoFile, "G", text(u"ScanLines=0\0NoSound=1\0"), "NoSound", "1",
                 bytes("[G]\r\nScanLines=0\r\nNoSound=1\r\n")),
    writeSection("SectionWriteOfValuesReadAsTheyAreLeavesFile", bytes("[G]\r\nscanlines = 0\r\nNoSound=\"1\"\r\n"), "G",
                 text(u"ScanLines=0\0NoSound=1\0"), "NoSound", "1", kUnchanged),
    writeSection("SectionWriteOfOtherValuesInOtherSpelling", bytes("[G]\r\nscanlines = 0\r\nNoSound=\"1\"\r\n"), "G",
                 text(u"ScanLines=0\0NoSound=0\0"), "NoSound", "0", bytes("[G]\r\nScanLines=0\r\nNoSound=0\r\n")),
    writeSection("SectionWriteReplacesEveryKey", bytes("[G]\r\nold=1\r\nSync=1\r\n[H]\r\nx=1\r\n"), "g",
                 text(u"Sync=0\0Frame=1\0"), "old", "", bytes("[G]\r\nSync=0\r\nFrame=1\r\n[H]\r\nx=1\r\n")),
    writeSection("SectionWriteKeepsComments", bytes("[G]\r\n; top\r\na=1\r\n; mid\r\nb=2\r\n\r\n[H]\r\n"), "G",
                 text(u"c=3\0"), "c", "3", bytes("[G]\r\n; top\r\nc=3\r\n; mid\r\n\r\n[H]\r\n")),
    writeSection("SectionWriteIntoSectionWithoutKeys", bytes("[G]\r\n; only\r\n\r\n[H]\r\n"), "G", text(u"a=1\0"), "a",
                 "1", bytes("[G]\r\n; only\r\na=1\r\n\r\n[H]\r\n")),
    writeSection("SectionWriteAppendsSection", bytes("[Path]\r\nRage=x\r\n"), "G", text(u"a=1\0"), "a", "1",
                 bytes("[Path]\r\nRage=x\r\n[G]\r\na=1\r\n")),
    writeSection("ItemsEndAtEmptyItem", kNoFile, "G", text(u"a=1\0\0b=2\0"), "b", "", bytes("[G]\r\na=1\r\n")),
    writeSection("ItemWithoutEqualsSkipped", kNoFile, "G", text(u"junk\0a=1\0"), "a", "1", bytes("[G]\r\na=1\r\n")),
    writeSection("ItemsWithoutFinalZero", kNoFile, "G", text(u"a=1\0b=2"), "b", "2", bytes("[G]\r\na=1\r\nb=2\r\n")),
    writeSection("NoItemsEmptiesSection", bytes("[G]\r\na=1"), "G", "", "a", "", bytes("[G]\r\n")),
    writeSection("SameEntriesLeaveFile", bytes("[G]\na=1\r\nb=2"), "G", text(u"a=1\0b=2\0"), "b", "2", kUnchanged),
    writeSection("SectionWriteGoesToFirstDuplicate", bytes("[G]\r\na=1\r\n[g]\r\na=2\r\n"), "G", text(u"b=1\0"), "a", "",
                 bytes("[G]\r\nb=1\r\n[g]\r\na=2\r\n")),
    writeSection("SectionWriteKeepsJunkAtEnd", bytes("[G]\r\na=1\r\n[junk"), "G", text(u"a=2\0"), "a", "2",
                 bytes("[G]\r\na=2\r\n[junk")),
    writeSection("UnstorableItemSkipped", kNoFile, "G", text(u"a\r\n[X]=1\0b=2\0"), "b", "2", bytes("[G]\r\nb=2\r\n")),

    // Files written on Windows in its 8-bit code page (Windows-1252 here):
    // not valid UTF-8, so every byte is one character and goes back as itself.
    read("AnsiValue", bytes("[Path]\r\nRage=C:\\Jeux\\\xC9mulateur\\\r\n"), "Path", "Rage",
         QString::fromUtf8("C:\\Jeux\\Émulateur\\")),
    read("AnsiHighRange", bytes("[A]\r\nk=\x80\x8A\x9F\x81\xE9\r\n"), "A", "k", QString::fromUtf8("€ŠŸ\u0081é")),
    read("AnsiSpellingsAreTwoSections", bytes("[\xC9T\xC9]\r\nk=1\r\n[\xC8T\xC8]\r\nk=2\r\n"),
         QString::fromUtf8("ÈTÈ"), "k", "2"),
    read("AnsiNamesFolded", bytes("[\xE9t\xE9]\r\nk=1\r\n"), QString::fromUtf8("ÉTÉ"), "K", "1"),
    // One stray byte makes the whole file 8-bit, a name spelt in UTF-8 too.
    read("OneInvalidByteMakesTheFileAnsi", bytes("[A]\r\nk=\xC3\xA9\r\nj=\xFF\r\n"), "A", "k",
         QString::fromUtf8("Ã©")),
    read("Utf8BomWinsOverInvalidBytes", bytes("\xEF\xBB\xBF[A]\r\nk=\xC3\xA9\r\nj=\xFF\r\n"), "A", "k",
         QString::fromUtf8("é")),
    read("Utf16Read", utf16("[Path]\r\nRage=C:\\É\\\r\n"), "path", "rage", QString::fromUtf8("C:\\É\\")),
    read("Utf16OutsideTheBasicPlane", utf16("[A]\r\nk=\xF0\x9F\x98\x80\r\n"), "A", "k", kEmoji),
    // Blanks: also vertical tab, form feed and Ctrl-Z.
    read("OtherBlanksAroundNames", bytes("[\vGame\f]\r\n\x1Ak\x1A=\f1\v\r\n\x1A"), "game", "K", "1"),
    read("OtherBlanksAroundCallersNames", bytes("[Game]\r\nk=1\r\n"), "\x1AGame\v", "\fk", "1"),
    // A line without "=" in a section is a key with an empty value.
    read("KeyWithoutEqualsHidesALaterOne", bytes("[A]\r\nk\r\nk=1\r\n"), "A", "k", ""),
    read("KeyWithoutEqualsIsAKey", bytes("[A]\r\n  Sync \r\n"), "A", "sync", ""),
    // A zero character ends a name or a value; quotes around the rest go.
    read("ZeroEndsKeyName", bytes("[A]\r\nk\0junk=1\r\n"), "A", "k", "1"),
    read("ZeroEndsSectionName", bytes("[A\0B]\r\nk=1\r\n"), "a", "k", "1"),
    read("ZeroThenQuotesRemoved", bytes("[A]\r\nk= \"x\" \0tail\"\r\n"), "A", "k", "x"),
    read("ZeroInsideQuotesKeepsTheFirst", bytes("[A]\r\nk=\"x\0y\"\r\n"), "A", "k", "\"x"),

    write("AnsiValueWrittenInTheCodePage", bytes("[Path]\r\nRage=C:\\\xC9\\\r\n"), "Path", "Bmp",
          QString::fromUtf8("D:\\Ç\\"), QString::fromUtf8("D:\\Ç\\"),
          bytes("[Path]\r\nRage=C:\\\xC9\\\r\nBmp=D:\\\xC7\\\r\n")),
    write("AnsiValueWrittenBackUnchanged", bytes("[Path]\r\nRage=C:\\\x80\xC9\r\n"), "Path", "Rage",
          QString::fromUtf8("C:\\€É"), QString::fromUtf8("C:\\€É"), kUnchanged),
    write("AnsiOtherSpellingAddsASection", bytes("[\xC9T\xC9]\r\nk=1\r\n"), QString::fromUtf8("ÈTÈ"), "k", "2", "2",
          bytes("[\xC9T\xC9]\r\nk=1\r\n[\xC8T\xC8]\r\nk=2\r\n")),
    write("AnsiCannotHoldTheText", bytes("[A]\r\nk=\xC9\r\n"), "A", "k", QString::fromUtf8("日本"),
          QString::fromUtf8("É"), kUnchanged),
    // The last byte that is no UTF-8 overwritten: the rest would read as UTF-8
    // ("Ã©" as "é"), so the file is turned into UTF-8 and reads as before.
    write("AnsiFileThatWouldReadAsUtf8BecomesUtf8", bytes("[A]\r\nk=\xC9\r\nj=\xC3\xA9\r\n"), "A", "k", "x", "x",
          bytes("[A]\r\nk=x\r\nj=\xC3\x83\xC2\xA9\r\n")),
    write("Utf16WrittenBackAsUtf16", utf16("[A]\r\nk=1\r\n; ü\r\n"), "A", "k", QString::fromUtf8("é"),
          QString::fromUtf8("é"), utf16("[A]\r\nk=é\r\n; ü\r\n")),
    write("Utf16NewSection", utf16("[A]\r\nk=1"), "B", "j", "2", "2", utf16("[A]\r\nk=1\r\n[B]\r\nj=2\r\n")),
    write("Utf16OddLastByteKept", utf16("[A]\r\nk=1\r\n") + "\x41", "A", "k", "2", "2",
          utf16("[A]\r\nk=2\r\n") + "\x41"),
    write("OtherBlanksFindTheSection", bytes("[ Game\v]\r\n\fk=1\r\n"), "Game", "k", "2", "2",
          bytes("[ Game\v]\r\nk=2\r\n")),
    write("CtrlZLastLineIsBlank", bytes("[A]\r\nk=1\r\n\x1A"), "A", "j", "2", "2", bytes("[A]\r\nk=1\r\nj=2\r\n\x1A")),
    write("KeyWithoutEqualsFilledInPlace", bytes("[A]\r\n Sync\r\nx=1\r\nSync=0\r\n"), "A", "sync", "1", "1",
          bytes("[A]\r\nSync=1\r\nx=1\r\nSync=0\r\n")),
    write("ZeroEndedKeyRewrittenByItsName", bytes("[A]\r\nk\0junk=1\r\n"), "A", "k", "2", "2", bytes("[A]\r\nk=2\r\n")),
    writeSection("SectionWriteDropsKeyWithoutEquals", bytes("[G]\r\na=1\r\njunk\r\n; note\r\n"), "G",
                 text(u"a=2\0"), "junk", "", bytes("[G]\r\na=2\r\n; note\r\n")),
    // U+FEFF inside a name or a value is a character like any other; only the
    // file's first bytes can be its byte order mark.
    write("MarkCharacterStartingANewSection", bytes("[A]\r\nk=1\r\n"), text(u"\ufeffme"), "Rage", "*", "*",
          bytes("[A]\r\nk=1\r\n[\xEF\xBB\xBFme]\r\nRage=*\r\n")),
    read("MarkCharacterStartingAValue", bytes("\xEF\xBB\xBF[A]\r\nk=\xEF\xBB\xBFx\r\n"), "A", "k",
         text(u"\ufeffx")),
    read("MarkCharacterAfterAnEightBitByte", bytes("\xEF\xBB\xBF[A]\r\nk=\xC3\xA9\xE9\xEF\xBB\xBFx\r\n"), "A", "k",
         text(u"\u00e9\u00e9\ufeffx")),
    writeSection("AnsiSectionWrite", bytes("[\xC9T\xC9]\r\nk=\xE9\r\n"), QString::fromUtf8("été"),
                 text(u"k=\u00e0\0"), "k", QString::fromUtf8("à"),
                 bytes("[\xC9T\xC9]\r\nk=\xE0\r\n")),
};

// Holds no state of its own. Each row makes its own folder inside the test body, so rows cannot
// see each other's files and may run in any order.
class IniCases : public ::testing::TestWithParam<IniCase>
{
};

// Sets up the file, runs the one operation, reads the value twice and then compares the bytes. The
// bytes come last, so they also cover anything the two reads might have done to the file.
TEST_P(IniCases, FileAndValueAfterwards)
{
    const IniCase& c = GetParam();
    TempFolder folder;
    const QString file = folder.path() + "RAGE.INI";
    // Without a start the path is left pointing at nothing, which is how the rows for missing
    // files differ from those for empty ones.
    if (c.before)
        folder.write("RAGE.INI", *c.before);

    // Results of the writes are not looked at here: a refused write is recognised by its effect
    // alone, the old value and the old bytes.
    switch (c.op) {
    case Op::Read:
        break;
    case Op::Write:
        WriteIni(c.section, c.key, c.value, file);
        break;
    case Op::WriteSection:
        // The value field carries the whole item list, "name=value" items separated by zero
        // characters. An empty item ends the list early, as ItemsEndAtEmptyItem shows.
        WriteIniSection(c.section, c.value, file);
        break;
    }
    // May be answered from the document the write left in the cache. A write that saved the right
    // bytes but kept a wrong document in memory would fail here and pass the second read.
    EXPECT_EQ(ReadIni(c.section, c.key, file), c.expectedRead);
    // Again from a fresh parse: the cached document and the file agree.
    IniCache::instance().clear();
    EXPECT_EQ(ReadIni(c.section, c.key, file), c.expectedRead);

    // Settled before any bytes are compared, because a missing file and an empty one should not
    // count as the same result.
    if (c.noFileAfter) {
        EXPECT_FALSE(QFile::exists(file));
    } else {
        // Falls back from the bytes given for afterwards to those from before. The last fallback,
        // an empty array, only serves a row that has neither.
        const QByteArray expected = c.after ? *c.after : c.before.value_or(QByteArray());
        // Converted to std::string so that GoogleTest can print both sides. The conversion keeps
        // the length, so zero bytes and what follows them are compared too.
        EXPECT_EQ(folder.read("RAGE.INI").toStdString(), expected.toStdString());
    }
}

// The lambda replaces the running numbers GoogleTest would use, so a row can be run alone by a
// filter on its name, for example Table/IniCases.FileAndValueAfterwards/LineFeedOnly.
INSTANTIATE_TEST_SUITE_P(Table, IniCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<IniCase>& info) { return std::string(info.param.name); });

} // namespace
