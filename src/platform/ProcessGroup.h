#pragma once
// The emulator and every process it starts, as one unit that can be ended
// together: its own process group on POSIX systems, a job object on Windows.
// Ending only the emulator's own process would leave its helpers running (a
// program run through wine, a launcher script and its child).

#include <QtGlobal>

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

    // After the start: the group is the one of this process. Also for a
    // process this program did not start (an emulator of an earlier run).
    void adopt(qint64 processId);

    // Asks every process of the group to end (SIGTERM; on Windows, where a
    // program cannot be asked, this ends the job at once). False when there
    // is no group or the request could not be sent.
    bool terminate();

    // Ends every process of the group at once (SIGKILL, or the job's end).
    bool kill();

private:
    qint64 leader_ = 0;
#ifdef Q_OS_WIN
    void* job_ = nullptr;
    // The start that prepare() suspended (its PROCESS_INFORMATION), until adopt().
    void* suspendedStart_ = nullptr;
    void resumeSuspendedStart(qint64 processId);
#else
    bool signalGroup(int signalNumber);
#endif
};
