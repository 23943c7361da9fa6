// The file list: its patterns, a folder that cannot be listed, and refresh.
#include "platform/PathRules.h"
#include "support/TempFolder.h"
#include "widgets/FileList.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FileListTest, PatternsMatchWithoutCaseAndTreatOtherCharactersLiterally)
{
    FileList list;
    struct Case
    {
        QString pattern;
        QString name;
        bool matches;
    };
    // A pattern must cover the whole name: "*.jpg" refuses shot.jpeg and "Rage.exe" refuses
    // Rage.exe.bak. RageXexe shows that the dot stands for itself, and "[ab].zip" that brackets
    // are no character set, while * and ? stay wildcards. The blank after a semicolon is dropped,
    // and an empty pattern matches nothing.
    const std::vector<Case> cases = {
        {"*.bmp;*.wmf;*.jpg;*.gif", "SHOT.JPG", true},
        {"*.bmp;*.wmf;*.jpg;*.gif", "shot.jpeg", false},
        {"*.bmp; *.gif", "a.gif", true},
        {"Rage.exe", "rage.EXE", true},
        {"Rage.exe", "Rage.exe.bak", false},
        {"Rage.exe", "RageXexe", false},
        {"a?c.zip", "abc.zip", true},
        {"[ab].zip", "[ab].zip", true},
        {"[ab].zip", "a.zip", false},
        {"", "a.zip", false},
    };
    for (const Case& c : cases) {
        list.setPattern(c.pattern);
        EXPECT_EQ(list.matches(c.name), c.matches) << c.pattern.toStdString() << " / " << c.name.toStdString();
    }
}

// A file list showing "*.zip" of a folder that holds a.zip.
class ListedFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tmp.write("a.zip", "x");
        list.setPattern(QStringLiteral("*.zip"));
        // A fatal failure here keeps the test body from running, so the tests below can count on
        // one listed row.
        ASSERT_TRUE(list.setFolder(tmp.path()));
    }

    TempFolder tmp;
    FileList list;
};

TEST_F(ListedFolder, MissingFolderFailsAndKeepsTheListing)
{
    EXPECT_FALSE(list.setFolder(tmp.path() + QStringLiteral("gone")));
    // An empty path is refused like a missing one, and neither call clears the row listed in
    // SetUp.
    EXPECT_FALSE(list.setFolder(QString()));
    EXPECT_EQ(withTrailingSeparator(list.folder()), tmp.path());
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.selectedIndex(), -1);
}

TEST_F(ListedFolder, RefreshShowsAFileAddedAfterTheListing)
{
    // The upper-case ending shows that a refresh filters without regard to case too.
    tmp.write("b.ZIP", "x");
    EXPECT_EQ(list.count(), 1); // setting the same folder again does not re-read it...
    ASSERT_TRUE(list.setFolder(tmp.path()));
    EXPECT_EQ(list.count(), 1);
    ASSERT_TRUE(list.refresh()); // ...a refresh does
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.fileName(0), "a.zip");
    EXPECT_EQ(list.fileName(1), "b.ZIP");
}
