// Two instances of the program on one program folder, as two processes: the
// second one says so and ends, and nothing a second process does touches
// the staging that the first one holds.
#include "FaultCollection.h"
#include "FaultProcess.h"
#include "launch/Watchdog.h"
#include "launch/GameLauncher.h"
#include "launch/StagingCleanup.h"
#include "launch/StagingRecord.h"
#include "launch/StagingMessages.h"
#include "platform/ProcessProbe.h"
#include "settings/IniFile.h"
#include "startup/Main.h"
#include "support/StartOver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

TEST(TwoInstances, ASecondInstanceOnTheSameProgramFolderSaysSoAndEnds)
{
    FaultCollection c({{"A.ROM", "a"}, {"B.ROM", "b"}});
    FaultProcess first({"claim", c.state.AppDir});
    ASSERT_EQ(first.waitForLine("claimed", 30000), "claimed") << first.lines().join('\n').toStdString();

    FaultProcess second({"main", c.state.AppDir});
    const bool ended = second.waitForExit(30000);
    if (!ended)
        second.kill(SIGKILL); // it went on to show a window
    ASSERT_TRUE(ended) << "the second instance did not end: " << second.lines().join('\n').toStdString();
    EXPECT_EQ(second.lines(),
              (QStringList{"message " + kSecondInstanceMessage.arg(QDir::toNativeSeparators(c.state.AppDir)),
                           "exit 1"}));
    EXPECT_FALSE(QFile::exists(c.state.settingsFile())) << "the second instance ran the first-run setup";

    // The lock ends with its process, however it ends.
    first.kill(SIGKILL);
    FaultProcess third({"claim", c.state.AppDir});
    EXPECT_EQ(third.waitForLine("claimed", 30000), "claimed") << third.lines().join('\n').toStdString();
    third.kill(SIGKILL);
}

// What others leave at the lock's name: each of these used to let a second
// instance run beside the first.
TEST(TwoInstances, WhateverStandsAtTheLocksNameTheSecondInstanceIsStillRefused)
{
    enum class Planted { LinkToAFile, DanglingLink, Pipe, EmptyFolder, FileOfAnotherUser };
    const struct
    {
        const char* what;
        Planted planted;
    } cases[] = {
        {"a link to a file outside", Planted::LinkToAFile},
        {"a link to nothing", Planted::DanglingLink},
        {"a pipe", Planted::Pipe},
        {"an empty folder", Planted::EmptyFolder},
        {"a file that the user cannot open (left by a run as another user)", Planted::FileOfAnotherUser},
    };
    constexpr uid_t kOtherUser = 65534;
    const bool root = ::geteuid() == 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultCollection collection({{"A.ROM", "a"}, {"B.ROM", "b"}});
        const QString app = collection.state.AppDir;
        const QByteArray name = QFile::encodeName(app + ".marquee-instance");
        const QString outside = collection.root() + "outside.txt";
        QFile outsideFile(outside);
        ASSERT_TRUE(outsideFile.open(QIODevice::WriteOnly));
        outsideFile.write("someone else's");
        outsideFile.close();
        switch (c.planted) {
        case Planted::LinkToAFile: ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), name.constData()), 0); break;
        case Planted::DanglingLink: ASSERT_EQ(::symlink("missing", name.constData()), 0); break;
        case Planted::Pipe: ASSERT_EQ(::mkfifo(name.constData(), 0600), 0); break;
        case Planted::EmptyFolder: ASSERT_EQ(::mkdir(name.constData(), 0700), 0); break;
        case Planted::FileOfAnotherUser:
            // As root the claims run as another user; otherwise the file is
            // made one that its own user cannot open.
            ASSERT_TRUE(QFile(QString::fromLocal8Bit(name)).open(QIODevice::WriteOnly));
            ASSERT_EQ(::chmod(name.constData(), root ? 0600 : 0), 0);
            break;
        }
        const bool asOtherUser = c.planted == Planted::FileOfAnotherUser && root;
        if (asOtherUser) {
            ASSERT_EQ(::chmod(QFile::encodeName(collection.root()).constData(), 0755), 0);
            ASSERT_EQ(::chown(QFile::encodeName(app).constData(), kOtherUser, kOtherUser), 0);
        }
        const QStringList claim = asOtherUser ? QStringList{"claim-as", QString::number(kOtherUser), app}
                                              : QStringList{"claim", app};

        FaultProcess first(claim);
        ASSERT_EQ(first.waitForLine("claimed", 30000), "claimed") << first.lines().join('\n').toStdString();
        FaultProcess second(claim);
        EXPECT_EQ(second.waitForLine("", 30000), QString("refused"));
        second.kill(SIGKILL);
        first.kill(SIGKILL);
        ASSERT_TRUE(outsideFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(outsideFile.readAll(), "someone else's");
        outsideFile.close();
    }
}

