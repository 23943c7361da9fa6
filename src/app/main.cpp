#include "platform/PathRules.h"
#include "startup/FontPreload.h"
#include "startup/Main.h"
#include "startup/ProgramArguments.h"
#include "startup/WindowSystem.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    // --help, --version and refused options answer before any window system is touched.
    const ArgumentsReply reply = readProgramArguments(argc, argv);
    if (!reply.startWindow)
        return printReply(reply);

    std::unique_ptr<QApplication> app;
    // Declared after the application object, so that it ends first.
    FontPreload fonts;
    app = openWindowSystem(argc, argv);
    fonts.databaseMayBeRead();
    QApplication::setApplicationName(QStringLiteral("MARQUEE"));
    QApplication::setApplicationVersion(QStringLiteral(MARQUEE_VERSION));
    // Lets the desktop match the window to the menu entry marquee.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("marquee"));
    Modulo1::State state;
    return Modulo1::Main(state, Modulo2::executableFolder());
}
