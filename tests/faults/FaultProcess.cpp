/*
 * Runs the child program and gathers its standard output as whole lines in one list, which the
 * waits and the kill refill, so the lines can still be read after the child has ended.
 */
#include "FaultProcess.h"

#include <QDeadlineTimer>

#include <csignal>
#include <sys/types.h>

FaultProcess::FaultProcess(const QStringList& arguments)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(faultChildPath(), arguments);
    process_.waitForStarted(30000);
}

FaultProcess::~FaultProcess()
{
    if (process_.state() != QProcess::NotRunning)
        kill(SIGKILL);
}

void FaultProcess::takeOutput()
{
    pending_ += process_.readAllStandardOutput();
    qsizetype end;
    // A read that stops at "sta" keeps it pending until "rted" and the line end arrive.
    while ((end = pending_.indexOf('\n')) >= 0) {
        lines_ << QString::fromUtf8(pending_.left(end));
        pending_.remove(0, end + 1);
    }
}

QString FaultProcess::waitForLine(const QString& prefix, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    qsizetype seen = 0;
    for (;;) {
        takeOutput();
        for (; seen < lines_.size(); ++seen)
            if (lines_[seen].startsWith(prefix))
                return lines_[seen];
        // Checked after the output was taken, so the last lines of an ended child are still found.
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
            return {};
        process_.waitForReadyRead(int(qBound(qint64(1), deadline.remainingTime(), qint64(1000))));
    }
}

void FaultProcess::kill(int signal)
{
    // An ended process has the id 0, and signalling 0 would strike the test's own process group.
    if (process_.state() != QProcess::NotRunning)
        ::kill(pid_t(process_.processId()), signal);
    process_.waitForFinished(30000);
    takeOutput();
}

bool FaultProcess::waitForExit(int timeoutMs)
{
    const bool ended = process_.waitForFinished(timeoutMs);
    takeOutput();
    return ended;
}

QString faultChildPath()
{
    return QStringLiteral(MARQUEE_FAULT_CHILD_PATH);
}