// What a user or a second start can do to the program folder's entries
// while the first instance runs: none of it may let a second one in.
TEST(TwoInstances, NothingDoneInsideTheProgramFolderUndoesTheFirstInstancesLock)
{
    const struct
    {
        const char* what;
        std::function<void(const QString& app)> beforeFirst;
        std::function<void(const QString& app)> afterFirst;
    } cases[] = {
        {"every file the first one made is deleted", [](const QString&) {},
         [](const QString& app) {
             for (const QString& name : QDir(app).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                 QDir(app + name).exists() ? void(QDir(app + name).removeRecursively()) : void(QFile::remove(app + name));
         }},
        {"a folder with a file in it at the old lock's name",
         [](const QString& app) {
             ASSERT_TRUE(QDir().mkpath(app + ".marquee-instance/inside"));
         },
         [](const QString&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultCollection collection({{"A.ROM", "a"}, {"B.ROM", "b"}});
        const QString app = collection.state.AppDir;
        c.beforeFirst(app);
        FaultProcess first({"claim", app});
        ASSERT_EQ(first.waitForLine("claimed", 30000), "claimed") << first.lines().join('\n').toStdString();
        c.afterFirst(app);
        FaultProcess second({"claim", app});
        EXPECT_EQ(second.waitForLine("", 30000), QString("refused"));
        second.kill(SIGKILL);
        first.kill(SIGKILL);
    }
}

// The program may lie in the emulator folder itself: its own instance lock
// must not keep its stagings out of that folder.
TEST(TwoInstances, AProgramFolderThatIsTheEmulatorFolderStillStagesItsGames)
{
    FaultCollection c({{"A.ROM", "a"}, {"B.ROM", "b"}});
    c.state.AppDir = c.state.PathEmu;
    Modulo2::FolderLock instance;
    ASSERT_TRUE(ClaimProgramFolder(instance, c.state.AppDir));
    QStringList shown;
    GameLauncher launcher(c.state, {[&](const QString& text) { shown << text; }, {}, {}});
    QStringList stagedWhileRunning;
    QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] { stagedWhileRunning = c.stagingTree(); });
    LaunchRequest request;
    request.selectedIndex = 0;
    request.listGame = "GAME";
    {
        Watchdog watchdog("a start from a program folder that is the emulator folder");
        EXPECT_TRUE(startAndWait(launcher, request));
    }
    EXPECT_EQ(shown, QStringList());
    EXPECT_TRUE(stagedWhileRunning.contains("A.ROM")) << stagedWhileRunning.join(' ').toStdString();
    EXPECT_FALSE(c.stagingTree().contains("A.ROM"));

    // Another process is still kept out.
    FaultProcess second({"claim", c.state.AppDir});
    EXPECT_EQ(second.waitForLine("", 30000), QString("refused"));
    second.kill(SIGKILL);
}

// EXIT answered with "Leave it running" leaves an instance without a window
// that waits for the emulator. A new start says so, instead of pointing to
// a window that is not there, and may stop that emulator and go on.
TEST(TwoInstances, AnInstanceWaitingWithoutAWindowIsNamedAndItsEmulatorCanBeStopped)
{
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "the emulator is stopped" : "it is left running");
        FaultCollection c({{"A.ROM", "a"}, {"B.ROM", "b"}});
        ASSERT_TRUE(WriteInitialIni(c.state.settingsFile(), c.state.PathEmu, c.state.PathZipRom,
                                    c.state.PathScreenShot));
        c.controlEmulator({"MARQUEE_STANDIN_WAIT_FILE=" + c.releaseFile()});
        const QStringList before = c.stagingTree();
        FaultProcess first({"main-play-leave", c.state.AppDir});
        ASSERT_EQ(first.waitForLine("left", 30000), "left") << first.lines().join('\n').toStdString();
        const qint64 emulator = first.lines().filter("started").value(0).section(' ', 1).toLongLong();
        ASSERT_GT(emulator, 0);

        FaultProcess second({stop ? "main-yes" : "main", c.state.AppDir});
        const QString question =
            "question " + QString(kBackgroundInstanceQuestion.arg("GAME")).replace('\n', ' ');
        if (!stop) {
            ASSERT_TRUE(second.waitForExit(30000)) << second.lines().join('\n').toStdString();
            EXPECT_EQ(second.lines(), (QStringList{question, "exit 1"}));
            EXPECT_TRUE(Modulo2::processIsRunning(emulator));
            EXPECT_TRUE(c.stagingTree().contains("A.ROM")) << "the game's files went while it ran";
            QFile release(c.releaseFile());
            ASSERT_TRUE(release.open(QIODevice::WriteOnly));
            release.close();
            ASSERT_TRUE(first.waitForExit(30000));
        } else {
            EXPECT_EQ(second.waitForLine("window", 30000), "window") << second.lines().join('\n').toStdString();
            EXPECT_EQ(second.lines().value(0), question);
            EXPECT_TRUE(first.waitForExit(30000)) << "the instance in the background did not end";
            EXPECT_FALSE(Modulo2::processIsRunning(emulator));
            second.kill(SIGTERM);
        }
        EXPECT_EQ(first.lines().last(), "exit 0") << first.lines().join('\n').toStdString();
        EXPECT_EQ(first.lines().filter("message"), QStringList());
        EXPECT_EQ(c.stagingTree(), before);
        EXPECT_FALSE(QFile::exists(c.listingFile()));
        EXPECT_FALSE(QFile::exists(c.state.AppDir + ".marquee-background"));
    }
}

