// The start operation with the stand-in emulator: the whole archive-mode life
// on disk, folder mode, each failing step, a second start and EXIT during the
// wait, a restart after a killed wait, and the three ways Form_Main starts.
#include "LaunchFixtures.h"
#include "browser/Form_Main.h"
#include "launch/GameLauncher.h"
#include "launch/LaunchLog.h"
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

// Records message boxes for the length of a test.
struct MessageRecorder
{
    std::vector<Modulo2::ShownMessage> shown;
    MessageRecorder()
    {
        Modulo2::setMessageHook([this](const Modulo2::ShownMessage& m) { shown.push_back(m); });
    }
    ~MessageRecorder() { Modulo2::setMessageHook({}); }
    QString texts() const
    {
        QStringList all;
        for (const auto& m : shown)
            all << m.text;
        return all.join(" | ");
    }
};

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
    QStringList questions;
    Modulo2::setQuestionHook([&](const QString& q) {
        questions << q;
        return false; // keep the emulator running
    });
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
    Modulo2::setQuestionHook({});
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(messages.shown.empty()) << messages.texts().toStdString();
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].contains("still running PUZZLE"));
    EXPECT_TRUE(questions[0].contains("Stop it now?"));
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
    int answer = 2; // Cancel
    Modulo2::setChoiceHook([&](const QString& q, const QStringList& answers) {
        questions << q;
        EXPECT_EQ(answers, (QStringList{"Stop it and close", "Leave it running", "Cancel"}));
        return answer;
    });
    bool visibleAfterNo = false;
    bool visibleAfterYes = true;
    QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] {
        window.Button_Exit_Click(); // Cancel: stay
        visibleAfterNo = window.isVisible();
        answer = 1;
        window.Button_Exit_Click(); // Leave it running: the window goes, the wait does not
        visibleAfterYes = window.isVisible();
        EXPECT_TRUE(launcher.isWaiting());
        EXPECT_TRUE(QFileInfo::exists(g.staging + "PUZZLE.ROM"));
        g.root.write("release", "");
    });
    window.findChild<QAbstractButton*>("Button_Run")->click();
    Modulo2::setChoiceHook({});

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

#ifdef Q_OS_LINUX
// An emulator of an earlier, killed run still holds its staging: the next
// start asks, stops it (it ignores the terminate signal) and goes on.
TEST(GameLauncher, TheEmulatorOfAnEarlierRunCanBeStoppedAndTheNewGameStarts)
{
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "left running");
        Game g;
        g.root.write("emu/PUZZLE/OLD.ROM", "left by the earlier run");
        StagingManifest earlier;
        ASSERT_TRUE(earlier.begin(StagingManifest::pathFor(g.state), g.staging, g.emu("Tmp.txt"), nullptr));
        ASSERT_TRUE(earlier.addFile("OLD.ROM"));
        QProcess hung;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MARQUEE_STANDIN_IGNORE_TERM", "1");
        env.insert("MARQUEE_STANDIN_SLEEP_MS", "60000");
        env.insert("MARQUEE_STANDIN_REPORT", g.root.path() + "hung.report");
        hung.setProcessEnvironment(env);
        hung.start(QStringLiteral(MARQUEE_STANDIN_PATH), {});
        ASSERT_TRUE(hung.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(g.root.path() + "hung.report"); }, 20000));
        ASSERT_TRUE(earlier.setProcessId(hung.processId()));

        MessageRecorder messages;
        QStringList questions;
        Modulo2::setQuestionHook([&](const QString& q) {
            questions << q;
            return stop;
        });
        GameLauncher launcher(g.state, messageBoxPrompts());
        launcher.setStopGraceMs(200);
        launcher.startGame(g.request());
        Modulo2::setQuestionHook({});

        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].contains("started earlier is still running")) << questions[0].toStdString();
        EXPECT_TRUE(messages.shown.empty()) << messages.texts().toStdString();
        EXPECT_EQ(g.report().found, stop);
        EXPECT_EQ(QFileInfo::exists(g.staging + "OLD.ROM"), !stop);
        if (stop) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return hung.state() == QProcess::NotRunning; }, 5000));
            EXPECT_EQ(hung.exitStatus(), QProcess::CrashExit);
            EXPECT_TRUE(treeOf(g.staging).isEmpty());
            g.expectClean("after stopping the earlier emulator");
        } else {
            EXPECT_EQ(hung.state(), QProcess::Running);
            hung.kill();
            hung.waitForFinished();
        }
        earlier.discard();
    }
}
#endif

namespace {

// Collects the launch log's lines for the length of a test, with the log on.
struct LaunchLogLines
{
    static inline QStringList* lines = nullptr;
    QStringList collected;
    QtMessageHandler previous = nullptr;
    const bool wasOn = lcLaunch().isInfoEnabled();

