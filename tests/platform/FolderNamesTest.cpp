#include "platform/FolderNames.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
// A folder holding names that differ only in case, read from the disk and
// then added to: every variant stays findable by its exact spelling, and a
// case-insensitive lookup gets the first in code-point order, also when a
// later, smaller variant is added.
TEST(FolderNames, FindsEachCaseVariantExactlyAndTheFirstOneOtherwise)
{
    TempFolder folder;
    for (const char* name : {"shot.jpg", "Shot.jpg", "Rom.bin", ".hidden", "Ärger.zip"})
        folder.write(name, "x");
    folder.makeFolder("Sub");
    FolderNames names = FolderNames::read(folder.path());
    names.add("SHOT.jpg");  // smaller than both read variants
    names.add("Rom.bin");   // already there: changes nothing
    names.add("new.txt");

    struct Case { QString name; QString spelling; bool contained; };
    const Case cases[] = {
        {"shot.jpg", "shot.jpg", true},   // exact, though not the first variant
        {"Shot.jpg", "Shot.jpg", true},
        {"SHOT.jpg", "SHOT.jpg", true},   // the added one
        {"sHoT.JPG", "SHOT.jpg", false},  // no exact one: the first variant
        {"ROM.BIN", "Rom.bin", false},
        {"SUB", "Sub", false},            // folders too
        {".HIDDEN", ".hidden", false},    // hidden names are names like any other
        {"ärger.ZIP", "Ärger.zip", false},
        {"NEW.TXT", "new.txt", false},
        {"missing", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names.spelling(c.name), c.spelling) << c.name.toStdString();
        EXPECT_EQ(names.contains(c.name), c.contained) << c.name.toStdString();
    }
}
#endif

TEST(FolderNames, AFolderThatCannotBeReadHasNoNames)
{
    TempFolder folder;
    folder.write("file", "x");
    for (const QString& path : {folder.path() + "nowhere", folder.path() + "file"}) {
        const FolderNames names = FolderNames::read(path);
        EXPECT_TRUE(names.spelling("file").isEmpty()) << path.toStdString();
    }
}
