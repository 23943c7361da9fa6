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
#ifdef Q_OS_WIN
    // Started suspended and let go once it is in the job (adopt), so that
    // nothing it starts at once can escape the job. Whatever else the start
    // was given (its line, its window style) stays.
    auto previous = process.createProcessArgumentsModifier();
    process.setCreateProcessArgumentsModifier([this, previous](QProcess::CreateProcessArguments* args) {
        if (previous)
            previous(args);
        args->flags |= CREATE_SUSPENDED;
        suspendedStart_ = args->processInformation;
    });
#else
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
    if (!job_) {
        resumeSuspendedStart(processId);
        return;
    }
    HANDLE process = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(processId));
    if (process) {
        AssignProcessToJobObject(static_cast<HANDLE>(job_), process);
        CloseHandle(process);
    }
    resumeSuspendedStart(processId);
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

#ifdef Q_OS_WIN
void ProcessGroup::resumeSuspendedStart(qint64 processId)
{
    auto* started = static_cast<PROCESS_INFORMATION*>(suspendedStart_);
    suspendedStart_ = nullptr;
    if (started && started->dwProcessId == static_cast<DWORD>(processId))
        ResumeThread(started->hThread);
}
#endif
