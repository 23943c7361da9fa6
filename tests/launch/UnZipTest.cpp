// Our extraction: what it writes, what it lists and records, and the entries
// that it refuses.
#include "LaunchFixtures.h"
#include "launch/ListingFile.h"
#include "launch/StagingManifest.h"
#include "launch/UnZip.h"
#include "platform/FileNameResolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using Kind = ArchiveEntry::Kind;

struct Stage
{
    TempFolder root;
    QString staging = root.makeFolder("emu/PUZZLE");
    QString archive = root.file("roms/Puzzle.zip");
    StagingManifest manifest;

    Stage() { EXPECT_TRUE(manifest.begin(root.path() + ".marquee-staging", staging, root.path() + "emu/Tmp.txt", nullptr)); }

    UnZipResult unzip() { return Modulo2::UnZip(archive, staging, manifest); }
    StagingManifest::Contents record() const { return StagingManifest::read(root.path() + ".marquee-staging").value(); }
};

} // namespace

TEST(UnZip, ExtractsFilesAndFoldersListsAndRecordsThem)
{
    Stage s;
    makeArchive(s.archive, {{"PUZZLE.ROM", "rom"}, {"sub/", {}, Kind::Folder}, {"sub/deep/b.bin", "bb"},
                            {"my file.rom", "blank"}, {"\xc3\xa9t\xc3\xa9.rom", "accent"}});
    const QString before = QDir::currentPath();
    const UnZipResult result = s.unzip();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(result.filesWritten, 4);
    EXPECT_TRUE(result.refused.isEmpty());
    EXPECT_EQ(treeOf(s.staging),
              (QStringList{"PUZZLE.ROM", "my file.rom", "sub", "sub/deep", "sub/deep/b.bin", "été.rom"}));
    EXPECT_EQ(s.root.read("emu/PUZZLE/sub/deep/b.bin"), "bb");

    ASSERT_EQ(result.listing.size(), Modulo1::kListingBufferSize);
    EXPECT_TRUE(result.listing.startsWith("PUZZLE.ROM 3\nsub/deep/b.bin 2\nmy file.rom 5\n"
                                          "\xc3\xa9t\xc3\xa9.rom 6\n*"));
    EXPECT_TRUE(result.listing.endsWith("*"));

    const StagingManifest::Contents record = s.record();
    EXPECT_EQ(record.stagingFolder, s.staging);
    EXPECT_EQ(record.folders, (QStringList{"sub", "sub/deep"}));
    EXPECT_EQ(record.files, (QStringList{"PUZZLE.ROM", "sub/deep/b.bin", "my file.rom", "été.rom"}));
}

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
        ASSERT_TRUE(result.ok) << c.what << ": " << result.error.toStdString();
        EXPECT_EQ(result.refused.size(), 1) << c.what;
        EXPECT_EQ(treeOf(s.staging), QStringList{"PUZZLE.ROM"}) << c.what;
        EXPECT_EQ(treeOf(s.root.path() + "emu"), (QStringList{"PUZZLE", "PUZZLE/PUZZLE.ROM"})) << c.what;
        EXPECT_EQ(s.root.read("outside.txt"), "keep") << c.what;
        EXPECT_FALSE(QFileInfo::exists(s.root.path() + "escape.txt")) << c.what;
        EXPECT_FALSE(QFileInfo::exists("/tmp/escape.txt")) << c.what;
        EXPECT_EQ(s.record().files, QStringList{"PUZZLE.ROM"}) << c.what;
    }
}

TEST(UnZip, AnEntryThroughALinkOfTheStagingFolderIsRefused)
{
    Stage s;
    const QString outside = s.root.makeFolder("outside");
    ASSERT_TRUE(QFile::link(outside, s.staging + "sub"));
    makeArchive(s.archive, {{"sub/evil.rom", "x"}, {"sub/", {}, Kind::Folder}});
    const UnZipResult result = s.unzip();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.refused.size(), 2);
    EXPECT_TRUE(treeOf(outside).isEmpty());
}

TEST(UnZip, ExistingFilesAreKeptAndLeftOutOfTheRecord)
{
    Stage s;
    s.root.write("emu/PUZZLE/Puzzle.rom", "user's");
    s.root.write("emu/PUZZLE/PUZZLE.zip", "user's copy");
    makeArchive(s.archive, {{"PUZZLE.ROM", "new"}, {"PUZZLE.zip", "inner"}, {"NEW.ROM", "n"}, {"new.rom", "again"}});
    FileNameResolver::shared().clear();
    const UnZipResult result = s.unzip();
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(s.root.read("emu/PUZZLE/Puzzle.rom"), "user's");
    EXPECT_EQ(s.root.read("emu/PUZZLE/PUZZLE.zip"), "user's copy");
    EXPECT_EQ(s.root.read("emu/PUZZLE/NEW.ROM"), "n");
    EXPECT_EQ(result.keptExisting, (QStringList{"PUZZLE.ROM", "PUZZLE.zip", "new.rom"}));
    EXPECT_EQ(s.record().files, QStringList{"NEW.ROM"});
    EXPECT_TRUE(result.listing.startsWith("NEW.ROM 1\n*"));
}

TEST(UnZip, AFolderOfOtherLetterCaseIsUsed)
{
    Stage s;
    s.root.makeFolder("emu/PUZZLE/Sub");
    makeArchive(s.archive, {{"SUB/a.rom", "a"}});
    FileNameResolver::shared().clear();
    ASSERT_TRUE(s.unzip().ok);
    EXPECT_EQ(treeOf(s.staging), (QStringList{"Sub", "Sub/a.rom"}));
    EXPECT_EQ(s.record().files, QStringList{"Sub/a.rom"});
    EXPECT_TRUE(s.record().folders.isEmpty());
}

TEST(UnZip, AListingTooLongForTheBufferKeepsWholeLinesAndRecordsEveryFile)
{
    Stage s;
    std::vector<ArchiveEntry> entries;
    for (int i = 0; i < 700; ++i)
        entries.push_back({QStringLiteral("%1-%2.rom").arg(i, 4, 10, QLatin1Char('0')).arg(QString(90, 'x')), "d"});
    makeArchive(s.archive, entries);
    const UnZipResult result = s.unzip();
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.filesWritten, 700);
    EXPECT_EQ(result.listing.size(), 64000);
    EXPECT_EQ(result.listing.count('\n'), 64000 / 102);
    EXPECT_TRUE(result.listing.endsWith("*"));
    EXPECT_EQ(s.record().files.size(), 700);
}

TEST(UnZip, FailuresSayWhatFailed)
{
    {
        Stage s;
        QFile::remove(s.archive);
        const UnZipResult result = s.unzip();
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains("could not be opened")) << result.error.toStdString();
    }
    {
        Stage s;
        s.root.write("roms/Puzzle.zip", QByteArray(4000, 'z'));
        const UnZipResult result = s.unzip();
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(treeOf(s.staging).isEmpty());
    }
    {
        // Cut off in the second file's data: the first stays recorded for the undo.
        Stage s;
        makeArchive(s.archive, {{"A.ROM", "first"}, {"B.ROM", QByteArray(200000, 'b')}}, ArchiveFormat::Tar);
        ASSERT_TRUE(QFile::resize(s.archive, 100000));
        const UnZipResult result = s.unzip();
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_TRUE(s.record().files.contains("A.ROM")) << result.error.toStdString();
    }
}
