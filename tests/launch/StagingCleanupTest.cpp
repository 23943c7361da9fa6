// The clean-up removes exactly what the staging record names, and the next
// start finishes a clean-up that a killed program never reached.
#include "LaunchFixtures.h"
#include "launch/ListingFile.h"
#include "launch/StagingCleanup.h"
#include "launch/StagingRecord.h"
#include "launch/UnZip.h"
#include "platform/FolderHandle.h"
#include "platform/ProcessProbe.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A staging left as a killed program leaves it: extracted, listed, recorded.
struct LeftStaging
{
    // Members are initialised in this order, and the folder and record path below are made from
    // the collection, so it has to stay first.
    Collection c{false};
    QString staging = c.root.makeFolder("emu/PUZZLE");
    QString recordPath = StagingRecord::pathFor(c.state);
    StagingRecord stagingRecord;

    // Lets a test write its entries in braces; the work is done by the vector constructor.
    LeftStaging(std::initializer_list<ArchiveEntry> entries) : LeftStaging(std::vector<ArchiveEntry>(entries)) {}
    explicit LeftStaging(const std::vector<ArchiveEntry>& entries)
    {
        makeArchive(c.roms("PUZZLE.zip"), entries);
        // The record must be begun before the extraction, because UnZip enters each file and
        // folder into it as it goes. Expectations are used instead of assertions since a
        // constructor cannot return early from an ASSERT.
        EXPECT_TRUE(stagingRecord.begin(recordPath, staging, c.emu("Tmp.txt")));
        const UnZipResult result = Modulo2::UnZip(c.roms("PUZZLE.zip"), staging, stagingRecord);
        EXPECT_TRUE(result.ok()) << result.message().toStdString();
        // The record is marked before Tmp.txt is written, so there is no moment at which the
        // listing exists and the record does not say so.
        EXPECT_TRUE(stagingRecord.markListed());
        EXPECT_TRUE(writeListingFile(c.emu("Tmp.txt"), result.listing).ok());
    }
    // Reads the file anew at each call instead of using the record in memory. A record that cannot
    // be read makes value() throw, which fails the test.
    StagingRecord::Contents record() const { return StagingRecord::read(recordPath).value(); }

    // Leaves the record as a killed program leaves it: on disk, no longer
    // held by anyone.
    void leave()
    {
        // The bytes are copied first because discard() ends the record; they are then put back as
        // an ordinary file that stagingRecord no longer holds. Whatever a test wants recorded must
        // be set before this call.
        const QByteArray bytes = c.root.read("app/.marquee-staging");
        stagingRecord.discard();
        c.root.write("app/.marquee-staging", bytes);
    }
};

} // namespace

