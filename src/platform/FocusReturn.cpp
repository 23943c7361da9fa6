#include "platform/FocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#ifdef MARQUEE_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

namespace Modulo2 {

namespace {
// Counts the windows shown and hidden: a give-back that was asked for before
// the last of them is moot (a window just shown takes the focus itself).
unsigned changes = 0;

bool isDialogOrBox(const QObject* object, const QWidget* home)
{
    if (!object->isWidgetType())
        return false;
    const auto* window = static_cast<const QWidget*>(object);
    const Qt::WindowType type = window->windowType();
    // Not menus, tooltips or the main window itself.
    return window->isWindow() && window != home && (type == Qt::Dialog || type == Qt::Tool || type == Qt::Window);
}
} // namespace

FocusReturn::FocusReturn(QWidget* home)
    : QObject(home)
    , home_(home)
{
    qApp->installEventFilter(this);
}

FocusReturn::~FocusReturn()
{
    qApp->removeEventFilter(this);
}

bool FocusReturn::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && isDialogOrBox(watched, home_)) {
        const unsigned asked = ++changes;
        if (type == QEvent::Hide) {
            // Once the window is gone and whatever closed it has run on.
            QTimer::singleShot(0, this, [this, asked] {
                if (asked == changes)
                    giveBack();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void FocusReturn::giveBack()
{
    QWidget* target = QApplication::activeModalWidget();
    if (!target || !target->isVisible())
        target = home_;
    // Asked for even when Qt believes the window active: it may not have
    // seen the focus go to another program's window yet.
    if (!target || !target->isVisible())
        return;
    if (QWindow* handle = target->windowHandle())
        handle->requestActivate();
    else
        target->activateWindow();
#ifdef MARQUEE_HAVE_XCB
    // Qt asks with the time of the last event it saw. When another program
    // (the emulator) took the focus after that, the X server ignores such a
    // request, and without a window manager nobody else asks: ask for now.
    // (Only on the X platform itself: others may answer for X as well.)
    auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
        ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
        : nullptr;
    if (x11 && x11->connection()) {
        xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(target->winId()),
                            XCB_CURRENT_TIME);
        xcb_flush(x11->connection());
    }
#endif
}

} // namespace Modulo2
