#include "browser/CollectionWatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <iterator>

namespace {

// A watched path as the watcher reports it: no trailing separator but on a root.
QString watchPath(const QString& folder)
{
    QString path = QDir::fromNativeSeparators(folder);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1String(":/")))
        path.chop(1);
    return QDir::toNativeSeparators(path);
}

bool samePath(const QString& a, const QString& b)
{
    return !a.isEmpty() && QDir::fromNativeSeparators(a) == QDir::fromNativeSeparators(b);
}

QDateTime changedAt(const QString& path)
{
    return QFileInfo(path).lastModified();
}

} // namespace

void CollectionWatcher::Burst::note()
{
    if (!timer.isActive()) {
        since.start();
        timer.start();
    } else if (since.elapsed() < kLongestWaitMs) {
        timer.start(); // still busy: wait for a quiet moment
    }
}

CollectionWatcher::CollectionWatcher(QObject* parent)
    : QObject(parent)
{
    for (Burst* burst : {&archivesBurst_, &screenshotsBurst_}) {
        burst->timer.setSingleShot(true);
        burst->timer.setInterval(kQuietMs);
    }
    connect(&archivesBurst_.timer, &QTimer::timeout, this, &CollectionWatcher::archivesChanged);
    connect(&screenshotsBurst_.timer, &QTimer::timeout, this, &CollectionWatcher::screenshotsChanged);
}

void CollectionWatcher::follow(const QString& archivesFolder, const QString& screenshotsFolder)
{
    archives_ = archivesFolder.isEmpty() ? QString() : watchPath(archivesFolder);
    screenshots_ = screenshotsFolder.isEmpty() ? QString() : watchPath(screenshotsFolder);
    for (const QString& path : {archives_, screenshots_}) {
        if (!path.isEmpty())
            seenAt_.insert(path, changedAt(path));
    }
    scheduleApply();
}

void CollectionWatcher::followScreenshot(const QString& file)
{
    // Written over by renaming, the file is watched no more: watch it again.
    if (file == screenshot_ && (file.isEmpty() || (watcher_ && watcher_->files().contains(file))))
        return;
    screenshot_ = file;
    if (!file.isEmpty())
        seenAt_.insert(file, changedAt(file));
    scheduleApply();
}

void CollectionWatcher::scheduleApply()
{
    if (applyPending_)
        return;
    applyPending_ = true;
    QTimer::singleShot(0, this, &CollectionWatcher::apply);
}

void CollectionWatcher::apply()
{
    applyPending_ = false;
    if (!watcher_) {
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &CollectionWatcher::folderChanged);
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { screenshotsBurst_.note(); });
    }
    QStringList wanted;
    for (const QString& path : {archives_, screenshots_, screenshot_}) {
        if (!path.isEmpty() && !wanted.contains(path))
            wanted << path;
    }
    // A time is only compared for a path that is followed now: the shown
    // screenshot changes with every game selected, which would otherwise
    // leave one entry per screenshot ever shown.
    for (auto it = seenAt_.begin(); it != seenAt_.end();)
        it = wanted.contains(it.key()) ? std::next(it) : seenAt_.erase(it);
    QStringList stale;
    for (const QString& path : watcher_->directories() + watcher_->files()) {
        if (!wanted.contains(path))
            stale << path;
    }
    if (!stale.isEmpty())
        watcher_->removePaths(stale);
    QStringList fresh;
    const QStringList watched = watcher_->directories() + watcher_->files();
    for (const QString& path : wanted) {
        if (!watched.contains(path))
            fresh << path;
    }
    // A folder that is missing now is simply not watched; the next follow
    // (a refresh or a change of folders) tries again.
    if (fresh.isEmpty())
        return;
    watcher_->addPaths(fresh);
    // What changed between the owner's look and the start of the watch.
    for (const QString& path : fresh) {
        if (changedAt(path) == seenAt_.value(path))
            continue;
        if (path == archives_)
            archivesBurst_.note();
        if (path == screenshots_ || path == screenshot_)
            screenshotsBurst_.note();
    }
}

void CollectionWatcher::folderChanged(const QString& path)
{
    if (samePath(path, archives_))
        archivesBurst_.note();
    if (samePath(path, screenshots_))
        screenshotsBurst_.note();
    // A folder that was removed or renamed is no longer watched by the
    // system: watch it again once it is back.
    if (!watcher_->directories().contains(path))
        scheduleApply();
}
