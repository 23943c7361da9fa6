#pragma once
// The emulator of an earlier run of the program, which was killed while it
// waited: its staging record names the emulator's process. Stopping it lets
// the record's clean-up run and a new game start.

#include "settings/Modulo1.h"

// Ends the recorded emulator's process group when it is still the process
// the record names, as its start mark shows (terminate, then kill after
// `graceMs`), waiting for it with the window live. True when it is no longer
// running; false when it runs on or cannot be told from another process.
bool stopEarlierEmulator(const Modulo1::State& state, int graceMs);
