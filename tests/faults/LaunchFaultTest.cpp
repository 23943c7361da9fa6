// Faults around an archive-mode start: the program killed while it stages or
// waits, the disk filling up during the extraction, and an emulator that
// crashes, hangs until the user ends it, or ends at once. In every case the
// staging folder ends as it was before the start (the user's own file kept),
// the listing file and the staging record are gone, and the user's archive
// is untouched.
#include "FaultCollection.h"
#include "FaultProcess.h"
#include "launch/GameLauncher.h"
#include "launch/StagingCleanup.h"
#include "launch/StagingRecord.h"
#include "platform/ProcessProbe.h"
#include "support/PromptRecorder.h"
#include "support/StartOver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::vector<std::pair<QString, QByteArray>> manyRoms(int count, int size)
{
    std::vector<std::pair<QString, QByteArray>> files;
    std::mt19937 random(7);
    for (int i = 0; i < count; ++i) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& b : bytes)
            b = char(random());
        files.emplace_back(QStringLiteral("rom%1.bin").arg(i, 3, 10, QChar('0')), bytes);
    }
    files.emplace_back("sub/gfx.bin", QByteArray(5000, 'g'));
    return files;
}

// What every fault must leave: the staging folder as before the start, no
// listing file, no record, the archive as it was.
void expectNothingLeft(const FaultCollection& c, const QStringList& stagingBefore)
{
    EXPECT_EQ(c.stagingTree(), stagingBefore);
    EXPECT_FALSE(QFile::exists(c.listingFile())) << "Tmp.txt was left";
    EXPECT_FALSE(c.recordExists()) << "the staging record was left";
    EXPECT_EQ(c.currentArchiveBytes(), c.archiveBytes()) << "the user's archive changed";
}

QStringList childArguments(const FaultCollection& c, const QStringList& extra = {})
{
    return QStringList{"launch", c.state.AppDir, c.state.PathEmu, c.state.PathZipRom, "GAME"} + extra;
}

// The child's progress lines of one kind ("started", "message", ...).
QStringList linesOf(const FaultProcess& child, const QString& kind)
{
    QStringList found;
    for (const QString& line : child.lines())
        if (line == kind || line.startsWith(kind + ' '))
            found << line;
    return found;
}

qint64 recordedEmulator(const FaultCollection& c)
{
    const auto record = StagingRecord::read(StagingRecord::pathFor(c.state));
    return record ? record->processId : 0;
}

// Lets a stand-in that waits for its release file end, and waits for it.
void releaseEmulator(const FaultCollection& c, qint64 pid)
{
    QFile release(c.releaseFile());
    release.open(QIODevice::WriteOnly);
    release.close();
    if (pid > 0) {
        EXPECT_TRUE(waitUntil([pid] { return !Modulo2::processIsRunning(pid); })) << "the emulator did not end";
    }
}

} // namespace

TEST(LaunchKilled, NextStartCleansUpAfterTheProgramWasKilledAtAnyMoment)
{
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE(testing::Message() << "random seed " << seed);
    std::uniform_int_distribution<int> delayMs(0, 250);

    constexpr int kTrials = 12;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        FaultCollection c(manyRoms(150, 4096));
        c.controlEmulator({"MARQUEE_STANDIN_WAIT_FILE=" + c.releaseFile()});
        const QStringList before = c.stagingTree();

        FaultProcess child(childArguments(c));
        // The first trials strike during the wait, the others at any moment.
        if (trial < 4)
            ASSERT_FALSE(child.waitForLine("started").isEmpty()) << child.lines().join('\n').toStdString();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        child.kill(SIGKILL);

        // An emulator the killed program started still runs: its files stay.
        const qint64 pid = recordedEmulator(c);
        if (pid > 0 && Modulo2::processIsRunning(pid)) {
            const QStringList running = c.stagingTree();
            EXPECT_FALSE(recoverInterruptedStaging(c.state));
            EXPECT_EQ(c.stagingTree(), running) << "files were removed under a running emulator";
        }
        releaseEmulator(c, pid ? pid : c.emulatorPid());

        EXPECT_TRUE(recoverInterruptedStaging(c.state));
        expectNothingLeft(c, before);
        if (testing::Test::HasFailure())
            return;
    }
}

