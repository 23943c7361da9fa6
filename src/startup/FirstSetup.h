#pragma once
// First-run setup and the start-up folder check, both through FormSetup.

#include "settings/Modulo1.h"

namespace Modulo1 {

// Runs when the settings file was missing at start: checks that the program
// folder takes the settings file, asks for the three folders and, when the
// user accepts, writes the initial settings file. Returns false when the
// folder is not writable or the file could not be written (the user has been
// told); the program then ends.
bool FirstSetup(State& state);

// Tests the three folders until all of them can be entered, showing the
// warning and the setup dialog (without CANCEL) for the first wrong one and
// saving the folders after each showing. Leaves the screenshots folder as
// the current folder.
void CheckPaths(State& state);

} // namespace Modulo1
