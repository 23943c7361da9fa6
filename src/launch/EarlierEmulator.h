#pragma once
// The emulator of an earlier run of the program, which was killed while it
// waited: its staging record names the emulator's process. Stopping it lets
// the record's clean-up run and a new game start.

#include "settings/Modulo1.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class ProcessGroup;

class EarlierEmulator : public QObject
{
    Q_OBJECT
public:
    // How long killed processes may take to vanish.
    static constexpr int kKillSettleMs = 2000;
    // How often the group is looked at: there is no event for the end of a
    // process this program did not start.
    static constexpr int kLookMs = 50;

    explicit EarlierEmulator(QObject* parent = nullptr);
    ~EarlierEmulator() override;

    // Ends the recorded emulator's process group when it is still the
    // process the record names, as its start mark shows (terminate, then
    // kill after `graceMs`). Returns at once; ended() follows, never from
    // within this call.
    void stop(const Modulo1::State& state, int graceMs);

signals:
    // True when the emulator is no longer running; false when it runs on or
    // cannot be told from another process.
    void ended(bool stopped);

private:
    void look();
    void endLater(bool stopped);

    std::unique_ptr<ProcessGroup> group_;
    QTimer lookTimer_;
    QDeadlineTimer deadline_;
    bool killed_ = false;
};
