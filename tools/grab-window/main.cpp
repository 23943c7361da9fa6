// Saves a picture of one X window, named by its id (as xdotool prints it):
//   marquee-grab-window <window id> <output.png>
// The real-window check uses it under Xvfb, where no screenshot tool of the
// desktop is at hand.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // The window belongs to another program on the X server: grab it through X.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: marquee-grab-window <window id> <output.png>\n";
        return 2;
    }
    bool ok = false;
    const WId window = args.at(1).toULongLong(&ok, 0);
    if (!ok || window == 0) {
        err << "not a window id: " << args.at(1) << "\n";
        return 2;
    }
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
