#include "launch/StagingMessages.h"


const QString kStagingHeldMessage =
    QStringLiteral("Another MARQUEE started from the same program folder is preparing or running a game. Wait "
                   "until that game has ended, or close the other MARQUEE, before you start a game here.");

// Holds a placeholder, so it must pass through arg() before it is shown.
const QString kEmulatorFolderHeldMessage =
    QStringLiteral("Another MARQUEE, started from another program folder, is preparing or running a game in the "
                   "emulator folder %1. Wait until that game has ended, or close the other MARQUEE, before you start "
                   "a game here.");

QString recordOfAnotherUserMessage(const QString& recordPath, const QString& detail)
{
    return QStringLiteral("The game was not started. MARQUEE keeps the list of the files it unpacks for a game in "
                          "the file %1, and that file belongs to another user account (it is left there when "
                          "MARQUEE runs with sudo or as another user), so MARQUEE can neither open nor replace "
                          "it (%2).\n\nIf nobody else is playing a game with this MARQUEE now, remove that file "
                          "(for instance with sudo rm), then press PLAY again.")
        .arg(recordPath, detail);
}

QString recordUnwritableMessage(const Outcome& failure, const QString& recordFolder)
{
    if (failure.cause() == Outcome::Cause::DiskFull) {
        return QStringLiteral("The game was not started. MARQUEE keeps the list of the files it unpacks for a game "
                              "in its program folder %1, and the disk that holds it is full (%2).\n\nFree some "
                              "space on that disk, then press PLAY again.")
            .arg(recordFolder, failure.message());
    }
    return QStringLiteral("The game was not started. MARQUEE keeps the list of the files it unpacks for a game "
                          "in its program folder %1, and it cannot write there (%2).\n\nMake that folder "
                          "writable for your user account, or move MARQUEE to a folder you can write to, then "
                          "press PLAY again.")
        .arg(recordFolder, failure.message());
}

QString stagingNotStartedMessage(const QString& detail)
{
    return QStringLiteral("The game was not started: %1.").arg(detail);
}
