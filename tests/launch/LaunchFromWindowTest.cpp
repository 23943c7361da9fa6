// Starting a game from the main window: PLAY, a double click and Enter reach
// the start operation, EXIT during the wait, and the start flow's warnings
// shown as the window's warning boxes.
#include "LaunchFixtures.h"
#include "browser/Form_Main.h"
#include "launch/GameLauncher.h"
#include "platform/FileNameResolver.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

TEST(GameLauncher, TheWindowShowsTheStartFlowsWarningsAsWarningBoxes)
{
    Game g;
    QFile::remove(g.roms("Puzzle.zip"));
    g.archiveBytes.clear();
    FileNameResolver::shared().clear();
    MessageRecorder messages;
    Form_Main window(g.state); // lists no game: nothing is selected
    QTest::mouseClick(window.findChild<QAbstractButton*>("Button_Run"), Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Select the game from the list");
    EXPECT_EQ(messages.shown[0].title, "!!WARNING!!");
    EXPECT_EQ(messages.shown[0].icon, Modulo2::MessageIcon::Information);
    EXPECT_FALSE(g.report().found);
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
    bool& answer = asked.answer;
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

    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(visibleAfterNo);
    EXPECT_FALSE(visibleAfterYes);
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
        EXPECT_TRUE(messages.shown.empty()) << what << ": " << messages.joinedTexts().toStdString();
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
        EXPECT_TRUE(messages.shown.empty()) << messages.joinedTexts().toStdString();
        const StandinReport report = c.report();
        ASSERT_TRUE(report.found) << row;
        EXPECT_EQ(report.arguments.value(0), "ember");
        // Names sort ignoring case: "Ember.Run.zip" before "ember.zip".
        EXPECT_TRUE(report.entries.contains(row == 0 ? "EMBER/RUN.ROM" : "EMBER/PLAIN.ROM")) << row;
        EXPECT_TRUE(treeOf(staging).isEmpty()) << row;
        QFile::remove(c.reportPath());
    }
}
