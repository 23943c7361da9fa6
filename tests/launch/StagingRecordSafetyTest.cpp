// The staging record under attack and under faults: records that point
// elsewhere, pipes and devices in its place, a record another holder keeps,
// relative paths, deep entries, a staging folder swapped for a link, and a
// recorded process that is not the emulator.
#include "LaunchFixtures.h"
#include "Watchdog.h"
#include "launch/EntryPath.h"
#include "launch/ListingFile.h"
#include "launch/StagingCleanup.h"
#include "launch/StagingMessages.h"
#include "launch/StagingRecord.h"
#include "launch/UnZip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>


#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A staging of PUZZLE left on disk as a killed program leaves it, beside
// the user's files that no clean-up may touch.
struct LeftGame
{
    Collection c{false};
    QString staging = c.root.makeFolder("emu/PUZZLE");
    QString recordPath = StagingRecord::pathFor(c.state);

    LeftGame()
    {
        c.root.write("emu/PUZZLE/user.rom", "the user's");
        c.root.write("emu/Rage.exe", "the emulator");
        c.root.write("app/RAGE.INI", "[Path]\nRage=...\n");
        c.root.write("roms/PUZZLE.zip", "the archive");
        c.root.write("victim", "outside");
    }

    // Stages the archive's entries under `stagingRecord`, which keeps the record.
    UnZipResult stageHeld(StagingRecord& stagingRecord, std::initializer_list<ArchiveEntry> entries)
    {
        makeArchive(c.roms("GAME.zip"), entries);
        EXPECT_TRUE(stagingRecord.begin(recordPath, staging, c.emu("Tmp.txt")));
        const UnZipResult result = Modulo2::UnZip(c.roms("GAME.zip"), staging, stagingRecord);
        EXPECT_TRUE(result.ok()) << result.message().toStdString();
        return result;
    }

    // Stages the archive's entries and leaves the record as a killed
    // program leaves it: on disk, held by no one.
    void stage(std::initializer_list<ArchiveEntry> entries, qint64 processId = 0, const QString& program = {})
    {
        StagingRecord stagingRecord;
        const UnZipResult result = stageHeld(stagingRecord, entries);
        ASSERT_TRUE(stagingRecord.markListed());
        const OutcomeOf<FileIdentity> listing = writeListingFile(c.emu("Tmp.txt"), result.listing);
        ASSERT_TRUE(listing);
        ASSERT_TRUE(stagingRecord.listingWritten(*listing));
        if (processId > 0) {
            ASSERT_TRUE(stagingRecord.setProcessId(processId, program));
        }
        const QByteArray bytes = c.root.read("app/.marquee-staging");
        stagingRecord.discard();
        c.root.write("app/.marquee-staging", bytes);
        QFile::remove(c.roms("GAME.zip"));
    }

    void writeRecord(const QByteArray& text) const { c.root.write("app/.marquee-staging", text); }

    QByteArray encoded(const QString& path) const { return QUrl::toPercentEncoding(path); }

    // The user's files, each as it was.
    void expectUserFilesKept(const std::string& what) const
    {
        EXPECT_EQ(c.root.read("emu/PUZZLE/user.rom"), "the user's") << what;
        EXPECT_EQ(c.root.read("emu/Rage.exe"), "the emulator") << what;
        EXPECT_EQ(c.root.read("app/RAGE.INI"), "[Path]\nRage=...\n") << what;
        EXPECT_EQ(c.root.read("roms/PUZZLE.zip"), "the archive") << what;
        EXPECT_EQ(c.root.read("victim"), "outside") << what;
    }
};

#ifndef Q_OS_WIN
FileIdentity identityOfFile(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
    FileIdentity id;
    id.device = status.st_dev;
    id.inode = status.st_ino;
    id.size = status.st_size;
    id.modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return id;
}
#endif

} // namespace

TEST(StagingRecordTrust, ARecordThatPointsElsewhereOrNamesOthersFilesDeletesNothingOfThem)
{
    struct Case
    {
        const char* what;
        // Record lines after the header, given the collection's root, emulator and program folders.
        std::function<QByteArray(const LeftGame&)> lines;
    };
    auto line = [](const char* keyword, const LeftGame& g, const QString& value) {
        return QByteArray(keyword) + ' ' + g.encoded(value) + '\n';
    };
#ifndef Q_OS_WIN
    // The identity of a file that the record claims but that is the user's.
    auto writtenLine = [](const LeftGame& g, const QString& relative, const QString& path) {
        const FileIdentity id = identityOfFile(path);
        return "file " + g.encoded(relative) + "\nfile-written " + g.encoded(relative) + ' '
            + QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode) + " 1 1\n";
    };
