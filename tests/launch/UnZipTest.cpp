// Our extraction: what it writes, what it lists and records, and the entries
// that it refuses; damaged data and directories, names in their encodings,
// prefixed and zip64 archives, and archives with nothing to stage (zip
// archives built byte by byte where a writer would not make them).
#include "LaunchFixtures.h"
#include "RawZip.h"
#include "UnZipStage.h"
#include "launch/ListingFile.h"
#include "launch/StagingLog.h"
#include "launch/StagingMessages.h"
#include "launch/StagingRecord.h"
#include "support/LogLines.h"
#include "launch/EntryName.h"
#include "launch/ExtractionReport.h"
#include "launch/UnZip.h"
#include "launch/ZipDirectory.h"
#include "platform/FileNameResolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Kind = ArchiveEntry::Kind;

} // namespace

// The five entries cover a plain file, a folder entry, a file in a subfolder that has no entry of
// its own, a name with a blank and a name outside ASCII. Only the files count towards
// filesWritten, so the result is 4 and not 5.
TEST(UnZip, ExtractsFilesAndFoldersListsAndRecordsThem)
{
    Stage s;
    makeArchive(s.archive, {{"PUZZLE.ROM", "rom"}, {"sub/", {}, Kind::Folder}, {"sub/deep/b.bin", "bb"},
                            {"my file.rom", "blank"}, {"\xc3\xa9t\xc3\xa9.rom", "accent"}});
    const QString before = QDir::currentPath();
    const UnZipResult result = s.unzip();
    ASSERT_TRUE(result.ok()) << result.message().toStdString();
    // The staging folder is handed over as a path, and the extraction must not leave the process
    // in another working directory, since relative paths elsewhere are resolved against it.
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(result.filesWritten, 4);
    EXPECT_TRUE(result.refused.isEmpty());
    EXPECT_EQ(treeOf(s.staging),
              (QStringList{"PUZZLE.ROM", "my file.rom", "sub", "sub/deep", "sub/deep/b.bin", "été.rom"}));
    EXPECT_EQ(s.root.read("emu/PUZZLE/sub/deep/b.bin"), "bb");

    // The listing always fills its buffer, however few files there are. Each line is a name, a
    // blank and the size in bytes, so "bb" gives "sub/deep/b.bin 2". A star follows the last line
    // and another stands in the last byte. Folders get no line.
    ASSERT_EQ(result.listing.size(), kListingBufferSize);
    EXPECT_TRUE(result.listing.startsWith("PUZZLE.ROM 3\nsub/deep/b.bin 2\nmy file.rom 5\n"
                                          "\xc3\xa9t\xc3\xa9.rom 6\n*"));
    EXPECT_TRUE(result.listing.endsWith("*"));

    const StagingRecord::Contents record = s.record();
    EXPECT_EQ(record.stagingFolder, s.staging);
    // "sub/deep" has no entry in the archive and is made on the way to b.bin. It must still be
    // recorded, or a clean-up would not know that the extraction made it. Parents come before the
    // folders inside them.
    EXPECT_EQ(record.folders, (QStringList{"sub", "sub/deep"}));
    EXPECT_EQ(record.files, (QStringList{"PUZZLE.ROM", "sub/deep/b.bin", "my file.rom", "été.rom"}));
}

// A refused entry does not fail the archive. Each case puts one hostile entry in front of a good
// one and expects a successful result with exactly one refusal and PUZZLE.ROM staged, which also
// shows that the extraction goes on after refusing.
TEST(UnZip, HostileEntriesAreRefusedAndNothingLandsOutside)
{
    struct Case
    {
        const char* what;
        ArchiveEntry entry;
        ArchiveFormat format;
    };
    const std::vector<Case> cases = {
        {"parent folder", {"../escape.txt", "x"}, ArchiveFormat::Zip},
        {"parent folder deeper", {"sub/../../escape.txt", "x"}, ArchiveFormat::Zip},
        {"absolute path", {"/tmp/escape.txt", "x"}, ArchiveFormat::Tar},
        {"drive letter", {"C:/escape.txt", "x"}, ArchiveFormat::Zip},
        {"drive letter, relative", {"C:escape.txt", "x"}, ArchiveFormat::Zip},
        {"backslash climb", {"..\\escape.txt", "x"}, ArchiveFormat::Zip},
        {"backslash absolute", {"\\escape.txt", "x"}, ArchiveFormat::Zip},
        {"control character", {"bad\nname.txt", "x"}, ArchiveFormat::Tar},
        {"link out", {"link", {}, Kind::SymbolicLink, "../.."}, ArchiveFormat::Tar},
        {"link in zip", {"link", {}, Kind::SymbolicLink, "/etc"}, ArchiveFormat::Zip},
        {"harmless-looking link", {"inner", {}, Kind::SymbolicLink, "PUZZLE.ROM"}, ArchiveFormat::Tar},
        {"hard link", {"hard", {}, Kind::HardLink, "../outside.txt"}, ArchiveFormat::Tar},
    };
    for (const Case& c : cases) {
        Stage s;
        s.root.write("outside.txt", "keep");
        makeArchive(s.archive, {c.entry, {"PUZZLE.ROM", "rom"}}, c.format);
        const UnZipResult result = s.unzip();
        ASSERT_TRUE(result.ok()) << c.what << ": " << result.message().toStdString();
        EXPECT_EQ(result.refused.size(), 1) << c.what;
        EXPECT_EQ(treeOf(s.staging), QStringList{"PUZZLE.ROM"}) << c.what;
        // The folder above the staging folder is listed as well, because "../escape.txt" and
        // "sub/../../escape.txt" both resolve to emu/escape.txt, which a look at the staging
        // folder alone would miss.
        EXPECT_EQ(treeOf(s.root.path() + "emu"), (QStringList{"PUZZLE", "PUZZLE/PUZZLE.ROM"})) << c.what;
        EXPECT_EQ(s.root.read("outside.txt"), "keep") << c.what;
        EXPECT_FALSE(QFileInfo::exists(s.root.path() + "escape.txt")) << c.what;
        // This looks at the real /tmp, outside the test's own folder, so a file of that name left
        // there by anything else also fails the test.
        EXPECT_FALSE(QFileInfo::exists("/tmp/escape.txt")) << c.what;
        EXPECT_EQ(s.record().files, QStringList{"PUZZLE.ROM"}) << c.what;
    }
}

