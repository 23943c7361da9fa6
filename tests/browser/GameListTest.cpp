// The main window's game list, its two modes, the keys that start a game and EXIT.
#include "MainWindowProbe.h"
#include "browser/Form_Main.h"
#include "support/CountingMain.h"
#include "support/GameFolders.h"
#include "widgets/FolderList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The game folders, with the given archives.
struct Collection : GameFolders
{
    explicit Collection(const QStringList& archives) : GameFolders(archives) {}
};

// True when `front` lies above `back` in their parent's stacking order and
// only `front` is drawn (the one behind cannot be seen).
bool inFront(const QWidget* front, const QWidget* back)
{
    const QObjectList& order = front->parentWidget()->children();
    return order.indexOf(front) > order.indexOf(back) && front->updatesEnabled() && !back->updatesEnabled();
}

} // namespace

TEST(GameList, ListsOneUpperCaseNamePerArchiveAndSelectsTheFirst)
{
    Collection c({"Puzzle.zip", "game.part2.ZIP", "a.zip", "A.b.Zip", "readme.txt"});
    Form_Main window(c.state);
    EXPECT_EQ(listed(window), (QStringList{"A", "A", "GAME", "PUZZLE"}));
    EXPECT_EQ(window.findChild<QListWidget*>("ListGame")->currentRow(), 0);
}

TEST(GameList, AnEmptyFolderGivesAnEmptyListWithNothingSelected)
{
    Collection c({});
    CountingMain window(c.state);
    auto* list = window.findChild<QListWidget*>("ListGame");
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->currentRow(), -1);
    window.ListGame_DblClick();
    window.Form_KeyDown(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(window.runs, 0);
}

TEST(GameList, TheModeButtonsSwapTheListsAndTheSaveForAllButton)
{
    Collection c({"alpha.zip"});
    Form_Main window(c.state);
    auto* list = window.findChild<QListWidget*>("ListGame");
    auto* tree = window.findChild<FolderList*>("DirGame");
    auto* saveAll = window.findChild<QAbstractButton*>("Button_SaveAll");
    ASSERT_TRUE(list && tree && saveAll);
    EXPECT_TRUE(inFront(list, tree));
    EXPECT_TRUE(window.findChild<QAbstractButton*>("Option_Zip(0)")->isChecked());

    QTest::mouseClick(window.findChild<QAbstractButton*>("Option_Zip(1)"), Qt::LeftButton);
    EXPECT_EQ(c.state.RomMode, 1);
    EXPECT_FALSE(saveAll->isEnabled());
    EXPECT_TRUE(inFront(tree, list));

    QTest::mouseClick(window.findChild<QAbstractButton*>("Option_Zip(0)"), Qt::LeftButton);
    EXPECT_EQ(c.state.RomMode, 0);
    EXPECT_TRUE(saveAll->isEnabled());
    EXPECT_TRUE(inFront(list, tree));
}

TEST(GameList, TheFolderTreeBehindTheGameListReadsItsFolderWhenFirstShown)
{
    Collection c({"alpha.zip"});
    c.root.makeFolder("start/Bubble");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(c.root.path() + "start"));
    Form_Main window(c.state);
    QDir::setCurrent(before);
    auto* tree = window.findChild<FolderList*>("DirGame");
    EXPECT_TRUE(tree->path().endsWith("start"));
    EXPECT_EQ(tree->count(), 0);

    window.Option_Zip_Click(1);
    ASSERT_GT(tree->count(), 1);
    EXPECT_EQ(tree->item(tree->count() - 1)->text(), "Bubble");
    EXPECT_EQ(tree->item(tree->count() - 2)->text(), "start");
}

TEST(GameList, RebuildingTheListInFolderModeKeepsTheFolderTreeInFront)
{
    Collection c({"alpha.zip"});
    Form_Main window(c.state);
    window.Option_Zip_Click(1);
    c.root.write("roms/beta.zip", "PK");
    window.Form_Load();
    EXPECT_EQ(listed(window), (QStringList{"ALPHA", "BETA"}));
    EXPECT_TRUE(inFront(window.findChild<FolderList*>("DirGame"), window.findChild<QListWidget*>("ListGame")));
    EXPECT_EQ(c.state.RomMode, 1);
}

