/*
 * Creates, inspects and removes entries by paths relative to one opened folder, and refuses paths
 * that lead through a link. Outside Windows each path is walked from the folder's descriptor, one
 * component at a time; on Windows the same rules are checked by name. open() must succeed before
 * the other calls can do their work. A new file goes from createFile() through write() to
 * finish(), which closes it and returns its identity; removeFile() can later compare that identity
 * with the entry found, and removeFolder() has a similar check outside Windows.
 */
#include "platform/FolderHandle.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

#ifdef Q_OS_WIN
#include <QDateTime>
#include <QFileInfo>

#include <filesystem>
#include <system_error>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Modulo2 {

namespace {

// The components of a relative path, or nothing when one of them is empty,
// "." or "..", or when there are more than kMaxDepth.
std::optional<QStringList> componentsOf(const QString& relative)
{
    // split() keeps empty parts, so "", "/a", "a/" and "a//b" all hold an empty component and are
    // refused below.
    const QStringList parts = relative.split(QLatin1Char('/'));
    if (parts.size() > FolderHandle::kMaxDepth)
        return std::nullopt;
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return std::nullopt;
    }
    return parts;
}


// Besides a file or link on the way, makeFolders() gives this answer for a malformed path and for
// a handle that is not open.
Outcome blocked()
{
    return Outcome::failed(Outcome::Cause::Blocked, QStringLiteral("something other than a folder is on the way"));
}

// A callback of makeFolders() said stop; it knows why.
Outcome stoppedByCaller() { return Outcome::failed(Outcome::Cause::Refused, {}); }

// The file is no longer the one the program wrote, or no file at all.
Outcome notOurs() { return Outcome::failed(Outcome::Cause::Refused, QStringLiteral("it is not the file written")); }

} // namespace

#ifndef Q_OS_WIN

