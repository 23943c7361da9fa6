// Creates the demo collection beside the front end's executable, once:
//   marquee-demo-maker <program folder> <stand-in emulator binary>
// A second run leaves everything as it is and only refreshes "Rage.exe".

#include "DemoCollection.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // The pictures' titles need fonts, and fonts need a GUI application; the
    // offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: marquee-demo-maker <program folder> <stand-in emulator binary>\n";
        return 2;
    }
    DemoCollection demo(QDir(args.at(1)).absolutePath());
    QString error;
    if (!demo.create(QFileInfo(args.at(2)).absoluteFilePath(), &error)) {
        err << "demo collection: " << error << "\n";
        return 1;
    }
    if (demo.written().isEmpty())
        out << "demo collection: up to date\n";
    else
        out << "demo collection: wrote " << demo.written().size() << " files and folders\n";
    return 0;
}
