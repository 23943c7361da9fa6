#pragma once
// Runs one archive's extraction on a thread of its own, so that the thread
// that starts it (the window's) stays live: start() returns at once, and
// finished() tells the starting thread the result once the extraction thread
// has ended. The extraction itself never touches what the user sees; the
// starting thread reads its progress every few milliseconds and reports it.

#include "launch/UnZip.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QThread;
class StagingRecord;

class ExtractionJob : public QObject
{
    Q_OBJECT
public:
    ExtractionJob(QString archivePath, QString stagingFolder, StagingRecord& stagingRecord);
    // Cancels an extraction still under way and waits for its thread, so
    // that the staging record holds every file it wrote.
    ~ExtractionJob() override;
    ExtractionJob(const ExtractionJob&) = delete;
    ExtractionJob& operator=(const ExtractionJob&) = delete;

    // Starts the extraction thread; once.
    void start();

    // Asks the extraction to stop; finished() then brings a cancelled result
    // and the staging record holds what was written.
    void cancel() { progress_.cancel = true; }

signals:
    // How far the extraction has come, 0 to 1, on the thread that called start().
    void progressed(double fraction);
    // What UnZip returned; the extraction thread has ended. Emitted once, on
    // the thread that called start().
    void finished(const UnZipResult& result);

private:
    void threadEnded();

    QString archivePath_;
    QString stagingFolder_;
    StagingRecord& stagingRecord_;
    UnZipProgress progress_;
    UnZipResult result_; // written by the extraction thread, read once it has ended
    std::unique_ptr<QThread> thread_;
    QTimer ticker_;
};