TEST(LaunchKilled, AStartAfterTheKillRunsNormally)
{
    FaultCollection c(manyRoms(5, 100));
    c.controlEmulator({"MARQUEE_STANDIN_WAIT_FILE=" + c.releaseFile()});
    const QStringList before = c.stagingTree();
    {
        FaultProcess child(childArguments(c));
        ASSERT_FALSE(child.waitForLine("started").isEmpty());
        child.kill(SIGKILL);
    }
    releaseEmulator(c, recordedEmulator(c));
    QFile::remove(c.reportFile());

    // The next start of the program settles the old staging itself.
    FaultProcess child(childArguments(c));
    ASSERT_TRUE(child.waitForExit());
    const QStringList lines = child.lines();
    EXPECT_TRUE(lines.contains("done")) << lines.join('\n').toStdString();
    EXPECT_EQ(linesOf(child, "message").size(), 0) << lines.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(c.reportFile())) << "the emulator did not run";
    expectNothingLeft(c, before);
}

// The disk fills up during the extraction: the write of a file fails part of
// the way (a file-size limit in the child, SIGXFSZ ignored so that the write
// returns an error).
struct DiskFullCase
{
    const char* name;
    int bigFileAt; // position of the file too big for the disk
};

class DiskFull : public testing::TestWithParam<DiskFullCase>
{
};

std::vector<std::pair<QString, QByteArray>> filesWithBigOneAt(int position)
{
    std::vector<std::pair<QString, QByteArray>> files;
    for (int i = 0; i < 4; ++i)
        files.emplace_back(QStringLiteral("small%1.rom").arg(i), QByteArray(3000, char('a' + i)));
    files.insert(files.begin() + position, {QStringLiteral("big.rom"), QByteArray(2 << 20, 'B')});
    return files;
}

void expectClearFailure(const FaultCollection& c, const QStringList& before, FaultProcess& child)
{
    ASSERT_TRUE(child.waitForExit()) << "the start hung";
    const QStringList lines = child.lines();
    EXPECT_EQ(child.exitCode(), 0) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("done")) << lines.join('\n').toStdString();
    EXPECT_EQ(linesOf(child, "started").size(), 0) << "the emulator was started after a failed extraction";
    ASSERT_EQ(linesOf(child, "message").size(), 1) << lines.join('\n').toStdString();
    EXPECT_GT(linesOf(child, "message").first().size(), 20) << "the message does not say what failed";
    EXPECT_FALSE(QFile::exists(c.reportFile()));
    expectNothingLeft(c, before);
}

TEST_P(DiskFull, FileSizeLimitGivesAClearFailureAndLeavesNothing)
{
    FaultCollection c(filesWithBigOneAt(GetParam().bigFileAt));
    const QStringList before = c.stagingTree();
    FaultProcess child(childArguments(c, {QString::number(256 * 1024)}));
    expectClearFailure(c, before, child);
}

