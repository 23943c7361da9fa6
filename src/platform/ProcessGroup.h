#pragma once
// The emulator and every process it starts, as one unit that can be ended
// together: its own process group on POSIX systems, a job object on Windows.
// Ending only the emulator's own process would leave its helpers running (a
// program run through wine, a launcher script and its child).
//
// A signal reaches only processes that are still the ones started here. On
// Linux the leader is held by a process descriptor (pidfd) taken right after
// its start: once it has ended and been reaped, its number may be given to
// an unrelated process, which the descriptor never reaches. The group is
// signalled as a whole only while its leader is unreaped (the group's number
// cannot be reused meanwhile); after that, each process that stayed in the
// group is reached through a descriptor of its own, taken while the group's
// number was known to be still in use by the group.
//
// A process that left the group (a new session with setsid, as a wine
// server does) cannot be reached by the group's signal: it is named by
// outsiders() so that the user can be told.

#include <QStringList>
#include <QtGlobal>

#include <memory>

class QProcess;

class ProcessGroup
{
public:
    ProcessGroup();
    ~ProcessGroup();
    ProcessGroup(const ProcessGroup&) = delete;
    ProcessGroup& operator=(const ProcessGroup&) = delete;

    // Before the start: the process will lead a group of its own. On Windows
    // it starts suspended, and adopt() must follow a successful start.
    void prepare(QProcess& process);

    // After the start, before any event is handled (so before the process
    // can have been reaped): the group is the one of this process. Also for
    // a process this program did not start (an emulator of an earlier run);
    // the caller then checks that the process is still the one it means
    // (isStillLeader).
    void adopt(qint64 processId);
    qint64 leader() const { return leader_; }

    // Asks every process of the group to end (SIGTERM; on Windows, where a
    // program cannot be asked, this ends the job at once). False when no
    // process of the group was left to reach.
    bool terminate();

    // Ends every process of the group at once (SIGKILL, or the job's end).
    // False when no process of the group was left to reach.
    bool kill();

    // True while the leader runs, or any process that stayed in its group.
    bool hasMembers();

    // Processes the group started that left it and still run, each as
    // "name (process N)": a stop cannot reach them.
    QStringList outsiders();

private:
    qint64 leader_ = 0;
    struct Members;
    std::unique_ptr<Members> members_;
#ifdef Q_OS_WIN
    void* job_ = nullptr;
    // The start that prepare() suspended (its PROCESS_INFORMATION), until adopt().
    void* suspendedStart_ = nullptr;
    void resumeSuspendedStart(qint64 processId);
#else
    bool signalGroup(int signalNumber);
#endif
};
