/*
 * Words the launch log's start and end lines and writes them out. The builders only return text,
 * sharing the small helpers for quotes, counts and paths; nothing reaches the log until a caller
 * hands the finished line to writeLaunchLog.
 */
#include "launch/LaunchLog.h"

#include "launch/StagingCleanup.h"

#include <QDir>

Q_LOGGING_CATEGORY(lcLaunch, "marquee.launch")

namespace {

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString files(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString launchStartLine(const QString& commandLine, const QString& workingFolder, int filesStaged,
                        const QString& stagingFolder)
{
    // One arg() call fills all four places in a single pass; with chained calls, a "%2" inside a
    // command line or folder name would be taken for a placeholder.
    return QStringLiteral("start %1 in %2: %3 staged in %4")
        .arg(quoted(commandLine), native(workingFolder), files(filesStaged), native(stagingFolder));
}

QString launchEndLine(const QString& commandLine, const EmulatorEnd& end, const CleanupResult& cleanup)
{
    QString how;
    switch (end.kind) {
    case EmulatorEnd::Kind::Exited: how = QStringLiteral("exit status %1").arg(end.code); break;
    case EmulatorEnd::Kind::Signalled: how = QStringLiteral("ended by signal %1").arg(end.code); break;
    case EmulatorEnd::Kind::FailedToStart: how = QStringLiteral("could not be started (%1)").arg(end.reason); break;
    }
    // Added after the switch, so it can follow whichever ending was chosen: "ended by signal 15,
    // stopped from MARQUEE".
    if (end.stopped)
        how += QStringLiteral(", stopped from MARQUEE");
    QString line = QStringLiteral("end %1: %2; %3 removed").arg(quoted(commandLine), how, files(cleanup.filesDeleted));
    if (!cleanup.notDeleted.isEmpty()) {
        QStringList paths;
        for (const QString& path : cleanup.notDeleted)
            paths << native(path);
        line += QStringLiteral("; could not remove %1").arg(paths.join(QStringLiteral(", ")));
    }
    if (!end.leftRunning.isEmpty())
        line += QStringLiteral("; could not stop %1").arg(end.leftRunning.join(QStringLiteral(", ")));
    return line;
}

QString launchDetachedLine(const QString& commandLine, const QString& workingFolder, bool started)
{
    return QStringLiteral("start %1 in %2: %3")
        .arg(quoted(commandLine), native(workingFolder),
             started ? QStringLiteral("not waited for") : QStringLiteral("could not be started"));
}

void writeLaunchLog(const QString& line)
{
    // noquote() keeps Qt from wrapping the line in quotes and escaping the ones it already holds;
    // control characters are escaped first, so a line break in a name can't split the entry.
    qCInfo(lcLaunch).noquote() << escapedForLog(line);
}
