/*
 * Opens real temporary folders in a folder list and checks its rows, its path and its pathChanged
 * signal. The rows run from the file system's root down to the opened folder, followed by its
 * subfolders. How many ancestors there are depends on where the temporary folder lies, so the
 * tests look for their own rows from the end. Highlighting a row and opening it are separate
 * steps, and only opening moves the path. Reading the rows can be held back, and the icons wait
 * for the first drawing.
 */
#include "widgets/FolderList.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {
QStringList entryNames(const FolderList& list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.item(i)->text().trimmed();
    return names;
}
} // namespace

TEST(FolderList, ShowsAncestorsTheOpenedFolderAndItsVisibleSubfolders)
{
    TempFolder folder;
    // Zeta is made before alpha, and a comparison by character code would also put it first, so
    // the expected order alpha, Zeta proves sorting without case. The hidden .cache and the plain
    // file must not show up.
    folder.makeFolder("games/Zeta");
    folder.makeFolder("games/alpha");
    folder.makeFolder("games/.cache");
    folder.write("games/file.zip", "x");

    FolderList list;
    ASSERT_TRUE(list.setPath(folder.path() + "games"));
    EXPECT_EQ(list.path(), QDir::toNativeSeparators(QDir::cleanPath(folder.path() + "games")));
    const QStringList names = entryNames(list);
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names.first(), QDir::toNativeSeparators(QDir::rootPath()));
    EXPECT_EQ(names.mid(names.size() - 3), (QStringList{"games", "alpha", "Zeta"}));
}

TEST(FolderList, ChangesItsPathOnlyWhenAFolderIsOpened)
{
    TempFolder folder;
    folder.makeFolder("games/alpha");
    FolderList list;
    ASSERT_TRUE(list.setPath(folder.path() + "games"));
    // The spy starts after the first setPath, so that opening is not in its count.
    QSignalSpy changed(&list, &FolderList::pathChanged);

    // Setting the same path again and failing to open a missing folder change nothing.
    EXPECT_TRUE(list.setPath(folder.path() + "games"));
    EXPECT_FALSE(list.setPath(folder.path() + "missing"));
    EXPECT_EQ(changed.count(), 0);

    // A single click only highlights; a double click opens.
    QListWidgetItem* alpha = list.item(list.count() - 1);
    list.setCurrentItem(alpha);
    EXPECT_EQ(changed.count(), 0);
    // Emitting the signal directly tests the list's reaction without a visible window or a mouse
    // position.
    emit list.itemDoubleClicked(alpha);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(list.path().endsWith("alpha"));
}

TEST(FolderList, AHeldListKeepsItsFolderAndListsItWhenReleased)
{
    TempFolder folder;
    folder.makeFolder("games/alpha");
    folder.makeFolder("other/beta");
    FolderList list;
    list.holdListing(true);
    QSignalSpy changed(&list, &FolderList::pathChanged);

    // Held: the folder is checked and kept, nothing of it read.
    EXPECT_FALSE(list.setPath(folder.path() + "missing"));
    ASSERT_TRUE(list.setPath(folder.path() + "games"));
    // One signal for two calls: the missing folder was refused without one, and a held list still
    // announces its new path.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(list.path().endsWith("games"));
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.refresh());
    EXPECT_EQ(list.count(), 0);

    list.holdListing(false);
    EXPECT_EQ(entryNames(list).mid(entryNames(list).size() - 2), (QStringList{"games", "alpha"}));

    // Held again: the entries stay those of the folder last listed until
    // the release lists the new one; a folder gone meanwhile lists nothing.
    list.holdListing(true);
    ASSERT_TRUE(list.setPath(folder.path() + "other"));
    // While held, path() and the rows can disagree: the path is already "other", the rows are
    // still those of "games".
    EXPECT_EQ(entryNames(list).last(), "alpha");
    ASSERT_TRUE(QDir(folder.path() + "other").removeRecursively());
    list.holdListing(false);
    // Not even the ancestors remain, so a count of 0 is possible with a path set.
    EXPECT_EQ(list.count(), 0);
}

