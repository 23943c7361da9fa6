#pragma once
// A process as a test saw it running: its number and its start. Once it has
// ended, the system gives its number to the next process that needs one (on
// a busy machine the numbers wrap round within a second), so "it still runs"
// asks for both.

#include "platform/ProcessProbe.h"

#include <QString>

class SeenProcess
{
public:
    // To be made while the process runs.
    explicit SeenProcess(qint64 id = 0) : id_(id), start_(id > 0 ? Modulo2::processStartMark(id) : QString()) {}

    qint64 id() const { return id_; }

    // True while the process seen runs (a zombie does not); false once its
    // number belongs to another process.
    bool running() const
    {
        if (!Modulo2::processIsRunning(id_))
            return false;
        // Where the system tells no start (Windows), the number is all there is.
        return start_.isEmpty() || Modulo2::processStartMark(id_) == start_;
    }

private:
    qint64 id_;
    QString start_;
};
