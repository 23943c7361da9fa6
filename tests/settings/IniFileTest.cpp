// The settings file engine beyond single operations: edits made by other
// programs, writes that fail, the batch form, the initial file and input
// that is no settings file at all.

#include "settings/IniCache.h"
#include "settings/IniDocument.h"
#include "settings/IniFile.h"
#include "settings/IniSaver.h"
#include "settings/IniText.h"
#include "settings/SettingsLog.h"
#include "support/LogLines.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/sysmacros.h>
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Modulo1;

namespace {

// Takes N - 1 units so that the zeros between the items of a section write are kept and only the
// literal's own final zero is dropped. u"Sync=1\0Frame=0\0" gives 15 units, two items each ended
// by a zero.
template <size_t N> QString text(const char16_t (&literal)[N]) { return QStringView(literal, N - 1).toString(); }

// Changes whenever a file is replaced by a rename.
quint64 fileIdentity(const QString& file)
{
#if defined(Q_OS_UNIX)
    struct stat info {};
    // A rename puts another inode at the path, while writing in place keeps it. 0 stands for a
    // file that cannot be examined, so compare only identities taken while the file exists.
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
#else
    // The creation time takes the place of the inode here, in milliseconds, so two files made
    // within the same millisecond would look alike.
    return quint64(QFileInfo(file).birthTime().toMSecsSinceEpoch());
#endif
}

// For comparisons that should fail readably: a missing file gives a text of its own and so never
// equals an empty file.
std::string bytesOf(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string("<no file>");
}

QStringList folderEntries(const QString& folder)
{
    // Hidden and system entries are asked for explicitly. Without them a leftover temporary file
    // whose name starts with a dot would go unnoticed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Overwrites a file in place (same inode), then restores its modification
// time to the nanosecond.
void overwriteKeepingTimes(const QString& file, const QByteArray& bytes)
{
#if defined(Q_OS_UNIX)
    // Taken before the file is touched, since the write below changes the times to be restored.
    // The ASSERT macros return from this helper only; the calling test goes on and fails at its
    // own checks.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
#else
    const QDateTime modified = QFileInfo(file).lastModified();
#endif
    QFile out(file);
    // ReadWrite does not cut the file to zero length, so the bytes go over the old ones. Callers
    // pass exactly as many bytes as the file holds, or the old tail would remain.
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    out.write(bytes);
    // Closed first, so that buffered bytes reach the disk before the times are set. A later flush
    // would move the modification time again.
    out.close();
#if defined(Q_OS_UNIX)
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    // Sets access and modification time back, but the system stamps the change time with the
    // present moment and offers no call to set it. That leaves a trace for the reader to notice.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
#else
    // Opened a second time because setFileTime works only on an open file.
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    ASSERT_TRUE(out.setFileTime(modified, QFileDevice::FileModificationTime));
#endif
}

// GoogleTest builds a new object for each test, so each one starts with its own folder and without
// a RAGE.INI.
class IniFile : public ::testing::Test
{
protected:
    // The failure setting is static and would outlive the test. Resetting it here also covers a
    // test that leaves early through a failed ASSERT; -1 switches the failure off.
    void TearDown() override { IniSaver::setFailureAfterBytes(-1); }
    TempFolder folder;
    // Initialised from `folder`, so it has to stay declared after it: members are initialised in
    // the order of their declaration.
    QString file = folder.path() + "RAGE.INI";
};

// --- Edits made by other programs -----------------------------------------

TEST_F(IniFile, OutsideEditsAreSeenAtTheNextRead)
{
    folder.write("RAGE.INI", "[A]\r\nk=1\r\n");
    // Fills the cache. Without this read the later ones would simply parse the file for the first
    // time and prove nothing about noticing edits.
    ASSERT_EQ(ReadIni("A", "k", file), "1");

    // Same size, new content and a later modification time.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    out.write("[A]\r\nk=2\r\n");
    // Five seconds ahead, so the time differs even on a file system with coarse time stamps or
    // when both writes fall into the same tick.
    ASSERT_TRUE(out.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    out.close();
    EXPECT_EQ(ReadIni("A", "k", file), "2");

    // Same size and the old modification time restored: the change time still differs.
    overwriteKeepingTimes(file, "[A]\r\nk=3\r\n");
    EXPECT_EQ(ReadIni("A", "k", file), "3");

    // Deleted by another program.
    ASSERT_TRUE(QFile::remove(file));
    // The cached value from the previous read must not outlive the file.
    EXPECT_EQ(ReadIni("A", "k", file), "");
}

#if defined(Q_OS_UNIX)
// Complements the edit in place: here the path gets a different file, whose size and modification
// time equal those of the old one.
TEST_F(IniFile, AFileReplacedByAnotherWithTheSameTimesIsSeen)
{
    folder.write("RAGE.INI", "[A]\r\nk=1\r\n");
    ASSERT_EQ(ReadIni("A", "k", file), "1");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);

    // A new file of the same size and times is renamed over the old one.
    const QString other = folder.write("other.ini", "[A]\r\nk=4\r\n");
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0), 0);
    // Rename swaps the files in one step. Both hold 10 bytes and share the restored times, so what
    // is left to tell them apart is the inode and the change time.
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
    EXPECT_EQ(ReadIni("A", "k", file), "4");
}
#endif

