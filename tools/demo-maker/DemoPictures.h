#pragma once
// Title-screen pictures for the demo's games, drawn in code so that the demo
// needs no picture files of its own.

#include <QImage>
#include <QString>

namespace DemoPictures {

// A 320x240 title screen for the game: its name on a backdrop whose colours
// and shapes follow from the name, so each game looks different.
QImage titleScreen(const QString& gameName);

} // namespace DemoPictures