#endif
    const std::vector<Case> cases = {
        {"the staging folder is the collection's root",
         [&](const LeftGame& g) { return line("staging", g, g.c.root.path()) + line("file", g, "victim"); }},
        {"the staging folder is the emulator folder itself",
         [&](const LeftGame& g) { return line("staging", g, g.c.emu()) + line("file", g, "Rage.exe"); }},
        {"the staging folder climbs out of the emulator folder",
         [&](const LeftGame& g) { return line("staging", g, g.c.emu("../roms/")) + line("file", g, "PUZZLE.zip"); }},
        {"the staging folder is the program folder",
         [&](const LeftGame& g) { return line("staging", g, g.c.state.AppDir) + line("file", g, "RAGE.INI"); }},
        {"the listing is the settings file",
         [&](const LeftGame& g) {
             return line("staging", g, g.staging) + line("listing", g, g.c.state.AppDir + "RAGE.INI") + "listed\n";
         }},
        {"the staging and listing are relative paths",
         [&](const LeftGame& g) {
             return line("staging", g, "emu/PUZZLE/") + line("listing", g, "emu/Tmp.txt") + line("file", g, "user.rom");
         }},
        {"a file named but never given an identity",
         [&](const LeftGame& g) { return line("staging", g, g.staging) + line("file", g, "user.rom"); }},
        {"a file that climbs out of the staging folder",
         [&](const LeftGame& g) { return line("staging", g, g.staging) + line("file", g, "../../victim"); }},
#ifndef Q_OS_WIN
        {"a file whose recorded size and time are not the file's",
         [&](const LeftGame& g) {
             return line("staging", g, g.staging) + writtenLine(g, "user.rom", g.staging + "user.rom");
         }},
#endif
    };
    for (const Case& c : cases) {
        LeftGame g;
        // Relative paths would mean the collection's root if trusted.
        const QString before = QDir::currentPath();
        QDir::setCurrent(g.c.root.path());
        g.writeRecord("marquee-staging 2\n" + c.lines(g));
        {
            Watchdog watchdog(c.what);
            EXPECT_TRUE(recoverInterruptedStaging(g.c.state)) << c.what;
        }
        QDir::setCurrent(before);
        g.expectUserFilesKept(c.what);
    }
}

TEST(StagingRecordTrust, OnlyFilesStillAsTheExtractionWroteThemAreDeleted)
{
    LeftGame g;
    g.stage({{"A.ROM", "a"}, {"B.ROM", "b"}, {"C.ROM", "c"}, {"sub/D.ROM", "d"}});
    // The emulator rewrote one file and put another in place of a second;
    // the third and fourth are as written.
    g.c.root.write("emu/PUZZLE/A.ROM", "saved by the emulator");
    QFile::remove(g.staging + "B.ROM");
    g.c.root.write("emu/PUZZLE/B.ROM", "b");
    ASSERT_TRUE(recoverInterruptedStaging(g.c.state));
    EXPECT_EQ(treeOf(g.staging), (QStringList{"A.ROM", "B.ROM", "user.rom"}));
    EXPECT_FALSE(QFileInfo::exists(g.c.emu("Tmp.txt")));
    g.expectUserFilesKept("after the clean-up");
}

TEST(StagingRecordTrust, ARecordOfTheFirstFormDeletesOnlyWhatCannotHoldAnything)
{
    LeftGame g;
    g.c.root.write("emu/PUZZLE/EMPTY.ROM", "");
    g.c.root.makeFolder("emu/PUZZLE/sub");
    g.writeRecord("marquee-staging 1\nstaging " + g.encoded(g.staging) + "\nlisting " + g.encoded(g.c.emu("Tmp.txt"))
                  + "\nfolder sub\nfile user.rom\nfile EMPTY.ROM\nlisted\n");
    g.c.root.write("emu/Tmp.txt", "user.rom 10\nEMPTY.ROM 0\n*\r\n");
    ASSERT_TRUE(recoverInterruptedStaging(g.c.state));
    EXPECT_EQ(treeOf(g.staging), QStringList{"user.rom"});
    EXPECT_FALSE(QFileInfo::exists(g.c.emu("Tmp.txt")));
    g.expectUserFilesKept("after a first-form record");
}

