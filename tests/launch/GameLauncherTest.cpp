// The start operation with the stand-in emulator: the whole archive-mode life
// on disk, folder mode, each failing step, a second start during the wait and
// a restart after a killed wait. The start flow's prompts are recorded.
#include "LaunchFixtures.h"
#include "launch/GameLauncher.h"
#include "launch/StagingCleanup.h"
#include "launch/StagingManifest.h"
#include "platform/FileNameResolver.h"
#include "platform/ProcessProbe.h"
#include "support/PromptRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#endif

TEST(GameLauncher, ArchiveModeStagesRunsWaitsAndCleansUp)
{
    Game g;
    g.control({{"MARQUEE_STANDIN_WRITE", "PUZZLE/hiscore.dat"}, {"MARQUEE_STANDIN_EXIT_CODE", "259"}});
    g.root.write("emu/PUZZLE/user.cfg", "mine");
    PromptRecorder messages;
    GameLauncher launcher(g.state, messages.prompts());
    QStringList stagingDuringRun;
    QByteArray listingDuringRun;
    QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] {
        EXPECT_TRUE(launcher.isWaiting());
        stagingDuringRun = treeOf(g.staging);
        listingDuringRun = g.root.read("emu/Tmp.txt");
    });

    launcher.startGame(g.request());

    EXPECT_TRUE(messages.warnings.empty()) << messages.joinedWarnings().toStdString();
    EXPECT_FALSE(launcher.isWaiting());
    const StandinReport report = g.report();
    ASSERT_TRUE(report.found);
    EXPECT_EQ(report.arguments, (QStringList{"puzzle", "-d384x256", "-a"}));
    EXPECT_EQ(report.cwd, withoutSeparator(g.state.PathEmu));
    // While it ran: the extracted files and the listing, no staged copy.
    EXPECT_TRUE(report.entries.contains("PUZZLE/PUZZLE.ROM"));
    EXPECT_TRUE(report.entries.contains("PUZZLE/sub/B.ROM"));
    EXPECT_TRUE(report.entries.contains("Tmp.txt"));
    EXPECT_FALSE(report.entries.contains("PUZZLE/PUZZLE.zip"));
    // The stand-in may already have written its file when the snapshot is taken.
    stagingDuringRun.removeAll("hiscore.dat");
    EXPECT_EQ(stagingDuringRun, (QStringList{"PUZZLE.ROM", "sub", "sub/B.ROM", "user.cfg"}));
    EXPECT_TRUE(listingDuringRun.startsWith("PUZZLE.ROM 3\nsub/B.ROM 1\n*"));
    EXPECT_TRUE(listingDuringRun.endsWith("*\r\n"));
    // After: only what the emulator wrote and what was there before.
    EXPECT_EQ(treeOf(g.staging), (QStringList{"hiscore.dat", "user.cfg"}));
    g.expectClean("after the run");
    EXPECT_EQ(withoutSeparator(QDir::currentPath()), withoutSeparator(QDir(g.state.PathEmu).canonicalPath()));
}

TEST(GameLauncher, ArchiveModeWithNoSelectionWarnsAndTouchesNothing)
{
    Game g;
    PromptRecorder messages;
    GameLauncher launcher(g.state, messages.prompts());
    LaunchRequest r = g.request();
    r.selectedIndex = -1;
    launcher.startGame(r);
    ASSERT_EQ(messages.warnings.size(), 1);
    EXPECT_EQ(messages.warnings[0], "Select the game from the list");
    EXPECT_FALSE(g.report().found);
    EXPECT_TRUE(treeOf(g.staging).isEmpty());
}

