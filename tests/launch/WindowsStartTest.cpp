// The emulator's start on Windows, as the process itself sees it: the command
// line exactly as built, the window style of each mode, and a stop that ends
// the emulator with every process it started (its job).
#include "LaunchFixtures.h"
#include "launch/GameLauncher.h"
#include "platform/ProcessProbe.h"
#include "support/PromptRecorder.h"
#include "support/StartOver.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

TEST(WindowsStart, TheLineAsBuiltAndTheWindowStyleOfEachMode)
{
    struct Case
    {
        const char* what;
        std::int16_t mode;
        QString folderGame;
        QString line;
        QString showWindow;
        QStringList arguments;
    };
    const std::vector<Case> cases = {
        {"archive mode: a normal window", Modulo1::kArchiveMode, {}, "Rage.exe puzzle -d384x256 -a", "1",
         {"puzzle", "-d384x256", "-a"}},
        {"folder mode: maximised", 1, "Folder Game", "Rage.exe \"folder game\" -d384x256 -a", "3",
         {"folder game", "-d384x256", "-a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.control({{"MARQUEE_STANDIN_SLEEP_MS", "200"}});
        PromptRecorder messages;
        GameLauncher launcher(g.state, messages.prompts());
        LaunchRequest request = g.request(c.mode);
        if (c.mode != Modulo1::kArchiveMode) {
            request.selectedIndex = -1;
            request.folderGame = c.folderGame;
        }
        EXPECT_TRUE(startAndWait(launcher, request));
        EXPECT_TRUE(messages.warnings.empty()) << messages.joinedWarnings().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return g.report().found; }, 20000));
        const StandinReport report = g.report();
        EXPECT_EQ(report.commandLine, c.line);
        EXPECT_EQ(report.showWindow, c.showWindow);
        EXPECT_EQ(report.arguments, c.arguments);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Modulo2::processIsRunning(report.pid); }, 20000));
    }
}

TEST(WindowsStart, TheStopEndsTheEmulatorAndWhatItStarted)
{
    Game g;
    const QString helperFile = g.root.file("helper.pid");
    g.control({{"MARQUEE_STANDIN_WAIT_FILE", g.root.file("never")}, {"MARQUEE_STANDIN_CHILD_PID_FILE", helperFile}});
    PromptRecorder messages;
    GameLauncher launcher(g.state, messages.prompts());
    launcher.setStopGraceMs(200);
    bool cleaned = false;
    QObject::connect(&launcher, &GameLauncher::stagingCleaned, [&] { cleaned = true; });
    QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return g.report().found && QFile::exists(helperFile); }, 20000));
        launcher.stopEmulator();
    });
    EXPECT_TRUE(startAndWait(launcher, g.request()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cleaned; }, 20000));

    QFile pidFile(helperFile);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const qint64 helper = pidFile.readAll().trimmed().toLongLong();
    ASSERT_GT(helper, 0);
    EXPECT_FALSE(Modulo2::processIsRunning(g.report().pid));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Modulo2::processIsRunning(helper); }, 5000))
        << "the emulator's helper outlived the stop";
    g.expectClean("after the stop");
}