// The names in this archive are harmless by themselves; only the state of the disk makes them
// leave the staging folder. So a check of the entry's path is not enough, and each folder on the
// way has to be looked at before it is used.
TEST(UnZip, AnEntryThroughALinkOfTheStagingFolderIsRefused)
{
    Stage s;
    const QString outside = s.root.makeFolder("outside");
    ASSERT_TRUE(QFile::link(outside, s.staging + "sub"));
    // Both ways in are tried: a file whose parent is the link, and a folder entry that names the
    // link itself. Accepting the second would treat the link as a folder of the staging, so both
    // count as refused.
    makeArchive(s.archive, {{"sub/evil.rom", "x"}, {"sub/", {}, Kind::Folder}});
    const UnZipResult result = s.unzip();
    // Nothing else is in the archive, so nothing is left to stage.
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.message().contains("no file that could be extracted")) << result.message().toStdString();
    EXPECT_EQ(result.refused.size(), 2);
    EXPECT_TRUE(treeOf(outside).isEmpty());
}

// Two kinds of clash are kept apart. A name taken by a file that was there before the extraction
// goes to keptExisting; a name taken by an entry staged in this same run goes to sameName. In
// neither case is the file on disk overwritten, and neither clash makes the extraction fail.
TEST(UnZip, ExistingFilesAreKeptAndLeftOutOfTheRecord)
{
    Stage s;
    s.root.write("emu/PUZZLE/Puzzle.rom", "user's");
    s.root.write("emu/PUZZLE/PUZZLE.zip", "user's copy");
    makeArchive(s.archive, {{"PUZZLE.ROM", "new"}, {"PUZZLE.zip", "inner"}, {"NEW.ROM", "n"}, {"new.rom", "again"}});
    // The resolver is shared by the whole process, and the user's files were written without going
    // through it. Clearing it here keeps anything it held earlier out of the name lookups that
    // follow.
    FileNameResolver::shared().clear();
    const UnZipResult result = s.unzip();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(s.root.read("emu/PUZZLE/Puzzle.rom"), "user's");
    EXPECT_EQ(s.root.read("emu/PUZZLE/PUZZLE.zip"), "user's copy");
    EXPECT_EQ(s.root.read("emu/PUZZLE/NEW.ROM"), "n");
    // The names are those of the archive, not of the disk: PUZZLE.ROM is reported although the
    // file kept is Puzzle.rom.
    EXPECT_EQ(result.keptExisting, (QStringList{"PUZZLE.ROM", "PUZZLE.zip"}));
    EXPECT_EQ(result.sameName, QStringList{"new.rom (the same file as NEW.ROM)"});
    // Files kept for the user must not appear here, because the record is what a clean-up deletes
    // from. The listing leaves them out too and starts straight away with NEW.ROM.
    EXPECT_EQ(s.record().files, QStringList{"NEW.ROM"});
    EXPECT_TRUE(result.listing.startsWith("NEW.ROM 1\n*"));
}

// The file is recorded under the name the disk has, Sub/a.rom, and not the SUB/a.rom of the
// archive. The list of folders stays empty because Sub was there before, so undoing the staging
// must leave it in place.
TEST(UnZip, AFolderOfOtherLetterCaseIsUsed)
{
    Stage s;
    s.root.makeFolder("emu/PUZZLE/Sub");
    makeArchive(s.archive, {{"SUB/a.rom", "a"}});
    FileNameResolver::shared().clear();
    ASSERT_TRUE(s.unzip().ok());
    EXPECT_EQ(treeOf(s.staging), (QStringList{"Sub", "Sub/a.rom"}));
    EXPECT_EQ(s.record().files, QStringList{"Sub/a.rom"});
    EXPECT_TRUE(s.record().folders.isEmpty());
}

// The cases need a file system that tells letter case apart, since SUB, Sub and sub stand side by
// side in one folder.
TEST(UnZip, OfSeveralFoldersOfOtherLetterCaseTheExactOneElseTheFirstIsUsed)
{
    struct Case
    {
        const char* what;
        QStringList folders;
        const char* entry;
        const char* landsIn;
    };
    // Code-point order puts capitals first: of Sub, SUB and sUb, SUB wins, because "S" comes
    // before "s" and then "U" before "u". The choice is made anew for each component: in the last
    // case "sub" matches exactly and is taken, and a new "deep" is made inside it although
    // SUB/DEEP would match the whole path apart from letter case.
    const std::vector<Case> cases = {
        {"exact name present", {"SUB", "Sub", "sub"}, "Sub/a.rom", "Sub/a.rom"},
        {"first in code-point order", {"Sub", "SUB", "sUb"}, "sub/a.rom", "SUB/a.rom"},
        {"nested", {"SUB/DEEP"}, "sub/deep/a.rom", "SUB/DEEP/a.rom"},
        {"exact first, component by component", {"SUB/DEEP", "sub"}, "sub/deep/a.rom", "sub/deep/a.rom"},
    };
    for (const Case& c : cases) {
        Stage s;
        for (const QString& folder : c.folders)
            s.root.makeFolder("emu/PUZZLE/" + folder);
        makeArchive(s.archive, {{c.entry, "a"}});
        ASSERT_TRUE(s.unzip().ok()) << c.what;
        EXPECT_EQ(s.root.read(QStringLiteral("emu/PUZZLE/") + c.landsIn), "a") << c.what;
        EXPECT_EQ(s.record().files, QStringList{c.landsIn}) << c.what;
    }
}

