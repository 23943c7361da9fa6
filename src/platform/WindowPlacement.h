#pragma once
// Where the program's windows open: centred on the screen's work area, the
// window's frame included, so that a caption bar added by the window system
// does not push the window off centre.

class QWidget;

namespace Modulo2 {

// Moves the top-level `window` so that its frame is centred on the work area
// of the screen it is on.
void centreOnScreen(QWidget* window);

} // namespace Modulo2
