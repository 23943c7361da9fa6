#pragma once
// Where and how the program's fixed windows open: the window itself (its
// client area, without the frame a window manager adds) centred on the
// screen's work area, and a frame without minimise or maximise buttons.

class QPoint;
class QWidget;

namespace Modulo2 {

// Moves the top-level `window` so that its client area is centred on the
// work area of the screen it is on; a frame already known is allowed for.
// Gives the client area's new top-left corner.
QPoint centreOnScreen(QWidget* window);

// Asks the window system for a frame without minimise and maximise buttons.
// Call it from the window's show event, before the window is mapped: window
// managers read these hints when they first frame a window.
void offerNoWindowButtons(QWidget* window);

} // namespace Modulo2