TEST(UnZip, AListingTooLongForTheBufferKeepsWholeLinesAndRecordsEveryFile)
{
    Stage s;
    std::vector<ArchiveEntry> entries;
    for (int i = 0; i < 700; ++i)
        entries.push_back({QStringLiteral("%1-%2.rom").arg(i, 4, 10, QLatin1Char('0')).arg(QString(90, 'x')), "d"});
    makeArchive(s.archive, entries);
    const UnZipResult result = s.unzip();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.filesWritten, 700);
    EXPECT_EQ(result.listing.size(), 64000);
    // A line here is 102 bytes: a name of 4 + 1 + 90 + 4 = 99, a blank, the digit 1 and the line
    // break. The buffer takes 627 whole lines, 63,954 bytes, and the 46 bytes left over must not
    // hold the start of another.
    EXPECT_EQ(result.listing.count('\n'), 64000 / 102);
    EXPECT_TRUE(result.listing.endsWith("*"));
    // The 73 files that found no room in the listing were still written, so the record has to name
    // all 700. A clean-up that relied on the listing would leave those 73 behind.
    EXPECT_EQ(s.record().files.size(), 700);
}

TEST(UnZip, FailuresSayWhatFailed)
{
    {
        Stage s;
        QFile::remove(s.archive);
        const UnZipResult result = s.unzip();
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.message().contains("could not be opened")) << result.message().toStdString();
    }
    {
        Stage s;
        // These bytes carry no signature of any archive format, so the file opens but cannot be
        // read as an archive. The file name alone must not make it pass for a zip.
        s.root.write("roms/Puzzle.zip", QByteArray(4000, 'z'));
        const UnZipResult result = s.unzip();
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(treeOf(s.staging).isEmpty());
    }
    {
        // Cut off in the second file's data: the first stays recorded for the undo.
        Stage s;
        makeArchive(s.archive, {{"A.ROM", "first"}, {"B.ROM", QByteArray(200000, 'b')}}, ArchiveFormat::Tar);
        // Tar keeps data uncompressed and in order, so A.ROM lies complete within the first few
        // blocks while B.ROM's 200,000 bytes run past the new end at 100,000. With a compressed
        // format the cut would not land so predictably.
        ASSERT_TRUE(QFile::resize(s.archive, 100000));
        const UnZipResult result = s.unzip();
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(result.message().isEmpty());
        EXPECT_TRUE(s.record().files.contains("A.ROM")) << result.message().toStdString();
    }
}

namespace {

const QByteArray kRomA = "first rom";
// Fills a buffer with bytes that depend on the position alone, so two calls with one size give
// equal data and a test can compare the staged file with a fresh call. The term i / 91 shifts the
// pattern by one every 91 bytes, which keeps it from repeating each 256: byte 91 is (637 + 1) &
// 0xff = 126.
QByteArray romB(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 91) & 0xff);
    return data;
}

} // namespace

TEST(UnZip, DamagedDataFailsTheArchiveAndNamesTheFirstDamagedEntry)
{
    const QByteArray b = romB(8000);
    // The true checksum is worked out here so that a case can flip its lowest bit. That leaves the
    // data and both sizes right, and the checksum is then the only thing that can give the damage
    // away.
    const std::uint32_t crcOfB = zipCrc32(b.constData(), std::size_t(b.size()));
    struct Case
    {
        const char* what;
        RawZipEntry damaged;
        const char* says; // what the message tells of the fault
    };
    // In these entries .size is what the archive declares and .stored the bytes as they lie in it.
    // The run of 0xff bytes fails at once, since it opens a deflate block of the reserved type 3.
    // 5 GiB is 5,368,709,120, more than a 32-bit size field can hold, so that entry needs zip64.
    const std::vector<Case> cases = {
        {"stored, checksum does not match", {.name = "B.ROM", .data = b, .crc = crcOfB ^ 1}, "B.ROM does not match its checksum"},
        {"deflated, checksum does not match", {.name = "B.ROM", .data = b, .deflate = true, .crc = crcOfB ^ 1},
         "B.ROM does not match its checksum"},
        {"deflated, garbled data", {.name = "B.ROM", .data = b, .deflate = true, .stored = QByteArray(700, '\xff')},
         "the data of B.ROM is cut off or garbled"},
        {"deflated, data cut short", {.name = "B.ROM", .data = b, .deflate = true, .stored = deflated(b).left(300)},
         "the data of B.ROM is cut off or garbled"},
        {"stored, shorter than declared", {.name = "B.ROM", .data = b.left(3000), .size = 8000}, "it ends inside the data of B.ROM"},
        {"stored, longer than declared", {.name = "B.ROM", .data = b, .size = 3000}, "B.ROM does not match its checksum"},
        {"deflated, inflates to more than declared", {.name = "B.ROM", .data = b, .deflate = true, .size = 1000},
         "B.ROM holds more data than the archive says it does"},
        {"deflated, declares 5 GiB and inflates to 1,000 bytes",
         {.name = "B.ROM", .data = b.left(1000), .deflate = true, .size = 5ull << 30, .zip64 = true},
         "B.ROM claims to unpack to 5"},
        {"bzip2, inflates to less than declared",
         {.name = "B.ROM", .data = b, .size = 9000, .stored = bzip2(b), .method = 12}, "the data of B.ROM is cut off or garbled"},
    };
    for (const Case& c : cases) {
        Stage s;
        // The damaged entry stands between two good ones. A.ROM shows what becomes of files
        // written before the fault, and C.ROM must never appear, because the extraction stops at
        // the first damaged entry.
        s.root.write("roms/Puzzle.zip", rawZip({{.name = "A.ROM", .data = kRomA}, c.damaged, {.name = "C.ROM", .data = "c"}}));
        const UnZipResult result = s.unzip();
        const std::string error = result.message().toStdString();
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_TRUE(result.message().contains("Puzzle.zip")) << c.what << ": " << error;
        EXPECT_TRUE(result.message().startsWith(QStringLiteral("The archive Puzzle.zip is damaged: ") + c.says))
            << c.what << ": " << error;
        EXPECT_FALSE(result.message().contains('\n')) << c.what << ": " << error;
        EXPECT_FALSE(QFileInfo::exists(s.staging + "C.ROM")) << c.what;
        // What was written stays recorded for the undo, and no file grew past its data.
        const QStringList tree = treeOf(s.staging);
        // The bound is the real 8,000 bytes of B.ROM, not the size declared. An entry that claims
        // 9,000 bytes or 5 GiB must not leave a file stretched to that length.
        for (const QString& name : tree)
            EXPECT_LE(QFileInfo(s.staging + name).size(), b.size()) << c.what << ": " << name.toStdString();
        // The lists can be compared as they are only because the entries stand in the archive in
        // the same order as treeOf gives them. Entries named in another order would need sorting
        // first.
        EXPECT_EQ(s.record().files, tree) << c.what;
    }
}

