// The start operation with the stand-in emulator: the whole archive-mode life
// on disk, folder mode, each failing step, a second start and EXIT during the
// wait, a restart after a killed wait, and the three ways Form_Main starts.
#include "LaunchFixtures.h"
#include "browser/Form_Main.h"
#include "launch/GameLauncher.h"
#include "launch/StagingCleanup.h"
#include "launch/StagingManifest.h"
#include "platform/FileNameResolver.h"
#include "platform/MessageBox.h"
#include "platform/ProcessProbe.h"
#include "support/MessageBoxPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#endif

namespace {

struct Game : Collection
{
    QString staging;
    QByteArray archiveBytes;

    explicit Game(bool withEmulator = true) : Collection(withEmulator)
    {
        staging = root.makeFolder("emu/PUZZLE");
        makeArchive(roms("Puzzle.zip"), {{"PUZZLE.ROM", "rom"}, {"sub/B.ROM", "b"}});
        archiveBytes = root.read("roms/Puzzle.zip");
        FileNameResolver::shared().clear();
    }

    LaunchRequest request(std::int16_t mode = 0) const
    {
        LaunchRequest r;
        r.romMode = mode;
        r.selectedIndex = 0;
        r.listGame = "PUZZLE";
        r.folderGame = "Folder Game";
        r.options.VideoMode = 1;
        r.options.FM = 1;
        return r;
    }

    // Nothing of the staging is left, and the user's archive is untouched.
    void expectClean(const char* what) const
    {
        EXPECT_FALSE(QFileInfo::exists(emu("Tmp.txt"))) << what;
        EXPECT_FALSE(QFileInfo::exists(StagingManifest::pathFor(state))) << what;
        EXPECT_EQ(root.read("roms/Puzzle.zip"), archiveBytes) << what;
    }
};

QString withoutSeparator(QString folder)
{
    if (folder.endsWith(QDir::separator()))
        folder.chop(1);
    return folder;
}

} // namespace

TEST(GameLauncher, ArchiveModeStagesRunsWaitsAndCleansUp)
{
    Game g;
    g.control({{"MARQUEE_STANDIN_WRITE", "PUZZLE/hiscore.dat"}, {"MARQUEE_STANDIN_EXIT_CODE", "259"}});
    g.root.write("emu/PUZZLE/user.cfg", "mine");
    MessageRecorder messages;
    GameLauncher launcher(g.state, messageBoxPrompts());
    QStringList stagingDuringRun;
    QByteArray listingDuringRun;
    QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] {
        EXPECT_TRUE(launcher.isWaiting());
        stagingDuringRun = treeOf(g.staging);
        listingDuringRun = g.root.read("emu/Tmp.txt");
    });

    launcher.startGame(g.request());

    EXPECT_TRUE(messages.shown.empty()) << messages.texts().toStdString();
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
    MessageRecorder messages;
    GameLauncher launcher(g.state, messageBoxPrompts());
    LaunchRequest r = g.request();
    r.selectedIndex = -1;
    launcher.startGame(r);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Select the game from the list");
    EXPECT_EQ(messages.shown[0].title, "!!WARNING!!");
    EXPECT_EQ(messages.shown[0].icon, Modulo2::MessageIcon::Information);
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
        MessageRecorder messages;
        GameLauncher launcher(g.state, messageBoxPrompts());
        LaunchRequest r = g.request(1);
        r.selectedIndex = -1; // the guard passes in folder mode
        r.folderGame = c.folderGame;
        launcher.startGame(r);
        EXPECT_FALSE(launcher.isWaiting());
        EXPECT_TRUE(messages.shown.empty()) << messages.texts().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return g.report().found; }, 20000));
        EXPECT_EQ(g.report().arguments, c.arguments);
        EXPECT_EQ(g.report().cwd, withoutSeparator(g.state.PathEmu));
        EXPECT_TRUE(treeOf(g.staging).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(g.emu("Tmp.txt")));
        // Let the detached stand-in end before its folder is removed.
        QTest::qWait(400);
    }
}

TEST(GameLauncher, FolderModeWithoutAStartableEmulatorSaysSo)
{
    Game g(false);
    MessageRecorder messages;
    GameLauncher launcher(g.state, messageBoxPrompts());
    launcher.startGame(g.request(1));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "!!WARNING!!");
    EXPECT_TRUE(messages.shown[0].text.contains("was not found")) << messages.shown[0].text.toStdString();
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
        MessageRecorder messages;
        GameLauncher launcher(g.state, messageBoxPrompts());
        launcher.startGame(g.request());
        qputenv("PATH", path);
        ASSERT_EQ(messages.shown.size(), 1u) << c.what << ": " << messages.texts().toStdString();
        EXPECT_EQ(messages.shown[0].title, "!!WARNING!!") << c.what;
        EXPECT_TRUE(messages.shown[0].text.contains(c.message)) << c.what << ": " << messages.shown[0].text.toStdString();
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
    MessageRecorder messages;
    GameLauncher launcher(g.state, messageBoxPrompts());
    launcher.startGame(g.request());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains("../escape.rom")) << messages.shown[0].text.toStdString();
    EXPECT_TRUE(g.report().entries.contains("PUZZLE/PUZZLE.ROM"));
    EXPECT_FALSE(QFileInfo::exists(g.emu("escape.rom")));
    g.expectClean("after a hostile archive");
}

