/*
 * Runs the fault child with a mark in its environment and follows both its output and its
 * descendants. takeOutput() moves standard output through pending_ into lines_; waitForLine(),
 * kill() and waitForExit() call it, so lines() is only as fresh as the last such call. family()
 * finds marked processes under /proc and remembers them in seen_, which lets waitForFamilyGone()
 * wait beyond the end of the child itself.
 */
#include "FaultProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

#include <atomic>

#include <csignal>
#include <sys/types.h>

namespace {

constexpr char kFamilyVariable[] = "MARQUEE_FAULT_FAMILY";

} // namespace

FaultProcess::FaultProcess(const QStringList& arguments)
{
    static std::atomic<int> children{0};
    // The second child of test process 4711 gets "4711-2", so neither another child nor a test
    // program running alongside shares the mark.
    const QByteArray mark = QByteArray::number(QCoreApplication::applicationPid()) + '-'
        + QByteArray::number(++children);
    familyMark_ = QByteArray(kFamilyVariable) + '=' + mark;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kFamilyVariable), QString::fromLatin1(mark));
    process_.setProcessEnvironment(environment);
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
    // Text after the last newline stays in pending_: "star" and then "ted\ndone" give the line
    // "started" and leave "done".
    while ((end = pending_.indexOf('\n')) >= 0) {
        lines_ << QString::fromUtf8(pending_.left(end));
        pending_.remove(0, end + 1);
    }
}

QString FaultProcess::waitForLine(const QString& prefix, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Starts from the first line at every call, so a line that came before the call is found too.
    qsizetype seen = 0;
    for (;;) {
        takeOutput();
        for (; seen < lines_.size(); ++seen)
            if (lines_[seen].startsWith(prefix))
                return lines_[seen];
        // Tested after the search, so lines that came in with the child's end are still looked at.
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
            return {};
        process_.waitForReadyRead(int(qBound(qint64(1), deadline.remainingTime(), qint64(1000))));
    }
}

void FaultProcess::kill(int signal)
{
    // An ended process has the identifier 0 here, and ::kill(0, ...) would signal the test's own
    // process group.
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

QList<qint64> FaultProcess::family() const
{
    QList<qint64> found;
#ifdef Q_OS_LINUX
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 id = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(entry));
        if (!environment.open(QIODevice::ReadOnly))
            continue;
        // Whole entries are compared, so a mark ending in 4711-1 does not match one ending in
        // 4711-12.
        if (environment.readAll().split('\0').contains(familyMark_)) {
            found << id;
            if (!seen_.contains(id))
                seen_.insert(id, SeenProcess(id));
        }
    }
    // A process that is ending shows an empty environment while it still
    // closes its files (and lets go of their locks): it is of the family
    // until it has ended (a zombie has).
    for (auto process = seen_.cbegin(); process != seen_.cend(); ++process) {
        if (!found.contains(process.key()) && process->running())
            found << process.key();
    }
#endif
    return found;
}

bool FaultProcess::waitForFamilyGone(int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    // Elsewhere than on Linux family() is empty and this returns true at once.
    while (!family().isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

QString faultChildPath()
{
    return QStringLiteral(MARQUEE_FAULT_CHILD_PATH);
}