TEST(GameList, EnterAndDoubleClickReachTheStartOperation)
{
    Collection c({"alpha.zip", "beta.zip"});
    CountingMain window(c.state);
    window.show();
    auto* list = window.findChild<QListWidget*>("ListGame");
    list->setFocus();

    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Enter, Qt::ShiftModifier);
    EXPECT_EQ(window.runs, 2);
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_A);
    EXPECT_EQ(window.runs, 2);

    const QRect row = list->visualItemRect(list->item(1));
    // A real double click arrives as a press and release, then the double click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(window.runs, 3);
    EXPECT_EQ(list->currentRow(), 1);

    // Archive mode needs a selected entry.
    list->setCurrentRow(-1);
    window.Form_KeyDown(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(window.runs, 3);

    // Folder mode: Enter starts the opened folder's game.
    window.Option_Zip_Click(1);
    window.Form_KeyDown(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(window.runs, 4);
}

// A start that waits as the real one does: while it waits, another window
// takes the activation (the emulator's, or the one the player switched to),
// the Enter key is released there, and events go on being delivered.
class WaitingMain : public Form_Main
{
public:
    using Form_Main::Form_Main;
    void Button_Run_Click() override
    {
        ++runs;
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        QTest::keyRelease(&elsewhere, Qt::Key_Return);
        QTest::qWait(20);
        focusAfterWait = QApplication::focusWidget();
        // The wait ends with the program still inactive.
        elsewhere.hide();
    }
    int runs = 0;
    QWidget* focusAfterWait = reinterpret_cast<QWidget*>(1);
};

TEST(GameList, OneEnterStartsOneGameWhateverBecomesOfTheFocus)
{
    Collection c({"alpha.zip"});
    WaitingMain window(c.state);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* list = window.findChild<QListWidget*>("ListGame");
    list->setFocus();

    QTest::keyPress(list, Qt::Key_Return);
    EXPECT_EQ(window.focusAfterWait, nullptr); // the case in which the window itself got the press again
    EXPECT_EQ(window.runs, 1);

    // The next press is a press of its own, to the window when nothing has the focus.
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(window.runs, 2);
}

// True when some pixel of the row is drawn in a colour with red in it: the
// grey of an entry that cannot start, never the list's blue on cyan.
bool rowHasGreyText(QListWidget* list, int row)
{
    const QImage image = list->viewport()->grab().toImage();
    const QRect rect = list->visualItemRect(list->item(row)) & image.rect();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (QColor(image.pixel(x, y)).red() > 40)
                return true;
        }
    }
    return false;
}

TEST(GameList, GamesWithoutTheirFolderAreGreyedWithTheReasonAndStayInPlace)
{
    Collection c({"alpha.zip", "beta.zip", "gamma.zip"});
    c.root.makeFolder("emu/ALPHA");
    c.root.makeFolder("emu/gamma"); // found in any letter case, as the start finds it
    CountingMain window(c.state);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* list = window.findChild<QListWidget*>("ListGame");

    EXPECT_EQ(listed(window), (QStringList{"ALPHA", "BETA", "GAMMA"}));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(window.cannotStartReason(0), "");
    EXPECT_EQ(window.cannotStartReason(1),
              "Cannot start: The game's folder " + QDir::toNativeSeparators(c.state.PathEmu + "BETA/")
                  + " does not exist. Create it inside the emulator folder to play BETA.");
    EXPECT_EQ(window.cannotStartReason(2), "");
    // The marks follow the first paint.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowHasGreyText(list, 1); }, 5000));
    EXPECT_FALSE(rowHasGreyText(list, 2));

    // Its tooltip says why.
    const QRect beta = list->visualItemRect(list->item(1));
    QHelpEvent help(QEvent::ToolTip, beta.center(), list->viewport()->mapToGlobal(beta.center()));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), window.cannotStartReason(1));
    QToolTip::hideText();

    // It can still be selected and started: the start makes its own checks.
    list->setCurrentRow(1);
    window.Form_KeyDown(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(window.runs, 1);

    // Once its folder is there, selecting it again clears the mark.
    c.root.makeFolder("emu/BETA");
    list->setCurrentRow(0);
    list->setCurrentRow(1);
    EXPECT_EQ(window.cannotStartReason(1), "");
}

TEST(GameList, FolderModeNamesTheOpenedFolder)
{
    Collection c({});
    c.root.makeFolder("games/Bubble Trouble");
    Form_Main window(c.state);
    auto* tree = window.findChild<FolderList*>("DirGame");
    ASSERT_TRUE(tree->setPath(c.root.path() + "games/Bubble Trouble"));
    EXPECT_EQ(window.folderGameName(), "Bubble Trouble");
    ASSERT_TRUE(tree->setPath(QDir::rootPath()));
    EXPECT_EQ(window.folderGameName(), "");
}

TEST(GameList, ExitEndsTheModalLoop)
{
    Collection c({"alpha.zip"});
    Form_Main window(c.state);
    QTimer::singleShot(0, &window, [&window] {
        QTest::mouseClick(window.findChild<QAbstractButton*>("Button_Exit"), Qt::LeftButton);
    });
    EXPECT_EQ(window.exec(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
}

TEST(GameList, EscapeDoesNotCloseTheWindow)
{
    Collection c({"alpha.zip"});
    Form_Main window(c.state);
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
}

// The icon follows the first frame, so that rendering it never delays it.
TEST(GameList, TheWindowHasItsIconOnceItsFirstFrameIsDrawn)
{
    Collection c({"alpha.zip"});
    Form_Main window(c.state);
    const qint64 noIconOfItsOwn = QApplication::windowIcon().cacheKey();
    EXPECT_EQ(window.windowIcon().cacheKey(), noIconOfItsOwn);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.windowIcon().cacheKey() != noIconOfItsOwn; }));
    EXPECT_FALSE(window.windowIcon().pixmap(32, 32).isNull());
}