// The same with a real full file system, where one can be mounted (root).
TEST_P(DiskFull, FullFileSystemGivesAClearFailureAndLeavesNothing)
{
    FaultCollection c(filesWithBigOneAt(GetParam().bigFileAt));
    const QByteArray mountPoint = QFile::encodeName(c.staging());
    if (::mount("marquee-full", mountPoint.constData(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    struct Unmount
    {
        QByteArray point;
        ~Unmount() { ::umount2(point.constData(), MNT_DETACH); }
    } unmount{mountPoint};
    QFile user(c.staging() + "hiscore.dat");
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("the user's high scores");
    user.close();
    const QStringList before = c.stagingTree();

    FaultProcess child(childArguments(c));
    expectClearFailure(c, before, child);
}

INSTANTIATE_TEST_SUITE_P(Faults, DiskFull,
                         testing::Values(DiskFullCase{"BigFileFirst", 0}, DiskFullCase{"BigFileBetween", 2},
                                         DiskFullCase{"BigFileLast", 4}),
                         [](const testing::TestParamInfo<DiskFullCase>& info) { return info.param.name; });

// The emulator misbehaves; the front end's wait ends with it and cleans up.
enum class Emulator { Crashes, EndsAtOnceWithError, HangsUntilTheUserEndsIt };

class EmulatorFault : public testing::TestWithParam<Emulator>
{
};

TEST_P(EmulatorFault, WaitEndsAndEverythingExtractedIsRemoved)
{
    const Emulator behaviour = GetParam();
    FaultCollection c(manyRoms(20, 1000));
    if (behaviour == Emulator::EndsAtOnceWithError)
        c.controlEmulator({"MARQUEE_STANDIN_EXIT_CODE=7"});
    else
        c.controlEmulator({"MARQUEE_STANDIN_WAIT_FILE=" + c.releaseFile()});
    const QStringList before = c.stagingTree();

    PromptRecorder prompts;
    prompts.answer = true;
    prompts.choice = 1; // EXIT: close the window and leave the emulator running
    const QStringList& messages = prompts.warnings;
    const QStringList& questions = prompts.questions;
    GameLauncher launcher(c.state, prompts.prompts());
    bool cleaned = false;
    QObject::connect(&launcher, &GameLauncher::stagingCleaned, [&] { cleaned = true; });

    // While the emulator runs: its files are there; then it crashes, or the
    // user first closes the window and then ends the emulator.
    bool struck = false;
    QStringList whileRunning;
    QTimer strike;
    QObject::connect(&strike, &QTimer::timeout, [&] {
        const qint64 pid = c.emulatorPid();
        // Only while the emulator is waited for: once it has ended, the
        // clean-up may come before this timer's next turn.
        if (struck || pid <= 0 || !launcher.isWaiting())
            return;
        struck = true;
        whileRunning = c.stagingTree();
        EXPECT_TRUE(QFile::exists(c.listingFile()));
        if (behaviour == Emulator::Crashes) {
            ::kill(pid_t(pid), SIGSEGV);
        } else if (behaviour == Emulator::HangsUntilTheUserEndsIt) {
            EXPECT_TRUE(launcher.isWaiting());
            EXPECT_TRUE(launcher.canExit());
            EXPECT_TRUE(launcher.leaveRequested());
            EXPECT_TRUE(launcher.isWaiting()) << "the wait must go on after the window may close";
            ::kill(pid_t(pid), SIGTERM);
        }
    });
    strike.start(5);

    LaunchRequest request;
    request.romMode = 0;
    request.selectedIndex = 0;
    request.listGame = "GAME";
    EXPECT_TRUE(startAndWait(launcher, request));
    strike.stop();
    releaseEmulator(c, 0);

    EXPECT_FALSE(launcher.isWaiting());
    EXPECT_TRUE(cleaned);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    if (behaviour != Emulator::EndsAtOnceWithError) {
        EXPECT_TRUE(struck);
        EXPECT_TRUE(whileRunning.contains("rom000.bin")) << whileRunning.join(' ').toStdString();
    }
    EXPECT_EQ(questions.size(), behaviour == Emulator::HangsUntilTheUserEndsIt ? 1 : 0);
    expectNothingLeft(c, before);
}

INSTANTIATE_TEST_SUITE_P(Faults, EmulatorFault,
                         testing::Values(Emulator::Crashes, Emulator::EndsAtOnceWithError,
                                         Emulator::HangsUntilTheUserEndsIt),
                         [](const testing::TestParamInfo<Emulator>& info) {
                             switch (info.param) {
                             case Emulator::Crashes: return std::string("Crashes");
                             case Emulator::EndsAtOnceWithError: return std::string("EndsAtOnceWithError");
                             case Emulator::HangsUntilTheUserEndsIt: return std::string("HangsUntilTheUserEndsIt");
                             }
                             return std::string();
                         });

// The staging record cannot be written: each cause gets its own advice, and
// nothing is staged or started.
TEST(RecordUnwritable, AFullDiskAsksForFreeSpace)
{
    struct Case
    {
        const char* what;
        bool mountFullFileSystem; // else a file size limit of a few bytes
    };
    for (const Case& c : {Case{"file size limit", false}, Case{"full file system", true}}) {
        SCOPED_TRACE(c.what);
        FaultCollection collection({{"a.rom", QByteArray(3000, 'a')}});
        QStringList extra;
        struct Unmount
        {
            QByteArray point;
            ~Unmount()
            {
                if (!point.isEmpty())
                    ::umount2(point.constData(), MNT_DETACH);
            }
        } unmount;
        if (c.mountFullFileSystem) {
            const QByteArray app = QFile::encodeName(collection.state.AppDir);
            if (::mount("marquee-full", app.constData(), "tmpfs", 0, "size=64k") != 0) {
                std::printf("skipped: no tmpfs can be mounted here (needs root)\n");
                continue;
            }
            unmount.point = app;
            QFile filler(collection.state.AppDir + "filler");
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            while (filler.write(QByteArray(4096, 'f')) > 0 && filler.flush()) {
            }
        } else {
            extra << "8";
        }
        const QStringList before = collection.stagingTree();
        FaultProcess child(childArguments(collection, extra));
        ASSERT_TRUE(child.waitForExit());
        const QStringList messages = linesOf(child, "message");
        ASSERT_EQ(messages.size(), 1) << child.lines().join('\n').toStdString();
        EXPECT_TRUE(messages.first().contains("is full")) << messages.first().toStdString();
        EXPECT_TRUE(messages.first().contains("Free some space")) << messages.first().toStdString();
        EXPECT_FALSE(messages.first().contains("writable")) << messages.first().toStdString();
        EXPECT_TRUE(linesOf(child, "started").isEmpty());
        EXPECT_EQ(collection.stagingTree(), before);
        EXPECT_FALSE(QFile::exists(collection.listingFile()));
    }
}

// A record of another user account (left by a run with sudo) in a program
// folder this user can write to: it is replaced without being read, so the
// game starts; where its name cannot go (a folder with the sticky bit), the
// message names the file and what to do.
TEST(RecordUnwritable, ARecordOfAnotherUserIsReplacedOrNamed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to leave a record of another user and play as that user";
    constexpr uid_t kPlayer = 65534;
    struct Case
    {
        const char* what;
        bool stickyProgramFolder;
    };
    for (const Case& c : {Case{"writable folder", false}, Case{"sticky folder", true}}) {
        SCOPED_TRACE(c.what);
        FaultCollection collection({{"a.rom", QByteArray(3000, 'a')}});
        // Everything belongs to the player but the root-owned record.
        for (QDirIterator it(collection.root(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            ASSERT_EQ(::chown(QFile::encodeName(it.next()).constData(), kPlayer, kPlayer), 0);
        ASSERT_EQ(::chown(QFile::encodeName(collection.root()).constData(), kPlayer, kPlayer), 0);
        const QString record = StagingRecord::pathFor(collection.state);
        const QByteArray foreign = "marquee-staging 2\nstaging " + QFile::encodeName(collection.staging())
            + "\nfile hiscore.dat\n";
        {
            QFile file(record);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(foreign);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(record).constData(), 0600), 0);
        if (c.stickyProgramFolder) {
            const QByteArray app = QFile::encodeName(collection.state.AppDir);
            ASSERT_EQ(::chown(app.constData(), 0, 0), 0);
            ASSERT_EQ(::chmod(app.constData(), 01777), 0);
        }
        const QStringList before = collection.stagingTree();

        FaultProcess child(childArguments(collection, {"-", QString::number(kPlayer)}));
        ASSERT_TRUE(child.waitForExit());
        const QStringList lines = child.lines();
        EXPECT_EQ(collection.stagingTree(), before) << "the other user's record was acted on";
        if (c.stickyProgramFolder) {
            const QStringList messages = linesOf(child, "message");
            ASSERT_EQ(messages.size(), 1) << lines.join('\n').toStdString();
            EXPECT_TRUE(messages.first().contains(QDir::toNativeSeparators(record))) << messages.first().toStdString();
            EXPECT_TRUE(messages.first().contains("remove that file")) << messages.first().toStdString();
            EXPECT_TRUE(linesOf(child, "started").isEmpty());
            QFile kept(record);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), foreign);
        } else {
            EXPECT_TRUE(linesOf(child, "message").isEmpty()) << lines.join('\n').toStdString();
            EXPECT_EQ(linesOf(child, "started").size(), 1) << lines.join('\n').toStdString();
            EXPECT_FALSE(collection.recordExists());
        }
    }
}
