#pragma once
// The emulator of an earlier run of the program, which was killed while it
// waited: its staging record names the emulator's process. Stopping it lets
// the record's clean-up run and a new game start.

#include "launch/EmulatorStopper.h"
#include "settings/Modulo1.h"

#include <QObject>

#include <memory>

class ProcessGroup;

class EarlierEmulator : public QObject
{
    Q_OBJECT
public:
    explicit EarlierEmulator(QObject* parent = nullptr);
    ~EarlierEmulator() override;

    // Ends the recorded emulator's process group when it is still the
    // process the record names, as its start mark shows (terminate, then
    // kill after `graceMs`, as a stop of this run's own emulator does).
    // Returns at once; ended() follows, never from within this call.
    void stop(const Modulo1::State& state, int graceMs);

signals:
    // True when the emulator is no longer running; false when it runs on or
    // cannot be told from another process.
    void ended(bool stopped);

private:
    void endLater(bool stopped);

    std::unique_ptr<ProcessGroup> group_;
    // Not this program's child: no end of its own is told, so the stopper
    // looks at the group until it is empty.
    EmulatorStopper stopper_;
};
