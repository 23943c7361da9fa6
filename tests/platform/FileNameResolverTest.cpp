/*
 * Looks names up in temporary folders whose files differ from the request in case, and checks
 * which path comes back. An exact match goes first, then a variant in another case, and a name
 * that matches nothing returns as it was asked for, so "not found" shows as an unchanged name. The
 * later tests look up once to have the folder indexed, then change the folder and look up again,
 * so the order of their steps matters.
 */
#include "platform/FileNameResolver.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
namespace {
// Cuts the folder off the resolved path so that the tests can compare names alone. This relies on
// the result starting with folder.path(), which ends in a separator.
QString resolveIn(const TempFolder& folder, const QString& name)
{
    return Modulo2::resolvePath(folder.path(), name).mid(folder.path().size());
}
} // namespace

TEST(FileNameResolver, PrefersTheExactNameThenAnyCaseThenTheBuiltName)
{
    TempFolder folder;
    folder.write("Puzzle.zip", "a");
    folder.write("puzzle.bmp", "b");
    folder.write("PUZZLE.bmp", "c");
    folder.makeFolder("Stage");

    struct Case { QString name; QString expected; };
    // "Puzzle.Bmp" matches both .bmp files in another case. They first differ in the first letter,
    // and P (0x50) comes before p (0x70), so PUZZLE.bmp is taken.
    const Case cases[] = {
        {"Puzzle.zip", "Puzzle.zip"},   // exact
        {"PUZZLE.ZIP", "Puzzle.zip"},   // other case
        {"puzzle.bmp", "puzzle.bmp"},   // exact wins over another case-variant
        {"Puzzle.Bmp", "PUZZLE.bmp"},   // several variants: the first in code-point order
        {"STAGE", "Stage"},             // folders too
        {"missing.gif", "missing.gif"}, // nothing matches: the name as built
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveIn(folder, c.name), c.expected) << c.name.toStdString();
}

TEST(FileNameResolver, OfSeveralCaseVariantsTheFirstInCodePointOrderWinsWhateverTheDirectoryOrder)
{
    // The folder is read unsorted; creating the variants in either order
    // puts them in different directory orders.
    const QStringList variants = {"shot.JPG", "Shot.jpg", "SHOT.jpg", "shot.jpg"};
    for (const bool reversed : {false, true}) {
        TempFolder folder;
        for (qsizetype i = 0; i < variants.size(); ++i)
            folder.write(variants[reversed ? variants.size() - 1 - i : i], "x");
        // The request equals none of the four variants, so the exact match cannot decide. SHOT.jpg
        // is first because S comes before s, and then H before h.
        EXPECT_EQ(resolveIn(folder, "Shot.Jpg"), "SHOT.jpg") << (reversed ? "reversed" : "in order");
    }
}

TEST(FileNameResolver, MatchesNonAsciiNamesWithoutRegardToCase)
{
    TempFolder folder;
    folder.write("Ärger.zip", "a");
    EXPECT_EQ(resolveIn(folder, "ÄRGER.ZIP"), "Ärger.zip");
    EXPECT_EQ(resolveIn(folder, "ärger.zip"), "Ärger.zip");
}

TEST(FileNameResolver, ResolvesEachComponentOfARelativeName)
{
    TempFolder folder;
    folder.write("Game/Sub/Rom.bin", "a");
    EXPECT_EQ(resolveIn(folder, "GAME/sub/ROM.BIN"), "Game/Sub/Rom.bin");
    // Resolving goes on component by component until one is missing: "game" becomes "Game", and
    // from "missing" on the name stays as built.
    EXPECT_EQ(resolveIn(folder, "game/missing/rom.bin"), "Game/missing/rom.bin");
}

TEST(FileNameResolver, SeesFilesAddedRenamedAndRemovedAfterTheFolderWasIndexed)
{
    TempFolder folder;
    folder.write("alpha.jpg", "a");
    EXPECT_EQ(resolveIn(folder, "ALPHA.JPG"), "alpha.jpg"); // builds the index

    folder.write("Beta.gif", "b");
    // Nobody told the resolver about this file, so the index built above must not be trusted to be
    // complete.
    EXPECT_EQ(resolveIn(folder, "BETA.GIF"), "Beta.gif");

    ASSERT_TRUE(QFile::rename(folder.path() + "alpha.jpg", folder.path() + "Alpha2.jpg"));
    // The upper-case answer is the request itself. An index entry left over from before the rename
    // would have given "alpha.jpg", a file that is gone.
    EXPECT_EQ(resolveIn(folder, "ALPHA.JPG"), "ALPHA.JPG");
    EXPECT_EQ(resolveIn(folder, "alpha2.JPG"), "Alpha2.jpg");

    ASSERT_TRUE(QFile::remove(folder.path() + "Beta.gif"));
    EXPECT_EQ(resolveIn(folder, "BETA.GIF"), "BETA.GIF");
}

TEST(FileNameResolver, FilesTheProgramNotesAsCreatedAreFoundInAnyCase)
{
    TempFolder folder;
    folder.write("first.rom", "a");
    EXPECT_EQ(resolveIn(folder, "FIRST.ROM"), "first.rom"); // builds the index
    for (const char* name : {"Second.rom", "third.ROM"}) {
        folder.write(name, "b");
        // The note follows the write, so the file is already there when the resolver hears of it.
        FileNameResolver::shared().noteCreated(folder.path(), name);
    }
    EXPECT_EQ(resolveIn(folder, "SECOND.ROM"), "Second.rom");
    EXPECT_EQ(resolveIn(folder, "Third.rom"), "third.ROM");
    // Noting new files must not cost the index the entries it had.
    EXPECT_EQ(resolveIn(folder, "FIRST.ROM"), "first.rom");
    // A folder that was never indexed is simply indexed at its first lookup.
    TempFolder other;
    // No such file is written here. The answer is "X.ROM" as asked and not "x.rom", so a note
    // alone does not make a name exist.
    FileNameResolver::shared().noteCreated(other.path(), "x.rom");
    EXPECT_EQ(resolveIn(other, "X.ROM"), "X.ROM");
}

TEST(FileNameResolver, AMissingFolderGivesTheBuiltName)
{
    TempFolder folder;
    const QString missing = folder.path() + "nowhere/";
    // The whole path is compared, since a folder that cannot be read must give plain folder plus
    // name and no error.
    EXPECT_EQ(Modulo2::resolvePath(missing, "X.zip"), missing + "X.zip");
}
#endif