// HUGE.ROM declares 2^50 bytes, a pebibyte, for four bytes of real data, so the declared size
// alone decides. A.ROM would fit and comes first, yet it must not be written either: the total is
// weighed against the free space before the first file.
TEST(UnZip, AnArchiveLargerThanTheFreeSpaceIsRefusedBeforeAnythingIsWritten)
{
    Stage s;
    s.root.write("roms/Puzzle.zip",
                 rawZip({{.name = "A.ROM", .data = kRomA},
                         {.name = "HUGE.ROM", .data = "tiny", .size = 1ull << 50, .stored = bzip2("tiny"),
                          .zip64 = true, .method = 12}}));
    const UnZipResult result = s.unzip();
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.message().contains("Puzzle.zip holds 1")) << result.message().toStdString();
    EXPECT_TRUE(result.message().contains(" free on the disk of the game's folder")) << result.message().toStdString();
    // The box says once that nothing was extracted.
    EXPECT_EQ(extractionFailureText(result).count(QStringLiteral("othing was extracted")), 1)
        << extractionFailureText(result).toStdString();
    EXPECT_TRUE(treeOf(s.staging).isEmpty());
    EXPECT_TRUE(s.record().files.isEmpty());
}

TEST(UnZip, NamesAreDecodedByTheirEncodingAndCollisionsAreNamed)
{
    struct Case
    {
        const char* what;
        std::vector<RawZipEntry> entries;
        QStringList tree{};
        QStringList sameName{};
        QStringList refused{};
        QByteArray firstFile{}; // what the first file of the tree holds, when it matters
    };
    // Without the UTF-8 flag a name is read as code page 437, where 0x82, 0x8a and 0x88 are é, è
    // and ê. A Unicode path field carries a checksum of the name it was made for; the stale one
    // belongs to renamed.rom, does not match, and the header's own name is used. Clashes are
    // judged after decoding, so one name in two encodings counts as a second entry of that name,
    // while a difference in letter case is reported with the name of the file already staged.
    const std::vector<Case> cases = {
        {"code page 437 without the UTF-8 flag",
         {{.name = "filename_with_\x91o\x86.txt", .data = "x"}, {.name = "filename_without.txt", .data = "y"}},
         {"filename_with_\u00e6o\u00e5.txt", "filename_without.txt"}},
        {"names that differ only in code page 437 letters stay apart",
         {{.name = "a\x82.rom", .data = "1"}, {.name = "a\x8a.rom", .data = "2"}, {.name = "a\x88.rom", .data = "3"}},
         {"a\u00e8.rom", "a\u00e9.rom", "a\u00ea.rom"}},
        {"UTF-8 flag", {{.name = "\xc3\xa9t\xc3\xa9.rom", .data = "x", .utf8Flag = true}}, {"\u00e9t\u00e9.rom"}},
        {"Unicode path field",
         {{.name = "caf?.rom", .data = "x", .extra = unicodePathField("caf?.rom", "caf\xc3\xa9.rom")}},
         {"caf\u00e9.rom"}},
        {"a stale Unicode path field is not trusted",
         {{.name = "cafe\x82.rom", .data = "x", .extra = unicodePathField("renamed.rom", "other.rom")}},
         {"cafe\u00e9.rom"}},
        {"names that differ only in letter case",
         {{.name = "GAME.ROM", .data = "upper"}, {.name = "sub/a.rom", .data = "a"}, {.name = "game.rom", .data = "lower"},
          {.name = "SUB/A.ROM", .data = "A"}},
         {"GAME.ROM", "sub", "sub/a.rom"},
         {"game.rom (the same file as GAME.ROM)", "SUB/A.ROM (the same file as sub/a.rom)"},
         {},
         "upper"},
        {"one name in two encodings",
         {{.name = "\xc3\xa9.rom", .data = "utf8", .utf8Flag = true}, {.name = "\x82.rom", .data = "cp437"}},
         {"\u00e9.rom"},
         {"\u00e9.rom (a second entry of that name)"},
         {},
         "utf8"},
        {"the same name twice", {{.name = "A.ROM", .data = "1"}, {.name = "A.ROM", .data = "2"}}, {"A.ROM"},
         {"A.ROM (a second entry of that name)"},
         {},
         "1"},
        {"a name that is not UTF-8 under the UTF-8 flag is shown by its bytes",
         {{.name = "bad\xff\xfe.rom", .data = "x", .utf8Flag = true}, {.name = "OK.ROM", .data = "y"}},
         {"OK.ROM"},
         {},
         {"bad\\xff\\xfe.rom: the name is not valid text"}},
        {"control characters are shown escaped",
         {{.name = "bad\nname\x1b.rom", .data = "x"}, {.name = "OK.ROM", .data = "y"}},
         {"OK.ROM"},
         {},
         {"bad\\nname\\x1b.rom: the entry name holds a control character"}},
    };
    for (const Case& c : cases) {
        Stage s;
        s.root.write("roms/Puzzle.zip", rawZip(c.entries));
        const UnZipResult result = s.unzip();
        ASSERT_TRUE(result.ok()) << c.what << ": " << result.message().toStdString();
        EXPECT_EQ(treeOf(s.staging), c.tree) << c.what;
        EXPECT_EQ(result.sameName, c.sameName) << c.what;
        EXPECT_EQ(result.refused, c.refused) << c.what;
        // The contents show which of two clashing entries won. The first must: in the letter case
        // example GAME.ROM holds "upper", not the "lower" of the later game.rom.
        if (!c.firstFile.isEmpty()) {
            EXPECT_EQ(s.root.read("emu/PUZZLE/" + c.tree.value(0)), c.firstFile) << c.what;
        }
    }
}