TEST(GameLauncher, FolderModeStartsAtOnceWithoutStaging)
{
    struct Case
    {
        QString folderGame;
        QStringList arguments;
    };
    const std::vector<Case> cases = {
        {"Folder Game", {"folder", "game", "-d384x256", "-a"}},
        {"", {"-d384x256", "-a"}}, // the folder tree at a drive root
    };
    for (const Case& c : cases) {
        Game g;
        g.control({{"MARQUEE_STANDIN_SLEEP_MS", "300"}});
        PromptRecorder messages;
        GameLauncher launcher(g.state, messages.prompts());
        LaunchRequest r = g.request(1);
        r.selectedIndex = -1; // the guard passes in folder mode
        r.folderGame = c.folderGame;
        launcher.startGame(r);
        EXPECT_FALSE(launcher.isWaiting());
        EXPECT_TRUE(messages.warnings.empty()) << messages.joinedWarnings().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return g.report().found; }, 20000));
        EXPECT_EQ(g.report().arguments, c.arguments);
        EXPECT_EQ(g.report().cwd, withoutSeparator(g.state.PathEmu));
        EXPECT_TRUE(treeOf(g.staging).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(g.emu("Tmp.txt")));
        // Let the detached stand-in end before its folder is removed.
        const qint64 standin = g.report().pid;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Modulo2::processIsRunning(standin); }, 20000));
    }
}

TEST(GameLauncher, FolderModeWithoutAStartableEmulatorSaysSo)
{
    Game g(false);
    PromptRecorder messages;
    GameLauncher launcher(g.state, messages.prompts());
    launcher.startGame(g.request(1));
    ASSERT_EQ(messages.warnings.size(), 1);
    EXPECT_TRUE(messages.warnings[0].contains("was not found")) << messages.warnings[0].toStdString();
    g.expectClean("folder mode without an emulator");
}

TEST(GameLauncher, EachFailingStepSaysWhatFailedAndLeavesNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(Game&)> breakIt;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"staging folder missing", [](Game& g) { QDir(g.staging).removeRecursively(); }, "does not exist"},
        {"archive missing", [](Game& g) { QFile::remove(g.roms("Puzzle.zip")); g.archiveBytes.clear(); },
         "was not found"},
        {"archive corrupt", [](Game& g) { g.root.write("roms/Puzzle.zip", "PK\x03\x04 broken"); g.archiveBytes = "PK\x03\x04 broken"; },
         "nothing was started"},
        {"emulator missing", [](Game& g) { QFile::remove(g.emu("Rage.exe")); }, "was not found"},
        {"emulator not executable",
         [](Game& g) { QFile::setPermissions(g.emu("Rage.exe"), QFile::ReadOwner | QFile::WriteOwner); },
         "not an executable program"},
        {"Windows emulator without wine",
         [](Game& g) {
             QFile::remove(g.emu("Rage.exe"));
             g.root.write("emu/Rage.exe", "MZ\x90\x00");
             qputenv("PATH", g.root.makeFolder("emptybin").toLocal8Bit());
         },
         "needs wine"},
        {"emulator that cannot start",
         [](Game& g) {
             QFile::remove(g.emu("Rage.exe"));
             g.root.write("emu/Rage.exe", "\x7f" "ELF garbage");
             QFile::setPermissions(g.emu("Rage.exe"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         },
         "could not be started"},
    };
    const QByteArray path = qgetenv("PATH");
    for (const Case& c : cases) {
        Game g;
        c.breakIt(g);
        FileNameResolver::shared().clear();
        PromptRecorder messages;
        GameLauncher launcher(g.state, messages.prompts());
        launcher.startGame(g.request());
        qputenv("PATH", path);
        ASSERT_EQ(messages.warnings.size(), 1) << c.what << ": " << messages.joinedWarnings().toStdString();
        EXPECT_TRUE(messages.warnings[0].contains(c.message)) << c.what << ": " << messages.warnings[0].toStdString();
        EXPECT_FALSE(launcher.isWaiting()) << c.what;
        EXPECT_FALSE(g.report().found) << c.what;
        if (QFileInfo(g.staging).isDir()) {
            EXPECT_TRUE(treeOf(g.staging).isEmpty()) << c.what;
        }
        g.expectClean(c.what);
    }
}