// A record longer than any staging writes (a tampered one of millions of
// lines would hold up the start) is not acted on; one of the longest length
// a staging can write still is, and a dropped file stays dropped.
TEST(StagingRecordTrust, ARecordLongerThanAnyStagingWritesIsNotActedOn)
{
    struct Case
    {
        const char* what;
        qsizetype lines;     // in all, the header included
        bool droppedAgain;   // a "dropped" line for the file
        bool deleted;
    };
    const qsizetype cap = StagingRecord::kMaxRecordLines;
    for (const Case& c : {Case{"at the cap", cap, false, true}, Case{"one line over", cap + 1, false, false},
                          Case{"dropped", 6, true, false}}) {
        SCOPED_TRACE(c.what);
        LeftGame g;
        g.c.root.write("emu/PUZZLE/EMPTY.ROM", "");
        QByteArray record = "marquee-staging 1\nstaging " + g.encoded(g.staging) + "\nlisting "
            + g.encoded(g.c.emu("Tmp.txt")) + "\nfile EMPTY.ROM\n";
        qsizetype written = 4;
        if (c.droppedAgain) {
            record += "dropped EMPTY.ROM\n";
            ++written;
        }
        for (; written < c.lines; ++written)
            record += "listed\n";
        g.writeRecord(record);
        ASSERT_TRUE(recoverInterruptedStaging(g.c.state));
        EXPECT_EQ(QFileInfo::exists(g.c.emu("PUZZLE/EMPTY.ROM")), !c.deleted);
        g.expectUserFilesKept(c.what);
    }
}

#ifndef Q_OS_WIN
TEST(StagingRecordFiles, PipesDevicesAndLinksInPlaceOfTheRecordOrListingNeitherHangNorAreRead)
{
    struct Case
    {
        const char* what;
        const char* name; // under the collection's root
        enum { Pipe, DeviceLink, FolderLink } kind;
        bool staged;      // a real staging is left beside it
    };
    const std::vector<Case> cases = {
        {"the record is a pipe", "app/.marquee-staging", Case::Pipe, false},
        {"the record is a link to a device", "app/.marquee-staging", Case::DeviceLink, false},
        {"the record is a link to a folder", "app/.marquee-staging", Case::FolderLink, false},
        {"the listing is a pipe", "emu/Tmp.txt", Case::Pipe, true},
        {"the listing is a link to a device", "emu/Tmp.txt", Case::DeviceLink, true},
    };
    for (const Case& c : cases) {
        LeftGame g;
        if (c.staged)
            g.stage({{"A.ROM", "a"}});
        const QString path = g.c.root.path() + c.name;
        QFile::remove(path);
        if (c.kind == Case::Pipe)
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << c.what;
        else
            ASSERT_TRUE(QFile::link(c.kind == Case::DeviceLink ? "/dev/zero" : g.c.root.path(), path)) << c.what;
        {
            Watchdog watchdog(c.what);
            EXPECT_FALSE(StagingRecord::read(path).has_value()) << c.what;
            EXPECT_TRUE(recoverInterruptedStaging(g.c.state)) << c.what;
        }
        EXPECT_FALSE(QFileInfo::exists(g.recordPath) || QFileInfo(g.recordPath).isSymLink()) << c.what;
        if (c.staged) { // the record's own identities still clean the staging up
            EXPECT_EQ(treeOf(g.staging), QStringList{"user.rom"}) << c.what;
        }
        g.expectUserFilesKept(c.what);
    }
}
#endif

#ifndef Q_OS_WIN
TEST(StagingRecordFiles, BeginningOnASecondNameOfAnotherFileLeavesThatFileAsItWas)
{
    LeftGame g;
    ASSERT_EQ(::link(QFile::encodeName(g.c.state.AppDir + "RAGE.INI").constData(),
                     QFile::encodeName(g.recordPath).constData()),
              0);
    StagingRecord stagingRecord;
    ASSERT_TRUE(stagingRecord.begin(g.recordPath, g.staging, g.c.emu("Tmp.txt")));
    EXPECT_TRUE(StagingRecord::read(g.recordPath).has_value());
    stagingRecord.discard();
    g.expectUserFilesKept("after a record begun on a second name");
}
#endif

