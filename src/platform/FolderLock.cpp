/*
 * Takes at most one system lock per identified folder in this process and shares it between
 * FolderLock objects through a table of weak pointers. A call to lock() drops what the object
 * held, then looks for a live handle under heldMutex; failing that, it takes a new lock and
 * records it. Releasing the last shared handle ends the lock. Windows locks a file inside the
 * folder through LockedFile, other systems lock the folder's descriptor.
 */
#include "platform/FolderLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <mutex>

#ifdef Q_OS_WIN
#include "platform/LockedFile.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Modulo2 {

#ifndef Q_OS_WIN

struct FolderLock::Handle
{
    int fd = -1;
    ~Handle()
    {
        if (fd >= 0)
            ::close(fd); // ends the lock
    }
};

#else

struct FolderLock::Handle
{
    LockedFile file;
};

#endif

namespace {

// The folders this process holds, by identity: a second lock of the same
// folder in this process shares the first one's instead of being refused by
// it (the program folder may be the emulator folder too).
std::mutex heldMutex;
// Callers must hold heldMutex. The pointers are weak so that the table itself never keeps a lock
// alive.
std::map<QString, std::weak_ptr<FolderLock::Handle>>& held()
{
    static std::map<QString, std::weak_ptr<FolderLock::Handle>> folders;
    return folders;
}

// An entry whose holders are all gone is dropped when its key is asked for again.
std::shared_ptr<FolderLock::Handle> heldAlready(const QString& key)
{
    const auto found = held().find(key);
    if (found == held().end())
        return {};
    std::shared_ptr<FolderLock::Handle> handle = found->second.lock();
    if (!handle)
        held().erase(found);
    return handle;
}

Outcome unavailable(int cause = 0)
{
    return Outcome::failed(Outcome::Cause::Unavailable, QStringLiteral("the folder cannot be locked"), cause);
}

Outcome heldByAnother()
{
    return Outcome::failed(Outcome::Cause::HeldByAnother, QStringLiteral("another process holds the folder's lock"));
}

} // namespace

#ifndef Q_OS_WIN

Outcome FolderLock::lock(const QString& folder)
{
    // This must come before the guard below: release() takes heldMutex itself, and a std::mutex
    // cannot be locked twice by one thread. It also means that a failed call leaves the object
    // unlocked.
    release();
    QString name = QDir::fromNativeSeparators(folder);
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return unavailable(errno);
    struct stat identity{};
    if (::fstat(fd, &identity) != 0) {
        // Saved first, because close may overwrite errno.
        const int cause = errno;
        ::close(fd);
        return unavailable(cause);
    }
    const QString key = QStringLiteral("%1:%2").arg(quint64(identity.st_dev)).arg(quint64(identity.st_ino));
    // Held from the look-up to the insertion, so that two threads cannot both miss the entry and
    // then compete for the system lock.
    const std::lock_guard guard(heldMutex);
    if (std::shared_ptr<Handle> shared = heldAlready(key)) {
        ::close(fd);
        // Closing the new descriptor does not disturb the shared lock, which belongs to the first
        // one's open file description.
        handle_ = std::move(shared);
        return Outcome::done();
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        ::close(fd);
        return cause == EWOULDBLOCK ? heldByAnother() : unavailable(cause);
    }
    handle_ = std::make_shared<Handle>();
    handle_->fd = fd;
    held()[key] = handle_;
    return Outcome::done();
}

bool FolderLock::isLocked() const
{
    return handle_ && handle_->fd >= 0;
}

#else // Q_OS_WIN: a folder cannot be locked without keeping others out of it; a file in it is.

Outcome FolderLock::lock(const QString& folder)
{
    release();
    QString name = QDir::fromNativeSeparators(folder);
    if (!name.endsWith(QLatin1Char('/')))
        name += QLatin1Char('/');
    // The canonical path is empty for a folder that does not exist; such a key is neither looked
    // up nor recorded. Lower case makes spellings that differ only in case share one entry.
    const QString key = QFileInfo(name).canonicalFilePath().toLower();
    const std::lock_guard guard(heldMutex);
    if (std::shared_ptr<Handle> shared = key.isEmpty() ? nullptr : heldAlready(key)) {
        handle_ = std::move(shared);
        return Outcome::done();
    }
    auto handle = std::make_shared<Handle>();
    const Outcome opened = handle->file.open(name + QStringLiteral(".marquee-lock"), true);
    if (opened) {
        handle_ = std::move(handle);
        if (!key.isEmpty())
            held()[key] = handle_;
        return opened;
    }
    return opened.cause() == Outcome::Cause::HeldByAnother ? heldByAnother() : unavailable();
}

bool FolderLock::isLocked() const
{
    return handle_ && handle_->file.isOpen();
}

#endif

void FolderLock::release()
{
    // The mutex stays held while the last handle closes. Otherwise another thread could find the
    // entry expired while the system lock still stands, and be refused by its own process.
    const std::lock_guard guard(heldMutex);
    handle_.reset(); // the last holder in this process ends the lock
}

FolderLock::FolderLock() = default;

FolderLock::~FolderLock()
{
    release();
}

} // namespace Modulo2
