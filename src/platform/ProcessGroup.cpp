#include "platform/ProcessGroup.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <signal.h>
#include <unistd.h>
#endif

ProcessGroup::ProcessGroup()
{
#ifdef Q_OS_WIN
    // Every process the emulator starts joins its job as well.
    job_ = CreateJobObjectW(nullptr, nullptr);
#endif
}

ProcessGroup::~ProcessGroup()
{
#ifdef Q_OS_WIN
    if (job_)
        CloseHandle(static_cast<HANDLE>(job_));
#endif
}

void ProcessGroup::prepare([[maybe_unused]] QProcess& process)
{
#ifndef Q_OS_WIN
    // In the child, between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
}

void ProcessGroup::adopt(qint64 processId)
{
    leader_ = processId;
    if (processId <= 0)
        return;
#ifdef Q_OS_WIN
    if (!job_)
        return;
    HANDLE process = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(processId));
    if (process) {
        AssignProcessToJobObject(static_cast<HANDLE>(job_), process);
        CloseHandle(process);
    }
#else
    // Also from this side, so that the group exists whichever side runs first.
    ::setpgid(static_cast<pid_t>(processId), static_cast<pid_t>(processId));
#endif
}

bool ProcessGroup::terminate()
{
#ifdef Q_OS_WIN
    return kill();
#else
    return signalGroup(SIGTERM);
#endif
}

bool ProcessGroup::kill()
{
    if (leader_ <= 0)
        return false;
#ifdef Q_OS_WIN
    return job_ && TerminateJobObject(static_cast<HANDLE>(job_), 1);
#else
    return signalGroup(SIGKILL);
#endif
}

#ifndef Q_OS_WIN
bool ProcessGroup::signalGroup(int signalNumber)
{
    if (leader_ <= 0)
        return false;
    if (::kill(-static_cast<pid_t>(leader_), signalNumber) == 0)
        return true;
    // A process that leads no group (started before groups were made): itself alone.
    return errno == ESRCH && ::kill(static_cast<pid_t>(leader_), signalNumber) == 0;
}
#endif
