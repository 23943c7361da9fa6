#pragma once
// The program's start: settles the program folder, runs the first-run setup
// when the settings file is missing, reads and checks the three folders and
// shows the main window until it is closed.

#include "settings/Modulo1.h"

namespace Modulo1 {

// Start-up steps before the main window: AppDir, FirstRun, FirstSetup,
// the three folders with a trailing separator, CheckPaths.
// Returns false when the program must end at once (first-run file failure).
bool PrepareStart(State& state, const QString& programFolder);

// The whole program: PrepareStart, then Form_Main shown modally.
// Returns the process exit code.
int Main(State& state, const QString& programFolder);

} // namespace Modulo1