    LaunchLogLines()
    {
        lines = &collected;
        const_cast<QLoggingCategory&>(lcLaunch()).setEnabled(QtInfoMsg, true);
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (lines && QLatin1String(context.category) == QLatin1String("marquee.launch"))
                *lines << text;
        });
    }
    ~LaunchLogLines()
    {
        qInstallMessageHandler(previous);
        const_cast<QLoggingCategory&>(lcLaunch()).setEnabled(QtInfoMsg, wasOn);
        lines = nullptr;
    }
};

} // namespace

#ifdef Q_OS_LINUX
// A hung emulator that ignores the terminate signal and has a helper process
// of its own, stopped from the second start's question or from EXIT.
TEST(GameLauncher, AHungEmulatorIsStoppedWithItsWholeGroupAndItsFilesAreRemoved)
{
    struct Way
    {
        const char* what;
        std::function<void(Form_Main&)> stop;
        bool windowStays;
    };
    const std::vector<Way> ways = {
        {"the second start's question", [](Form_Main& w) { w.Button_Run_Click(); }, true},
        {"EXIT's question", [](Form_Main& w) { w.Button_Exit_Click(); }, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        Game g;
        const QString childFile = g.root.path() + "child.pid";
        g.control({{"MARQUEE_STANDIN_WAIT_FILE", g.root.path() + "never"},
                   {"MARQUEE_STANDIN_IGNORE_TERM", "1"},
                   {"MARQUEE_STANDIN_CHILD_PID_FILE", childFile}});
        MessageRecorder messages;
        Modulo2::setQuestionHook([](const QString&) { return true; });
        Modulo2::setChoiceHook([](const QString&, const QStringList&) { return 0; }); // Stop it and close
        Form_Main window(g.state);
        window.show();
        window.launcher()->setStopGraceMs(300);
        qint64 child = 0;
        QStringList stagedWhileRunning;
        QObject::connect(window.launcher(), &GameLauncher::emulatorStarted, [&] {
            ASSERT_TRUE(QTest::qWaitFor([&] { return g.report().found; }, 20000));
            child = g.root.read("child.pid").trimmed().toLongLong();
            stagedWhileRunning = treeOf(g.staging);
            way.stop(window);
        });
        LaunchLogLines log;
        QTest::mouseClick(window.findChild<QAbstractButton*>("Button_Run"), Qt::LeftButton);
        Modulo2::setQuestionHook({});
        Modulo2::setChoiceHook({});

        // The terminate signal was ignored: killed after the grace.
        ASSERT_EQ(log.collected.size(), 2);
        EXPECT_EQ(log.collected[1], "end \"Rage.exe puzzle \": ended by signal 9, stopped from MARQUEE; 2 files removed");
        EXPECT_FALSE(window.launcher()->isWaiting());
        EXPECT_EQ(stagedWhileRunning, (QStringList{"PUZZLE.ROM", "sub", "sub/B.ROM"}));
        EXPECT_TRUE(treeOf(g.staging).isEmpty());
        g.expectClean(way.what);
        ASSERT_GT(child, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Modulo2::processIsRunning(child); }, 5000))
            << "the emulator's helper process survived";
        EXPECT_EQ(window.isVisible(), way.windowStays);
        if (way.windowStays) {
            ASSERT_EQ(messages.shown.size(), 1u) << messages.texts().toStdString();
            EXPECT_EQ(messages.shown[0].text,
                      "The emulator of PUZZLE was stopped. The game's extracted files were removed.");
        } else {
            EXPECT_TRUE(messages.shown.empty()) << messages.texts().toStdString();
        }
    }
}
#endif


