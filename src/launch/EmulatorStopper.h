#pragma once
// Stops a running emulator at the user's request: asks its whole process
// group to end, and ends it by force when it is still there after a grace
// period. The wait for the emulator goes on as usual; its end, by itself or
// by the stop, is what lets the clean-up run.

#include <QObject>
#include <QTimer>

class ProcessGroup;

class EmulatorStopper : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultGraceMs = 3000;

    explicit EmulatorStopper(QObject* parent = nullptr);

    // How long a stopped emulator may take to end before it is killed.
    void setGraceMs(int milliseconds) { graceMs_ = milliseconds; }
    int graceMs() const { return graceMs_; }

    // The group of the emulator now being waited for; nullptr when none.
    void watch(ProcessGroup* group);

    // True when an emulator is being waited for.
    bool canStop() const { return group_ != nullptr; }

    // Asks the emulator's group to end; kills it after the grace period.
    // Does nothing when no emulator is waited for or a stop is under way.
    void stop();

    // True when the emulator now (or last) waited for was stopped here.
    bool stopRequested() const { return requested_; }

private:
    void killNow();

    ProcessGroup* group_ = nullptr;
    QTimer killTimer_;
    int graceMs_ = kDefaultGraceMs;
    bool requested_ = false;
};