// With a program in front, the first entry's header is no longer at the start of the file, so the
// reader has to find the directory from the end. The entry named "-" must come out as an ordinary
// file of that name.
TEST(UnZip, ArchivesBehindAPrefixAndWithZip64RecordsAreReadFromTheirDirectory)
{
    const QByteArray program = QByteArray("MZ\x90\x00 a self-extracting program ") + QByteArray(600, 'p');
    struct Case
    {
        const char* what;
        RawZipLayout layout;
        bool zip64Entry;
    };
    const std::vector<Case> cases = {
        {"prefix", {.prefix = program}, false},
        {"zip64 end records", {.zip64End = true}, true},
        {"prefix and zip64 end records", {.prefix = program, .zip64End = true}, true},
    };
    for (const Case& c : cases) {
        Stage s;
        s.root.write("roms/Puzzle.zip",
                     rawZip({{.name = "-", .data = "# a file piped in\n", .zip64 = c.zip64Entry},
                             {.name = "PUZZLE.ROM", .data = romB(5000), .deflate = true}},
                            c.layout));
        const UnZipResult result = s.unzip();
        ASSERT_TRUE(result.ok()) << c.what << ": " << result.message().toStdString();
        EXPECT_EQ(treeOf(s.staging), (QStringList{"-", "PUZZLE.ROM"})) << c.what;
        EXPECT_EQ(s.root.read("emu/PUZZLE/PUZZLE.ROM"), romB(5000)) << c.what;
    }
}

// An extraction that stages no file is a failure even when nothing in the archive is damaged, and
// the message tells the reasons apart. "holds no files" cannot match the text of the last case,
// where "file" is followed by a blank, so the two are not mixed up. The refusals are reported in a
// failed result as well.
TEST(UnZip, AnArchiveWithNothingToStageFails)
{
    struct Case
    {
        const char* what;
        QByteArray archive;
        const char* message;
        int refused;
    };
    const std::vector<Case> cases = {
        {"zero bytes", {}, "is empty", 0},
        {"no entries", rawZip({}), "holds no files", 0},
        {"folders only", rawZip({{.name = "sub/"}, {.name = "sub/deeper/"}}), "holds no files", 0},
        {"only refused entries", rawZip({{.name = "../up.rom", .data = "x"}, {.name = "/abs.rom", .data = "y"}}),
         "holds no file that could be extracted", 2},
    };
    for (const Case& c : cases) {
        Stage s;
        s.root.write("roms/Puzzle.zip", c.archive);
        const UnZipResult result = s.unzip();
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_TRUE(result.message().contains(c.message)) << c.what << ": " << result.message().toStdString();
        EXPECT_EQ(result.refused.size(), c.refused) << c.what;
        EXPECT_TRUE(s.record().files.isEmpty()) << c.what;
    }
}

