#include "launch/ExtractionJob.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {
constexpr int kProgressIntervalMs = 40;
} // namespace

ExtractionJob::ExtractionJob(QString archivePath, QString stagingFolder, StagingRecord& stagingRecord)
    : archivePath_(std::move(archivePath)), stagingFolder_(std::move(stagingFolder)), stagingRecord_(stagingRecord)
{
}

ExtractionJob::~ExtractionJob() = default;

UnZipResult ExtractionJob::run()
{
    UnZipResult result;
    std::atomic<bool> ended{false};
    std::unique_ptr<QThread> thread(QThread::create([&] {
        result = Modulo2::UnZip(archivePath_, stagingFolder_, stagingRecord_, &progress_);
        ended = true;
    }));

    QEventLoop loop;
    QTimer ticker;
    ticker.setInterval(kProgressIntervalMs);
    connect(&ticker, &QTimer::timeout, this, [this] { emit progressed(progress_.fraction()); });
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    ticker.start();
    while (!ended) {
        // An application-wide quit makes exec() return at once; the thread
        // still decides the end, so wait for events without spinning.
        if (loop.exec() < 0 && !ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, kProgressIntervalMs);
    }
    thread->wait();
    ticker.stop();
    emit progressed(progress_.fraction());
    return result;
}
