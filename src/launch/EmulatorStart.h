#pragma once
// How the emulator is started from its command line on this platform.
//
// Windows: "Rage.exe" of the emulator folder with the command line exactly as
// built. Elsewhere: the line cut into arguments as the Windows C runtime cuts
// it; a "Rage.exe" that is a Windows program (it starts with "MZ") runs
// through wine, any other must be an executable file of this system.

#include "platform/Outcome.h"

#include <QString>
#include <QStringList>

struct EmulatorStart
{
    QString program;       // what is started
    QStringList arguments; // its arguments (off Windows)
    QString commandLine;   // the line as built (Windows passes it unchanged)
    QString workingFolder; // the emulator folder
};

// Checks the emulator of `emulatorFolder` and prepares its start with
// `commandLine` ("Rage.exe ..."). `winePath` is where wine is found; empty
// looks it up on the PATH. A failure says in plain words why the emulator
// cannot be started (Missing, NotRegular, Unavailable: no wine, Refused: not
// executable).
OutcomeOf<EmulatorStart> prepareEmulatorStart(const QString& emulatorFolder, const QString& commandLine,
                                              const QString& winePath = QString());