TEST(GameLauncher, HostileEntriesAreReportedAndTheGameStillStarts)
{
    Game g;
    makeArchive(g.roms("Puzzle.zip"), {{"../escape.rom", "x"}, {"PUZZLE.ROM", "rom"}});
    g.archiveBytes = g.root.read("roms/Puzzle.zip");
    PromptRecorder messages;
    GameLauncher launcher(g.state, messages.prompts());
    launcher.startGame(g.request());
    ASSERT_EQ(messages.warnings.size(), 1);
    EXPECT_TRUE(messages.warnings[0].contains("../escape.rom")) << messages.warnings[0].toStdString();
    EXPECT_TRUE(g.report().entries.contains("PUZZLE/PUZZLE.ROM"));
    EXPECT_FALSE(QFileInfo::exists(g.emu("escape.rom")));
    g.expectClean("after a hostile archive");
}

TEST(GameLauncher, ASecondStartDuringTheWaitIsRefusedAndTheFirstStillCleansUp)
{
    Game g;
    const QString release = g.root.path() + "release";
    g.control({{"MARQUEE_STANDIN_WAIT_FILE", release}});
    PromptRecorder messages;
    GameLauncher launcher(g.state, messages.prompts());
    int starts = 0;
    QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] {
        ++starts;
        // The nested wait delivers events: start again from inside it.
        launcher.startGame(g.request());
        launcher.startGame(g.request(1));
        g.root.write("release", "");
    });
    launcher.startGame(g.request());
    EXPECT_EQ(starts, 1);
    ASSERT_EQ(messages.warnings.size(), 2) << messages.joinedWarnings().toStdString();
    EXPECT_TRUE(messages.warnings[0].contains("still running PUZZLE"));
    EXPECT_TRUE(treeOf(g.staging).isEmpty());
    g.expectClean("after a refused second start");
}

#ifdef Q_OS_LINUX
// Run in a child process by KilledWait.TheNextStartRemovesWhatTheKilledProgramStaged.
TEST(KilledWait, Child)
{
    const QString root = qEnvironmentVariable("MARQUEE_KILLED_WAIT_ROOT");
    if (root.isEmpty())
        GTEST_SKIP() << "run by the parent test";
    Modulo1::State state;
    state.AppDir = root + "app/";
    state.PathEmu = root + "emu/";
    state.PathZipRom = root + "roms/";
    GameLauncher launcher(state, LaunchPrompts{});
    LaunchRequest r;
    r.selectedIndex = 0;
    r.listGame = "PUZZLE";
    launcher.startGame(r); // waits until the parent kills this process
}

TEST(KilledWait, TheNextStartRemovesWhatTheKilledProgramStaged)
{
    Game g;
    const QString release = g.root.path() + "release";
    g.control({{"MARQUEE_STANDIN_WAIT_FILE", release}});
    // The stand-in outlives its killed parent: adopt it so it can be reaped.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MARQUEE_KILLED_WAIT_ROOT", g.root.path());
    child.setProcessEnvironment(env);
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--gtest_filter=KilledWait.Child"});
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setWorkingDirectory(g.root.path());
    child.start();
    // Killed only once the record names the emulator's process, as it does
    // right after the start.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto record = StagingManifest::read(StagingManifest::pathFor(g.state));
            return g.report().found && record && record->processId > 0;
        },
        30000));
    const qint64 emulatorPid = g.report().pid;
    child.kill();
    ASSERT_TRUE(child.waitForFinished());

    // Killed mid-wait: its staging is still on disk, and the emulator runs.
    EXPECT_TRUE(QFileInfo::exists(g.staging + "PUZZLE.ROM"));
    EXPECT_TRUE(QFileInfo::exists(g.emu("Tmp.txt")));
    EXPECT_FALSE(Modulo1::recoverInterruptedStaging(g.state));
    EXPECT_TRUE(QFileInfo::exists(g.staging + "PUZZLE.ROM"));

    g.root.write("release", "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Modulo2::processIsRunning(emulatorPid); }, 30000));
    EXPECT_TRUE(Modulo1::recoverInterruptedStaging(g.state));
    waitpid(static_cast<pid_t>(emulatorPid), nullptr, 0);
    prctl(PR_SET_CHILD_SUBREAPER, 0);

    EXPECT_TRUE(treeOf(g.staging).isEmpty());
    g.expectClean("after the restart");
}
#endif
