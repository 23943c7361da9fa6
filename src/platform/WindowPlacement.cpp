#include "platform/WindowPlacement.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace Modulo2 {

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    // Before the window system has framed the window the frame is the window.
    QRect frame(QPoint(0, 0), window->frameGeometry().size());
    frame.moveCenter(screen->availableGeometry().center());
    // A window's position is that of its frame.
    window->move(frame.topLeft());
}

} // namespace Modulo2
