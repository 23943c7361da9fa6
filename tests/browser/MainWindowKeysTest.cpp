// The main window without a mouse: where the focus starts, the Tab chain, the
// folder tree's keys, the focus after a mode button, the buttons' accessible
// names, the window's place on the screen, and PLAY's tooltip with the
// command line a start would run.
#include "MainWindowProbe.h"
#include "browser/Form_Main.h"
#include "support/CountingMain.h"
#include "support/GameFolders.h"
#include "widgets/FolderList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The names of the widgets that Tab visits from the focused one, once round.
QStringList tabChain(QWidget* window)
{
    QStringList names;
    QWidget* start = window->focusWidget();
    if (!start)
        return names;
    QWidget* widget = start;
    do {
        names << widget->objectName();
        QTest::keyClick(widget, Qt::Key_Tab);
        widget = window->focusWidget();
    } while (widget && widget != start && names.size() < 40);
    return names;
}

} // namespace

TEST(MainWindowKeys, TheListInFrontHasTheFocusAndTypedLettersFindAGameAtOnce)
{
    GameFolders c({"alpha.zip", "bravo.zip", "charlie.zip"});
    Form_Main window(c.state);
    showActive(window);
    auto* list = window.findChild<QListWidget*>("ListGame");
    EXPECT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C);
    EXPECT_EQ(list->currentItem()->text(), "CHARLIE");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(list->currentItem()->text(), "BRAVO");
}

TEST(MainWindowKeys, TabVisitsTheVisibleControlsInReadingOrderAndSkipsTheListBehind)
{
    GameFolders c({"alpha.zip"});
    Form_Main window(c.state);
    showActive(window);
    // Of the two mode buttons, as of any group of option buttons, Tab visits the pressed one.
    const QStringList controls{"ComboVideo", "ComboFM", "CheckLine", "CheckFrame", "CheckJoy", "CheckSound",
                               "CheckRotate", "CheckSync", "Button_SaveAll", "Command1", "Button_Run",
                               "Button_Set", "Button_Image", "Option_Zip(0)", "Button_Exit"};
    EXPECT_EQ(tabChain(&window), QStringList{"ListGame"} + controls);

    // Folder mode from the keyboard: the mode button, then the tree is the list in front.
    window.findChild<QAbstractButton*>("Option_Zip(1)")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(c.state.RomMode, 1);
    window.findChild<FolderList*>("DirGame")->setFocus();
    QStringList folderControls = controls;
    folderControls.removeAll("Button_SaveAll"); // disabled in folder mode
    folderControls.replace(folderControls.indexOf("Option_Zip(0)"), "Option_Zip(1)");
    EXPECT_EQ(tabChain(&window), QStringList{"DirGame"} + folderControls);
}

TEST(MainWindowKeys, FolderModeOpensFoldersWithKeysAndEnterStartsTheOpenedOne)
{
    GameFolders c({"alpha.zip"});
    c.root.makeFolder("games/Bubble");
    c.root.makeFolder("games/Cosmic");
    CountingMain window(c.state);
    auto* tree = window.findChild<FolderList*>("DirGame");
    ASSERT_TRUE(tree->setPath(c.root.path() + "games"));
    showActive(window);

    // The list had the focus: the switch hands it to the tree.
    window.Option_Zip_Click(1);
    ASSERT_EQ(QApplication::focusWidget(), tree);
    QTest::keyClick(tree, Qt::Key_End);
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(window.folderGameName(), "games"); // highlighted only
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_EQ(window.folderGameName(), "Bubble");
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(window.runs, 1);
    QTest::keyClick(tree, Qt::Key_Backspace);
    EXPECT_EQ(window.folderGameName(), "games");

    // Back in archive mode the list takes the focus again.
    window.Option_Zip_Click(0);
    EXPECT_EQ(QApplication::focusWidget(), window.findChild<QListWidget*>("ListGame"));
    EXPECT_EQ(tree->focusPolicy(), Qt::NoFocus);
}

TEST(MainWindowKeys, EveryPictureButtonIsNamedByItsTooltip)
{
    GameFolders c({"alpha.zip"});
    Form_Main window(c.state);
    const QList<QToolButton*> buttons = window.findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 8);
    for (const QToolButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->accessibleName().isEmpty());
        // PLAY's tooltip adds the command line under its name.
        EXPECT_EQ(button->toolTip().section('\n', 0, 0), button->accessibleName());
    }
}

TEST(MainWindowKeys, TheWindowIsCentredOnTheScreen)
{
    GameFolders c({"alpha.zip"});
    Form_Main window(c.state);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The window itself, without a frame a window manager may add.
    const QPoint offset = window.geometry().center() - window.screen()->availableGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 1) << offset.x() << "," << offset.y();
}

TEST(MainWindowKeys, PlayTooltipShowsTheCommandAndFollowsTheOptionsTheGameAndTheMode)
{
    GameFolders c({"Astrominer.zip", "bubble.zip", "Zap Zone.zip"});
    c.root.makeFolder("games/Cosmic Run");
    Form_Main window(c.state);
    auto* play = window.findChild<QToolButton*>("Button_Run");
    auto* list = window.findChild<QListWidget*>("ListGame");
    EXPECT_EQ(play->toolTip(), "PLAY GAME\nRage.exe astrominer ");

    window.findChild<QComboBox*>("ComboVideo")->setCurrentIndex(4);
    window.findChild<QComboBox*>("ComboFM")->setCurrentIndex(1);
    window.findChild<QCheckBox*>("CheckLine")->setChecked(true);
    window.findChild<QCheckBox*>("CheckSync")->setChecked(true);
    EXPECT_EQ(play->toolTip(), "PLAY GAME\nRage.exe astrominer -d320x240 -a -n -v");
    EXPECT_EQ(play->accessibleDescription(), "Rage.exe astrominer -d320x240 -a -n -v");

    // Another game shows its own saved options (none: no switch).
    list->setCurrentRow(1);
    EXPECT_EQ(play->toolTip(), "PLAY GAME\nRage.exe bubble ");
    // A name with a blank is one argument: it stands in quotes.
    list->setCurrentRow(2);
    EXPECT_EQ(play->toolTip(), "PLAY GAME\nRage.exe \"zap zone\" ");
    list->setCurrentRow(-1);
    EXPECT_EQ(play->toolTip(), "PLAY GAME");

    ASSERT_TRUE(window.findChild<FolderList*>("DirGame")->setPath(c.root.path() + "games/Cosmic Run"));
    window.Option_Zip_Click(1);
    window.findChild<QCheckBox*>("CheckJoy")->setChecked(true);
    EXPECT_EQ(play->toolTip(), "PLAY GAME\nRage.exe \"cosmic run\" -j");
}

TEST(MainWindowKeys, AClickOnAModeButtonHandsTheFocusToTheListItBringsToTheFront)
{
    GameFolders c({"alpha.zip"});
    Form_Main window(c.state);
    showActive(window);
    struct Click
    {
        const char* button;
        const char* focused;
    };
    for (const Click& click : {Click{"Option_Zip(1)", "DirGame"}, Click{"Option_Zip(0)", "ListGame"},
                               Click{"Option_Zip(0)", "ListGame"}}) {
        SCOPED_TRACE(click.button);
        auto* button = window.findChild<QAbstractButton*>(QLatin1String(click.button));
        button->setFocus();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), click.focused);
    }
    // The arrows move the game list at once.
    auto* list = window.findChild<QListWidget*>("ListGame");
    list->setCurrentRow(-1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 0);
}
