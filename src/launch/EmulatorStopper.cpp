/*
 * Asks the watched process group to end and kills it when a single-shot timer runs out, unless
 * watch() has stopped that timer first.
 */
#include "launch/EmulatorStopper.h"

#include "platform/ProcessGroup.h"

EmulatorStopper::EmulatorStopper(QObject* parent) : QObject(parent)
{
    killTimer_.setSingleShot(true);
    connect(&killTimer_, &QTimer::timeout, this, &EmulatorStopper::killNow);
}

void EmulatorStopper::watch(ProcessGroup* group)
{
    group_ = group;
    killTimer_.stop();
    // Not reset for nullptr, so stopRequested() still answers after the wait.
    if (group)
        requested_ = false;
}

void EmulatorStopper::stop()
{
    if (!group_ || requested_)
        return;
    requested_ = true;
    if (!group_->terminate()) {
        killNow();
        return;
    }
    killTimer_.start(graceMs_);
}

void EmulatorStopper::killNow()
{
    if (group_)
        group_->kill();
}
