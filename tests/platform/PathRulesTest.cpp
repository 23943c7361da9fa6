/*
 * Checks the rules for path texts and for drives, partly on tables of fixed texts and partly on
 * real files in a temporary folder. Where Windows and other systems differ, the expected value is
 * chosen at compile time, so the same table runs on both. The drive tests are built only outside
 * Windows, where a drive is a volume's root folder and "C:" is another name for "/". One of them
 * changes the current folder of the whole process and has to put it back.
 */
#include "platform/Drives.h"
#include "platform/PathRules.h"
#include "support/TempFolder.h"

#include <QDir>

#include <cstdio>

#include <gtest/gtest.h>

using namespace Modulo2;

TEST(PathRules, AddsOneTrailingSeparatorOnlyWhenMissing)
{
    // Only the end of the text is looked at: two separators stay two, and an empty path becomes a
    // lone separator.
    const QString s = QString(nativeSeparator());
    EXPECT_EQ(withTrailingSeparator("games"), "games" + s);
    EXPECT_EQ(withTrailingSeparator("games" + s), "games" + s);
    EXPECT_EQ(withTrailingSeparator("games" + s + s), "games" + s + s);
    EXPECT_EQ(withTrailingSeparator(""), s);
}

TEST(PathRules, OrdinaryFilesAreVisibleFilesOnly)
{
    TempFolder folder;
    const QString plain = folder.write("shot.bmp", "x");
    const QString folderNamedLikeAFile = folder.makeFolder("dir.bmp");
    EXPECT_TRUE(isOrdinaryFile(plain));
    // chopped(1) takes the closing separator off, so the path reads like a file's and is refused
    // for being a folder, not for how it ends.
    EXPECT_FALSE(isOrdinaryFile(folderNamedLikeAFile.chopped(1)));
    EXPECT_FALSE(isOrdinaryFile(folder.path() + "missing.bmp"));
#ifndef Q_OS_WIN
    const QString hidden = folder.write(".shot.bmp", "x");
    EXPECT_TRUE(isHiddenFile(hidden));
    EXPECT_FALSE(isOrdinaryFile(hidden));
#endif
    // A file list hides a leading dot on every system.
    EXPECT_TRUE(isHiddenEntry(folder.path(), ".shot.bmp"));
    EXPECT_FALSE(isHiddenEntry(folder.path(), "shot.bmp"));
}

// The path reaches the system's open call in a form that opens a name
// outside ASCII, through whichever call this system takes.
TEST(PathRules, OpensANonAsciiNameThroughTheSystemsOpenCall)
{
    TempFolder folder;
    const QString path = folder.write("Ärger Spiel.zip", "PK");
    // Gives 0 only when the file opened and its first two bytes are "PK"; a null file counts as a
    // failure and is not closed.
    const auto readTwoBytes = [](std::FILE* file) {
        char bytes[3] = {};
        const size_t read = file ? std::fread(bytes, 1, 2, file) : 0;
        if (file)
            std::fclose(file);
        return read == 2 && bytes[0] == 'P' && bytes[1] == 'K' ? 0 : -1;
    };
    // One of the two callbacks is used, and its result is handed back. Off Windows the wide one
    // returns -2, which tells a wrong choice of callback from a file that did not open (-1).
    const int opened = openBySystemName(
        path, [&](const char* name) { return readTwoBytes(std::fopen(name, "rb")); },
        [&](const wchar_t* name) {
#ifdef Q_OS_WIN
            return readTwoBytes(_wfopen(name, L"rb"));
#else
            Q_UNUSED(name);
            return -2;
#endif
        });
    EXPECT_EQ(opened, 0);
}

// A colon and letter case mean something to Windows file names only; a
// rule that leaks across would refuse or merge real names elsewhere.
TEST(PathRules, ColonsAndCaseCountOnlyWhereTheSystemGivesThemMeaning)
{
#ifdef Q_OS_WIN
    const bool windows = true;
#else
    const bool windows = false;
#endif
    const struct
    {
        const char* component;
        bool special;
    } components[] = {
        {"game.rom", false}, {"d:", windows}, {"rom:stream", windows}, {"x:$DATA", windows}, {"", false},
    };
    for (const auto& c : components)
        EXPECT_EQ(componentNamesDriveOrStream(c.component), c.special) << c.component;

    // The comparison is of text, not of folders: the third pair differs by its last slash alone
    // and is unequal on every system. Callers need both paths in the same form.
    const struct
    {
        const char* a;
        const char* b;
        bool same;
    } paths[] = {
        {"games/PacMan/", "games/PacMan/", true},
        {"games/PacMan/", "GAMES/pacman/", windows},
        {"games/PacMan/", "games/PacMan", false},
        {"games/a/", "games/b/", false},
    };
    for (const auto& p : paths)
        EXPECT_EQ(samePathText(p.a, p.b), p.same) << p.a << " vs " << p.b;
}