// Uses the file's identity instead of its content, because a rewrite with equal bytes would not
// show in the content.
TEST_F(IniFile, OwnWritesAreReadBackAndAnUnchangedValueIsNotRewritten)
{
    WriteIni("Path", "Rage", "a", file);
    WriteIni("Path", "Roms", "b", file);
    WriteIniSection("Game", text(u"Sync=1\0Frame=0\0"), file);
    EXPECT_EQ(ReadIni("path", "RAGE", file), "a");
    EXPECT_EQ(ReadIni("path", "ROMS", file), "b");
    EXPECT_EQ(ReadIni("GAME", "frame", file), "0");

    // Every real write replaces the file; writing what is there already does not.
    const QByteArray written = folder.read("RAGE.INI");
    // Taken after the three writes that really change something, so the comparison below covers
    // only the two writes that repeat what is there.
    const quint64 identity = fileIdentity(file);
    WriteIni("Path", "Rage", "a", file);
    WriteIniSection("Game", text(u"Sync=1\0Frame=0\0"), file);
    EXPECT_EQ(folder.read("RAGE.INI"), written);
    EXPECT_EQ(fileIdentity(file), identity);
    WriteIni("Path", "Rage", "c", file);
    // The counter-check: without a real write changing the identity, the equality above would also
    // hold for a helper that returns a constant.
    EXPECT_NE(fileIdentity(file), identity);
}

// --- Writes that fail leave the old file ------------------------------------

TEST_F(IniFile, AWriteThatFailsMidwayLeavesTheOldFile)
{
    const QByteArray old = "; mine\r\n[Path]\r\nRage=C:\\EMU\\\r\n";
    folder.write("RAGE.INI", old);
    ASSERT_EQ(ReadIni("Path", "Rage", file), "C:\\EMU\\");

    // The old file has 30 bytes. Failing after 0 stops before the first byte, after 3 inside the
    // comment line, and after 20 inside the Rage line. The shortest of the four new files has 26
    // bytes, so even 20 cuts each of them short.
    for (qint64 written : {0, 3, 20}) {
        // Stays in force for the four writes that follow: one key, a section, a batch and the
        // initial file.
        IniSaver::setFailureAfterBytes(written);
        WriteIni("Path", "Rage", "D:\\", file);
        WriteIniSection("Path", "Rage=E:\\", file);
        IniBatch batch(file);
        batch.writeKey("Path", "Roms", "x");
        EXPECT_FALSE(batch.commit());
        EXPECT_FALSE(WriteInitialIni(file, "a", "b", "c"));

        EXPECT_EQ(folder.read("RAGE.INI"), old) << "after failing at byte " << written;
        // The values that could not be saved must not stay in the cache either. A read that
        // returned "D:\" here would show settings that are not on the disk.
        EXPECT_EQ(ReadIni("Path", "Rage", file), "C:\\EMU\\");
        EXPECT_EQ(ReadIni("Path", "Roms", file), "");
        EXPECT_EQ(folderEntries(folder.path()), QStringList{"RAGE.INI"}) << "no temporary file is left";
    }

    // With the failure off the same write succeeds, so the refusals above came from the simulated
    // failure and the engine did not stay in a failed state.
    IniSaver::setFailureAfterBytes(-1);
    WriteIni("Path", "Rage", "D:\\", file);
    EXPECT_EQ(ReadIni("Path", "Rage", file), "D:\\");
}

