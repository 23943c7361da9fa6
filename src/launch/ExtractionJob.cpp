/*
 * Runs UnZip on a worker thread while a timer on the owner's thread polls the shared progress; the
 * worker's end comes back as a queued event.
 */
#include "launch/ExtractionJob.h"

#include <QThread>

namespace {
constexpr int kProgressIntervalMs = 40;
} // namespace

ExtractionJob::ExtractionJob(QString archivePath, QString stagingFolder, StagingRecord& stagingRecord)
    : archivePath_(std::move(archivePath)), stagingFolder_(std::move(stagingFolder)), stagingRecord_(stagingRecord)
{
    ticker_.setInterval(kProgressIntervalMs);
    connect(&ticker_, &QTimer::timeout, this, [this] { emit progressed(progress_.fraction()); });
}

ExtractionJob::~ExtractionJob()
{
    // No thread means start() was never called. Otherwise the worker still uses this object's
    // members, so they must outlive it.
    if (thread_) {
        cancel();
        thread_->wait();
    }
}

void ExtractionJob::start()
{
    if (thread_)
        return;
    thread_.reset(QThread::create(
        [this] { result_ = Modulo2::UnZip(archivePath_, stagingFolder_, stagingRecord_, &progress_); }));
    // Delivered here, on this object's thread, once the extraction thread is done.
    connect(thread_.get(), &QThread::finished, this, &ExtractionJob::threadEnded, Qt::QueuedConnection);
    thread_->start();
    ticker_.start();
}

void ExtractionJob::threadEnded()
{
    // Only after this wait is result_ read, so the worker can no longer be writing it.
    thread_->wait();
    ticker_.stop();
    // Reports what was reached since the last tick.
    emit progressed(progress_.fraction());
    emit finished(result_);
}
