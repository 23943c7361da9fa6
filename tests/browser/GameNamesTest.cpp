/*
 * Checks how a game's name is cut out of a path or an archive's file name, and which folder
 * entries count as game archives and in what order. The name tests work on plain text, while the
 * two listing tests first fill a real temporary folder. The second listing test is built only off
 * Windows, because it makes links and puts b.zip next to B.zip.
 */
#include "browser/GameNames.h"
#include "platform/PathRules.h"
#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

using Modulo1::LastPathPart;

namespace {
QString nativePath(QString path)
{
    return path.replace(QLatin1Char('/'), nativeSeparator());
}
} // namespace

TEST(LastPathPart, GivesTheTextBetweenTheLastSeparatorAndTheZero)
{
    struct Case { QString path; QString expected; };
    const Case cases[] = {
        {nativePath("/games/Puzzle"), "Puzzle"},
        {nativePath("/games/sub/bubble bobble"), "bubble bobble"},
        {nativePath("/"), ""},
        {nativePath("/games/"), ""},
        {"NoSeparator", "NoSeparator"},
        {"", ""},
    };
    // The closing zero is added here to every path, and the result must not contain it: "/games/"
    // plus the zero gives an empty text.
    for (const Case& c : cases)
        EXPECT_EQ(LastPathPart(c.path + QChar(0)), c.expected) << c.path.toStdString();
}

TEST(ListEntryName, IsTheTextBeforeTheFirstDotInUpperCase)
{
    EXPECT_EQ(listEntryName("Puzzle.zip"), "PUZZLE");
    EXPECT_EQ(listEntryName("game.part2.zip"), "GAME");
    EXPECT_EQ(listEntryName("A.b.zip"), "A");
    EXPECT_EQ(listEntryName("straße.zip"), "STRASSE");
}

TEST(ListArchiveFiles, ListsZipFilesOfAnyCaseInNameOrderIgnoringCase)
{
    TempFolder folder;
    for (const char* name : {"b.ZIP", "a.zip", "C.Zip", "notes.txt", "zipped", ".hidden.zip", "A.b.zip"})
        folder.write(name, "x");
    folder.makeFolder("folder.zip");
    const QStringList files = listArchiveFiles(folder.path());
    // Without regard to case, "a.b.zip" sorts before "a.zip" because b precedes z. The hidden
    // archive and the folder with a .zip name are left out.
    EXPECT_EQ(files, (QStringList{"A.b.zip", "a.zip", "b.ZIP", "C.Zip"}));
}

#ifndef Q_OS_WIN
TEST(ListArchiveFiles, CountsALinkAsWhatItLeadsToAndOrdersNamesEqualButForCase)
{
    TempFolder folder;
    for (const char* name : {"b.zip", "B.zip", "Puzzle.zip"})
        folder.write(name, "x");
    folder.makeFolder("roms");
    ASSERT_TRUE(QFile::link(folder.path() + "Puzzle.zip", folder.path() + "linked.zip"));
    ASSERT_TRUE(QFile::link(folder.path() + "roms", folder.path() + "folder.zip"));
    ASSERT_TRUE(QFile::link(folder.path() + "gone.zip", folder.path() + "broken.zip"));
    EXPECT_EQ(listArchiveFiles(folder.path()), (QStringList{"B.zip", "b.zip", "linked.zip", "Puzzle.zip"}));
}
#endif