TEST(GameLauncher, ASecondStartDuringTheWaitIsRefusedAndTheFirstStillCleansUp)
{
    Game g;
    const QString release = g.root.path() + "release";
    g.control({{"MARQUEE_STANDIN_WAIT_FILE", release}});
    MessageRecorder messages;
    GameLauncher launcher(g.state, messageBoxPrompts());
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
    ASSERT_EQ(messages.shown.size(), 2u) << messages.texts().toStdString();
    EXPECT_TRUE(messages.shown[0].text.contains("still running PUZZLE"));
    EXPECT_TRUE(treeOf(g.staging).isEmpty());
    g.expectClean("after a refused second start");
}

TEST(GameLauncher, ExitDuringTheWaitAsksAndCleansUpAfterTheEmulatorEnds)
{
    Game g;
    g.root.write("roms/Puzzle.zip", g.archiveBytes);
    const QString release = g.root.path() + "release";
    g.control({{"MARQUEE_STANDIN_WAIT_FILE", release}});
    MessageRecorder messages;
    Form_Main window(g.state);
    window.show();
    GameLauncher& launcher = *window.launcher();
    QStringList questions;
    bool answer = false;
    Modulo2::setQuestionHook([&](const QString& q) {
        questions << q;
        return answer;
    });
    bool visibleAfterNo = false;
    bool visibleAfterYes = true;
    QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] {
        window.Button_Exit_Click(); // "no": stay
        visibleAfterNo = window.isVisible();
        answer = true;
        window.Button_Exit_Click(); // "yes": the window goes, the wait does not
        visibleAfterYes = window.isVisible();
        EXPECT_TRUE(launcher.isWaiting());
        EXPECT_TRUE(QFileInfo::exists(g.staging + "PUZZLE.ROM"));
        g.root.write("release", "");
    });
    window.findChild<QAbstractButton*>("Button_Run")->click();
    Modulo2::setQuestionHook({});

    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(visibleAfterNo);
    EXPECT_FALSE(visibleAfterYes);
    EXPECT_TRUE(launcher.leaveRequested());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(g.report().found);
    EXPECT_TRUE(treeOf(g.staging).isEmpty());
    g.expectClean("after EXIT during the wait");
    EXPECT_TRUE(messages.shown.empty()) << messages.texts().toStdString();
}

TEST(GameLauncher, PlayDoubleClickAndEnterOfTheMainWindowStartTheGame)
{
    const std::vector<std::pair<const char*, std::function<void(Form_Main&)>>> ways = {
        {"PLAY", [](Form_Main& w) { QTest::mouseClick(w.findChild<QAbstractButton*>("Button_Run"), Qt::LeftButton); }},
        {"double click", [](Form_Main& w) {
             auto* list = w.findChild<QListWidget*>("ListGame");
             const QRect item = list->visualItemRect(list->item(0));
             // A real double click arrives as a press and release, then the double click.
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());
         }},
        {"Enter", [](Form_Main& w) {
             auto* list = w.findChild<QListWidget*>("ListGame");
             list->setFocus();
             QTest::keyClick(list, Qt::Key_Return);
         }},
    };
    for (const auto& [what, start] : ways) {
        Game g;
        MessageRecorder messages;
        Form_Main window(g.state);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        start(window);
        EXPECT_TRUE(messages.shown.empty()) << what << ": " << messages.texts().toStdString();
        EXPECT_TRUE(g.report().found) << what;
        EXPECT_EQ(g.report().arguments.value(0), "puzzle") << what;
        EXPECT_TRUE(treeOf(g.staging).isEmpty()) << what;
        g.expectClean(what);
        QFile::remove(g.reportPath());
    }
}

TEST(GameLauncher, AnArchiveWithSeveralDotsStartsFromItsOwnFile)
{
    // "Ember.Run.zip" is listed as EMBER; no "EMBER.zip" exists, and a second
    // archive listed under the same name starts its own files.
    Collection c;
    const QString staging = c.root.makeFolder("emu/EMBER");
    makeArchive(c.roms("Ember.Run.zip"), {{"RUN.ROM", "run"}});
    makeArchive(c.roms("ember.zip"), {{"PLAIN.ROM", "plain"}});
    FileNameResolver::shared().clear();
    MessageRecorder messages;
    Form_Main window(c.state);
    auto* list = window.findChild<QListWidget*>("ListGame");
    ASSERT_EQ(list->count(), 2);
    for (int row : {0, 1}) {
        list->setCurrentRow(row);
        window.Button_Run_Click();
        EXPECT_TRUE(messages.shown.empty()) << messages.texts().toStdString();
        const StandinReport report = c.report();
        ASSERT_TRUE(report.found) << row;
        EXPECT_EQ(report.arguments.value(0), "ember");
        // Names sort ignoring case: "Ember.Run.zip" before "ember.zip".
        EXPECT_TRUE(report.entries.contains(row == 0 ? "EMBER/RUN.ROM" : "EMBER/PLAIN.ROM")) << row;
        EXPECT_TRUE(treeOf(staging).isEmpty()) << row;
        QFile::remove(c.reportPath());
    }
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
    GameLauncher launcher(state, messageBoxPrompts());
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
