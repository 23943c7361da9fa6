#pragma once
// Stops a running emulator at the user's request: asks its whole process
// group to end, and ends it by force when it is still there after a grace
// period. The wait for the emulator goes on as usual.
//
// The emulator's own process may end before the rest of its group (a
// launcher script that dies at the terminate signal while the emulator it
// started ignores it): the group is watched on until it is empty, and a stop
// under way kills what is left of it when the grace period is over. Only
// then is the run over and the clean-up may begin.

#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

class ProcessGroup;

class EmulatorStopper : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultGraceMs = 3000;
    // How long killed processes may take to vanish before they are named as
    // left running.
    static constexpr int kKillSettleMs = 2000;
    // How often a group whose leader has ended is looked at; there is no
    // event for the end of a whole group.
    static constexpr int kGroupLookMs = 100;

    explicit EmulatorStopper(QObject* parent = nullptr);

    // How long a stopped emulator may take to end before it is killed.
    void setGraceMs(int milliseconds) { graceMs_ = milliseconds; }
    int graceMs() const { return graceMs_; }

    // The group of the emulator now being waited for; nullptr when none.
    void watch(ProcessGroup* group);

    // The emulator's own process has ended (and may be reaped from now on).
    // The run is over at once when nothing of its group runs on, else once
    // the group is empty or killed (then over() is emitted).
    void leaderEnded();
    bool isOver() const { return over_; }

    // True when an emulator is being waited for and still runs.
    bool canStop() const { return group_ != nullptr && !over_; }

    // Asks the emulator's group to end; kills it after the grace period.
    // False when nothing of it was left running to stop (it ended by itself
    // meanwhile). A second call while a stop is under way changes nothing.
    bool stop();

    // True when a stop reached the emulator now (or last) waited for.
    bool stopRequested() const { return requested_; }

    // Once a stopped run is over: the processes that could not be stopped
    // ("name (process N)"), those that left the emulator's group first.
    QStringList leftRunning() const { return leftRunning_; }

signals:
    void over();

private:
    void killNow();
    void look();
    void finish();

    ProcessGroup* group_ = nullptr;
    QTimer killTimer_;
    QTimer lookTimer_;
    QDeadlineTimer settle_;
    int graceMs_ = kDefaultGraceMs;
    bool requested_ = false;
    bool leaderEnded_ = false;
    bool killed_ = false;
    bool over_ = false;
    QStringList leftRunning_;
};