TEST(LaunchLog, OneLineForEachStartAndEndWithWhatTheCleanUpDid)
{
    struct Case
    {
        const char* what;
        std::function<void(Game&)> setUp;
        std::int16_t mode;
        std::function<QStringList(const Game&)> expected;
    };
    const auto emu = [](const Game& g) { return QDir::toNativeSeparators(g.state.PathEmu); };
    const std::vector<Case> cases = {
        {"an ordinary run", [](Game&) {}, 0,
         [&](const Game& g) {
             return QStringList{
                 "start \"Rage.exe puzzle -d384x256 -a\" in " + emu(g) + ": 2 files staged in " + emu(g) + "PUZZLE/",
                 "end \"Rage.exe puzzle -d384x256 -a\": exit status 0; 2 files removed"};
         }},
        {"an emulator that fails", [](Game& g) { g.control({{"MARQUEE_STANDIN_EXIT_CODE", "7"}}); }, 0,
         [&](const Game& g) {
             return QStringList{
                 "start \"Rage.exe puzzle -d384x256 -a\" in " + emu(g) + ": 2 files staged in " + emu(g) + "PUZZLE/",
                 "end \"Rage.exe puzzle -d384x256 -a\": exit status 7; 2 files removed"};
         }},
        {"a file that cannot be removed",
         // While the emulator runs, an extracted file becomes a folder of the emulator's.
         [](Game& g) { g.control({{"MARQUEE_STANDIN_WAIT_FILE", g.root.path() + "release"}}); }, 0,
         [&](const Game& g) {
             return QStringList{
                 "start \"Rage.exe puzzle -d384x256 -a\" in " + emu(g) + ": 2 files staged in " + emu(g) + "PUZZLE/",
                 "end \"Rage.exe puzzle -d384x256 -a\": exit status 0; 1 file removed; could not remove "
                     + emu(g) + "PUZZLE/PUZZLE.ROM"};
         }},
        {"an emulator that cannot start",
         [](Game& g) {
             QFile::remove(g.emu("Rage.exe"));
             g.root.write("emu/Rage.exe", "\x7f" "ELF garbage");
             QFile::setPermissions(g.emu("Rage.exe"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         },
         0,
         [&](const Game& g) {
             // The process may have been made before its program failed to load.
             return QStringList{
                 "start \"Rage.exe puzzle -d384x256 -a\" in " + emu(g) + ": 2 files staged in " + emu(g) + "PUZZLE/",
                 "end \"Rage.exe puzzle -d384x256 -a\": could not be started (*); 2 files removed"};
         }},
        {"folder mode", [](Game& g) { g.control({{"MARQUEE_STANDIN_SLEEP_MS", "200"}}); }, 1,
         [&](const Game& g) {
             return QStringList{"start \"Rage.exe folder game -d384x256 -a\" in " + emu(g) + ": not waited for"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        c.setUp(g);
        FileNameResolver::shared().clear();
        MessageRecorder messages;
        GameLauncher launcher(g.state, messageBoxPrompts());
        QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] {
            if (!g.root.read("emu/Rage.control").contains("release"))
                return; // the emulator that waits is the one whose file is swapped
            QFile::remove(g.staging + "PUZZLE.ROM");
            QDir().mkdir(g.staging + "PUZZLE.ROM");
            g.root.write("release", "");
        });
        LaunchLogLines log;
        launcher.startGame(g.request(c.mode));
        QStringList expected = c.expected(g);
        // "*" stands for the system's own words.
        if (expected.size() == 2 && expected[1].contains('*') && log.collected.size() == 1)
            expected.removeFirst();
        ASSERT_EQ(log.collected.size(), expected.size()) << log.collected.join('\n').toStdString();
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QString& line = log.collected[i];
            const qsizetype star = expected[i].indexOf('*');
            if (star < 0) {
                EXPECT_EQ(line, expected[i]);
            } else {
                EXPECT_TRUE(line.startsWith(expected[i].left(star)) && line.endsWith(expected[i].mid(star + 1)))
                    << line.toStdString();
            }
        }
        if (c.mode == 1)
            QTest::qWait(400); // let the detached stand-in end before its folder goes
        QDir(g.staging).removeRecursively();
    }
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

TEST(GameLauncher, EnterStartsOnceWhenTheProgramLosesActivationDuringTheWait)
{
    Game g;
    const QString release = g.root.path() + "release";
    g.control({{"MARQUEE_STANDIN_WAIT_FILE", release}});
    MessageRecorder messages;
    Form_Main window(g.state);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* list = window.findChild<QListWidget*>("ListGame");
    list->setFocus();
    int starts = 0;
    QWidget emulatorWindow;
    QObject::connect(window.launcher(), &GameLauncher::emulatorStarted, [&] {
        ++starts;
        // The emulator's window takes the activation, and the key is let go there.
        emulatorWindow.show();
        emulatorWindow.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&emulatorWindow));
        QTest::keyRelease(&emulatorWindow, Qt::Key_Return);
        g.root.write("release", "");
    });

    QTest::keyPress(list, Qt::Key_Return);
    QTest::qWait(100);

    EXPECT_EQ(starts, 1);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(messages.shown.empty()) << messages.texts().toStdString();
    EXPECT_TRUE(treeOf(g.staging).isEmpty());
    g.expectClean("after one Enter");
}

TEST(GameLauncher, ADamagedArchiveIsMarkedInTheListOnceItFailedUntilItChanges)
{
    Game g;
    g.root.write("roms/Puzzle.zip", "PK\x03\x04 broken");
    MessageRecorder messages;
    Form_Main window(g.state);
    EXPECT_EQ(window.cannotStartReason(0), "") << "nothing is known against it before a start";

    window.findChild<QAbstractButton*>("Button_Run")->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    const QString reason = window.cannotStartReason(0);
    EXPECT_TRUE(reason.startsWith("Cannot start: The archive")) << reason.toStdString();
    EXPECT_TRUE(reason.contains("damaged")) << reason.toStdString();
    EXPECT_FALSE(g.report().found);

    // A repaired archive is worth another try, and then starts.
    QTest::qWait(20); // a modification time of its own
    g.root.write("roms/Puzzle.zip", g.archiveBytes);
    EXPECT_EQ(window.cannotStartReason(0), "");
    window.findChild<QAbstractButton*>("Button_Run")->click();
    EXPECT_EQ(messages.shown.size(), 1u) << messages.texts().toStdString();
    EXPECT_TRUE(g.report().found);
    g.expectClean("after the repaired archive's run");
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
