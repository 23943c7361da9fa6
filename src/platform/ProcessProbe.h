#pragma once
// What the operating system can tell about another process by its identifier:
// whether it still runs, and a mark of when it started, so that a recorded
// identifier can be told from an unrelated process that was given the same
// number later. The one place that knows /proc, kill() and process handles.

#include <QString>
#include <QtGlobal>

namespace Modulo2 {

// True while a process of that identifier runs (a zombie counts as ended).
bool processIsRunning(qint64 processId);

// When the process started, with the boot on Linux ("" where that cannot be
// told).
QString processStartMark(qint64 processId);

// Where a running process comes from: its executable file and its working
// folder, where the operating system tells them. `known` is false where this
// platform cannot tell; where it can, a process whose details cannot be read
// (another user's) has them empty.
struct ProcessOrigin
{
    bool known = false;
    QString executable;
    QString workingFolder;
};
ProcessOrigin processOrigin(qint64 processId);

} // namespace Modulo2