TEST(TwoInstances, AStagingThatAnotherProcessHoldsIsNeitherRecoveredNorDisturbed)
{
    FaultCollection c({{"A.ROM", "a"}, {"sub/B.ROM", "b"}, {"C.ROM", "c"}});
    c.controlEmulator({"MARQUEE_STANDIN_WAIT_FILE=" + c.releaseFile()});
    const QStringList before = c.stagingTree();
    FaultProcess first({"launch", c.state.AppDir, c.state.PathEmu, c.state.PathZipRom, "GAME"});
    ASSERT_FALSE(first.waitForLine("started").isEmpty()) << first.lines().join('\n').toStdString();
    const QStringList staged = c.stagingTree();
    const QByteArray record = [&] {
        QFile file(StagingRecord::pathFor(c.state));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(record.isEmpty());

    // This process is the second instance: its start-up recovery and its PLAY.
    EXPECT_EQ(recoverStaging(c.state), Recovery::HeldByAnother);
    QStringList shown;
    GameLauncher launcher(c.state, {[&](const QString& text) { shown << text; }, {}, {}});
    LaunchRequest request;
    request.selectedIndex = 0;
    request.listGame = "GAME";
    EXPECT_TRUE(startAndWait(launcher, request));
    EXPECT_EQ(shown, QStringList{kStagingHeldMessage});
    EXPECT_EQ(c.stagingTree(), staged);
    QFile file(StagingRecord::pathFor(c.state));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), record);
    file.close();

    // The first ends its game as if nothing had happened.
    QFile release(c.releaseFile());
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    ASSERT_TRUE(first.waitForExit());
    EXPECT_EQ(first.lines().filter("message").join('\n'), QString());
    EXPECT_EQ(c.stagingTree(), before);
    EXPECT_FALSE(QFile::exists(c.listingFile()));
    EXPECT_FALSE(c.recordExists());
}

