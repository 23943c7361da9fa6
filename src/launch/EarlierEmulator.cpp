#include "launch/EarlierEmulator.h"

#include "launch/StagingRecord.h"
#include "platform/ProcessGroup.h"
#include "platform/ProcessProbe.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// Waits up to `milliseconds` for the group to be empty, looking every 50 ms
// (there is no event for the end of a process this program did not start).
bool waitForEnd(ProcessGroup& group, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (!group.hasMembers() || deadline.hasExpired())
            loop.quit();
    });
    look.start(50);
    if (group.hasMembers())
        loop.exec();
    return !group.hasMembers();
}

} // namespace

bool stopEarlierEmulator(const Modulo1::State& state, int graceMs)
{
    const std::optional<StagingRecord::Contents> record = StagingRecord::read(StagingRecord::pathFor(state));
    if (!record || record->processId <= 0 || !Modulo2::processIsRunning(record->processId))
        return true;
    // Only the very process that was recorded: never one that merely got the
    // number later, and none that cannot be told apart. The mark is read
    // again once the process is held, so that it cannot change in between.
    if (record->processMark.isEmpty())
        return false;
    ProcessGroup group;
    group.adopt(record->processId);
    if (Modulo2::processStartMark(record->processId) != record->processMark)
        return !Modulo2::processIsRunning(record->processId);
    if (group.terminate() && waitForEnd(group, graceMs))
        return true;
    group.kill();
    return waitForEnd(group, 2000);
}
