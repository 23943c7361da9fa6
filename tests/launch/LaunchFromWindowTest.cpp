// Starting a game from the main window: PLAY, a double click and Enter reach
// the start operation (one Enter, one start), the keyboard back in the window
// after the emulator's end, EXIT during the wait, stopping a
// hung emulator, the list's mark of an archive that failed, and the start
// flow's warnings shown as the window's warning boxes.
#include "LaunchFixtures.h"
#include "browser/Form_Main.h"
#include "launch/GameLauncher.h"
#include "launch/StagingLog.h"
#include "platform/FileNameResolver.h"
#include "platform/MessageBox.h"
#include "platform/PlatformLog.h"
#include "platform/ProcessProbe.h"
#include "support/LogLines.h"
#include "support/MessageRecorder.h"
#include "support/StartOver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

TEST(GameLauncher, TheWindowShowsTheStartFlowsWarningsAsWarningBoxes)
{
    // Locals are destroyed in reverse order, so the window goes before the recorder and before the
    // game's folders. The other tests declare them in the same order.
    Game g;
    MessageRecorder messages;
    Form_Main window(g.state);
    window.findChild<QListWidget*>("ListGame")->setCurrentRow(-1); // a game is listed, none is selected
    QTest::mouseClick(window.findChild<QAbstractButton*>("Button_Run"), Qt::LeftButton);
    // Fatal, because the next lines index the first box.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Select the game from the list");
    EXPECT_EQ(messages.shown[0].title, "!!WARNING!!");
    EXPECT_EQ(messages.shown[0].icon, Modulo2::MessageIcon::Information);
    EXPECT_FALSE(g.report().found);
}

TEST(GameLauncher, WithNoGameListedPlaySaveAndSelectImageSayToChooseTheFolders)
{
    Game g;
    // The only archive goes before the window is built, so the window finds nothing to list.
    QFile::remove(g.roms("Puzzle.zip"));
    FileNameResolver::shared().clear();
    MessageRecorder messages;
    Form_Main window(g.state); // lists no game, as after a cancelled first-run setup
    // Read after the window is built, so anything its construction might write belongs to the
    // baseline and only the three clicks are judged.
    const QByteArray settings = g.root.read("app/RAGE.INI");
    for (const char* button : {"Button_Run", "Command1", "Button_Image"}) {
        SCOPED_TRACE(button);
        // Emptied in each round, so the count of one below belongs to this button alone.
        messages.shown.clear();
        QTest::mouseClick(window.findChild<QAbstractButton*>(button), Qt::LeftButton);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.contains("CHANGE DIRECTORY")) << messages.shown[0].text.toStdString();
        EXPECT_TRUE(messages.shown[0].text.contains(g.state.PathZipRom));
        EXPECT_EQ(messages.shown[0].title, "!!WARNING!!");
        EXPECT_EQ(messages.shown[0].icon, Modulo2::MessageIcon::Information);
    }
    EXPECT_FALSE(g.report().found);
    EXPECT_EQ(g.root.read("app/RAGE.INI"), settings) << "nothing is saved";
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
    QuestionRecorder asked;
    QStringList& questions = asked.questions;
    // A reference to the recorder's choice, so assigning to it changes the reply to the next
    // question. The value is an index into the answers checked below: 0 stops the emulator, 1
    // leaves it running, 2 cancels.
    int& answer = asked.choice;
    answer = 2; // Cancel
    // Both flags start at the opposite of what is expected, so the test fails if the callback
    // never runs.
    bool visibleAfterNo = false;
    bool visibleAfterYes = true;
    QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] {
        window.Button_Exit_Click(); // Cancel: stay
        visibleAfterNo = window.isVisible();
        answer = 1;
        window.Button_Exit_Click(); // Leave it running: the window goes, the wait does not
        visibleAfterYes = window.isVisible();
        // The window is hidden by now, yet the wait goes on and the extracted file is still in
        // place: cleaning up is left to the emulator's end.
        EXPECT_TRUE(launcher.isWaiting());
        EXPECT_TRUE(QFileInfo::exists(g.staging + "PUZZLE.ROM"));
        g.root.write("release", "");
    });
    window.findChild<QAbstractButton*>("Button_Run")->click();
    ASSERT_TRUE(waitForStartOver(launcher));

    // One question for each EXIT; the second one is asked afresh after the first was cancelled.
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(asked.answers, (QStringList{"Stop it and close", "Leave it running", "Cancel"}));
    EXPECT_TRUE(visibleAfterNo);
    EXPECT_FALSE(visibleAfterYes);
    // The request to leave is remembered through the wait, and the removal of the staged files
    // still takes place after the window has gone.
    EXPECT_TRUE(launcher.leaveRequested());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(g.report().found);
    EXPECT_TRUE(treeOf(g.staging).isEmpty());
    g.expectClean("after EXIT during the wait");
    EXPECT_TRUE(messages.shown.empty()) << messages.joinedTexts().toStdString();
}

