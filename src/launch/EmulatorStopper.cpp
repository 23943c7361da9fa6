#include "launch/EmulatorStopper.h"

#include "platform/ProcessGroup.h"

EmulatorStopper::EmulatorStopper(QObject* parent) : QObject(parent)
{
    killTimer_.setSingleShot(true);
    connect(&killTimer_, &QTimer::timeout, this, &EmulatorStopper::killNow);
    lookTimer_.setInterval(kGroupLookMs);
    connect(&lookTimer_, &QTimer::timeout, this, &EmulatorStopper::look);
}

void EmulatorStopper::watch(ProcessGroup* group)
{
    group_ = group;
    killTimer_.stop();
    lookTimer_.stop();
    leaderEnded_ = false;
    killed_ = false;
    over_ = false;
    if (group) {
        requested_ = false;
        leftRunning_.clear();
    }
}

void EmulatorStopper::leaderEnded()
{
    if (!group_ || leaderEnded_)
        return;
    leaderEnded_ = true;
    if (!group_->hasMembers()) {
        finish();
        return;
    }
    lookTimer_.start();
}

bool EmulatorStopper::stop()
{
    if (!canStop())
        return false;
    if (requested_)
        return true;
    // A terminate that reaches nothing may still leave a kill that does (a
    // process this user may not ask, but may end).
    if (!group_->terminate() && !group_->kill()) {
        if (leaderEnded_ && !group_->hasMembers())
            finish();
        return false;
    }
    requested_ = true;
    killTimer_.start(graceMs_);
    return true;
}

void EmulatorStopper::killNow()
{
    if (!group_ || over_)
        return;
    group_->kill();
    killed_ = true;
    settle_.setRemainingTime(kKillSettleMs);
    if (leaderEnded_)
        look();
}

void EmulatorStopper::look()
{
    if (!group_ || over_)
        return;
    if (!group_->hasMembers() || (killed_ && settle_.hasExpired()))
        finish();
}

void EmulatorStopper::finish()
{
    over_ = true;
    killTimer_.stop();
    lookTimer_.stop();
    if (requested_ && group_) {
        leftRunning_ = group_->outsiders();
        // Still there after the kill: a process the system keeps (one stuck
        // in the kernel), or one of another user.
        if (group_->hasMembers())
            leftRunning_.prepend(QStringLiteral("its process group %1").arg(group_->leader()));
    }
    emit over();
}
