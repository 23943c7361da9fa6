/*
 * Holds an exclusive lock on a folder for as long as handle_ exists. Where flock is available the
 * folder's own descriptor carries the lock; on Windows a LockedFile inside the folder does. Either
 * way lock first gives up an earlier lock, and handle_ is set only on success, so a failed attempt
 * leaves the object unlocked.
 */
#include "platform/FolderLock.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include "platform/LockedFile.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace Modulo2 {

#ifndef Q_OS_WIN

struct FolderLock::Handle
{
    int fd = -1;
};

FolderLock::Outcome FolderLock::lock(const QString& folder)
{
    release();
    QString name = QDir::fromNativeSeparators(folder);
    // Strips trailing slashes but leaves a lone "/", which is the root itself.
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Outcome::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno. Only EWOULDBLOCK means that someone else
        // has the lock.
        const int cause = errno;
        ::close(fd);
        return cause == EWOULDBLOCK ? Outcome::HeldByAnother : Outcome::Unavailable;
    }
    handle_ = std::make_unique<Handle>();
    handle_->fd = fd;
    return Outcome::Locked;
}

bool FolderLock::isLocked() const
{
    return handle_ && handle_->fd >= 0;
}

void FolderLock::release()
{
    if (isLocked())
        ::close(handle_->fd); // ends the lock
    handle_.reset();
}

#else // Q_OS_WIN: a folder cannot be locked without keeping others out of it; a file in it is.

struct FolderLock::Handle
{
    LockedFile file;
};

FolderLock::Outcome FolderLock::lock(const QString& folder)
{
    release();
    QString name = QDir::fromNativeSeparators(folder);
    if (!name.endsWith(QLatin1Char('/')))
        name += QLatin1Char('/');
    auto handle = std::make_unique<Handle>();
    // On any outcome but Locked the local handle is destroyed on return.
    switch (handle->file.open(name + QStringLiteral(".marquee-lock"), true)) {
    case LockedFile::Outcome::Locked: handle_ = std::move(handle); return Outcome::Locked;
    case LockedFile::Outcome::HeldByAnother: return Outcome::HeldByAnother;
    default: return Outcome::Unavailable;
    }
}

bool FolderLock::isLocked() const
{
    return handle_ && handle_->file.isOpen();
}

void FolderLock::release()
{
    // Destroying the handle closes its LockedFile, which ends the lock; the lock file itself stays
    // in the folder.
    handle_.reset();
}

#endif

FolderLock::FolderLock() = default;

FolderLock::~FolderLock()
{
    release();
}

} // namespace Modulo2
