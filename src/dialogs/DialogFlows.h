#pragma once
// What the main window's CHANGE DIRECTORY and SELECT IMAGE buttons do around
// their dialogs.

#include "settings/Modulo1.h"

#include <QString>

#include <optional>

class QWidget;

// Shows FormSetup, then writes the three folders to the settings file.
// Returns true when the archives folder changed (exact comparison), so that
// the caller rebuilds the game list.
bool ChangeDirectories(Modulo1::State& state, QWidget* parent);

// Gives `game` a screenshot through FormDir in screenshot mode. With no game
// (nothing selected) it shows "Select the game from the list" and returns
// false; otherwise it returns true after the dialog closed, and the caller
// shows the game again.
bool AssignScreenshot(Modulo1::State& state, QWidget* parent, const std::optional<QString>& game);
