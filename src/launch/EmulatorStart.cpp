/*
 * Checks that the emulator is there and can be run, then fills in the program, arguments and
 * working folder for starting it; it starts nothing itself. Where the system takes a whole command
 * line, that line is passed on uncut. Elsewhere it is split, and a Windows program is handed to
 * wine. Each failed check returns at once with its cause and a message for the user.
 */
#include "launch/EmulatorStart.h"

#include "launch/CommandLine.h"
#include "platform/FileNameResolver.h"
#include "platform/ProgramStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Where a Windows program needs wine to run.
bool isWindowsProgram(const QString& path)
{
    // A file that cannot be opened, or is shorter than two bytes, counts as not Windows and goes
    // on to the execute permission check.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(2) == "MZ";
}

} // namespace

OutcomeOf<EmulatorStart> prepareEmulatorStart(const QString& emulatorFolder, const QString& commandLine,
                                              const QString& winePath)
{
    EmulatorStart start;
    start.commandLine = commandLine;
    start.workingFolder = emulatorFolder;

    const QString emulator = Modulo2::resolvePath(emulatorFolder, kEmulatorFileName);
    const QFileInfo info(emulator);
    if (!info.exists()) {
        return Outcome::failed(Outcome::Cause::Missing,
                               QStringLiteral("The emulator %1 was not found.").arg(QDir::toNativeSeparators(emulator)));
    }
    if (!info.isFile()) {
        return Outcome::failed(Outcome::Cause::NotRegular,
                               QStringLiteral("The emulator %1 is not a file.").arg(QDir::toNativeSeparators(emulator)));
    }
    start.program = emulator;

    // The line goes to the system as it stands; no splitting, no wine.
    if (Modulo2::programsTakeWholeCommandLine())
        return start;

    QStringList arguments = splitCommandLine(commandLine);
    if (!arguments.isEmpty())
        arguments.removeFirst(); // the program's own name
    if (isWindowsProgram(emulator)) {
        // A given winePath is taken as it is; the PATH is searched just when it is empty.
        const QString wine = winePath.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("wine")) : winePath;
        if (wine.isEmpty()) {
            return Outcome::failed(Outcome::Cause::Unavailable,
                                   QStringLiteral("The emulator %1 is a Windows program: running it here needs wine, "
                                                  "and wine was not found on the PATH.")
                                       .arg(emulator));
        }
        start.program = wine;
        // wine expects the program to run as its first argument: a line with the game pac and the
        // switch -x gives the emulator's path, pac, -x. The emulator needs no execute permission
        // on this branch.
        arguments.prepend(emulator);
    } else if (!info.isExecutable()) {
        return Outcome::failed(Outcome::Cause::Refused,
                               QStringLiteral("The emulator %1 cannot be started: it is not an executable program "
                                              "(its execute permission is not set).")
                                   .arg(emulator));
    }
    start.arguments = arguments;
    return start;
}