TEST(UnZip, ADamagedCentralDirectoryFailsTheArchiveBeforeAnythingIsWritten)
{
    const QByteArray good = rawZip({{.name = "A.ROM", .data = kRomA}, {.name = "B.ROM", .data = romB(3000)}});
    // The end record of a zip without a comment is 22 bytes long and stands last, so this is the
    // offset at which it starts. The positions used below are counted from here.
    const qsizetype end = good.size() - 22;
    const qsizetype directory = good.indexOf(QByteArray("PK\x01\x02", 4));
    struct Case
    {
        const char* what;
        std::function<void(QByteArray&)> damage;
        const char* message;
    };
    // Byte 19 of the end record is the top byte of the directory's offset, which becomes about 2
    // GiB. Byte 10 is the low byte of the total number of entries, raised from 2 to 3. Byte 28 of
    // a directory record is the low byte of its name length: 0x70 makes it 112, so the name would
    // run to byte 158 of a directory of only 2 × 51 = 102 bytes.
    const std::vector<Case> cases = {
        {"directory offset past the end", [&](QByteArray& z) { z[end + 19] = '\x7f'; }, "lies outside the file"},
        {"directory record without its signature", [&](QByteArray& z) { z[directory + 2] = 'X'; },
         "table of contents is damaged"},
        {"fewer records than declared", [&](QByteArray& z) { z[end + 10] = 3; }, "does not hold the entries"},
        {"name running past the directory", [&](QByteArray& z) { z[directory + 28] = '\x70'; }, "is cut off"},
    };
    for (const Case& c : cases) {
        Stage s;
        // Each case works on its own copy. The damage overwrites single bytes and never changes
        // the length, so the offsets taken from the good archive hold for the copy too.
        QByteArray zip = good;
        c.damage(zip);
        s.root.write("roms/Puzzle.zip", zip);
        const UnZipResult result = s.unzip();
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_TRUE(result.message().contains("Puzzle.zip is damaged")) << c.what << ": " << result.message().toStdString();
        EXPECT_TRUE(result.message().contains(c.message)) << c.what << ": " << result.message().toStdString();
        EXPECT_TRUE(treeOf(s.staging).isEmpty()) << c.what;
    }
}

TEST(UnZip, CodePage437DecodesEveryRowOfItsUpperHalf)
{
    // One character of each row of 16, and both ends.
    const std::vector<std::pair<char, char16_t>> samples = {
        {'\x80', u'\u00c7'}, {'\x9e', u'\u20a7'}, {'\xa9', u'\u2310'}, {'\xb3', u'\u2502'},
        {'\xc5', u'\u253c'}, {'\xdb', u'\u2588'}, {'\xe1', u'\u00df'}, {'\xfb', u'\u221a'},
        {'\xff', u'\u00a0'}, {'A', u'A'}, {'~', u'~'},
    };
    // The byte is shown as an unsigned number because char may be signed, and 0x80 would otherwise
    // be reported as -128 instead of 128.
    for (const auto& [byte, expected] : samples)
        EXPECT_EQ(decodeCp437(QByteArray(1, byte)), QString(QChar(expected))) << int(static_cast<unsigned char>(byte));
}

TEST(UnZip, ZipChecksumMatchesKnownValues)
{
    // 0xcbf43926 is the published check value of CRC-32 for these nine digits, so this pins the
    // polynomial, the bit order and the final inversion together. The third argument of the call
    // further down is the checksum of the part before, which lets data be fed in pieces.
    EXPECT_EQ(zipCrc32("123456789", 9), 0xcbf43926u);
    EXPECT_EQ(zipCrc32("", 0), 0u);
    // Fed in parts, the same as in one piece.
    EXPECT_EQ(zipCrc32("6789", 4, zipCrc32("12345", 5)), 0xcbf43926u);
}

TEST(UnZip, ArchivesOfOtherToolsThatCannotBeReadSayWhyBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* file;
        const char* message;
    };
    // Encryption shows in two ways: where only the data is encrypted the message can name the
    // entry, but where the names are encrypted too there is none to give. A method that cannot be
    // unpacked is named after its entry.
    const std::vector<Case> cases = {
        {"encrypted-zipcrypto.zip", "holds encrypted entries, which cannot be extracted: PUZZLE.ROM."},
        {"encrypted-aes.zip", "holds encrypted entries, which cannot be extracted: PUZZLE.ROM."},
        {"deflate64.zip", "holds entries compressed in a way that cannot be extracted: PUZZLE.ROM (Deflate64)."},
        {"split.zip", "is one part of an archive split over several files"},
        {"split-first-part.zip", "is one part of an archive split over several files"},
        {"encrypted.7z", "holds encrypted entries, which cannot be extracted: PUZZLE.ROM."},
        {"encrypted-names.7z", "is encrypted, names and all, and cannot be extracted."},
    };
    for (const Case& c : cases) {
        Stage s;
        QFile source(QStringLiteral(MARQUEE_ARCHIVE_FIXTURES "/") + c.file);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << c.file;
        // The fixture keeps its own file name in the test's folder, and the stage is pointed at
        // that copy, because the message quotes the name of the archive.
        s.archive = s.root.write(QStringLiteral("roms/") + c.file, source.readAll());
        const UnZipResult result = s.unzip();
        EXPECT_FALSE(result.ok()) << c.file;
        EXPECT_TRUE(result.message().contains(QStringLiteral("The archive %1 ").arg(c.file) + c.message))
            << c.file << ": " << result.message().toStdString();
        EXPECT_TRUE(treeOf(s.staging).isEmpty()) << c.file;
        EXPECT_TRUE(s.record().files.isEmpty()) << c.file;
    }
}