TEST(FolderList, KeysOpenTheHighlightedFolderAndTheOneAboveAndLeaveEnterAlone)
{
    TempFolder folder;
    folder.makeFolder("games/alpha");
    folder.makeFolder("games/beta");
    const QString games = QDir::toNativeSeparators(QDir::cleanPath(folder.path() + "games"));
    struct Case
    {
        const char* what;
        Qt::Key key;
        const char* highlighted; // the entry highlighted before the key, by name
        QString expectedPath;
    };
    // Left and Backspace go to the parent of the opened folder, whatever row is highlighted: from
    // "games" with alpha highlighted, the path becomes the temporary folder.
    const std::vector<Case> cases = {
        {"Right opens", Qt::Key_Right, "beta", games + QDir::separator() + "beta"},
        {"Space opens", Qt::Key_Space, "alpha", games + QDir::separator() + "alpha"},
        {"Right on the opened folder keeps it", Qt::Key_Right, "games", games},
        {"Left goes up", Qt::Key_Left, "alpha", QDir::toNativeSeparators(QDir::cleanPath(folder.path()))},
        {"Backspace goes up", Qt::Key_Backspace, "beta", QDir::toNativeSeparators(QDir::cleanPath(folder.path()))},
        {"Enter is the window's", Qt::Key_Return, "alpha", games},
        {"Down only highlights", Qt::Key_Down, "games", games},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new list for each case, since a key that opens a folder changes the path and the rows.
        FolderList list;
        ASSERT_TRUE(list.setPath(games));
        // An ancestor's name may end in the same letters. Ancestors come first, so the last match
        // is the row meant.
        const QList<QListWidgetItem*> found = list.findItems(c.highlighted, Qt::MatchEndsWith);
        ASSERT_FALSE(found.isEmpty());
        list.setCurrentItem(found.last());
        QTest::keyClick(&list, c.key);
        EXPECT_EQ(list.path(), c.expectedPath);
    }

    // At a drive root there is nothing above.
    FolderList root;
    ASSERT_TRUE(root.setPath(QDir::rootPath()));
    QTest::keyClick(&root, Qt::Key_Backspace);
    EXPECT_EQ(root.path(), QDir::toNativeSeparators(QDir::rootPath()));
}

TEST(FolderList, TypedLettersFindAFolderByTheFirstLettersOfItsName)
{
    TempFolder folder;
    for (const char* name : {"games/alpha", "games/Arcade", "games/beta", "games/Zeta"})
        folder.makeFolder(name);
    struct Case
    {
        const char* typed;
        const char* expected; // the highlighted entry's name
    };
    // "ar" needs both letters taken together: "a" alone also fits alpha, which is listed before
    // Arcade. It also shows that case does not count.
    const std::vector<Case> cases = {
        {"b", "beta"},
        {"ar", "Arcade"},
        {"z", "Zeta"},
        {"al", "alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        FolderList list;
        ASSERT_TRUE(list.setPath(folder.path() + "games")); // the opened folder is highlighted
        QTest::keyClicks(&list, c.typed);
        ASSERT_NE(list.currentItem(), nullptr);
        EXPECT_EQ(list.currentItem()->text(), c.expected);
    }
}

// The folder icons come with the first drawing: a list that is never drawn
// (the other mode's list, behind) never asks the style for them.
TEST(FolderList, ShowsOpenFolderIconsAboveClosedOnesOnceDrawn)
{
    TempFolder folder;
    folder.makeFolder("games/alpha/deep");
    folder.makeFolder("games/beta");

    FolderList list;
    ASSERT_TRUE(list.setPath(folder.path() + "games"));
    for (int row = 0; row < list.count(); ++row)
        EXPECT_TRUE(list.item(row)->icon().isNull()) << row;

    // Icons are compared as drawn pictures, because QIcon offers no comparison of its own.
    const auto picture = [&](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    const QImage open = picture(list.style()->standardIcon(QStyle::SP_DirOpenIcon));
    const QImage closed = picture(list.style()->standardIcon(QStyle::SP_DirClosedIcon));
    // With a style that draws both icons alike, the checks below could not tell open from closed.
    ASSERT_NE(open, closed);
    const auto expectIcons = [&](int subfolders) {
        // The opened folder counts among the ancestors here. With 6 rows and 2 subfolders, rows 0
        // to 3 must be open and rows 4 and 5 closed.
        const int ancestors = list.count() - subfolders;
        for (int row = 0; row < list.count(); ++row)
            EXPECT_EQ(picture(list.item(row)->icon()), row < ancestors ? open : closed)
                << list.item(row)->text().toStdString();
    };
    // With updates off the window is exposed but paints nothing, which separates being shown from
    // being drawn.
    list.setUpdatesEnabled(false);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    for (int row = 0; row < list.count(); ++row)
        EXPECT_TRUE(list.item(row)->icon().isNull()) << row;
    list.setUpdatesEnabled(true);
    // Turning updates on only schedules the painting; this wait runs the event loop until it has
    // happened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.item(0)->icon().isNull(); }));
    expectIcons(2);
    // A folder opened while shown has its icons at once.
    ASSERT_TRUE(list.setPath(folder.path() + "games/alpha"));
    // No event loop runs in between, so setPath itself must have set the icons. Alpha, closed
    // before, now counts as open, and only "deep" is closed.
    expectIcons(1);
}
