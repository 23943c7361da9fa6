// The Windows counterparts of the platform rules that other systems test
// with links, flock and mount points: drive letters, and a file lock that a
// second opener cannot take.
#include "platform/Drives.h"
#include "platform/LockedFile.h"
#include "support/TempFolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(WindowsDrives, TheDrivesAreTheDriveLetters)
{
    const QStringList drives = Modulo2::driveNames();
    ASSERT_FALSE(drives.isEmpty());
    static const QRegularExpression letter(QStringLiteral("^[A-Z]:$"));
    for (const QString& drive : drives)
        EXPECT_TRUE(letter.match(drive).hasMatch()) << drive.toStdString();
    EXPECT_TRUE(drives.contains(QStringLiteral("C:")));
    EXPECT_EQ(Modulo2::normalisedDrive(QStringLiteral("c:")), QStringLiteral("C:"));
    EXPECT_EQ(driveHolding(QStringLiteral("c:\\games\\rage\\"), drives).toUpper(), QStringLiteral("C:"));
    EXPECT_EQ(driveRoot(QStringLiteral("C:")), QStringLiteral("C:\\"));
    EXPECT_TRUE(Modulo2::driveIsReadable(QStringLiteral("C:")));
}

TEST(WindowsLockedFile, ASecondOpenerIsRefusedUntilTheHolderLetsGo)
{
    TempFolder folder;
    const QString path = folder.file("lock");
    Modulo2::LockedFile first;
    const Outcome opened = first.open(path, true);
    ASSERT_TRUE(opened) << opened.message().toStdString();
    Modulo2::LockedFile second;
    EXPECT_EQ(second.open(path, true).cause(), Outcome::Cause::HeldByAnother);
    first.close();
    const Outcome reopened = second.open(path, true);
    EXPECT_TRUE(reopened) << reopened.message().toStdString();
}
