#include "platform/ProcessGroup.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <signal.h>
#include <unistd.h>
#endif

#ifdef Q_OS_LINUX
#include <QByteArray>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Older C libraries lack the wrappers; the system call numbers are the same
// on every Linux architecture but alpha.
#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif
#ifndef SYS_pidfd_send_signal
#define SYS_pidfd_send_signal 424
#endif
#endif

#ifdef Q_OS_LINUX
namespace {

int openProcessDescriptor(pid_t processId)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, processId, 0));
}

int sendThrough(int descriptor, int signalNumber)
{
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, descriptor, signalNumber, nullptr, 0));
}

// True until the process behind the descriptor has been reaped (a zombie
// still counts: its number is not free yet).
bool unreaped(int descriptor)
{
    return descriptor >= 0 && (sendThrough(descriptor, 0) == 0 || errno == EPERM);
}

struct ProcStat
{
    bool read = false;
    char state = '?';
    pid_t parent = 0;
    pid_t group = 0;
    QByteArray name;
};

ProcStat readStat(pid_t processId)
{
    ProcStat stat;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(processId));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return stat;
    char buffer[1024];
    const ssize_t size = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (size <= 0)
        return stat;
    const QByteArray text(buffer, size);
    // The command name may itself hold blanks and parentheses.
    const qsizetype nameStart = text.indexOf('(');
    const qsizetype nameEnd = text.lastIndexOf(')');
    if (nameStart < 0 || nameEnd < nameStart)
        return stat;
    const QList<QByteArray> fields = text.mid(nameEnd + 2).split(' ');
    if (fields.size() < 3 || fields[0].isEmpty())
        return stat;
    stat.read = true;
    stat.name = text.mid(nameStart + 1, nameEnd - nameStart - 1);
    stat.state = fields[0][0];
    stat.parent = static_cast<pid_t>(fields[1].toInt());
    stat.group = static_cast<pid_t>(fields[2].toInt());
    return stat;
}

struct Tracked
{
    pid_t pid = 0;
    int fd = -1;
    QByteArray name;
};

} // namespace

struct ProcessGroup::Members
{
    int leaderFd = -1;
    std::vector<Tracked> inGroup;   // stayed in the group after the leader
    std::vector<Tracked> outside;   // started from the group, then left it

    ~Members()
    {
        if (leaderFd >= 0)
            ::close(leaderFd);
        for (const Tracked& t : inGroup)
            ::close(t.fd);
        for (const Tracked& t : outside)
            ::close(t.fd);
    }

    bool known(pid_t pid, pid_t leader) const
    {
        if (pid == leader)
            return true;
        for (const Tracked& t : inGroup)
            if (t.pid == pid)
                return true;
        for (const Tracked& t : outside)
            if (t.pid == pid)
                return true;
        return false;
    }

    static void dropEnded(std::vector<Tracked>& list)
    {
        std::erase_if(list, [](const Tracked& t) {
            if (unreaped(t.fd) && readStat(t.pid).state != 'Z')
                return false;
            ::close(t.fd);
            return true;
        });
    }

    // While this holds, the group's number is still the group's: the leader
    // is unreaped, or a process confirmed in the group still runs there.
    bool groupNumberHeld(pid_t group) const
    {
        if (unreaped(leaderFd))
            return true;
        for (const Tracked& t : inGroup)
            if (unreaped(t.fd) && readStat(t.pid).group == group)
                return true;
        return false;
    }