TEST(StagingRecordLock, ARecordHeldByAnotherIsNeitherRecoveredNorReplaced)
{
    LeftGame g;
    StagingRecord first;
    g.stageHeld(first, {{"A.ROM", "a"}, {"sub/B.ROM", "b"}});
    const QByteArray recordBefore = g.c.root.read("app/.marquee-staging");

    EXPECT_EQ(recoverStaging(g.c.state), Recovery::HeldByAnother);
    StagingRecord second;
    const Outcome begun = second.begin(g.recordPath, g.staging, g.c.emu("Tmp.txt"));
    EXPECT_FALSE(begun);
    EXPECT_EQ(begun.cause(), Outcome::Cause::HeldByAnother);
    EXPECT_EQ(begun.message(), kStagingHeldMessage);
    second.discard(); // must not remove the first's record

    EXPECT_EQ(g.c.root.read("app/.marquee-staging"), recordBefore);
    EXPECT_EQ(treeOf(g.staging), (QStringList{"A.ROM", "sub", "sub/B.ROM", "user.rom"}));
    // The first's clean-up works from what it holds in memory, whatever the
    // file says by now.
    g.writeRecord("marquee-staging 2\nstaging " + g.encoded(g.c.root.path()) + "\nfile victim\n");
    Modulo1::DeleteExtractedFiles(first.contents(), first.stagingHandle());
    first.discard();
    EXPECT_EQ(treeOf(g.staging), QStringList{"user.rom"});
    EXPECT_FALSE(QFileInfo::exists(g.recordPath));
    g.expectUserFilesKept("after the first's clean-up");
}

TEST(StagingRecordPaths, RelativeFoldersAreRecordedAbsolute)
{
    LeftGame g;
    const QString before = QDir::currentPath();
    QDir::setCurrent(g.c.root.path());
    {
        StagingRecord stagingRecord;
        ASSERT_TRUE(stagingRecord.begin(g.recordPath, "emu/./PUZZLE/", "emu/Tmp.txt"));
        EXPECT_EQ(stagingRecord.contents().stagingFolder, g.staging);
        EXPECT_EQ(stagingRecord.contents().listingFile, g.c.emu("Tmp.txt"));
        EXPECT_EQ(StagingRecord::read(g.recordPath)->stagingFolder, g.staging);
        stagingRecord.discard();
    }
    // Staged with "emu/" as the emulator folder, then started again from
    // another working folder, where "emu/" means other files: those stay,
    // and so does the record, for a start where "emu/" means the right folder.
    g.c.state.PathEmu = "emu/";
    g.stage({{"A.ROM", "a"}});
    g.c.root.write("elsewhere/emu/PUZZLE/A.ROM", "a");
    QDir::setCurrent(g.c.root.path() + "elsewhere");
    EXPECT_TRUE(recoverInterruptedStaging(g.c.state));
    EXPECT_EQ(g.c.root.read("elsewhere/emu/PUZZLE/A.ROM"), "a");
    EXPECT_TRUE(QFileInfo::exists(g.recordPath));
    QDir::setCurrent(g.c.root.path());
    EXPECT_TRUE(recoverInterruptedStaging(g.c.state));
    QDir::setCurrent(before);
    EXPECT_EQ(treeOf(g.staging), QStringList{"user.rom"});
    EXPECT_FALSE(QFileInfo::exists(g.recordPath));
}

TEST(StagingFolderHandle, ACleanUpAfterTheFolderWasSwappedForALinkStaysInTheFolderItStaged)
{
    LeftGame g;
    StagingRecord stagingRecord;
    g.stageHeld(stagingRecord, {{"A.ROM", "a"}, {"sub/B.ROM", "b"}});
    // While the game runs, the folder is moved away and a link to a folder
    // of same-named files takes its name.
    const QString moved = g.c.root.path() + "emu/PUZZLE.moved";
    ASSERT_TRUE(QDir().rename(g.c.root.path() + "emu/PUZZLE", moved));
    g.c.root.write("precious/A.ROM", "a");
    g.c.root.write("precious/sub/B.ROM", "b");
    ASSERT_TRUE(QFile::link(g.c.root.path() + "precious", g.c.root.path() + "emu/PUZZLE"));

    Modulo1::DeleteExtractedFiles(stagingRecord.contents(), stagingRecord.stagingHandle());
    stagingRecord.discard();
    EXPECT_EQ(treeOf(g.c.root.path() + "precious"), (QStringList{"A.ROM", "sub", "sub/B.ROM"}));
    EXPECT_EQ(treeOf(moved), QStringList{"user.rom"});
}

