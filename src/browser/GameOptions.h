#pragma once
// Reading and saving a game's options in the settings file.

#include "browser/OptionValues.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace Modulo1 {

// Value text: the number at the start of the text (0 when there is none),
// brought to a 16-bit integer, a half going to the even neighbour.
std::int16_t optionValueFromText(const QString& text);
// Decimal text without blanks.
QString optionValueText(std::int16_t value);

// The eight values as texts in the value order: ScanLines, NoSound, FM,
// Joystick, Sync, Frame, Rotate, VideoMode.
QStringList valuesInValueOrder(const OptionValues& values);
OptionValues fromValueOrder(const QStringList& values);

// The game's saved options (0 for every missing key).
OptionValues readGameOptions(const QString& game, const QString& settingsFile);

// Saves eight value texts (value order) into one section.
void SaveOptionsGame(const QString& section, const QStringList& values, const QString& settingsFile);

// Saves eight value texts (value order) for every game of the list, with one
// rewrite of the file: whole sections when `firstRun`, else key by key.
void SaveOptionsAllGames(const QStringList& games, const QStringList& values, bool firstRun,
                         const QString& settingsFile);

// The game's screenshot: the first of game + ".bmp", ".gif", ".jpg" in the
// folder that exists as an ordinary file; "" when none does.
QString findScreenshot(const QString& screenshotFolder, const QString& game);

} // namespace Modulo1