    // Looks for new processes of the group, and for processes that the group
    // (or one that left it) started in another group.
    void refresh(pid_t leader)
    {
        dropEnded(inGroup);
        dropEnded(outside);
        if (leaderFd < 0 || !groupNumberHeld(leader))
            return;
        const std::size_t oldInGroup = inGroup.size();
        const std::size_t oldOutside = outside.size();
        DIR* proc = ::opendir("/proc");
        if (!proc)
            return;
        while (const dirent* entry = ::readdir(proc)) {
            char* end = nullptr;
            const long number = std::strtol(entry->d_name, &end, 10);
            if (number <= 0 || *end != '\0' || known(static_cast<pid_t>(number), leader))
                continue;
            const pid_t pid = static_cast<pid_t>(number);
            const ProcStat first = readStat(pid);
            if (!first.read || first.state == 'Z')
                continue;
            const bool inTheGroup = first.group == leader;
            if (!inTheGroup && !known(first.parent, leader))
                continue;
            const int fd = openProcessDescriptor(pid);
            if (fd < 0)
                continue;
            // Read again through the descriptor's lifetime: a process that
            // still runs after this second look is the one that was read.
            const ProcStat again = readStat(pid);
            const bool same = again.read && again.group == first.group && again.parent == first.parent
                && unreaped(fd);
            if (!same) {
                ::close(fd);
                continue;
            }
            (inTheGroup ? inGroup : outside).push_back({pid, fd, again.name});
        }
        ::closedir(proc);
        // Only what was found while the number stayed the group's is kept.
        if (!groupNumberHeld(leader)) {
            for (std::size_t i = oldInGroup; i < inGroup.size(); ++i)
                ::close(inGroup[i].fd);
            for (std::size_t i = oldOutside; i < outside.size(); ++i)
                ::close(outside[i].fd);
            inGroup.resize(oldInGroup);
            outside.resize(oldOutside);
        }
    }
};
#else
struct ProcessGroup::Members
{
};
#endif

ProcessGroup::ProcessGroup() : members_(std::make_unique<Members>())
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
#ifdef Q_OS_LINUX
    if (members_->leaderFd >= 0)
        ::close(members_->leaderFd);
    members_->leaderFd = openProcessDescriptor(static_cast<pid_t>(processId));
#endif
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

bool ProcessGroup::hasMembers()
{
    if (leader_ <= 0)
        return false;
#ifdef Q_OS_WIN
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    if (!job_ || !QueryInformationJobObject(static_cast<HANDLE>(job_), JobObjectBasicAccountingInformation, &info,
                                            sizeof info, nullptr))
        return false;
    return info.ActiveProcesses > 0;
#elif defined(Q_OS_LINUX)
    Members& m = *members_;
    if (m.leaderFd < 0) // no process descriptors here: the group's number is all there is
        return ::kill(-static_cast<pid_t>(leader_), 0) == 0 || errno == EPERM;
    m.refresh(static_cast<pid_t>(leader_));
    if (unreaped(m.leaderFd) && readStat(static_cast<pid_t>(leader_)).state != 'Z')
        return true;
    return !m.inGroup.empty();
#else
    return ::kill(-static_cast<pid_t>(leader_), 0) == 0 || errno == EPERM;
#endif
}

QStringList ProcessGroup::outsiders()
{
    QStringList names;
#ifdef Q_OS_LINUX
    Members& m = *members_;
    m.refresh(static_cast<pid_t>(leader_));
    for (const Tracked& t : m.outside)
        names << QStringLiteral("%1 (process %2)").arg(QString::fromLocal8Bit(t.name)).arg(t.pid);
#endif
    return names;
}

#ifndef Q_OS_WIN
bool ProcessGroup::signalGroup(int signalNumber)
{
    if (leader_ <= 0)
        return false;
    const pid_t group = static_cast<pid_t>(leader_);
#ifdef Q_OS_LINUX
    Members& m = *members_;
    if (m.leaderFd >= 0) {
        // Who left the group is seen best now, while their parents still run.
        m.refresh(group);
        if (unreaped(m.leaderFd)) {
            if (::kill(-group, signalNumber) == 0)
                return true;
            // A leader that leads no group (it left it, or was started before
            // groups were made): itself alone, through its descriptor.
            return sendThrough(m.leaderFd, signalNumber) == 0;
        }
        bool reached = false;
        for (const Tracked& t : m.inGroup)
            reached = sendThrough(t.fd, signalNumber) == 0 || reached;
        return reached;
    }
#endif
    // Without process descriptors: the group's number alone, never a lone
    // process number that may have been given to another process.
    return ::kill(-group, signalNumber) == 0;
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