TEST(StagingRecord, WhatIsReadBackFromDiskIsWhatTheStagingHeldInMemory)
{
    // Names that the record must encode: blanks and percent signs (its field
    // separator and escape), letters beyond ASCII, the unreserved marks.
    const QStringList names{QStringLiteral("PUZZLE.ROM"), QStringLiteral("a b%41+c.rom"),
                            QStringLiteral("\u00dcBER~1_x-y.rom"), QStringLiteral("\u65e5\u672c\U0001f3ae.rom"),
                            QStringLiteral("Sub Dir/%%/inner.rom")};
    // The third file is empty on purpose: its size of 0 must survive the round trip as a known
    // size.
    LeftStaging left({{names[0], "a"}, {names[1], "bb"}, {names[2], ""}, {names[3], "dddd"}, {names[4], "e"}});
    const StagingRecord::Contents& held = left.stagingRecord.contents();
    const StagingRecord::Contents read = left.record();
    EXPECT_EQ(read.files, held.files);
    EXPECT_EQ(read.folders, held.folders);
    EXPECT_EQ(read.files, names);
    // The archive has no entries for these folders. They are recorded because the extraction had
    // to make them for inner.rom, the outer one before the inner one.
    EXPECT_EQ(read.folders, (QStringList{QStringLiteral("Sub Dir"), QStringLiteral("Sub Dir/%%")}));
    // With equal counts, finding each key of one table in the other is enough. Size and
    // modification time are compared as well, because sameFile alone does not cover them here.
    const auto sameIdentities = [](const QHash<QString, FileIdentity>& a, const QHash<QString, FileIdentity>& b) {
        if (a.size() != b.size())
            return false;
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            const FileIdentity other = b.value(it.key());
            if (!other.sameFile(*it) || other.size != it->size || other.modified != it->modified)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(sameIdentities(read.fileIdentities, held.fileIdentities));
    EXPECT_TRUE(sameIdentities(read.folderIdentities, held.folderIdentities));
    const QByteArray bytes = left.c.root.read("app/.marquee-staging");
    // The line feeds on both sides make this match a whole line. "a b%41+c.rom" must appear as
    // "a%20b%2541%2Bc.rom", so that neither its blank nor its percent sign is taken for the
    // record's own.
    for (const QString& name : names)
        EXPECT_TRUE(bytes.contains("\nfile " + QUrl::toPercentEncoding(name) + '\n')) << name.toStdString();
    for (const QString& name : names) {
        const FileIdentity id = held.fileIdentities.value(name);
        EXPECT_GE(id.size, 0) << name.toStdString();
        // The identity is taken again from the disk through the staging folder's handle, so the
        // recorded one must describe the finished file and not an earlier state of it.
        EXPECT_TRUE(left.stagingRecord.stagingHandle().identity(name).unchangedSince(id)) << name.toStdString();
    }
}

TEST(DeleteExtractedFiles, RemovesTheRecordedFilesAndCreatedFoldersOnly)
{
    // The extraction makes three folders: sub, sub/deep and kept. The first two become empty and
    // go, the inner one before the outer one, which gives the count of 2 below.
    LeftStaging s{{"A.ROM", "a"}, {"sub/deep/b.rom", "b"}, {"kept/c.rom", "c"}, {"my file.rom", "d"}};
    s.c.root.write("emu/PUZZLE/user.cfg", "user");          // there before, or written by the emulator
    s.c.root.write("emu/PUZZLE/kept/hiscore.dat", "emu");   // makes its folder non-empty
    const CleanupResult result = Modulo1::DeleteExtractedFiles(s.record());
    EXPECT_EQ(result.filesDeleted, 4);
    EXPECT_EQ(result.foldersDeleted, 2);
    // A folder that stays because it holds someone else's file is no failure and is not reported.
    EXPECT_TRUE(result.notDeleted.isEmpty());
    EXPECT_EQ(treeOf(s.staging), (QStringList{"kept", "kept/hiscore.dat", "user.cfg"}));
    EXPECT_FALSE(QFileInfo::exists(s.c.emu("Tmp.txt")));
}

TEST(DeleteExtractedFiles, ANameInTheListingThatTheRecordDoesNotKnowIsKept)
{
    LeftStaging s{{"A.ROM", "a"}};
    s.c.root.write("emu/PUZZLE/user.rom", "user");
    s.c.root.write("emu/important", "user");
    // The listing names files that this extraction did not write.
    s.c.root.write("emu/Tmp.txt", "A.ROM 1\nuser.rom 4\n../important 4\n*\r\n");
    // Both extra names lead to real files, one inside the staging folder and one above it. They
    // survive because a file has to be in the record to be deleted, whatever the listing says.
    Modulo1::DeleteExtractedFiles(s.record());
    EXPECT_EQ(treeOf(s.staging), QStringList{"user.rom"});
    EXPECT_EQ(s.c.root.read("emu/important"), "user");
}

TEST(DeleteExtractedFiles, LinksPutInPlaceOfExtractedFilesAreNeitherFollowedNorDeleted)
{
    LeftStaging s{{"A.ROM", "a"}, {"sub/b.rom", "b"}};
    const QString outside = s.c.root.makeFolder("outside");
    s.c.root.write("outside/b.rom", "precious");
    s.c.root.write("outside/target", "precious");
    // The emulator replaced a file with a link, and a folder with a link.
    QFile::remove(s.staging + "A.ROM");
    ASSERT_TRUE(QFile::link(outside + "target", s.staging + "A.ROM"));
    // The folder has to be empty before rmdir can remove it. Once the link stands in its place,
    // the recorded path sub/b.rom leads to outside/b.rom, a file of the same name that must
    // survive.
    QFile::remove(s.staging + "sub/b.rom");
    QDir().rmdir(s.staging + "sub");
    ASSERT_TRUE(QFile::link(outside, s.staging + "sub"));
    Modulo1::DeleteExtractedFiles(s.record());
    // The link is not the file the extraction wrote: it stays, as does its target.
    EXPECT_TRUE(QFileInfo(s.staging + "A.ROM").isSymLink());
    EXPECT_EQ(s.c.root.read("outside/target"), "precious");
    EXPECT_EQ(s.c.root.read("outside/b.rom"), "precious");
}

TEST(DeleteExtractedFiles, ManyFilesAreCheckedAndDeletedEachByItsOwnRecord)
{
    // Enough files for the deletions to share out among threads: every
    // file is still deleted only while it is the one written, whichever
    // thread meets it, and what stays is reported in the record's order.
    constexpr int kFiles = 3000;
    // The vector sets the order of the record, and the names that stay are later expected in that
    // same order.
    std::vector<ArchiveEntry> entries;
    for (int i = 0; i < kFiles; ++i)
        entries.push_back({QStringLiteral("F%1.ROM").arg(i), "data"});
    entries.push_back({"sub/IN.ROM", "in"});
    LeftStaging s(entries);
    const QString outside = s.c.root.makeFolder("outside");
    s.c.root.write("outside/target", "precious");
    QStringList expectedToStay;
    // The step of 97 touches 31 files. As 7 and 97 both leave 1 when divided by 3, the cases take
    // turns: F7 becomes a link, F104 is removed, F201 is changed, and so on. That makes 11 links,
    // 10 missing files and 10 changed ones.
    for (int i = 7; i < kFiles; i += 97) {
        const QString name = QStringLiteral("F%1.ROM").arg(i);
        switch (i % 3) {
        case 0: // changed by the emulator since
            s.c.root.write("emu/PUZZLE/" + name, "saved game");
            expectedToStay << name;
            break;
        case 1: // replaced by a link
            QFile::remove(s.staging + name);
            ASSERT_TRUE(QFile::link(outside + "target", s.staging + name));
            expectedToStay << name;
            break;
        default: // gone already
            QFile::remove(s.staging + name);
            break;
        }
    }
    const CleanupResult result = Modulo1::DeleteExtractedFiles(s.record());
    QStringList stayed;
    // The report holds whole paths, cut down here to the file names. Files that were already gone
    // must not be among them.
    for (const QString& path : result.notDeleted)
        stayed << QFileInfo(path).fileName();
    EXPECT_EQ(stayed, expectedToStay);
    // The tree is compared in text order, where F1074.ROM comes before F201.ROM, so a sorted copy
    // is needed. The list itself keeps the record's order for the check above.
    EXPECT_EQ(treeOf(s.staging), [&] {
        QStringList sorted = expectedToStay;
        sorted.sort();
        return sorted;
    }());
    int missing = 0;
    for (int i = 7; i < kFiles; i += 97)
        missing += i % 3 == 2;
    // Files that were gone beforehand do not count as deleted: 3001 files less 21 that stay and 10
    // missing leave 2970.
    EXPECT_EQ(result.filesDeleted, kFiles + 1 - int(expectedToStay.size()) - missing);
    EXPECT_EQ(result.foldersDeleted, 1);
    EXPECT_EQ(s.c.root.read("outside/target"), "precious");
}

TEST(DeleteExtractedFiles, ADamagedRecordCannotLeadOutOfTheStagingFolder)
{
    Collection c(false);
    const QString staging = c.root.makeFolder("emu/PUZZLE");
    c.root.write("emu/victim", "keep");
    c.root.write("victim2", "keep");
    StagingRecord::Contents record;
    record.stagingFolder = staging;
    // The three names try three ways out: up through the parent folder, from the root, and by the
    // full path of a file that exists. Seen from emu/PUZZLE, "../victim" is emu/victim.
    record.files = {"../victim", "/victim2", c.root.path() + "victim2"};
    // These stand for the staging folder's parent and grandparent, which must not be removed as if
    // the extraction had made them.
    record.folders = {"..", "../.."};
    Modulo1::DeleteExtractedFiles(record);
    EXPECT_EQ(c.root.read("emu/victim"), "keep");
    EXPECT_EQ(c.root.read("victim2"), "keep");
    EXPECT_TRUE(QFileInfo(staging).isDir());
}

TEST(RecoverInterruptedStaging, RemovesWhatAKilledProgramLeft)
{
    LeftStaging s{{"A.ROM", "a"}, {"sub/b.rom", "b"}};
    s.c.root.write("emu/PUZZLE/user.cfg", "user");
    s.leave();
    // True means that nothing is left to wait for. The record has then done its work and is gone
    // too, which the checks below confirm.
    EXPECT_TRUE(recoverInterruptedStaging(s.c.state));
    EXPECT_EQ(treeOf(s.staging), QStringList{"user.cfg"});
    EXPECT_FALSE(QFileInfo::exists(s.c.emu("Tmp.txt")));
    EXPECT_FALSE(QFileInfo::exists(s.recordPath));
    // Nothing left: a second call has nothing to do.
    EXPECT_TRUE(recoverInterruptedStaging(s.c.state));
}

TEST(RecoverInterruptedStaging, AFileKilledBeforeItsWrittenLineWentOutIsStillRemoved)
{
    // The line that a file is written goes out with the next line: a kill
    // in between leaves the file known by the identity of its creation.
    Collection c(false);
    const QString staging = c.root.makeFolder("emu/PUZZLE");
    c.root.write("emu/PUZZLE/user.cfg", "user");
    const QString recordPath = StagingRecord::pathFor(c.state);
    StagingRecord stagingRecord;
    ASSERT_TRUE(stagingRecord.begin(recordPath, staging, c.emu("Tmp.txt")));
    // The order matters: the name is recorded before the file exists, its identity as soon as it
    // is created, and the final identity once the data is in. A kill at any of these points leaves
    // a record that at least names the file.
    ASSERT_TRUE(stagingRecord.addFile("A.ROM"));
    OutcomeOf<Modulo2::FolderHandle::NewFile> created = stagingRecord.stagingHandle().createFile("A.ROM", 0644);
    ASSERT_TRUE(created);
    Modulo2::FolderHandle::NewFile& file = *created;
    ASSERT_TRUE(stagingRecord.fileMade("A.ROM", file.identity()));
    ASSERT_TRUE(file.write("data", 4, 0));
    const OutcomeOf<FileIdentity> written = file.finish(4, -1);
    ASSERT_TRUE(written);
    ASSERT_TRUE(stagingRecord.fileWritten("A.ROM", *written));
    // Memory is already ahead of the disk here: the record in memory knows the size of 4, while
    // the file on disk still ends with the creation.
    EXPECT_EQ(stagingRecord.contents().fileIdentities.value("A.ROM").size, 4);

    // This copy must be taken before the next call on the record, which would write out the line
    // that is held back.
    const QByteArray killedHere = c.root.read("app/.marquee-staging");
    EXPECT_FALSE(killedHere.contains("file-written")) << killedHere.toStdString();
    EXPECT_TRUE(killedHere.contains("file-made A.ROM"));
    // The next line takes it along.
    ASSERT_TRUE(stagingRecord.markListed());
    EXPECT_TRUE(c.root.read("app/.marquee-staging").contains("file-written A.ROM"));

    // The older copy replaces the complete record, as if the program had been killed before
    // markListed.
    stagingRecord.discard();
    c.root.write("app/.marquee-staging", killedHere);
    EXPECT_TRUE(recoverInterruptedStaging(c.state));
    // A.ROM now holds 4 bytes that the restored record knows nothing of, yet it is removed,
    // because the identity from its creation still matches.
    EXPECT_EQ(treeOf(staging), QStringList{"user.cfg"});
}

TEST(RecoverInterruptedStaging, ARecordNotDiscardedIsLeftWhole)
{
    Collection c(false);
    const QString staging = c.root.makeFolder("emu/PUZZLE");
    const QString recordPath = StagingRecord::pathFor(c.state);
    {
        // The inner block ends the record's life without a discard(), so the destructor alone
        // decides what stays on disk.
        StagingRecord stagingRecord;
        ASSERT_TRUE(stagingRecord.begin(recordPath, staging, c.emu("Tmp.txt")));
        FileIdentity written;
        written.device = 1;
        written.inode = 2;
        written.size = 3;
        ASSERT_TRUE(stagingRecord.fileWritten("A.ROM", written));
    }
    const std::optional<StagingRecord::Contents> record = StagingRecord::read(recordPath);
    ASSERT_TRUE(record.has_value());
    // The written line is normally held back until the next one, and none follows here. Finding
    // the size of 3 shows that the destructor wrote it out.
    EXPECT_EQ(record->fileIdentities.value("A.ROM").size, 3);
}

TEST(RecoverInterruptedStaging, WaitsWhileTheEmulatorOfThatStagingStillRuns)
{
    LeftStaging s{{"A.ROM", "a"}};
    QProcess sleeper;
    // The child takes over the environment when it is started, so the variable can be removed
    // straight afterwards and does not reach processes started later.
    qputenv("MARQUEE_STANDIN_SLEEP_MS", "60000");
    sleeper.start(QStringLiteral(MARQUEE_STANDIN_PATH), {});
    qunsetenv("MARQUEE_STANDIN_SLEEP_MS");
    ASSERT_TRUE(sleeper.waitForStarted());
    // The identifier has to be recorded while the record is still held, since leave() copies the
    // bytes as they are at that moment.
    ASSERT_TRUE(s.stagingRecord.setProcessId(sleeper.processId()));
    s.leave();

    // False means that the staging is still in use: its files stay, and so does the record, which
    // the later call needs.
    EXPECT_FALSE(recoverInterruptedStaging(s.c.state));
    EXPECT_EQ(treeOf(s.staging), QStringList{"A.ROM"});

    sleeper.kill();
    // Waiting also collects the ended child. Until then its identifier could still count as that
    // of an existing process.
    sleeper.waitForFinished();
    EXPECT_TRUE(recoverInterruptedStaging(s.c.state));
    EXPECT_TRUE(treeOf(s.staging).isEmpty());
}

#ifdef Q_OS_LINUX
TEST(RecoverInterruptedStaging, AnUnrelatedProcessWithTheRecordedIdentifierDoesNotBlockIt)
{
    // After a reboot the recorded identifier may belong to another program:
    // this test's own process stands in for it.
    const qint64 alive = QCoreApplication::applicationPid();
    // The start mark tells two processes with the same identifier apart, so it must not change
    // while a process runs. It is read twice to make sure of that.
    const QString mark = Modulo2::processStartMark(alive);
    ASSERT_FALSE(mark.isEmpty());
    EXPECT_EQ(Modulo2::processStartMark(alive), mark);

    {
        LeftStaging s{{"A.ROM", "a"}};
        ASSERT_TRUE(s.stagingRecord.setProcessId(alive)); // records the true mark
        s.leave();
        // Identifier and mark both fit the running test, so the staging counts as in use.
        EXPECT_FALSE(recoverInterruptedStaging(s.c.state));
        EXPECT_EQ(treeOf(s.staging), QStringList{"A.ROM"});
        QFile::remove(s.recordPath);
    }
    {
        LeftStaging s{{"A.ROM", "a"}};
        s.leave();
        QFile record(s.recordPath);
        ASSERT_TRUE(record.open(QIODevice::Append));
        // The same living identifier is written with a mark that cannot be its own. The mismatch
        // shows that the recorded process has ended, and the clean-up goes ahead.
        record.write(QStringLiteral("process %1\nstarted %2\n").arg(alive).arg("another-boot:1").toUtf8());
        record.close();
        EXPECT_TRUE(recoverInterruptedStaging(s.c.state));
        EXPECT_TRUE(treeOf(s.staging).isEmpty());
    }
}
#endif

TEST(RecoverInterruptedStaging, AnUnreadableRecordIsRemovedAndNothingElse)
{
    Collection c(false);
    c.root.write("emu/PUZZLE/A.ROM", "a");
    // The first line is not one that a record begins with, so the well-formed line after it must
    // not count either. A.ROM exists and would be lost if it did.
    c.root.write("app/.marquee-staging", "not a record\nfile A.ROM\n");
    EXPECT_TRUE(recoverInterruptedStaging(c.state));
    EXPECT_FALSE(QFileInfo::exists(StagingRecord::pathFor(c.state)));
    EXPECT_EQ(c.root.read("emu/PUZZLE/A.ROM"), "a");
}