TEST(UnZip, AnEmptyLzmaEntryOfAnotherToolStagesAsAnEmptyFile)
{
    Stage s;
    QFile source(QStringLiteral(MARQUEE_ARCHIVE_FIXTURES "/lzma-empty-member.zip"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    s.archive = s.root.write(QStringLiteral("roms/Puzzle.zip"), source.readAll());
    const UnZipResult result = s.unzip();
    ASSERT_TRUE(result.ok()) << result.message().toStdString();
    // That EMPTY.ROM exists is proved here. The comparison of its contents with an empty array
    // only adds that nothing was written into it.
    EXPECT_EQ(treeOf(s.staging), (QStringList{"A.ROM", "EMPTY.ROM"}));
    EXPECT_EQ(s.root.read("emu/PUZZLE/EMPTY.ROM"), QByteArray());
    EXPECT_EQ(s.root.read("emu/PUZZLE/A.ROM"), QByteArray("abc").repeated(100));
}

TEST(UnZip, EntriesThatShareTheirBytesFailTheArchiveAsDamaged)
{
    // As a zip bomb overlaps its entries: a second directory record, of the
    // same length of name, points at A.ROM's data; C.ROM has A.ROM's size.
    const QByteArray zip = rawZip({{.name = "A.ROM", .data = QByteArray(300, 'a')}, {.name = "C.ROM", .data = QByteArray(300, 'c')}});
    const qsizetype directory = zip.indexOf(QByteArray("PK\x01\x02", 4));
    // The search starts four bytes on, past the signature just found; from the same place it would
    // find the first record again.
    const qsizetype secondRecord = zip.indexOf(QByteArray("PK\x01\x02", 4), directory + 4);
    // This is a copy of A.ROM's directory record: 46 fixed bytes, then the name. Only the name is
    // changed, to one of the same length, so the copy still points at A.ROM's local header, which
    // goes on saying A.ROM.
    QByteArray overlapping = zip.mid(directory, secondRecord - directory);
    overlapping.replace(46, 5, "X.ROM");
    QByteArray sameHeader = zip.left(secondRecord) + overlapping + zip.mid(secondRecord);
    const qsizetype end = sameHeader.size() - 22;
    sameHeader[end + 8] = sameHeader[end + 10] = 3; // entries on this disk, and in all
    // The directory grew from two records to three, 3 × 51 = 153 bytes, so its declared size must
    // grow too, or the archive would fail for that and not for the shared bytes. The size is
    // written low byte first; its upper two bytes stay zero. The directory's offset is unchanged,
    // as nothing was put in front of it.
    const qsizetype directorySize = end - directory;
    sameHeader[end + 12] = char(directorySize & 0xff);
    sameHeader[end + 13] = char(directorySize >> 8);

    // As the bombs that quote the next entry: B.ROM's header and data lie
    // inside A.ROM's stored data, and both headers tell the truth.
    const RawZipEntry inner{.name = "B.ROM", .data = "inner data"};
    const QByteArray quotedInner = rawLocalPart(inner);
    RawZipEntry quoted = inner;
    // A.ROM's header is 30 fixed bytes and 5 of name, so its data starts at 35, and B.ROM's header
    // is the first thing in it. A.ROM's data covers bytes 35 to 80; B.ROM's header takes 35 to 70
    // and its 10 bytes of data the rest.
    quoted.localOffset = 30 + 5; // A.ROM's header
    const QByteArray quoting = rawZip({{.name = "A.ROM", .data = quotedInner}, quoted});

    struct Case
    {
        const char* what;
        QByteArray archive;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"two records of one header", sameHeader, "X.ROM is described one way in the archive's table of contents and "
                                                  "another way beside its data (its name)"},
        {"an entry inside another's data", quoting, "A.ROM and B.ROM claim the same bytes of the archive"},
    };
    for (const Case& c : cases) {
        Stage s;
        s.root.write("roms/Puzzle.zip", c.archive);
        const UnZipResult result = s.unzip();
        EXPECT_FALSE(result.ok()) << c.what;
        // The whole message is compared, so it must hold this one fault and nothing after it.
        EXPECT_EQ(result.message(), QStringLiteral("The archive Puzzle.zip is damaged: %1.").arg(c.says)) << c.what;
        EXPECT_TRUE(treeOf(s.staging).isEmpty()) << c.what;
    }
}

TEST(StagingLog, EachFailedStagingLeavesAWarningWithTheWordsTheUserIsShown)
{
    struct Case
    {
        const char* what;
        std::function<Outcome(Stage&)> fail;
        const char* begins; // the line's start
    };
    const std::vector<Case> cases = {
        {"the record is held by another",
         [](Stage& s) {
             // The stage has already begun the record at this path and still holds it, so a second
             // holder is turned away.
             StagingRecord second;
             return second.begin(s.root.path() + ".marquee-staging", s.staging, s.root.path() + "emu/Tmp.txt");
         },
         "begin \""},
        {"the staging folder is a link",
         [](Stage& s) {
             EXPECT_TRUE(QFile::link(s.staging, s.root.path() + "emu/LINKED"));
             StagingRecord other;
             // The record goes under a path of its own. At the stage's path the begin would fail
             // because that record is held, and the link would never be the reason.
             return other.begin(s.root.path() + ".other-staging", s.root.path() + "emu/LINKED/",
                                s.root.path() + "emu/Tmp.txt");
         },
         "begin \""},
        {"the archive is no archive",
         [](Stage& s) {
             s.root.write("roms/Puzzle.zip", "no archive at all");
             return s.unzip().outcome;
         },
         "extract \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage s;
        // The capture starts once the stage is set up, so only lines logged by the failing step
        // are counted. Exactly one is expected: a failure reported by two layers would show up as
        // two.
        LogLines log({&lcStaging()});
        const Outcome failed = c.fail(s);
        ASSERT_FALSE(failed);
        ASSERT_FALSE(failed.message().isEmpty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines.front().type, QtWarningMsg);
        const QString& line = log.lines.front().text;
        EXPECT_TRUE(line.startsWith(c.begins)) << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1StringView(Outcome::causeName(failed.cause())))) << line.toStdString();
        // The message as the user reads it, its line breaks written out.
        EXPECT_TRUE(line.contains(QString(failed.message()).replace('\n', "\\x0a"))) << line.toStdString();
    }

    // A staging that works leaves none.
    Stage s;
    s.root.write("roms/Puzzle.zip", rawZip({{.name = "A.ROM", .data = "a"}}));
    LogLines log({&lcStaging()});
    const UnZipResult result = s.unzip();
    ASSERT_TRUE(result.ok()) << result.message().toStdString();
    // Writing the listing is part of a staging that works, so it too has to stay silent before the
    // log is checked.
    ASSERT_TRUE(s.stagingRecord.writeListing(result.listing));
    EXPECT_TRUE(log.lines.empty());
}