#ifndef Q_OS_WIN
TEST(Drives, TheRootVolumeComesFirstAndCDriveMeansIt)
{
    // The list must hold something before first() may be called on it.
    const QStringList drives = driveNames();
    ASSERT_FALSE(drives.isEmpty());
    EXPECT_EQ(drives.first(), "/");
    EXPECT_EQ(normalisedDrive("C:"), "/");
    EXPECT_EQ(normalisedDrive("c:"), "/");
    EXPECT_TRUE(normalisedDrive("/no/such/volume").isEmpty());
    EXPECT_TRUE(driveIsReadable("c:"));
    EXPECT_FALSE(driveIsReadable("Q:"));
    EXPECT_EQ(driveRoot("/"), "/");
}

TEST(Drives, DriveTextsNameTheirDrive)
{
    // Closing slashes are dropped, but "/" and "//" keep one, so the root never becomes empty.
    // "C:" means the root only as the whole text: "C:/" merely loses its slash and stays "C:".
    const std::pair<const char*, const char*> cases[] = {
        {"C:", "/"}, {"c:", "/"}, {"/", "/"}, {"//", "/"}, {"/media/usb/", "/media/usb"},
        {"/media/usb//", "/media/usb"}, {"/media/usb", "/media/usb"}, {"C:/", "C:"},
    };
    for (const auto& [text, drive] : cases)
        EXPECT_EQ(driveNameOf(text), drive) << text;
}

TEST(Drives, APathLiesOnTheDeepestListedDriveWhoseRootHoldsIt)
{
    // "/media/usb/inner/x/" lies under three of these, and the longest wins. A drive comes back
    // spelled as listed, so "/mnt/" keeps its slash. A relative path lies under none and gives its
    // first two characters, "re".
    const QStringList drives = {"/", "/media/usb", "/media/usb/inner", "/mnt/"};
    const std::pair<const char*, const char*> cases[] = {
        {"/media/usb/games/", "/media/usb"},
        {"/media/usb", "/media/usb"},
        {"/media/usb/inner/x/", "/media/usb/inner"},
        {"/media/usb2/games/", "/"}, // a longer name is not a folder of the drive
        {"/mnt/roms/", "/mnt/"},
        {"/home/me/", "/"},
        {"relative/folder/", "re"},
    };
    for (const auto& [folder, drive] : cases)
        EXPECT_EQ(driveHolding(folder, drives), drive) << folder;
    // With no drives listed, an absolute path still falls back to the root.
    EXPECT_EQ(driveHolding("/media/usb/games/", {}), "/");
}

TEST(Drives, TheOneCurrentFolderBelongsToTheDriveHoldingIt)
{
    TempFolder folder;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    // Read back instead of using folder.path(), since the system may report the folder in another
    // form, for example with symbolic links resolved.
    const QString current = QDir::currentPath();
    const QStringList drives = {"/", "/no/such/volume"};
    EXPECT_EQ(currentFolderOfDrive("/", drives), current);
    // A drive that does not hold the current folder gives its own root, closing slash included,
    // whether or not it is in the list.
    EXPECT_EQ(currentFolderOfDrive("/no/such/volume", drives), "/no/such/volume/");
    EXPECT_EQ(currentFolderOfDrive("/no/such/volume", {"/"}), "/no/such/volume/");
    // Restored before `folder` is destroyed at the end of the test, so later tests do not start in
    // a removed folder.
    QDir::setCurrent(before);
}

TEST(Drives, APathLiesOnTheDeepestVolumeThatHoldsIt)
{
    // The temporary folder may be a volume of its own, so the drive is not known beforehand and
    // only has to be a prefix. The added separator keeps a drive "/tm" from matching "/tmp/".
    const QString drive = driveOfPath(QDir::tempPath() + "/x/");
    EXPECT_TRUE((QDir::tempPath() + "/").startsWith(withTrailingSeparator(drive)));
    EXPECT_EQ(driveOfPath("/"), "/");
}
#endif