TEST_F(IniFile, AFailedFirstWriteSaysThatNoFileWasWritten)
{
    IniSaver::setFailureAfterBytes(0);
    // Both writes run while the list is built, before the first pass of the loop. Since the first
    // leaves no file, the second meets a missing file as well.
    for (const IniWriteResult& result : {WriteInitialIni(file, "a", "b", "c"), WriteIni("Path", "Rage", "a", file)}) {
        EXPECT_FALSE(result);
        EXPECT_TRUE(result.message().endsWith("No settings file was written.")) << result.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    // The folder helper writes past the saver's simulated failure, which is still set. The next
    // write therefore fails as before, but now with an old file in place, and its message has to
    // end differently.
    folder.write("RAGE.INI", "[Path]\r\n");
    EXPECT_TRUE(WriteIni("Path", "Rage", "a", file).message().endsWith("The settings file was left as it was."));
}

TEST_F(IniFile, EachFailedWriteLeavesOneLogLineWithItsMessage)
{
    // Pairs a label with a write that can be repeated: each one runs three times, first failing,
    // then changing the file, then finding its values already there.
    struct Case
    {
        const char* what;
        // Kept as a function so that the write happens when the test calls it and not while the
        // table is built, before the failure and the log are set up.
        std::function<IniWriteResult()> write;
    };
    const std::vector<Case> cases = {
        {"one key", [&] { return WriteIni("Path", "Rage", "a", file); }},
        {"a section", [&] { return WriteIniSection("Game", "Sync=1", file); }},
        {"the folders", [&] { return WriteFolders(file, "/e/", "/r/", "/s/"); }},
        {"the initial file", [&] { return WriteInitialIni(file, "/e/", "/r/", "/s/"); }},
    };
    // Starts with another value for Rage, because a write with nothing to change would report
    // Unchanged and never reach the failure. The cases then run one after another on the same
    // file.
    folder.write("RAGE.INI", "[Path]\r\nRage=old\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogLines log({&lcSettings()});
        // Switched on for a single call only, so the two writes further down run normally.
        IniSaver::setFailureAfterBytes(0);
        const IniWriteResult failed = c.write();
        IniSaver::setFailureAfterBytes(-1);
        ASSERT_FALSE(failed);
        // Exactly one line: a write that is logged both where it fails and by its caller would
        // give two.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines.front().type, QtWarningMsg);
        EXPECT_TRUE(log.lines.front().text.contains(failed.message())) << log.lines.front().text.toStdString();
        // The log shows the path with the separators of the platform, so the expected text has to
        // be converted as well.
        EXPECT_TRUE(log.lines.front().text.contains(QDir::toNativeSeparators(file)));

        // A write that succeeds, and one that has nothing to change, leave none.
        log.lines.clear();
        EXPECT_EQ(c.write().status(), IniWriteResult::Status::Done);
        // Repeating a write finds nothing to change, except for the initial file, which replaces
        // whatever is there and reports Done again. Comparing with a std::string makes this a
        // comparison of the text; two plain char pointers would compare addresses.
        EXPECT_EQ(c.write().status(), c.what == std::string("the initial file") ? IniWriteResult::Status::Done
                                                                                   : IniWriteResult::Status::Unchanged);
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST_F(IniFile, WritesWhereNoFileCanBeAreSilent)
{
    // The parent of the path is a regular file; then the path is a folder.
    const QString blocker = folder.write("plain", "data");
    // A path below a regular file can be neither opened nor created, so this is a place where
    // saving is impossible for reasons other than permissions.
    const QString underFile = blocker + "/RAGE.INI";
    // The last character is chopped off because the folder helper's path ends in a separator; the
    // name has to look like that of a file.
    const QString folderPath = folder.makeFolder("RAGE.INI").chopped(1);

    for (const QString& path : {underFile, folderPath}) {
        WriteIni("Path", "Rage", "x", path);
        WriteIniSection("Game", "Sync=1", path);
        IniBatch batch(path);
        batch.writeSection("Game", {{"Sync", "1"}});
        // The key and section writes above only have to return quietly, while the batch and the
        // initial file must also report the failure to their callers.
        EXPECT_FALSE(batch.commit()) << path.toStdString();
        EXPECT_FALSE(WriteInitialIni(path, "a", "b", "c")) << path.toStdString();
        EXPECT_EQ(ReadIni("Path", "Rage", path), "");
    }
    // Neither blocker may be harmed: the regular file keeps its content, and the folder is still a
    // folder with nothing left inside it.
    EXPECT_EQ(folder.read("plain"), "data");
    EXPECT_TRUE(QFileInfo(folderPath).isDir());
    EXPECT_TRUE(folderEntries(folderPath).isEmpty());
}

// --- The batch form ---------------------------------------------------------

TEST_F(IniFile, ABatchWritesWhatTheSingleOperationsWouldHave)
{
    const QByteArray start = "; kept\r\n[Path]\r\nRage=a\r\n\r\n[OLD]\r\nSync=1\r\nx=2\r\n";
    folder.write("RAGE.INI", start);
    const QString singles = folder.write("singles.ini", start);

    // The same entries go into a section that exists and one that does not, so both replacing and
    // appending are compared between the two forms.
    const std::vector<std::pair<QString, QString>> entries = {{"ScanLines", "0"}, {"NoSound", "1"}, {"FM", "-1"}};
    IniBatch batch(file);
    batch.writeKey("Path", "Roms", "r");
    batch.writeSection("old", entries);
    batch.writeSection("NEW", entries);
    // Adds to a section that exists only because of the call just before it. The queued writes
    // must therefore be applied in order, each on the result of the one before.
    batch.writeKey("NEW", "Sync", "1");
    // Names in other capitals still hit [Path] and Rage, and the file keeps its own spelling.
    batch.writeKey("path", "rage", "b");
    ASSERT_TRUE(batch.commit());

    WriteIni("Path", "Roms", "r", singles);
    // The item list spells out the same three entries as the vector given to the batch; a change
    // to one needs the same change in the other.
    WriteIniSection("old", text(u"ScanLines=0\0NoSound=1\0FM=-1\0"), singles);
    WriteIniSection("NEW", text(u"ScanLines=0\0NoSound=1\0FM=-1\0"), singles);
    WriteIni("NEW", "Sync", "1", singles);
    WriteIni("path", "rage", "b", singles);

    EXPECT_EQ(bytesOf(file), bytesOf(singles));
    // The two files could agree and both be wrong, so the result is also spelt out. Roms lands
    // before the blank line that closes [Path], the keys Sync and x of [OLD] are gone, and Sync
    // follows FM in the new section.
    EXPECT_EQ(bytesOf(file), "; kept\r\n[Path]\r\nRage=b\r\nRoms=r\r\n\r\n[OLD]\r\nScanLines=0\r\nNoSound=1\r\nFM=-1\r\n"
                             "[NEW]\r\nScanLines=0\r\nNoSound=1\r\nFM=-1\r\nSync=1\r\n");
    EXPECT_EQ(ReadIni("NEW", "fm", file), "-1");

    // The queue is empty after a commit; committing nothing writes nothing.
    const QDateTime modified = QFileInfo(file).lastModified();
    // An empty queue counts as success. Had the earlier writes stayed queued, they would be
    // applied a second time here.
    EXPECT_TRUE(batch.commit());
    EXPECT_EQ(QFileInfo(file).lastModified(), modified);
    IniBatch nothing(folder.path() + "none.ini");
    EXPECT_TRUE(nothing.commit());
    // Committing an empty batch must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(folder.path() + "none.ini"));
}

TEST_F(IniFile, ABatchCreatesTheFileAndSkipsUnstorableWrites)
{
    IniBatch batch(file);
    for (int game = 0; game < 1000; ++game)
        batch.writeSection(QString("GAME%1").arg(game), {{"Sync", QString::number(game)}});
    // An equals sign in a key and a line break in a value cannot be stored: the first would read
    // back as key "bad" with value "key=1", the second would start a line of its own. Both are
    // skipped, and the commit still succeeds with the rest.
    batch.writeKey("GAME5", "bad=key", "1");
    batch.writeKey("GAME5", "Frame", "1\n[Path]");
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(ReadIni("game999", "sync", file), "999");
    EXPECT_EQ(ReadIni("GAME5", "Frame", file), "");
    // Searches the raw bytes, because an injected header would not show when asking for Frame.
    EXPECT_FALSE(folder.read("RAGE.INI").contains("[Path]"));
    IniCache::instance().clear();
    EXPECT_EQ(ReadIni("GAME0", "Sync", file), "0");
}

// --- Encodings kept ---------------------------------------------------------

// Every section and key spelt in `bytes`, found the simple way.
std::vector<std::pair<QString, QString>> namesIn(const QByteArray& bytes, IniText::Encoding encoding)
{
    // Parses on its own rather than with the engine, so the names to check do not depend on the
    // code being tested. "[Path]" followed by "Rage=x" gives the pair Path and Rage.
    std::vector<std::pair<QString, QString>> names;
    QString section;
    for (QByteArray line : bytes.split('\n')) {
        // With the mark still in front, the first line would not start with a bracket and its
        // section would be lost.
        if (line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        // Splitting at the line feed leaves the carriage return at the end of the line; trimming
        // removes it, so that a header ends with its bracket.
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']'))
            section = IniText::decode(trimmed.mid(1, trimmed.size() - 2), encoding);
        else if (const qsizetype equals = trimmed.indexOf('='); equals > 0 && !section.isEmpty())
            names.emplace_back(section, IniText::decode(trimmed.left(equals), encoding));
    }
    return names;
}

QByteArray utf16(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    // Each unit goes out low byte first, so a character outside the basic plane becomes two units,
    // four bytes.
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QByteArray utf16Be(const QString& text)
{
    QByteArray out("\xFE\xFF", 2);
    for (QChar c : text) {
        // High byte first, the reverse of utf16(): É becomes 00 C9 here and C9 00 there.
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

// A settings file saved by Notepad as "UTF-16 BE": its byte order mark, then
// every character as a big-endian unit, lines ended by CR LF, the last line
// without an end; a comment holds a character outside the basic plane (a
// surrogate pair).
QByteArray notepadUtf16Be()
{
    // Written out by hand and not made with utf16Be(), so a mistake in that helper cannot hide one
    // in the engine. The type is unsigned because values such as 0xFE do not fit a signed char in
    // a braced list.
    const unsigned char bytes[] = {
        0xFE, 0xFF,                                                                        // byte order mark
        0, '[', 0, 'P', 0, 'a', 0, 't', 0, 'h', 0, ']', 0, '\r', 0, '\n',                // [Path]
        0, 'R', 0, 'a', 0, 'g', 0, 'e', 0, '=', 0, 'C', 0, ':', 0, '\\', 0, 0xC9, 0, 'm',
        0, 'u', 0, '\\', 0, '\r', 0, '\n',                                                // Rage=C:\Ému\ CR LF
        0, 'R', 0, 'o', 0, 'm', 0, 's', 0, '=', 0, 'C', 0, ':', 0, '\\', 0, 'R', 0, '\\',
        0, '\r', 0, '\n',                                                                  // Roms=C:\R\ CR LF
        0, 'B', 0, 'm', 0, 'p', 0, '=', 0, '\r', 0, '\n',                                   // Bmp=
        0, ';', 0xD8, 0x3D, 0xDE, 0x00, 0, '\r', 0, '\n',                                  // ;😀
        0, '[', 0, 'P', 0, 'U', 0, 'Z', 0, 'Z', 0, 'L', 0, 'E', 0, ']', 0, '\r', 0, '\n', // [PUZZLE]
        0, 'S', 0, 'y', 0, 'n', 0, 'c', 0, '=', 0, '1',                                    // Sync=1
    };
    // The size is passed because about half the bytes are zero; a length found by searching for a
    // zero would end right after the byte order mark. The constructor copies the array, which is
    // gone after the return.
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST_F(IniFile, EveryValueWrittenBackAsReadLeavesTheFileByteForByte)
{
    QByteArray everyHighByte;
    // Counts in an int: an eight-bit counter would wrap from 0xFF to 0 and never end the loop. The
    // 128 bytes include those that Windows-1252 gives no character, which must go back unchanged
    // too.
    for (int b = 0x80; b <= 0xFF; ++b)
        everyHighByte.append(char(b));
    // The literal is split after \xC8 because a hex escape takes in as many hex digits as follow,
    // and the "c" of "cran" would be read as one. Line ends are mixed on purpose, since rewriting
    // a line would show in them.
    const QByteArray ansi = "; written on Windows \xA9\r\n[Path]\r\nRage=C:\\Jeux\\\xC9mulateur\\\r\nRoms=\r\n"
                            "Bmp=D:\\\xC8" "cran\\\n[\xC9T\xC9]\r\nSync=1\r\nAll="
        + everyHighByte + "\r\n[\xC8T\xC8]\rSync=0\r\njunk line\r\n\r\n[\xE9t\xe9]\r\nSync=2\r\n\x1A";
    const QByteArray utf8 = "\xEF\xBB\xBF[Path]\r\nRage=/jeux/\xC3\x89mulateur/\r\nRoms=\r\nBmp=/b/\r\n[\xC3\x89T\xC3\x89]\nk=\xE2\x82\xAC"
                            "\xF0\x9F\x98\x80\n[CAF\xC3\x89]\r\nk=1";
    const QString wideText = QString::fromUtf8("[Path]\r\nRage=C:\\Émulateur\\\r\nRoms=\r\nBmp=\r\n[ÉTÉ]\r\nk=€😀\r\n; ü");
    const QByteArray wide = utf16(wideText);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        IniText::Encoding encoding;
    };
    for (const Case& c : {Case{"8-bit", ansi, IniText::Encoding::EightBit}, Case{"UTF-8", utf8, IniText::Encoding::Utf8},
                          Case{"UTF-16LE", wide, IniText::Encoding::Utf16Le},
                          Case{"UTF-16BE", utf16Be(wideText), IniText::Encoding::Utf16Be}}) {
        SCOPED_TRACE(c.name);
        folder.write("RAGE.INI", c.bytes);
        // Empties the cache so that each case is parsed from its own bytes and not compared with
        // the document of the case before.
        IniCache::instance().clear();
        // namesIn() looks for single bytes such as line feeds and brackets, which does not work on
        // 16-bit units. For UTF-16 it gets the same text as UTF-8 instead.
        const QByteArray held = IniText::isUtf16(c.encoding) ? wideText.toUtf8() : c.bytes;
        const auto names = namesIn(held, c.encoding == IniText::Encoding::EightBit ? c.encoding : IniText::Encoding::Utf8);
        // Guards the loop below: if the helper found no names, nothing would be checked and the
        // test would still pass.
        ASSERT_GE(names.size(), 3u);
        for (const auto& [section, key] : names) {
            const QString value = ReadIni(section, key, file);
            // The status is checked for each name, because a rewrite that happened to give equal
            // bytes would not show in the comparison after the loop.
            EXPECT_EQ(WriteIni(section, key, value, file).status(), IniWriteResult::Status::Unchanged)
                << section.toStdString() << "/" << key.toStdString();
        }
        EXPECT_EQ(folder.read("RAGE.INI"), c.bytes);
        // The folders as start-up reads them, saved again the way CANCEL saves them.
        EXPECT_TRUE(WriteFolders(file, ReadIni("Path", "Rage", file), ReadIni("Path", "Roms", file),
                                 ReadIni("Path", "Bmp", file)));
        EXPECT_EQ(folder.read("RAGE.INI"), c.bytes);
    }
}

TEST_F(IniFile, AUtf16BigEndianFileIsReadAndWrittenInItsOwnForm)
{
    const QByteArray notepad = notepadUtf16Be();
    // The last line has no line end, which matters for the new key and the new section written
    // further down.
    folder.write("RAGE.INI", notepad);
    EXPECT_EQ(ReadIni("path", "RAGE", file), QString::fromUtf8("C:\\Ému\\"));
    EXPECT_EQ(ReadIni("Path", "Roms", file), "C:\\R\\");
    EXPECT_EQ(ReadIni("Path", "Bmp", file), "");
    EXPECT_EQ(ReadIni("puzzle", "sync", file), "1");

    // Values written back as read leave every byte.
    EXPECT_EQ(WriteIni("Path", "Rage", QString::fromUtf8("C:\\Ému\\"), file).status(),
              IniWriteResult::Status::Unchanged);
    EXPECT_EQ(folder.read("RAGE.INI"), notepad);

    // A changed key, a new key after the last line and a new section all go
    // in as big-endian units; the lines around them keep their bytes.
    WriteIni("Path", "Bmp", QString::fromUtf8("D:\\Écrans\\"), file);
    // The key goes after Sync=1, the unfinished last line, which must first get its CR LF as two
    // big-endian units.
    WriteIni("PUZZLE", "Frame", "1", file);
    WriteIniSection(QString::fromUtf8("ASTRO BLASTÉR"), text(u"Sync=0\0NoSound=1\0"), file);
    const QString expected = QString::fromUtf8("[Path]\r\nRage=C:\\Ému\\\r\nRoms=C:\\R\\\r\nBmp=D:\\Écrans\\\r\n;😀\r\n"
                                               "[PUZZLE]\r\nSync=1\r\nFrame=1\r\n"
                                               "[ASTRO BLASTÉR]\r\nSync=0\r\nNoSound=1\r\n");
    // Compared as hex text, so a failure shows which byte is off and a swapped pair can be seen at
    // once.
    EXPECT_EQ(folder.read("RAGE.INI").toHex(' ').toStdString(), utf16Be(expected).toHex(' ').toStdString());
    IniCache::instance().clear();
    EXPECT_EQ(ReadIni("Path", "Bmp", file), QString::fromUtf8("D:\\Écrans\\"));
    EXPECT_EQ(ReadIni(QString::fromUtf8("astro blastér"), "NoSound", file), "1");

    // A last odd byte is no character: it stays at the end as it was.
    folder.write("RAGE.INI", notepad + "\x41");
    IniCache::instance().clear();
    // Changes the last line, right next to the odd byte, where the two are easiest to mix up.
    WriteIni("PUZZLE", "Sync", "0", file);
    const QByteArray changed = folder.read("RAGE.INI");
    // The byte is taken off for this comparison, since a single byte has no place in a text of
    // 16-bit units; the check after it looks at the byte itself.
    EXPECT_EQ(changed.chopped(1), utf16Be(QString::fromUtf8("[Path]\r\nRage=C:\\Ému\\\r\nRoms=C:\\R\\\r\nBmp=\r\n;😀\r\n"
                                                              "[PUZZLE]\r\nSync=0\r\n")));
    EXPECT_EQ(changed.back(), '\x41');
}

// --- New sections ------------------------------------------------------------

TEST_F(IniFile, FiveWritesBuildTheFileWindowsBuilds)
{
    // The first write creates file and section, the next two join the section, and the last two
    // each append one. No blank line goes between sections.
    WriteIni("App1", "key1", "string1", file);
    WriteIni("App1", "key2", "string2", file);
    WriteIni("App1", "key3", "string3", file);
    WriteIni("App2", "key4", "string4", file);
    WriteIni("App3", "key5", "string5", file);
    EXPECT_EQ(bytesOf(file), "[App1]\r\nkey1=string1\r\nkey2=string2\r\nkey3=string3\r\n[App2]\r\nkey4=string4\r\n"
                             "[App3]\r\nkey5=string5\r\n");
}

TEST_F(IniFile, TheFoldersAreOneWriteWithTheResultOfThreeKeyWrites)
{
    // Three starts: no file, a file without the section, and a section in other capitals with two
    // of the three keys in another order, a comment between them and no Roms, so that keys are
    // changed and added in one write.
    const std::vector<std::optional<QByteArray>> starts = {
        std::nullopt,
        QByteArray("[Game]\r\nSync=1\r\n"),
        QByteArray("[path]\r\nbmp=old\r\n; c\r\nRage=old\r\n[Game]\r\nSync=1"),
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.value_or("<no file>").toStdString());
        const QString threeWrites = folder.path() + "three.ini";
        // Both files are removed in each round, because the first start is no file at all and the
        // later ones must not inherit what the round before left.
        QFile::remove(file);
        QFile::remove(threeWrites);
        if (start) {
            folder.write("RAGE.INI", *start);
            folder.write("three.ini", *start);
        }
        // One call for the three folders reports one result, and it has to be Done, since each
        // start differs from the values given.
        EXPECT_EQ(WriteFolders(file, "/e/", "/r/", "/s/").status(), IniWriteResult::Status::Done);
        WriteIni("Path", "Rage", "/e/", threeWrites);
        WriteIni("Path", "Roms", "/r/", threeWrites);
        WriteIni("Path", "Bmp", "/s/", threeWrites);
        EXPECT_EQ(bytesOf(file), bytesOf(threeWrites));
    }
}

// --- Memory -------------------------------------------------------------------

// A file of `size` bytes made of `line` again and again; "%1" in the line is
// replaced by a running number.
QByteArray repeatedLines(const QByteArray& line, qsizetype size)
{
    QByteArray bytes;
    // The loop adds whole lines until the size is reached and so may pass it by part of a line;
    // the extra 64 bytes spare a reallocation at the end.
    bytes.reserve(size + 64);
    for (int n = 0; bytes.size() < size; ++n)
        bytes += line.contains("%1") ? QString::fromLatin1(line).arg(n).toLatin1() : line;
    return bytes;
}

TEST_F(IniFile, TheParsedFileHoldsAtMostTwiceItsSizeOrIsRefusedAsTooLarge)
{
    // Large enough that fixed costs of the document hardly count against the bound of twice the
    // file's size.
    constexpr qsizetype kSize = 2 * 1024 * 1024;
    struct Case
    {
        const char* name;
        QByteArray bytes;
        // False leaves both outcomes open: many tiny sections may be held or refused, as long as
        // the memory stays within the bound. True stands for shapes that have to be accepted.
        bool mustBeUsable;
    };
    // Sections of eight keys each, one after another until the size is reached: a large file that
    // has to stay usable.
    QByteArray games;
    for (int game = 0; games.size() < kSize; ++game) {
        games += QStringLiteral("[GAME%1]\r\n").arg(game).toLatin1();
        for (const char* key : {"ScanLines", "NoSound", "FM", "Joystick", "Sync", "Frame", "Rotate", "VideoMode"})
            games += QByteArray(key) + "=0\r\n";
    }
    const std::vector<Case> cases = {
        {"empty section lines", repeatedLines("[]\r\n", kSize), false},
        {"blank lines", repeatedLines("\r\n", kSize), true},
        {"lone carriage returns", repeatedLines("\r", kSize), true},
        {"short distinct sections", repeatedLines("[%1]\n", kSize), false},
        {"duplicate sections", repeatedLines("[a]\r\nk=1\r\n", kSize), false},
        {"keys of one section", "[A]\r\n" + repeatedLines("k%1=1\r\n", kSize), true},
        {"game sections", games, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held in a block of its own size, as a file read from the disk is.
        const IniDocument document(QByteArray(c.bytes.constData(), c.bytes.size()));
        if (c.mustBeUsable) {
            EXPECT_TRUE(document.isUsable());
        }
        // Checked for refused documents as well, so that refusing a file also means not keeping a
        // large structure for it.
        EXPECT_LE(document.memoryUsage(), 2 * c.bytes.size());
    }

    // A refused file reads as empty and is not rewritten, as one over the cap.
    const QByteArray refused = "[A]\r\nk=1\r\n" + repeatedLines("[]\r\n", kSize);
    ASSERT_FALSE(IniDocument(refused).isUsable());
    folder.write("RAGE.INI", refused);
    EXPECT_EQ(ReadIni("A", "k", file), "");
    // The write must say that it was refused. Treating the unread file as empty and saving would
    // replace two megabytes with a single key.
    EXPECT_EQ(WriteIni("A", "k", "2", file).cause(), IniWriteResult::Cause::TooLarge);
    EXPECT_EQ(folder.read("RAGE.INI"), refused);
}

// --- The initial file -------------------------------------------------------

TEST_F(IniFile, TheInitialFileHasFourLinesAndReplacesAnOldOne)
{
    folder.write("RAGE.INI", "[Other]\r\nk=1\r\n[Path]\r\nRage=old\r\n");
    // Brings the old content into the cache, so the reads after the replacement also show that the
    // old document was dropped.
    ASSERT_EQ(ReadIni("Path", "Rage", file), "old");

    ASSERT_TRUE(WriteInitialIni(file, "C:\\RAGE\\", "", "C:\\SHOTS\\"));
    // An empty folder still gets its line, "Roms=", so the three keys are present from the start.
    EXPECT_EQ(bytesOf(file), "[Path]\r\nRage=C:\\RAGE\\\r\nRoms=\r\nBmp=C:\\SHOTS\\\r\n");
    EXPECT_EQ(ReadIni("Path", "Rage", file), "C:\\RAGE\\");
    // Unlike the folder write, which leaves other sections alone, this one starts the file anew.
    EXPECT_EQ(ReadIni("Other", "k", file), "");

    // A folder name that would break the file's lines is refused.
    EXPECT_FALSE(WriteInitialIni(file, "C:\\A\r\n[Path]", "", ""));
    EXPECT_EQ(ReadIni("Path", "Rage", file), "C:\\RAGE\\");
}

// --- Input that is no settings file -----------------------------------------

TEST_F(IniFile, BinaryContentIsKeptAndItsParsablePartUsed)
{
    QByteArray junk;
    // A fixed formula in place of random numbers, so a failure can be repeated. It runs through
    // zeros, control characters and high bytes alike; the first two values are 0 and 0xEF.
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 7919 + i / 13) & 0xFF));
    const QByteArray old = junk + "\r\n[A]\r\nk=1\r\n";
    folder.write("RAGE.INI", old);
    EXPECT_EQ(ReadIni("A", "k", file), "1");

    WriteIni("A", "k", "2", file);
    const QByteArray after = folder.read("RAGE.INI");
    // The junk has to come back byte for byte, although it decodes to no sensible text.
    EXPECT_TRUE(after.startsWith(junk));
    EXPECT_EQ(ReadIni("A", "k", file), "2");
    // "k=1" and "k=2" are equally long, so another size would mean that something beside the value
    // had changed.
    EXPECT_EQ(after.size(), old.size());
}

TEST_F(IniFile, ALineOfSeveralMegabytes)
{
    const QByteArray longValue(5 * 1024 * 1024, 'x');
    folder.write("RAGE.INI", "[A]\r\nlong=" + longValue + "\r\nk=1\r\n");
    // The limit of 254 applies to what a read returns, not to what the file may hold.
    EXPECT_EQ(ReadIni("A", "long", file), QString(254, u'x'));
    EXPECT_EQ(ReadIni("A", "k", file), "1");
    WriteIni("A", "k", "2", file);
    // Changing the neighbouring key must not cut the long line down to what a read returns: all
    // five megabytes are still there.
    EXPECT_EQ(folder.read("RAGE.INI"), "[A]\r\nlong=" + longValue + "\r\nk=2\r\n");
}

TEST_F(IniFile, FilesOverTheSizeLimitAreNeitherReadNorRewritten)
{
    // A sparse 100 MB file whose first lines are a valid section.
    {
        // The inner block closes the file before the engine looks at it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[A]\r\nk=1\r\n");
        // Extends the file without writing the new part, so the test needs little disk space where
        // the file system supports holes.
        ASSERT_TRUE(out.resize(100 * 1024 * 1024));
    }
    EXPECT_EQ(ReadIni("A", "k", file), "");
    WriteIni("A", "k", "2", file);
    WriteIniSection("A", "k=2", file);
    IniBatch batch(file);
    batch.writeKey("A", "k", "2");
    EXPECT_FALSE(batch.commit());
    EXPECT_EQ(QFileInfo(file).size(), 100 * 1024 * 1024);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Only the ten bytes written at the start are read back; together with the size above they
    // show that the file was not replaced, without loading 100 MB.
    EXPECT_EQ(in.read(10), "[A]\r\nk=1\r\n");
}

TEST_F(IniFile, AWriteThatWouldPassTheSizeLimitIsRefused)
{
    const QByteArray head = "[A]\r\n;";
    // Leaves exactly four bytes up to the limit: 6 bytes of head, the filler and 2 bytes of line
    // end add up to kMaxFileSize - 4.
    const QByteArray filler(IniCache::kMaxFileSize - head.size() - 2 - 4, 'x');
    const QByteArray old = head + filler + "\r\n";
    folder.write("RAGE.INI", old);
    WriteIni("A", "k", "1", file); // "k=1\r\n" is 5 bytes, one too many
    EXPECT_EQ(QFileInfo(file).size(), old.size());
    EXPECT_EQ(ReadIni("A", "k", file), "");
    WriteIni("A", "k", "", file); // "k=\r\n" still fits
    // A file of exactly the limit is accepted, both for writing and for the reads after it.
    EXPECT_EQ(QFileInfo(file).size(), IniCache::kMaxFileSize);
    EXPECT_EQ(ReadIni("a", "K", file), "");
    // An empty value reads the same as a missing key, so only the bytes can show that the line was
    // added.
    EXPECT_TRUE(folder.read("RAGE.INI").endsWith("\r\nk=\r\n"));
}

#if defined(Q_OS_UNIX)
TEST_F(IniFile, APipeAtThePathIsNeitherOpenedNorReplaced)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    EXPECT_EQ(ReadIni("A", "k", file), ""); // would block if the pipe were opened
    WriteIni("A", "k", "1", file);
    IniBatch batch(file);
    batch.writeKey("A", "k", "1");
    EXPECT_FALSE(batch.commit());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    // Saving works by replacing the file, which would have turned the pipe into an ordinary file
    // without an error. The type shows that it did not.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// The unwritable-settings message for anything but an ordinary file at the
// path, whichever write it is; the thing itself stays, and nothing blocks.
TEST_F(IniFile, NothingButAnOrdinaryFileIsReplaced)
{
    struct Case
    {
        const char* name;
        std::function<bool(const QString& at)> make; // false: cannot be made here
    };
    // Targets for the two link cases, placed beside the settings file and made only when first
    // needed.
    const QString fifo = folder.path() + "fifo";
    const QString device = folder.path() + "null-device";
    const auto makeFifo = [&](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; };
    // A device node of our own, inside the test's folder (root only).
    const auto makeDevice = [&](const QString& at) {
        // Fails for an ordinary user, and the false result makes the test skip the case.
        return ::mknod(QFile::encodeName(at).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    };
    const auto linkTo = [](const QString& target, const QString& at) {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
    };
    const std::vector<Case> cases = {
        {"a pipe", makeFifo},
        {"a link to a pipe", [&](const QString& at) { return (QFile::exists(fifo) || makeFifo(fifo)) && linkTo(fifo, at); }},
        {"a device", makeDevice},
        {"a link to a device", [&](const QString& at) { return (QFile::exists(device) || makeDevice(device)) && linkTo(device, at); }},
        {"a dangling link", [&](const QString& at) { return linkTo(folder.path() + "nowhere", at); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left at the path. For a link it takes away the link
        // itself and not its target.
        QFile::remove(file);
        if (!c.make(file)) {
            std::printf("skipped %s: it cannot be made by this user\n", c.name);
            continue;
        }
        struct stat before {};
        // lstat examines the link and not what it points to. With stat a dangling link could not
        // be examined at all, and a link replaced by another to the same target would look
        // unchanged.
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &before), 0);
        EXPECT_EQ(ReadIni("A", "k", file), "");
        // All four kinds of write run before the first result is checked, so each meets what the
        // earlier ones left at the path.
        const std::vector<IniWriteResult> results = {
            WriteIni("A", "k", "1", file), WriteIniSection("A", "k=1", file),
            WriteFolders(file, "/e/", "/r/", "/s/"), WriteInitialIni(file, "/e/", "/r/", "/s/")};
        for (const IniWriteResult& result : results) {
            EXPECT_EQ(result.cause(), IniWriteResult::Cause::NotRegular);
            EXPECT_TRUE(result.message().contains("is not an ordinary file")) << result.message().toStdString();
        }
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &after), 0);
        // The same inode and mode mean that the very same pipe, device or link is still there, not
        // a new one of the same kind.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    // Writing through the dangling link would have created its target.
    EXPECT_FALSE(QFile::exists(folder.path() + "nowhere"));
}

TEST_F(IniFile, ALinkToAnOrdinaryFileKeepsBeingALink)
{
    const QString target = folder.write("real/RAGE.INI", "[Path]\r\nRage=a\r\n");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(file).constData()), 0);
    // The rename that saves the file has to happen at the link's target. At the path of the link
    // it would replace the link and leave the real file with the old value.
    ASSERT_TRUE(WriteIni("Path", "Rage", "b", file));
    EXPECT_TRUE(QFileInfo(file).isSymLink());
    EXPECT_EQ(folder.read("real/RAGE.INI"), "[Path]\r\nRage=b\r\n");
    // Checked in the folder of the target, where a temporary file for the rename would have been
    // left.
    EXPECT_EQ(folderEntries(folder.path() + "real"), QStringList{"RAGE.INI"});
}
#endif

} // namespace
