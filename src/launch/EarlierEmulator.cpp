#include "launch/EarlierEmulator.h"

#include "launch/StagingRecord.h"
#include "platform/ProcessGroup.h"
#include "platform/ProcessProbe.h"

EarlierEmulator::EarlierEmulator(QObject* parent) : QObject(parent)
{
    // Queued: the stopper may be over within stop() already.
    connect(
        &stopper_, &EmulatorStopper::over, this,
        [this] {
            const bool stopped = group_ && !group_->hasMembers();
            stopper_.watch(nullptr);
            group_.reset();
            emit ended(stopped);
        },
        Qt::QueuedConnection);
}

EarlierEmulator::~EarlierEmulator()
{
    stopper_.watch(nullptr);
}

void EarlierEmulator::endLater(bool stopped)
{
    QMetaObject::invokeMethod(this, [this, stopped] { emit ended(stopped); }, Qt::QueuedConnection);
}

void EarlierEmulator::stop(const Modulo1::State& state, int graceMs)
{
    stopper_.watch(nullptr);
    group_.reset();
    const std::optional<StagingRecord::Contents> record = StagingRecord::read(StagingRecord::pathFor(state));
    if (!record || record->processId <= 0 || !Modulo2::processIsRunning(record->processId)) {
        endLater(true);
        return;
    }
    // Only the very process that was recorded: never one that merely got the
    // number later, and none that cannot be told apart. The mark is read
    // again once the process is held, so that it cannot change in between.
    if (record->processMark.isEmpty()) {
        endLater(false);
        return;
    }
    group_ = std::make_unique<ProcessGroup>();
    group_->adopt(record->processId);
    if (Modulo2::processStartMark(record->processId) != record->processMark) {
        endLater(!Modulo2::processIsRunning(record->processId));
        group_.reset();
        return;
    }
    stopper_.setGraceMs(graceMs);
    stopper_.watch(group_.get());
    stopper_.leaderEnded();
    if (!stopper_.isOver() && !stopper_.stop() && !stopper_.isOver()) {
        // Neither a terminate nor a kill reached it: it runs on.
        stopper_.watch(nullptr);
        group_.reset();
        endLater(false);
    }
}
