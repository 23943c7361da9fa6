#pragma once
// Watches the archives folder and the screenshots folder while the main
// window is open, so that a collection that grows (or shrinks) shows without
// a restart. Changes come in bursts (copying a pack of 40,000 screenshots
// raises an event per file): each kind is told once the folder has been quiet
// for a moment, and at least every few seconds while a long burst lasts, never
// once per event.

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

class QFileSystemWatcher;

class CollectionWatcher : public QObject
{
    Q_OBJECT
public:
    explicit CollectionWatcher(QObject* parent = nullptr);

    // The two folders to watch (each ending with a separator; "" for none).
    // The watch itself begins on the next pass of the event loop, so that a
    // window being built does not wait for it.
    void follow(const QString& archivesFolder, const QString& screenshotsFolder);
    // The screenshot file shown now ("" for none): a picture that is still
    // being written, or written over, shows once it is complete.
    void followScreenshot(const QString& file);

    // How long a folder must be quiet before a change is told, and the
    // longest a change waits while events keep coming.
    static constexpr int kQuietMs = 250;
    static constexpr int kLongestWaitMs = 2000;

signals:
    void archivesChanged();
    void screenshotsChanged();

private:
    // One kind of change: told once per burst.
    struct Burst
    {
        QTimer timer;
        QElapsedTimer since; // since the first event of the burst
        void note();
    };

    // apply() on the next pass of the event loop, once however often asked.
    void scheduleApply();
    void apply();
    void folderChanged(const QString& path);

    QFileSystemWatcher* watcher_ = nullptr;
    QString archives_;    // watched paths, without a trailing separator
    QString screenshots_;
    QString screenshot_;
    // When each path was last changed as the owner saw it (at follow): a
    // change made before the watch began is told too.
    QHash<QString, QDateTime> seenAt_;
    bool applyPending_ = false;
    Burst archivesBurst_;
    Burst screenshotsBurst_;
};
