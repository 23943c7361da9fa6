#include "launch/EarlierEmulator.h"

#include "launch/StagingManifest.h"
#include "platform/ProcessGroup.h"
#include "platform/ProcessProbe.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// Waits up to `milliseconds` for the process to end, looking every 50 ms.
bool waitForEnd(qint64 processId, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (!Modulo2::processIsRunning(processId) || deadline.hasExpired())
            loop.quit();
    });
    look.start(50);
    if (Modulo2::processIsRunning(processId))
        loop.exec();
    return !Modulo2::processIsRunning(processId);
}

} // namespace

bool stopEarlierEmulator(const Modulo1::State& state, int graceMs)
{
    const std::optional<StagingManifest::Contents> record = StagingManifest::read(StagingManifest::pathFor(state));
    if (!record || record->processId <= 0 || !Modulo2::processIsRunning(record->processId))
        return true;
    // Only the very process that was recorded: never one that merely got the
    // number later, and none that cannot be told apart.
    if (record->processMark.isEmpty() || Modulo2::processStartMark(record->processId) != record->processMark)
        return false;
    ProcessGroup group;
    group.adopt(record->processId);
    if (group.terminate() && waitForEnd(record->processId, graceMs))
        return true;
    group.kill();
    return waitForEnd(record->processId, 2000);
}