TEST(GameLauncher, PlayDoubleClickAndEnterOfTheMainWindowStartTheGame)
{
    const std::vector<std::pair<const char*, std::function<void(Form_Main&)>>> ways = {
        {"PLAY", [](Form_Main& w) { QTest::mouseClick(w.findChild<QAbstractButton*>("Button_Run"), Qt::LeftButton); }},
        {"double click", [](Form_Main& w) {
             auto* list = w.findChild<QListWidget*>("ListGame");
             // visualItemRect answers in the viewport's coordinates, so the clicks go to the
             // viewport and not to the list itself.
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
        // Each way gets its own folders, recorder and window, so nothing left by one start can
        // make the next one pass.
        Game g;
        MessageRecorder messages;
        Form_Main window(g.state);
        window.show();
        // The simulated input needs a window that is on screen and laid out, or the item's
        // rectangle would not be reliable.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        start(window);
        ASSERT_TRUE(waitForStartOver(*window.launcher())) << what;
        EXPECT_TRUE(messages.shown.empty()) << what << ": " << messages.joinedTexts().toStdString();
        EXPECT_TRUE(g.report().found) << what;
        // The game is listed in capitals, but the emulator receives its name in lower case.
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
    // Active and not merely exposed, since the test is about losing the activation and has to own
    // it first.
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
        // The release goes to the other window, so the list sees a key press that never ends. That
        // must not count as a second Enter when the activation comes back.
        QTest::keyRelease(&emulatorWindow, Qt::Key_Return);
        g.root.write("release", "");
    });

    // Press only: keyClick would add a release on the list and hide the case under test.
    QTest::keyPress(list, Qt::Key_Return);
    ASSERT_TRUE(waitForStartOver(*window.launcher()));
    // Gives a wrongly repeated start time to arrive; without the pause the count could be read too
    // early and pass.
    QTest::qWait(100);

    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(messages.shown.empty()) << messages.joinedTexts().toStdString();
    EXPECT_TRUE(treeOf(g.staging).isEmpty());
    g.expectClean("after one Enter");
}

TEST(GameLauncher, WhenTheEmulatorEndsTheWindowTakesTheKeyboardBack)
{
    // Without a window manager nobody else would: the keys would go nowhere.
    Game g;
    const QString release = g.root.path() + "release";
    g.control({{"MARQUEE_STANDIN_WAIT_FILE", release}});
    MessageRecorder messages;
    Form_Main window(g.state);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget emulatorWindow;
    bool lostItDuringTheRun = false;
    QObject::connect(window.launcher(), &GameLauncher::emulatorStarted, [&] {
        emulatorWindow.show();
        emulatorWindow.activateWindow();
        // Both halves are needed: the other window has the activation and the main window has lost
        // it. The release file is written only afterwards, so the emulator ends while the main
        // window is inactive.
        lostItDuringTheRun = QTest::qWaitForWindowActive(&emulatorWindow) && !window.isActiveWindow();
        g.root.write("release", "");
    });
    window.Button_Run_Click();
    ASSERT_TRUE(waitForStartOver(*window.launcher()));
    EXPECT_TRUE(lostItDuringTheRun);
    // Activation is granted by the window system after a delay, so it is polled for up to 3
    // seconds and not read once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }, 3000));
    // Being active is not enough: the focus must be on the list for the arrow keys and Enter to
    // work at once.
    EXPECT_EQ(QApplication::focusWidget(), window.findChild<QListWidget*>("ListGame"));
    EXPECT_TRUE(messages.shown.empty()) << messages.joinedTexts().toStdString();
}

TEST(GameLauncher, ADamagedArchiveIsMarkedInTheListOnceItFailedUntilItChanges)
{
    Game g;
    // Replaces the good archive with one that begins like a zip but has no usable content. Its
    // size and contents differ from archiveBytes, which is written back later.
    g.root.write("roms/Puzzle.zip", "PK\x03\x04 broken");
    MessageRecorder messages;
    Form_Main window(g.state);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // This item is kept across the failed start, so the check of its description below also needs
    // the list not to be rebuilt meanwhile.
    QListWidgetItem* entry = window.findChild<QListWidget*>("ListGame")->item(0);
    QTest::qWait(300); // the list's marks begin once its first frame is up
    EXPECT_EQ(window.cannotStartReason(0), "") << "nothing is known against it before a start";

    // Held by pointer so that collecting can end in the middle of the test, before the second
    // start writes lines of its own.
    auto log = std::make_unique<LogLines>(std::initializer_list<const QLoggingCategory*>{&lcStaging(), &lcPlatform()});
    window.findChild<QAbstractButton*>("Button_Run")->click();
    ASSERT_TRUE(waitForStartOver(*window.launcher()));
    ASSERT_EQ(messages.shown.size(), 1u);
    // The failed extraction and its box each leave a line, the extraction's first.
    ASSERT_EQ(log->lines.size(), 2u);
    EXPECT_EQ(log->lines[0].category, "marquee.staging");
    EXPECT_EQ(log->lines[0].type, QtWarningMsg);
    EXPECT_TRUE(log->lines[0].text.startsWith("extract \"")) << log->lines[0].text.toStdString();
    EXPECT_TRUE(log->lines[0].text.contains("damaged")) << log->lines[0].text.toStdString();
    EXPECT_EQ(log->lines[1].category, "marquee.platform");
    // The log line is the box's title and text passed through escapedForLog, so it is compared
    // with the escaped form and not with the text as shown.
    EXPECT_EQ(log->lines[1].text, escapedForLog("box \"!!WARNING!!\": " + messages.shown[0].text));
    log.reset();
    const QString reason = window.cannotStartReason(0);
    // The selected entry tells a screen reader at once, not at its next repaint.
    EXPECT_EQ(entry->data(Qt::AccessibleDescriptionRole).toString(), reason);
    EXPECT_TRUE(reason.startsWith("Cannot start: The archive")) << reason.toStdString();
    EXPECT_TRUE(reason.contains("damaged")) << reason.toStdString();
    EXPECT_FALSE(g.report().found);

    // A repaired archive is worth another try, and then starts.
    QTest::qWait(20); // a modification time of its own
    g.root.write("roms/Puzzle.zip", g.archiveBytes);
    // The mark belongs to the file as it was when it failed: once the file has changed, the reason
    // is empty again even before a new start.
    EXPECT_EQ(window.cannotStartReason(0), "");
    window.findChild<QAbstractButton*>("Button_Run")->click();
    ASSERT_TRUE(waitForStartOver(*window.launcher()));
    // Still one box, the one from the failed start; the second start added none.
    EXPECT_EQ(messages.shown.size(), 1u) << messages.joinedTexts().toStdString();
    EXPECT_TRUE(g.report().found);
    g.expectClean("after the repaired archive's run");
}

TEST(GameLauncher, AMissingGameFolderIsToldInTheSameWordsByTheListAndByTheStart)
{
    Game g;
    // Only the staging folder is missing; the archive stays, so the game is still listed and can
    // be selected.
    QDir(g.staging).removeRecursively();
    FileNameResolver::shared().clear();
    MessageRecorder messages;
    Form_Main window(g.state);
    // Asked before the start, so the list has to find the missing folder by itself and cannot
    // repeat what the start reported.
    const QString reason = window.cannotStartReason(0);
    window.findChild<QAbstractButton*>("Button_Run")->click();
    ASSERT_TRUE(waitForStartOver(*window.launcher()));
    ASSERT_EQ(messages.shown.size(), 1u) << messages.joinedTexts().toStdString();
    // The start's box and the list's reason share one text: a box saying "X" must match the reason
    // "Cannot start: X".
    EXPECT_EQ(reason, "Cannot start: " + messages.shown[0].text);
    EXPECT_TRUE(messages.shown[0].text.contains(QDir::toNativeSeparators(g.staging))) << reason.toStdString();
    EXPECT_FALSE(g.report().found);
}

// The list looks again at the played game's folder once its start is over,
// even when PLAY was pressed for another game meanwhile (and refused).
TEST(GameLauncher, ThePlayedGameIsLookedAtAgainWhenItsStartIsOverWhateverWasPressedMeanwhile)
{
    Game g;
    // The second archive gives the list a second row. PUZZLE sorts before SECOND, so the played
    // game is row 0 and the other one row 1.
    g.root.write("roms/Second.zip", g.archiveBytes);
    QDir(g.staging).removeRecursively();
    FileNameResolver::shared().clear();
    const QString release = g.root.path() + "release";
    g.control({{"MARQUEE_STANDIN_WAIT_FILE", release}});
    MessageRecorder messages;
    QuestionRecorder questions; // "stop the running game?": no
    Form_Main window(g.state);
    auto* list = window.findChild<QListWidget*>("ListGame");
    ASSERT_EQ(list->count(), 2);
    // Asking for the reason here makes the list look at the folder while it is missing. Without
    // this there would be no outdated mark to correct.
    ASSERT_TRUE(window.cannotStartReason(0).startsWith("Cannot start: "));
    // Made after the list marked the game: the mark is out of date.
    ASSERT_TRUE(QDir().mkpath(g.staging));
    FileNameResolver::shared().clear();

    QObject::connect(window.launcher(), &GameLauncher::emulatorStarted, [&] {
        // Moves the selection off the played game during its run, so a second look at the selected
        // row alone would miss row 0.
        list->setCurrentRow(1);
        window.Button_Run_Click();
        g.root.write("release", "");
    });
    list->setCurrentRow(0);
    window.Button_Run_Click();
    ASSERT_TRUE(waitForStartOver(*window.launcher()));
    // The single question comes from pressing PLAY for the second game; its refusal leaves the
    // first run going until the release file is written.
    EXPECT_EQ(questions.questions.size(), 1) << questions.questions.join(" | ").toStdString();
    EXPECT_TRUE(messages.shown.empty()) << messages.joinedTexts().toStdString();
    EXPECT_TRUE(g.report().found);
    // Row 0 has lost its mark although row 1 was selected when the start ended.
    EXPECT_EQ(window.cannotStartReason(0), "");
}

#ifdef Q_OS_LINUX
// A hung emulator that ignores the terminate signal and has a helper process
// of its own, stopped from the second start's question or from EXIT.
TEST(GameLauncher, AHungEmulatorIsStoppedWithItsWholeGroupAndItsFilesAreRemoved)
{
    // Each way pairs the action that stops the emulator with whether the window is expected to
    // stay open: a second start keeps it, EXIT closes it.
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
        // The file "never" is not created, so the run cannot end by itself, and the terminate
        // signal is ignored: only a forced kill ends it. The child's process number goes to a file
        // so that the helper can be checked as well.
        g.control({{"MARQUEE_STANDIN_WAIT_FILE", g.root.path() + "never"},
                   {"MARQUEE_STANDIN_IGNORE_TERM", "1"},
                   {"MARQUEE_STANDIN_CHILD_PID_FILE", childFile}});
        MessageRecorder messages;
        // The hooks answer in place of the dialogs: yes to the question, and the first choice
        // where several are offered.
        Modulo2::setQuestionHook([](const QString&) { return true; });
        Modulo2::setChoiceHook([](const QString&, const QStringList&) { return 0; }); // Stop it and close
        Form_Main window(g.state);
        window.show();
        // The time allowed between the polite signal and the kill, in milliseconds; short, because
        // here it runs out in full.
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
        ASSERT_TRUE(waitForStartOver(*window.launcher()));
        // The hooks are global and would go on answering in later tests.
        Modulo2::setQuestionHook({});
        Modulo2::setChoiceHook({});

        // The terminate signal was ignored: killed after the grace.
        ASSERT_EQ(log.collected.size(), 2);
        // Signal 9 is the kill signal, which cannot be ignored. The two files are PUZZLE.ROM and
        // sub/B.ROM; the folder sub is not counted.
        EXPECT_EQ(log.collected[1], "end \"Rage.exe puzzle \": ended by signal 9, stopped from MARQUEE; 2 files removed");
        EXPECT_FALSE(window.launcher()->isWaiting());
        // Shows that the files really were there during the run, so the empty folder checked next
        // means they were removed.
        EXPECT_EQ(stagedWhileRunning, (QStringList{"PUZZLE.ROM", "sub", "sub/B.ROM"}));
        EXPECT_TRUE(treeOf(g.staging).isEmpty());
        g.expectClean(way.what);
        // An unreadable or missing number parses as 0, and the check below would then say nothing
        // about the helper.
        ASSERT_GT(child, 0);
        // A killed process can take a moment to disappear, so its end is polled for up to 5
        // seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Modulo2::processIsRunning(child); }, 5000))
            << "the emulator's helper process survived";
        EXPECT_EQ(window.isVisible(), way.windowStays);
        if (way.windowStays) {
            // The box belongs to the window that stays; after EXIT nothing more is shown.
            ASSERT_EQ(messages.shown.size(), 1u) << messages.joinedTexts().toStdString();
            EXPECT_EQ(messages.shown[0].text,
                      "The emulator of PUZZLE was stopped. The game's extracted files were removed.");
        } else {
            EXPECT_TRUE(messages.shown.empty()) << messages.joinedTexts().toStdString();
        }
    }
}
#endif


TEST(GameLauncher, AnArchiveWithSeveralDotsStartsFromItsOwnFile)
{
    // "Ember.Run.zip" is listed as EMBER; no "EMBER.zip" exists, and a second
    // archive listed under the same name starts its own files.
    Collection c;
    // Both archives are listed as EMBER and so share this staging folder, which has to be empty
    // again before the second one starts.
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
        ASSERT_TRUE(waitForStartOver(*window.launcher()));
        EXPECT_TRUE(messages.shown.empty()) << messages.joinedTexts().toStdString();
        const StandinReport report = c.report();
        ASSERT_TRUE(report.found) << row;
        // The same for both rows: the argument comes from the listed name, so it cannot show which
        // archive was used, and the entries have to.
        EXPECT_EQ(report.arguments.value(0), "ember");
        // Names sort ignoring case: "Ember.Run.zip" before "ember.zip".
        EXPECT_TRUE(report.entries.contains(row == 0 ? "EMBER/RUN.ROM" : "EMBER/PLAIN.ROM")) << row;
        EXPECT_TRUE(treeOf(staging).isEmpty()) << row;
        // Otherwise the first run's report would still be found in the second round, even if
        // nothing had started.
        QFile::remove(c.reportPath());
    }
}