// Small files are staged in batches, large ones one by one: whatever the
// entries meet (names taken earlier, folders of a file's name, letter case,
// the user's files), a batch must give what one-by-one staging gives. Each
// archive is staged twice, once of small files and once with every file
// too large for a batch, and the outcomes compared.
TEST(UnZip, SmallFilesInBatchesStageAsOneByOne)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<QString, bool>> entries; // name, whether a folder
        QString usersFile{};                           // in the staging folder before
    };
    std::vector<std::pair<QString, bool>> many;
    for (int i = 0; i < 150; ++i)
        many.push_back({QStringLiteral("T%1.ROM").arg(i), false});
    // These three come after 150 files. t3.rom clashes with a file staged 147 entries earlier, and
    // T140.ROM/IN.ROM needs a folder where a file was staged 11 entries earlier, so clashes are
    // met both far back and close by.
    many.push_back({"t3.rom", false});
    many.push_back({"T140.ROM/IN.ROM", false});
    many.push_back({"sub/LAST.ROM", false});
    const std::vector<Case> cases = {
        {"a file, then an entry inside it", {{"X.ROM", false}, {"X.ROM/IN.ROM", false}, {"Y.ROM", false}}},
        {"two names that differ in letter case", {{"A.ROM", false}, {"B.ROM", false}, {"a.rom", false}}},
        {"a file, then a folder of its name", {{"D", false}, {"D/", true}, {"E", false}}},
        {"a folder's name in two letter cases", {{"sub/one.rom", false}, {"SUB/two.rom", false}, {"three.rom", false}}},
        {"the user's file of another letter case", {{"NEW.ROM", false}, {"keep.rom", false}}, "KEEP.ROM"},
        {"more files than a batch", many},
    };
    // Within this test the name hides the program's own Outcome. The defaulted comparison takes in
    // each member, so a member added here is compared without further work.
    struct Outcome
    {
        bool ok = false;
        int filesWritten = 0;
        QStringList refused, sameName, keptExisting, tree, recordedFiles, recordedFolders, listedNames;
        bool operator==(const Outcome&) const = default;
    };
    const auto stage = [](const Case& c, qsizetype fileSize) {
        Stage s;
        if (!c.usersFile.isEmpty())
            s.root.write("emu/PUZZLE/" + c.usersFile, "user's");
        std::vector<ArchiveEntry> entries;
        for (const auto& [name, folder] : c.entries) {
            // A file's contents are its own name padded with dots to fileSize, so they differ from
            // file to file. Padding never shortens: a name longer than the smaller size, 16 bytes,
            // would give a larger file and fail the size check below. The longest now,
            // T140.ROM/IN.ROM, has 15.
            if (folder)
                entries.push_back({name, {}, Kind::Folder});
            else
                entries.push_back({name, name.toUtf8().leftJustified(fileSize, '.')});
        }
        makeArchive(s.archive, entries);
        FileNameResolver::shared().clear();
        const UnZipResult result = s.unzip();
        Outcome outcome;
        outcome.ok = result.ok();
        outcome.filesWritten = result.filesWritten;
        outcome.refused = result.refused;
        outcome.sameName = result.sameName;
        outcome.keptExisting = result.keptExisting;
        outcome.tree = treeOf(s.staging);
        const StagingRecord::Contents onDisk = s.record();
        outcome.recordedFiles = onDisk.files;
        outcome.recordedFolders = onDisk.folders;
        // The part after the last line break starts with a star and is passed over. A line is cut
        // at its last blank, since a file name may hold blanks itself.
        for (const QByteArray& line : result.listing.split('\n')) {
            if (!line.startsWith('*'))
                outcome.listedNames << QString::fromUtf8(line.left(line.lastIndexOf(' ')));
        }
        // Every staged file is known on disk by its identity, so that a later
        // start could delete it were this program killed now.
        for (const QString& file : onDisk.files) {
            // A file missing from the identities yields an unset one here, which isSet() catches.
            // The identity read back from disk must also be that of the file the running program
            // holds in memory.
            const FileIdentity known = onDisk.fileIdentities.value(file);
            EXPECT_TRUE(known.isSet() && known.sameFile(s.stagingRecord.contents().fileIdentities.value(file)))
                << c.what << ": " << file.toStdString();
            EXPECT_EQ(s.root.read("emu/PUZZLE/" + file).size(), fileSize) << c.what << ": " << file.toStdString();
        }
        return outcome;
    };
    for (const Case& c : cases) {
        const Outcome small = stage(c, 16);
        // 70 KiB is 71,680 bytes and has to stay above the largest size that goes into a batch. If
        // that limit were raised past it, both runs would take the same way and the comparison
        // would prove nothing.
        const Outcome large = stage(c, 70 * 1024);
        // Equal outcomes are not enough, since two runs that failed alike would be equal too. So
        // the batched run must also succeed and write something.
        EXPECT_TRUE(small.ok) << c.what;
        EXPECT_GT(small.filesWritten, 0) << c.what;
        EXPECT_EQ(small, large) << c.what;
        // Record and listing must name the same files in the same order. This holds only while the
        // listing fits its buffer, as it does here with about 150 short lines.
        EXPECT_EQ(small.recordedFiles, small.listedNames) << c.what;
    }
}
