// The demo's visible stand-in for the emulator, installed as "Rage.exe" in the
// demo collection's emulator folder. It shows the game it was started for, the
// switches it was given and the files that the front end staged for it, then
// closes on a key press, a click, or after a few seconds.
//
// MARQUEE_DEMO_SECONDS sets how long it stays open (default 6).
// MARQUEE_DEMO_RECORD names a file that receives what it saw, for scripted checks.

#include "StandInWindow.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst();

    const StandInReport report = StandInReport::collect(arguments, QDir::currentPath());
    const QString recordPath = qEnvironmentVariable("MARQUEE_DEMO_RECORD");
    if (!recordPath.isEmpty())
        report.writeTo(recordPath);

    bool secondsOk = false;
    int seconds = qEnvironmentVariableIntValue("MARQUEE_DEMO_SECONDS", &secondsOk);
    if (!secondsOk || seconds <= 0 || seconds > 600)
        seconds = 6;

    StandInWindow window(report, seconds);
    window.show();
    // A started game comes to the front and takes the keyboard.
    window.raise();
    window.activateWindow();
    return app.exec();
}
