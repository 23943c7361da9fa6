#include "launch/EmulatorStart.h"

#include "launch/CommandLine.h"
#include "platform/FileNameResolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Only where a Windows program needs wine to run.
[[maybe_unused]] bool isWindowsProgram(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(2) == "MZ";
}

} // namespace

EmulatorStart prepareEmulatorStart(const QString& emulatorFolder, const QString& commandLine,
                                   const QString& winePath)
{
    EmulatorStart start;
    start.commandLine = commandLine;
    start.workingFolder = emulatorFolder;

    const QString emulator = Modulo2::resolvePath(emulatorFolder, kEmulatorFileName);
    const QFileInfo info(emulator);
    if (!info.exists()) {
        start.error = QStringLiteral("The emulator %1 was not found.").arg(QDir::toNativeSeparators(emulator));
        return start;
    }
    if (!info.isFile()) {
        start.error = QStringLiteral("The emulator %1 is not a file.").arg(QDir::toNativeSeparators(emulator));
        return start;
    }
    start.program = emulator;

#ifdef Q_OS_WIN
    Q_UNUSED(winePath);
#else
    QStringList arguments = splitCommandLine(commandLine);
    if (!arguments.isEmpty())
        arguments.removeFirst(); // the program's own name
    if (isWindowsProgram(emulator)) {
        const QString wine = winePath.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("wine")) : winePath;
        if (wine.isEmpty()) {
            start.error = QStringLiteral("The emulator %1 is a Windows program: running it here needs wine, "
                                         "and wine was not found on the PATH.")
                              .arg(emulator);
            return start;
        }
        start.program = wine;
        arguments.prepend(emulator);
    } else if (!info.isExecutable()) {
        start.error = QStringLiteral("The emulator %1 cannot be started: it is not an executable program "
                                     "(its execute permission is not set).")
                          .arg(emulator);
        return start;
    }
    start.arguments = arguments;
#endif
    start.ok = true;
    return start;
}
