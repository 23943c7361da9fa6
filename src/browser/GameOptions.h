#pragma once
// Reading and saving a game's options in the settings file.

#include "settings/IniWriteResult.h"
#include "settings/OptionTable.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace Modulo1 {

// Saves eight value texts (value order) into one section with one rewrite of
// the file, key by key in the order VideoMode, Sync, ScanLines, Frame,
// Joystick, NoSound, Rotate, FM; other keys of the section stay.
IniWriteResult SaveOptionsGame(const QString& section, const QStringList& values, const QString& settingsFile);

// Saves eight value texts (value order) for every game of the list, with one
// rewrite of the file: whole sections when `firstRun`, else key by key.
// The section "Path" (a game named Path) is always merged key by key, so the
// three folder keys stay.
IniWriteResult SaveOptionsAllGames(const QStringList& games, const QStringList& values, bool firstRun,
                         const QString& settingsFile);

} // namespace Modulo1

// The load step's initialisation in a run that began without a settings
// file: every listed game gets a section of eight zero options. The run's
// first load step writes them all, as SaveOptionsAllGames with zeros does;
// a later one (another archives folder) gives them only to games that have
// no section yet, so options saved since the run began are kept. One
// rewrite of the file.
IniWriteResult initialiseGameOptions(const QStringList& games, bool firstLoadStep, const QString& settingsFile);

// The game's saved options (0 for every missing key).
OptionValues readGameOptions(const QString& game, const QString& settingsFile);

// True for a game section that is the folder section "Path": the same name
// once the settings engine has trimmed and case-folded it ("path", " PATH\t").
bool sharesTheFolderSection(const QString& section);

// The game's screenshot: the first of game + ".bmp", ".gif", ".jpg", ".png",
// ".jpeg" in the folder that exists as an ordinary file; "" when none does.
QString findScreenshot(const QString& screenshotFolder, const QString& game);
