#pragma once
// Waits for the end of a start: GameLauncher::startGame returns at once, and
// the start goes on on the extraction's and the emulator's signals until
// startOver(). The timeout is generous; the wait ends as soon as the start does.

#include "launch/GameLauncher.h"

#include <QSignalSpy>

// True when the launcher is idle (again) within `timeoutMs`.
inline bool waitForStartOver(GameLauncher& launcher, int timeoutMs = 120000)
{
    if (launcher.isIdle())
        return true;
    QSignalSpy over(&launcher, &GameLauncher::startOver);
    return over.wait(timeoutMs) || launcher.isIdle();
}

// A start, waited for to its end.
inline bool startAndWait(GameLauncher& launcher, const LaunchRequest& request, int timeoutMs = 120000)
{
    launcher.startGame(request);
    return waitForStartOver(launcher, timeoutMs);
}