namespace {

Outcome notOpen() { return Outcome::failed(Outcome::Cause::Other, QStringLiteral("the folder is not open")); }

// Owns one descriptor and closes it when destroyed; -1 stands for none. A move leaves -1 in the
// source, so a descriptor has one owner and is closed once.
class ScopedFd
{
public:
    explicit ScopedFd(int fd = -1) : fd_(fd) {}
    ~ScopedFd() { reset(); }
    ScopedFd(ScopedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    ScopedFd& operator=(ScopedFd&& other) noexcept
    {
        // Moving an object onto itself would otherwise close its descriptor and leave -1.
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    // Gives the descriptor up without closing it; from here on the caller has to close it.
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// O_NOFOLLOW and O_DIRECTORY make the open fail when the name is a link or a file. Callers read
// errno straight afterwards to tell that from a missing folder, so nothing that may change errno
// belongs in between.
int openSubfolder(int parent, const QByteArray& name)
{
    return ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The folder that holds a path's last component: the handle's own folder,
// borrowed, for a name at its top (most staged files; no descriptor to make
// and close for them), else a folder opened on the way.
class ParentFolder
{
public:
    ParentFolder() = default;
    // The descriptor stays the property of the folder handle, which must remain open while this
    // object is used.
    static ParentFolder borrowed(int fd)
    {
        ParentFolder parent;
        parent.fd_ = fd;
        return parent;
    }
    static ParentFolder owned(ScopedFd fd)
    {
        ParentFolder parent;
        // The number is read before the move, which leaves -1 in `fd`. After a failed walk it is
        // -1 already, and get() passes that on as the sign of failure.
        parent.fd_ = fd.get();
        parent.owned_ = std::move(fd);
        return parent;
    }
    int get() const { return fd_; }

private:
    ScopedFd owned_;
    int fd_ = -1;
};

bool isPlainName(QStringView name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
}

// Walks to the folder that holds the last component of `relative`, never
// through a link. On failure errno tells why (ENOENT: a folder is missing;
// ENOTDIR or ELOOP: a file or a link is on the way; EINVAL: a bad path).
ParentFolder openParent(int root, const QString& relative, QByteArray* leaf)
{
    // "a.txt" needs no walk: the parent is the root and the leaf is "a.txt". For "x/y/a.txt" the
    // code below opens x, then y inside it, and the leaf is again "a.txt".
    if (!relative.contains(QLatin1Char('/'))) {
        if (!isPlainName(relative)) {
            errno = EINVAL;
            return ParentFolder();
        }
        *leaf = QFile::encodeName(relative);
        return ParentFolder::borrowed(root);
    }
    const std::optional<QStringList> parts = componentsOf(relative);
    if (!parts) {
        errno = EINVAL;
        return ParentFolder();
    }
    // The walk works on a duplicate because each reset() closes the folder it leaves; with `root`
    // itself that would close the handle's own descriptor.
    ScopedFd current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    // Ends before the last component, or at the first folder that does not open. The argument is
    // evaluated before reset() closes the old descriptor, so the parent is still open while its
    // child is being opened.
    for (qsizetype i = 0; current.get() >= 0 && i + 1 < parts->size(); ++i)
        current.reset(openSubfolder(current.get(), QFile::encodeName(parts->at(i))));
    if (current.get() >= 0)
        *leaf = QFile::encodeName(parts->last());
    return ParentFolder::owned(std::move(current));
}

} // namespace

struct FolderHandle::Handle
{
    ScopedFd fd;
};

struct FolderHandle::NewFile::Handle
{
    ScopedFd fd;
    qint64 end = 0; // the end of what was written; a file made anew is no longer
};

bool FolderHandle::NewFile::isOpen() const
{
    return handle_ && handle_->fd.get() >= 0;
}

// Writes all of `size` or fails; the file must be open. pwrite() may take less than it is given:
// if 10 bytes at offset 100 go out as 6 and then 4, the second round starts at 106 with 4 left,
// and the end becomes 110.
Outcome FolderHandle::NewFile::write(const void* data, size_t size, qint64 offset)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::pwrite(handle_->fd.get(), bytes, size, off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 carries no errno and would repeat forever, so it is reported as a full
        // disk.
        if (written <= 0)
            return Outcome::fromSystemError(written < 0 ? errno : ENOSPC);
        bytes += written;
        size -= size_t(written);
        offset += written;
    }
    // Blocks may arrive in any order: writing 10 bytes at 0 after the file has reached 110 must
    // leave the end at 110.
    handle_->end = std::max(handle_->end, qint64(offset));
    return Outcome::done();
}

// The order matters: the length is set before the time, since changing the length would touch the
// time again, and fstat() follows both so that the identity holds the final values. With 1000
// bytes written, a fullSize of 4096 extends the file with zeros, while 500 leaves it at 1000.
// After a failed ftruncate() the file is still open, and the destructor closes it.
OutcomeOf<FileIdentity> FolderHandle::NewFile::finish(qint64 fullSize, qint64 modifiedSeconds)
{
    const int fd = handle_->fd.get();
    struct stat status {};
    // A file that ends in a hole still gets its full length. The file was
    // made anew, so what was written tells its length without a look.
    if (fullSize > handle_->end && ::ftruncate(fd, off_t(fullSize)) != 0)
        return Outcome::fromSystemError(errno);
    // A negative value means no time was given, and the file keeps the one its writes produced.
    // Otherwise access and modification time are both set, to whole seconds.
    if (modifiedSeconds >= 0) {
        const struct timespec times[2] = {{time_t(modifiedSeconds), 0}, {time_t(modifiedSeconds), 0}};
        ::futimens(fd, times);
    }
    const bool known = ::fstat(fd, &status) == 0;
    // close() may be the first call to report a write that failed late, so its result counts.
    // release() comes first, or ScopedFd would close the same number a second time, when it might
    // already belong to another file.
    const int closeError = ::close(handle_->fd.release()) == 0 ? 0 : errno;
    if (!known || closeError != 0)
        return Outcome::fromSystemError(known ? closeError : errno);
    identity_ = FileIdentity::fromStat(status);
    return identity_;
}

// The previous folder is given up first, so after a failed open() the handle is closed and no
// longer refers to the old folder.
Outcome FolderHandle::open(const QString& folder)
{
    close();
    QString name = QDir::fromNativeSeparators(folder);
    // With a trailing slash the system would follow a link despite O_NOFOLLOW. "/data//" becomes
    // "/data"; the size test keeps "/" from becoming empty.
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    ScopedFd fd(::open(QFile::encodeName(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        const int cause = errno;
        if (cause == ELOOP || cause == ENOTDIR)
            return Outcome::failed(Outcome::Cause::NotRegular, QStringLiteral("it is a link or not a folder"), cause);
        return Outcome::fromSystemError(cause);
    }
    handle_ = std::make_unique<Handle>();
    handle_->fd = std::move(fd);
    path_ = folder;
    return Outcome::done();
}

bool FolderHandle::isOpen() const
{
    return handle_ && handle_->fd.get() >= 0;
}

// A missing parent folder counts as Missing, just like a missing entry. A closed handle, a
// malformed path, a link on the way and other errors give Unreachable.
FolderHandle::Kind FolderHandle::kind(const QString& relative) const
{
    if (!isOpen())
        return Kind::Unreachable;
    QByteArray leaf;
    const ParentFolder parent = openParent(handle_->fd.get(), relative, &leaf);
    if (parent.get() < 0)
        return errno == ENOENT ? Kind::Missing : Kind::Unreachable;
    struct stat status {};
    if (::fstatat(parent.get(), leaf.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Kind::Missing : Kind::Unreachable;
    if (S_ISREG(status.st_mode))
        return Kind::File;
    if (S_ISDIR(status.st_mode))
        return Kind::Folder;
    if (S_ISLNK(status.st_mode))
        return Kind::Link;
    return Kind::Other;
}

// Gives a default FileIdentity when the handle is closed or the entry cannot be looked up. A link
// is described itself, not its target.
FileIdentity FolderHandle::identity(const QString& relative) const
{
    if (!isOpen())
        return {};
    QByteArray leaf;
    const ParentFolder parent = openParent(handle_->fd.get(), relative, &leaf);
    struct stat status {};
    if (parent.get() < 0 || ::fstatat(parent.get(), leaf.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return FileIdentity::fromStat(status);
}

// Goes from the top down and calls back only for folders it has to create. For "a/b/c" with only
// "a" present, the order is before("a/b"), creation, after("a/b"), then the same for "a/b/c". A
// stop or failure leaves the folders made so far in place; when nothing had to be made the result
// is unchanged.
Outcome FolderHandle::makeFolders(const QString& relative, const BeforeFolder& before,
                                  const AfterFolder& after) const
{
    const std::optional<QStringList> parts = componentsOf(relative);
    if (!isOpen() || !parts)
        return blocked();
    Outcome made = Outcome::unchanged();
    ScopedFd current(::fcntl(handle_->fd.get(), F_DUPFD_CLOEXEC, 0));
    QString done;
    for (const QString& part : *parts) {
        done = done.isEmpty() ? part : done + QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(part);
        ScopedFd next(openSubfolder(current.get(), name));
        if (next.get() < 0 && errno == ENOENT) {
            if (!before(done))
                return stoppedByCaller();
            // The process's umask still takes its bits away from 0777.
            if (::mkdirat(current.get(), name.constData(), 0777) != 0)
                return Outcome::fromSystemError(errno);
            struct stat status {};
            if (::fstatat(current.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                return Outcome::fromSystemError(errno);
            if (!after(done, FileIdentity::fromStat(status)))
                return stoppedByCaller();
            made = Outcome::done();
            // The new folder is opened under the same no-link rule as one that was there before,
            // and the errno tests below serve both cases.
            next.reset(openSubfolder(current.get(), name));
        }
        if (next.get() < 0) {
            if (errno == ENOTDIR || errno == ELOOP)
                return blocked();
            return Outcome::fromSystemError(errno);
        }
        // Closes the folder just left; at most two descriptors of the walk are open at a time.
        current = std::move(next);
    }
    return made;
}

// Creates the file but not its parent folders, which must exist already, for instance through
// makeFolders().
OutcomeOf<FolderHandle::NewFile> FolderHandle::createFile(const QString& relative, int permissions) const
{
    NewFile file;
    if (!isOpen())
        return notOpen();
    QByteArray leaf;
    const ParentFolder parent = openParent(handle_->fd.get(), relative, &leaf);
    if (parent.get() < 0)
        return Outcome::fromSystemError(errno);
    // O_EXCL makes the call fail when the name exists in any form, a link included, so an existing
    // file is never opened or shortened.
    ScopedFd fd(::openat(parent.get(), leaf.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         mode_t(permissions)));
    if (fd.get() < 0)
        return Outcome::fromSystemError(errno); // EEXIST: the cause Exists

    struct stat status {};
    // A failed fstat() does not fail the call: the file is returned with its identity left at its
    // default.
    if (::fstat(fd.get(), &status) == 0) {
        file.identity_ = FileIdentity::fromStat(status);
        file.identity_.size = -1; // still being written
    }
    file.handle_ = std::make_unique<NewFile::Handle>();
    file.handle_->fd = std::move(fd);
    return file;
}

namespace {

// The entry `relative` as it stands (a link is not followed), with the open
// folder that holds it and its name there; Missing when there is none.
Outcome lookUpEntry(int root, const QString& relative, ParentFolder* parent, QByteArray* leaf, struct stat* status)
{
    *parent = openParent(root, relative, leaf);
    // The parent is handed back open, so the caller removes the name from the very folder in which
    // it was looked up, even if that folder is renamed meanwhile.
    if (parent->get() >= 0 && ::fstatat(parent->get(), leaf->constData(), status, AT_SYMLINK_NOFOLLOW) == 0)
        return Outcome::done();
    // errno comes from openParent() or from fstatat(), whichever failed.
    const int cause = errno;
    if (cause == ENOENT)
        return Outcome::failed(Outcome::Cause::Missing, qt_error_string(cause), cause);
    return Outcome::fromSystemError(cause);
}

} // namespace

Outcome FolderHandle::removeFile(const QString& relative, const FileIdentity& written) const
{
    if (!isOpen())
        return notOpen();
    QByteArray leaf;
    ParentFolder parent;
    struct stat status {};
    if (const Outcome found = lookUpEntry(handle_->fd.get(), relative, &parent, &leaf, &status); !found)
        return found;
    // With an identity the entry must be unchanged since then. Without one only an empty regular
    // file is accepted: a size of 0 passes, a single byte is enough to refuse.
    const bool ours = written.isSet() ? FileIdentity::fromStat(status).unchangedSince(written)
                                      : S_ISREG(status.st_mode) && status.st_size == 0;
    if (!ours || S_ISDIR(status.st_mode))
        return notOurs();
    if (::unlinkat(parent.get(), leaf.constData(), 0) != 0)
        return Outcome::fromSystemError(errno);
    return Outcome::done();
}

Outcome FolderHandle::removeFolder(const QString& relative, const FileIdentity& made) const
{
    if (!isOpen())
        return notOpen();
    QByteArray leaf;
    ParentFolder parent;
    struct stat status {};
    if (const Outcome found = lookUpEntry(handle_->fd.get(), relative, &parent, &leaf, &status); !found)
        return found;
    // Without an identity any real folder qualifies. Unlike removeFile(), this asks for the same
    // folder and not an unchanged one, because adding or removing entries changes a folder's
    // modification time.
    if (!S_ISDIR(status.st_mode) || (made.isSet() && !FileIdentity::fromStat(status).sameFile(made)))
        return notOurs();
    if (::unlinkat(parent.get(), leaf.constData(), AT_REMOVEDIR) != 0)
        return Outcome::fromSystemError(errno); // ENOTEMPTY: something was put in it
    return Outcome::done();
}

#else // Q_OS_WIN: paths below the folder's name; links are checked, not held off.

namespace {

std::filesystem::path nativePath(const QString& path)
{
    return std::filesystem::path(path.toStdWString());
}

FileIdentity identityOfPath(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone; such a link is still an
    // entry and gets an identity.
    if (!info.exists() && !info.isSymLink())
        return {};
    FileIdentity id;
    id.inode = 1; // Windows gives no inode through Qt: name, size and time identify the file
    id.size = info.isFile() ? info.size() : 0;
    // Milliseconds become nanoseconds: 1500 turns into 1500000000.
    id.modified = info.lastModified().toMSecsSinceEpoch() * 1000000;
    return id;
}

// Looks at the parents only and leaves the last component to the caller: for "a/b/c.txt" it tests
// "a" and "a/b". A file in a parent's place counts as well; a missing parent does not.
bool passesThroughLink(const QString& root, const QStringList& parts)
{
    QString path = root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += parts.at(i);
        const QFileInfo info(path);
        if (info.isSymLink() || info.isJunction() || (info.exists() && !info.isDir()))
            return true;
        path += QLatin1Char('/');
    }
    return false;
}

} // namespace

struct FolderHandle::Handle
{
    QString root; // '/'-separated, with a trailing '/'
};

struct FolderHandle::NewFile::Handle
{
    QFile file;
};

bool FolderHandle::NewFile::isOpen() const
{
    return handle_ && handle_->file.isOpen();
}

Outcome FolderHandle::NewFile::write(const void* data, size_t size, qint64 offset)
{
    // A short write is a failure here, with no second attempt for the rest.
    if (!handle_->file.seek(offset)
        || handle_->file.write(static_cast<const char*>(data), qint64(size)) != qint64(size))
        return Outcome::failed(Outcome::Cause::Other, handle_->file.errorString());
    return Outcome::done();
}

OutcomeOf<FileIdentity> FolderHandle::NewFile::finish(qint64 fullSize, qint64 modifiedSeconds)
{
    if (fullSize > handle_->file.size())
        handle_->file.resize(fullSize);
    if (modifiedSeconds >= 0)
        handle_->file.setFileTime(QDateTime::fromSecsSinceEpoch(modifiedSeconds), QFileDevice::FileModificationTime);
    // QFile buffers what it is given, so an error such as a full disk may appear only at this
    // point.
    const bool flushed = handle_->file.flush();
    const QString name = handle_->file.fileName();
    handle_->file.close();
    if (!flushed)
        return Outcome::failed(Outcome::Cause::Other, handle_->file.errorString());
    // Read by name after closing, when the buffered data has been handed to the system.
    identity_ = identityOfPath(name);
    return identity_;
}

Outcome FolderHandle::open(const QString& folder)
{
    close();
    QString root = QDir::fromNativeSeparators(folder);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    // The name is tested without the slash added above, so that a link is seen as the link and not
    // as its target. The root keeps the slash, because relative paths are appended to it directly.
    const QFileInfo info(root.chopped(1));
    if (info.isSymLink() || info.isJunction() || !info.isDir())
        return Outcome::failed(Outcome::Cause::NotRegular, QStringLiteral("it is a link or not a folder"));
    handle_ = std::make_unique<Handle>();
    handle_->root = root;
    path_ = folder;
    return Outcome::done();
}

bool FolderHandle::isOpen() const
{
    return handle_ != nullptr;
}

FolderHandle::Kind FolderHandle::kind(const QString& relative) const
{
    const std::optional<QStringList> parts = componentsOf(relative);
    // isOpen() and `parts` are tested first, since the last call dereferences both.
    if (!isOpen() || !parts || passesThroughLink(handle_->root, *parts))
        return Kind::Unreachable;
    const QFileInfo info(handle_->root + relative);
    // Must come before the test for existence, which would report a link without a target as
    // Missing.
    if (info.isSymLink() || info.isJunction())
        return Kind::Link;
    if (!info.exists())
        return Kind::Missing;
    return info.isDir() ? Kind::Folder : info.isFile() ? Kind::File : Kind::Other;
}

FileIdentity FolderHandle::identity(const QString& relative) const
{
    // A closed handle is Unreachable too, so handle_ can be dereferenced below. A missing entry
    // gets its default identity from identityOfPath().
    if (kind(relative) == Kind::Unreachable)
        return {};
    return identityOfPath(handle_->root + relative);
}

// Keeps the same order of callbacks and the same results as the version for other systems, but
// tests each prefix of the path by name.
Outcome FolderHandle::makeFolders(const QString& relative, const BeforeFolder& before,
                                  const AfterFolder& after) const
{
    const std::optional<QStringList> parts = componentsOf(relative);
    if (!isOpen() || !parts)
        return blocked();
    Outcome made = Outcome::unchanged();
    QString done;
    for (const QString& part : *parts) {
        done = done.isEmpty() ? part : done + QLatin1Char('/') + part;
        const QFileInfo info(handle_->root + done);
        if (info.isSymLink() || info.isJunction() || (info.exists() && !info.isDir()))
            return blocked();
        if (info.exists())
            continue;
        if (!before(done))
            return stoppedByCaller();
        // mkdir() makes one level only, so each new folder gets its own pair of callbacks.
        if (!QDir().mkdir(handle_->root + done))
            return Outcome::failed(Outcome::Cause::Other, QStringLiteral("the folder could not be created"));
        if (!after(done, identityOfPath(handle_->root + done)))
            return stoppedByCaller();
        made = Outcome::done();
    }
    return made;
}

OutcomeOf<FolderHandle::NewFile> FolderHandle::createFile(const QString& relative, int permissions) const
{
    // The permissions have no effect on Windows.
    Q_UNUSED(permissions);
    NewFile file;
    const Kind found = kind(relative);
    if (found != Kind::Missing) {
        return Outcome::failed(found == Kind::Unreachable ? Outcome::Cause::Blocked : Outcome::Cause::Exists,
                               QStringLiteral("the name is taken"));
    }
    file.handle_ = std::make_unique<NewFile::Handle>();
    file.handle_->file.setFileName(handle_->root + relative);
    // NewOnly refuses an existing file, which covers a name taken after the check above.
    if (!file.handle_->file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const Outcome failed = Outcome::failed(
            file.handle_->file.exists() ? Outcome::Cause::Exists : Outcome::Cause::Other,
            file.handle_->file.errorString());
        // The outcome is built before this line because errorString() and exists() need the QFile
        // that is destroyed here.
        file.handle_.reset();
        return failed;
    }
    file.identity_ = identityOfPath(handle_->root + relative);
    file.identity_.size = -1;
    return file;
}

Outcome FolderHandle::removeFile(const QString& relative, const FileIdentity& written) const
{
    const Kind found = kind(relative);
    if (found == Kind::Missing)
        return Outcome::failed(Outcome::Cause::Missing, QStringLiteral("the file is gone"));
    // Unreachable includes a handle that is not open, so handle_ is valid from here on.
    if (found == Kind::Unreachable || found == Kind::Folder)
        return notOurs();
    const FileIdentity now = identityOfPath(handle_->root + relative);
    const bool ours = written.isSet() ? now.unchangedSince(written) : found == Kind::File && now.size == 0;
    if (!ours)
        return notOurs();
    std::error_code failure;
    // Deletes a link itself, not its target. The result is also false when the file has vanished
    // since the check.
    if (!std::filesystem::remove(nativePath(handle_->root + relative), failure))
        return Outcome::failed(Outcome::Cause::Other, QString::fromStdString(failure.message()));
    return Outcome::done();
}

// The identity is not compared here: any real folder qualifies, and rmdir() refuses one that still
// has entries.
Outcome FolderHandle::removeFolder(const QString& relative, const FileIdentity& made) const
{
    Q_UNUSED(made);
    const Kind found = kind(relative);
    if (found == Kind::Missing)
        return Outcome::failed(Outcome::Cause::Missing, QStringLiteral("the folder is gone"));
    if (found != Kind::Folder)
        return notOurs();
    if (!QDir().rmdir(handle_->root + relative))
        return Outcome::failed(Outcome::Cause::Other, QStringLiteral("the folder could not be removed"));
    return Outcome::done();
}

#endif

// Defaulted here and not in the class, because destroying or moving the owned Handle needs its
// full definition, which only this file has.
FolderHandle::FolderHandle() = default;
FolderHandle::~FolderHandle() = default;
FolderHandle::FolderHandle(FolderHandle&& other) noexcept = default;
FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept = default;

// Destroying the Handle closes the descriptor where there is one. Calling this on a handle that
// was never opened does nothing.
void FolderHandle::close()
{
    handle_.reset();
    path_.clear();
}

// Here for the same reason as above. Dropping a NewFile without finish() closes the file but
// leaves it on the disk; removing it is up to the caller.
FolderHandle::NewFile::NewFile() = default;
FolderHandle::NewFile::~NewFile() = default;
FolderHandle::NewFile::NewFile(NewFile&& other) noexcept = default;
FolderHandle::NewFile& FolderHandle::NewFile::operator=(NewFile&& other) noexcept = default;

} // namespace Modulo2
