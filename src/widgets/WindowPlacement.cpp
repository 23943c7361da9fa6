#include "widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QWidget>

#ifdef MARQUEE_HAVE_XCB
#include <xcb/xcb.h>

#include <array>
#endif

namespace Modulo2 {

QPoint centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return window->geometry().topLeft();
    QRect client(QPoint(0, 0), window->size());
    client.moveCenter(screen->availableGeometry().center());
    // A window's position is that of its frame: the frame goes where the
    // client area should be, less the frame's top and left edges (none until
    // a window manager has framed the window).
    const QPoint frameEdges = window->geometry().topLeft() - window->frameGeometry().topLeft();
    window->move(client.topLeft() - frameEdges);
    return client.topLeft();
}

#ifdef MARQUEE_HAVE_XCB
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return found;
}

} // namespace
#endif

void offerNoWindowButtons(QWidget* window)
{
#ifdef MARQUEE_HAVE_XCB
    // Qt already leaves minimise and maximise out of the Motif hints, which
    // most window managers follow; some (openbox) follow only the window's
    // type. A torn-off toolbar is the type that none gives those buttons;
    // a utility window, as Qt names a tool window, stays second choice.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const std::array<xcb_atom_t, 2> types{atom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                                          atom(connection, "_NET_WM_WINDOW_TYPE_UTILITY")};
    const xcb_atom_t property = atom(connection, "_NET_WM_WINDOW_TYPE");
    if (property == XCB_ATOM_NONE || types[0] == XCB_ATOM_NONE || types[1] == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), property,
                        XCB_ATOM_ATOM, 32, static_cast<uint32_t>(types.size()), types.data());
    xcb_flush(connection);
#else
    // Elsewhere the window's flags say it all.
    Q_UNUSED(window);
#endif
}

} // namespace Modulo2
