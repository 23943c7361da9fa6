#pragma once
// The light look the windows were drawn for. Several of their texts have
// fixed colours (dark grey, blue, dark red); under a dark desktop theme or
// another widget style those would land on a dark background and could not
// be read. The three windows carry this palette themselves, so every fixed
// colour keeps the background it was chosen for, whatever the theme. Message
// boxes and tooltips, which fix no colour, follow the desktop.

#include <QPalette>

class QWidget;

namespace DesignedLook {

// Light grey windows and buttons, white fields, black text, blue selection.
const QPalette& palette();

// Gives `window` (and, through it, its controls) the designed palette.
void keep(QWidget* window);

} // namespace DesignedLook
