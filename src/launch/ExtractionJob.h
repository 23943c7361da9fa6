#pragma once
// Runs one archive's extraction on a thread of its own, so that the thread
// that starts it (the window's) stays live: run() returns when the
// extraction has ended, and processes that thread's events meanwhile. The
// extraction itself never touches what the user sees; the starting thread
// reads its progress every few milliseconds and reports it.

#include "launch/UnZip.h"

#include <QObject>
#include <QString>

class StagingRecord;

class ExtractionJob : public QObject
{
    Q_OBJECT
public:
    ExtractionJob(QString archivePath, QString stagingFolder, StagingRecord& stagingRecord);
    ~ExtractionJob() override;
    ExtractionJob(const ExtractionJob&) = delete;
    ExtractionJob& operator=(const ExtractionJob&) = delete;

    // Extracts and returns what UnZip returned, once the extraction thread
    // has ended.
    UnZipResult run();

    // Asks the extraction to stop; run() then returns a cancelled result and
    // the staging record holds what was written.
    void cancel() { progress_.cancel = true; }

signals:
    // How far the extraction has come, 0 to 1, on the thread that called run().
    void progressed(double fraction);

private:
    QString archivePath_;
    QString stagingFolder_;
    StagingRecord& stagingRecord_;
    UnZipProgress progress_;
};