TEST(StagingFolderHandle, AStagingFolderThatIsALinkIsNotStagedInto)
{
    LeftGame g;
    g.c.root.makeFolder("precious");
    ASSERT_TRUE(QFile::link(g.c.root.path() + "precious", g.c.root.path() + "emu/LINKED"));
    StagingRecord stagingRecord;
    const Outcome begun = stagingRecord.begin(g.recordPath, g.c.emu("LINKED/"), g.c.emu("Tmp.txt"));
    EXPECT_FALSE(begun);
    EXPECT_NE(begun.cause(), Outcome::Cause::HeldByAnother);
    EXPECT_TRUE(begun.message().contains("link")) << begun.message().toStdString();
    stagingRecord.discard();
    EXPECT_FALSE(QFileInfo::exists(g.recordPath));
}

TEST(DeepEntries, PathsDeeperThanSixtyFourLevelsAreRefusedAsHostile)
{
    auto nested = [](int levels) {
        QStringList parts;
        for (int i = 0; i < levels - 1; ++i)
            parts << QStringLiteral("d");
        parts << QStringLiteral("f.rom");
        return parts.join('/');
    };
    struct Case
    {
        int levels;
        bool accepted;
    };
    for (const Case& c : std::vector<Case>{{1, true}, {64, true}, {65, false}, {2000, false}}) {
        const EntryPath checked = checkEntryPath(nested(c.levels));
        EXPECT_EQ(checked.accepted, c.accepted) << c.levels << " levels";
    }

    // Extracted and cleaned up: the deepest allowed entry, and a hostile one
    // that is refused without a folder made for it.
    LeftGame g;
    g.stage({{nested(64), "deep"}, {"x/" + nested(2000), "hostile"}, {"A.ROM", "a"}});
    EXPECT_TRUE(QFileInfo::exists(g.staging + nested(64)));
    EXPECT_FALSE(QFileInfo::exists(g.staging + "x"));
    ASSERT_TRUE(recoverInterruptedStaging(g.c.state));
    EXPECT_EQ(treeOf(g.staging), QStringList{"user.rom"});
}

#ifdef Q_OS_LINUX
TEST(StagingRecordProcess, ARunningProcessWithoutAStartMarkBlocksOnlyWhenItCouldBeTheEmulator)
{
    struct Case
    {
        const char* what;
        bool inEmulatorFolder;   // the process works in the emulator folder
        bool recordsItsProgram;  // the record names the program it runs
        bool blocks;
    };
    const std::vector<Case> cases = {
        {"an unrelated process", false, false, false},
        {"a process working in the emulator folder", true, false, true},
        {"a process running the recorded program", false, true, true},
    };
    for (const Case& c : cases) {
        LeftGame g;
        QProcess sleeper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MARQUEE_STANDIN_SLEEP_MS", "60000");
        sleeper.setProcessEnvironment(env);
        sleeper.setWorkingDirectory(c.inEmulatorFolder ? g.c.emu() : g.c.root.path());
        sleeper.start(QStringLiteral(MARQUEE_STANDIN_PATH), {});
        ASSERT_TRUE(sleeper.waitForStarted()) << c.what;
        g.stage({{"A.ROM", "a"}}, sleeper.processId(), c.recordsItsProgram ? QString(MARQUEE_STANDIN_PATH) : QString());
        // A record of a system that could not tell start marks.
        QByteArray record = g.c.root.read("app/.marquee-staging");
        record.replace(record.indexOf("\nstarted "), record.size(), "\n");
        g.writeRecord(record);
        ASSERT_FALSE(StagingRecord::read(g.recordPath)->processMark.size()) << c.what;

        EXPECT_EQ(recoverInterruptedStaging(g.c.state), !c.blocks) << c.what;
        EXPECT_EQ(treeOf(g.staging).size(), c.blocks ? 2 : 1) << c.what;
        sleeper.kill();
        sleeper.waitForFinished();
    }
}
#endif
