#pragma once
// The launch log: one line on standard error when an emulator is started and
// one when it has ended, with what the clean-up did. It goes through the
// logging category "marquee.launch", on by default; QT_LOGGING_RULES turns
// it off ("marquee.launch=false"), as the tests do.

#include "platform/PlatformLog.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcLaunch)

struct CleanupResult;

// How an emulator's run ended.
struct EmulatorEnd
{
    enum class Kind { Exited, Signalled, FailedToStart };
    Kind kind = Kind::Exited;
    int code = 0;        // exit status, or the signal's number
    QString reason;      // why it could not be started
    bool stopped = false; // ended at the user's request
    QStringList leftRunning; // what the stop could not reach ("name (process N)")
};

// "start "Rage.exe puzzle -a" in /emu/: 2 files staged in /emu/PUZZLE/"
QString launchStartLine(const QString& commandLine, const QString& workingFolder, int filesStaged,
                        const QString& stagingFolder);

// "end "Rage.exe puzzle -a": exit status 0; 2 files removed; could not remove /emu/PUZZLE/A.ROM"
// (and, after a stop, "; could not stop wineserver (process 4242)")
QString launchEndLine(const QString& commandLine, const EmulatorEnd& end, const CleanupResult& cleanup);

// A folder-mode start: the emulator is not waited for.
QString launchDetachedLine(const QString& commandLine, const QString& workingFolder, bool started);

// Writes a line to the launch log, its control characters escaped.
void writeLaunchLog(const QString& line);
