// Saves a picture of one window of another program:
//   marquee-grab-window <window> <output.png>
// The real-window checks use it under Xvfb, where no screenshot tool of the
// desktop is at hand. On X the window is named by its id (as xdotool prints
// it); on Windows (and under Wine) by its title.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

int main(int argc, char* argv[])
{
#ifndef Q_OS_WIN
    // The window belongs to another program on the X server: grab it through X.
    qputenv("QT_QPA_PLATFORM", "xcb");
#endif
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: marquee-grab-window <window> <output.png>\n";
        return 2;
    }
#ifdef Q_OS_WIN
    const WId window = WId(FindWindowW(nullptr, reinterpret_cast<const wchar_t*>(args.at(1).utf16())));
    if (window == 0) {
        err << "no window titled " << args.at(1) << "\n";
        return 2;
    }
#else
    bool ok = false;
    const WId window = args.at(1).toULongLong(&ok, 0);
    if (!ok || window == 0) {
        err << "not a window id: " << args.at(1) << "\n";
        return 2;
    }
#endif
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap picture = screen ? screen->grabWindow(window) : QPixmap();
    if (picture.isNull()) {
        err << "cannot grab the window " << args.at(1) << "\n";
        return 1;
    }
    if (!picture.save(args.at(2), "PNG")) {
        err << "cannot write " << args.at(2) << "\n";
        return 1;
    }
    return 0;
}
