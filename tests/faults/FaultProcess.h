#pragma once
// Starts the fault child program and strikes it: waits for one of its
// progress lines, kills it with a signal, collects what it printed.

#include "support/SeenProcess.h"

#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

class FaultProcess
{
public:
    explicit FaultProcess(const QStringList& arguments);
    ~FaultProcess();

    // Waits up to `timeoutMs` for a line that starts with `prefix`; returns it
    // ("" on timeout or when the child ended first).
    QString waitForLine(const QString& prefix, int timeoutMs = 60000);
    // Sends `signal` and waits for the end.
    void kill(int signal);
    // Waits for the child's own end; false on timeout.
    bool waitForExit(int timeoutMs = 60000);
    // Waits until no process of the child's family is left: the child and
    // everything it started, also what it had only begun to start when it
    // was killed (a fork not yet turned into the emulator, an emulator not
    // yet recorded anywhere). False on timeout.
    bool waitForFamilyGone(int timeoutMs = 60000) const;
    // The living processes of that family (Linux; empty elsewhere).
    QList<qint64> family() const;

    qint64 pid() const { return process_.processId(); }
    int exitCode() const { return process_.exitCode(); }
    QStringList lines() const { return lines_; }

private:
    void takeOutput();

    QProcess process_;
    // Inherited through the environment by everything the child starts.
    QByteArray familyMark_;
    // Every process seen with the mark: one that is ending shows no
    // environment before it has closed its files.
    mutable QHash<qint64, SeenProcess> seen_;
    QByteArray pending_;
    QStringList lines_;
};

// The path of the fault child program.
QString faultChildPath();
