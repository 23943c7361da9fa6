#pragma once
// The program's start: settles the program folder, runs the first-run setup
// when the settings file is missing, reads and checks the three folders and
// shows the main window until it is closed.

#include "platform/FolderLock.h"
#include "settings/Modulo1.h"

#include <QString>

namespace Modulo1 {

// The whole program: the instance lock (a second instance says so and ends
// with 1), PrepareStart, then Form_Main shown modally.
// Returns the process exit code.
int Main(State& state, const QString& programFolder);

} // namespace Modulo1

// Start-up steps before the main window: AppDir, FirstRun, FirstSetup,
// the three folders with a trailing separator, CheckPaths.
// Returns false when the program must end at once (first-run file failure).
bool PrepareStart(Modulo1::State& state, const QString& programFolder);

// One running instance per program folder, since two would share the
// staging record and the emulator folder's "Tmp.txt". Locks the program
// folder itself into `lock` (held while it is kept); false when another
// instance holds it.
bool ClaimProgramFolder(Modulo2::FolderLock& lock, const QString& programFolder);

// Shown by a second instance, which then ends; %1 is the program folder.
extern const QString kSecondInstanceMessage;
// Asked by a second instance when the first one waits without a window for
// the emulator of the game %1; yes stops it, and the second one goes on.
extern const QString kBackgroundInstanceQuestion;