// Two copies of the program, each from its own program folder, on one
// emulator folder: the second one's PLAY and start-up recovery leave the
// first one's game alone, even with a copy of the first one's record.
TEST(TwoInstances, ACopyFromAnotherProgramFolderLeavesTheGameInTheSharedEmulatorFolderAlone)
{
    FaultCollection c({{"A.ROM", "a"}, {"sub/B.ROM", "b"}, {"C.ROM", "c"}});
    c.controlEmulator({"MARQUEE_STANDIN_WAIT_FILE=" + c.releaseFile()});
    const QStringList before = c.stagingTree();
    FaultProcess first({"launch", c.state.AppDir, c.state.PathEmu, c.state.PathZipRom, "GAME"});
    ASSERT_FALSE(first.waitForLine("started").isEmpty()) << first.lines().join('\n').toStdString();
    const QStringList staged = c.stagingTree();
    QFile listing(c.listingFile());
    ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
    const QByteArray listed = listing.readAll();
    listing.close();

    Modulo1::State other = c.state;
    other.AppDir = c.root() + "other-app/";
    ASSERT_TRUE(QDir().mkpath(other.AppDir));
    // A record of the second one's, left by a kill before its emulator ran,
    // that names the files the first one now plays with (the first one
    // found them in place and kept them): the first one's record without
    // its process lines stands for it.
    QFile firstRecord(StagingRecord::pathFor(c.state));
    ASSERT_TRUE(firstRecord.open(QIODevice::ReadOnly));
    QByteArray killedRecord;
    for (const QByteArray& line : firstRecord.readAll().split('\n')) {
        if (!line.startsWith("process") && !line.startsWith("started") && !line.startsWith("program"))
            killedRecord += line + '\n';
    }
    firstRecord.close();
    QFile copy(StagingRecord::pathFor(other));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(killedRecord);
    copy.close();
    EXPECT_EQ(recoverStaging(other), Recovery::Done);
    EXPECT_EQ(c.stagingTree(), staged);
    QFile::remove(StagingRecord::pathFor(other));

    QStringList shown;
    GameLauncher launcher(other, {[&](const QString& text) { shown << text; }, {}, {}});
    LaunchRequest request;
    request.selectedIndex = 0;
    request.listGame = "GAME";
    {
        // Staged beside the first one, this start would wait for ever.
        Watchdog watchdog("a second copy's PLAY in the shared emulator folder");
        EXPECT_TRUE(startAndWait(launcher, request));
    }
    EXPECT_EQ(shown, QStringList{kEmulatorFolderHeldMessage.arg(
                         QDir::toNativeSeparators(QFileInfo(c.listingFile()).absolutePath()))});
    EXPECT_EQ(c.stagingTree(), staged);
    ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
    EXPECT_EQ(listing.readAll(), listed);
    listing.close();

    QFile release(c.releaseFile());
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    ASSERT_TRUE(first.waitForExit());
    EXPECT_EQ(first.lines().filter("message").join('\n'), QString());
    EXPECT_EQ(c.stagingTree(), before);

    // Once the first one's game has ended, the second one plays.
    shown.clear();
    EXPECT_TRUE(startAndWait(launcher, request));
    EXPECT_EQ(shown, QStringList());
    EXPECT_EQ(c.stagingTree(), before);
    EXPECT_FALSE(QFile::exists(c.listingFile()));
}
