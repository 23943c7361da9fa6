#include "launch/EarlierEmulator.h"

#include "launch/StagingRecord.h"
#include "platform/ProcessGroup.h"
#include "platform/ProcessProbe.h"

EarlierEmulator::EarlierEmulator(QObject* parent) : QObject(parent)
{
    lookTimer_.setInterval(kLookMs);
    connect(&lookTimer_, &QTimer::timeout, this, &EarlierEmulator::look);
}

EarlierEmulator::~EarlierEmulator() = default;

void EarlierEmulator::endLater(bool stopped)
{
    QMetaObject::invokeMethod(this, [this, stopped] { emit ended(stopped); }, Qt::QueuedConnection);
}

void EarlierEmulator::stop(const Modulo1::State& state, int graceMs)
{
    lookTimer_.stop();
    group_.reset();
    killed_ = false;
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
    if (!group_->terminate()) {
        killed_ = true;
        group_->kill();
        deadline_.setRemainingTime(kKillSettleMs);
    } else {
        deadline_.setRemainingTime(graceMs);
    }
    lookTimer_.start();
}

void EarlierEmulator::look()
{
    if (!group_)
        return;
    if (group_->hasMembers() && !deadline_.hasExpired())
        return;
    if (group_->hasMembers() && !killed_) {
        killed_ = true;
        group_->kill();
        deadline_.setRemainingTime(kKillSettleMs);
        return;
    }
    lookTimer_.stop();
    const bool stopped = !group_->hasMembers();
    group_.reset();
    emit ended(stopped);
}
