/*
 * Opens a file, locks it without waiting, and reads, empties, extends or removes it while the lock
 * is held, with one implementation for Windows and one for other systems. open() closes any
 * earlier file first, and the later operations depend on the handle it leaves: without one, reads
 * give nothing and writes fail. Elsewhere than on Windows the lock is an flock taken after opening
 * and then checked against the name; on Windows the sharing mode of the open handle is the lock.
 * Each side's failure() turns system error codes into an Outcome.
 */
#include "platform/LockedFile.h"

#include <QFile>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>

#include <string>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Modulo2 {

namespace {

QString notRegularText() { return QStringLiteral("it is not a regular file"); }

Outcome notOpen() { return Outcome::failed(Outcome::Cause::Other, QStringLiteral("the file is not open")); }

} // namespace

#ifndef Q_OS_WIN

struct LockedFile::Handle
{
    int fd = -1;
};

namespace {

// Only a refused permission counts as NotWritable: a read-only file system
// is no other user's file.
Outcome failure(int cause)
{
    Outcome::Cause kind = Outcome::Cause::Other;
    if (cause == ENOSPC || cause == EDQUOT || cause == EFBIG)
        kind = Outcome::Cause::DiskFull;
    else if (cause == EACCES || cause == EPERM)
        kind = Outcome::Cause::NotWritable;
    return Outcome::failed(kind, qt_error_string(cause), cause);
}

} // namespace

// lstat looks at the name itself, so a link is refused instead of being judged by its target.
// unlink needs rights on the folder and not on the file, which is why this can work where open()
// was refused. A missing name is reported as NotRegular too.
Outcome LockedFile::removeUnopenable(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat found {};
    if (::lstat(name.constData(), &found) != 0 || !S_ISREG(found.st_mode))
        return Outcome::failed(Outcome::Cause::NotRegular, notRegularText());
    if (::unlink(name.constData()) != 0)
        return failure(errno);
    return Outcome::done();
}

Outcome LockedFile::open(const QString& path, bool create)
{
    close();
    path_ = path;
    const QByteArray name = QFile::encodeName(path);
    // A holder may remove the name and another create it anew between our
    // open and our lock: then the lock is on a file that no name leads to,
    // and the new one is taken instead.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // O_CLOEXEC keeps the descriptor, and the lock with it, out of programs started later.
        // O_NONBLOCK keeps a pipe under this name from stalling the open. A new file is accessible
        // to its owner only.
        const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0);
        const int fd = ::open(name.constData(), flags, 0600);
        if (fd < 0) {
            const int cause = errno;
            if (cause == ENOENT)
                return Outcome::failed(Outcome::Cause::Missing, qt_error_string(cause), cause);
            // ELOOP is a link refused by O_NOFOLLOW, EISDIR a folder opened for writing, and ENXIO
            // can come from a socket.
            if (cause == ELOOP || cause == ENXIO || cause == EISDIR)
                return Outcome::failed(Outcome::Cause::NotRegular, qt_error_string(cause), cause);
            return failure(cause);
        }
        struct stat opened {};
        // Checked on the descriptor and not on the name, so the answer is about the very file that
        // was opened. Some pipes and devices do open without an error and are turned away here.
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return Outcome::failed(Outcome::Cause::NotRegular, notRegularText());
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int cause = errno;
            ::close(fd);
            if (cause == EWOULDBLOCK)
                return Outcome::failed(Outcome::Cause::HeldByAnother, qt_error_string(cause), cause);
            return failure(cause);
        }
        struct stat named {};
        // Device and inode together identify a file. The open descriptor keeps the old inode from
        // being reused, so a file created anew under the name cannot compare equal. Without this
        // check two processes could each hold a lock under the same name, on different files.
        const bool stillNamed =
            ::lstat(name.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
        // Without `create`, a file with several names is accepted as it is. With it, a link count
        // of 2 costs one attempt: the name is removed, and the next round's O_CREAT makes a file
        // with a single name.
        if (stillNamed && create && opened.st_nlink > 1) {
            // A second name of another file (a planted hard link): that file
            // must not be rewritten. Our name goes; a new file takes it.
            ::unlink(name.constData());
            ::close(fd);
            continue;
        }
        // The position moves to the end so that append() continues after the existing content.
        if (stillNamed) {
            ::lseek(fd, 0, SEEK_END);
            handle_ = std::make_unique<Handle>();
            handle_->fd = fd;
            return Outcome::done();
        }
        ::close(fd);
    }
    // Reached when each of the eight attempts lost its name to a replacement or removed a second
    // name.
    return Outcome::failed(Outcome::Cause::Other, QStringLiteral("the file keeps being replaced"));
}

bool LockedFile::isOpen() const
{
    return handle_ && handle_->fd >= 0;
}

// pread leaves the file position alone, so a later append() is unaffected. With a limit of 100000
// and a large file, full reads ask for 65536 and then 34464 bytes. The end of the file or an error
// ends the loop with what was read so far.
QByteArray LockedFile::readAll(qint64 limit)
{
    QByteArray bytes;
    if (!isOpen())
        return bytes;
    char block[65536];
    qint64 offset = 0;
    while (offset < limit) {
        const ssize_t count = ::pread(handle_->fd, block, size_t(std::min<qint64>(sizeof block, limit - offset)),
                                      off_t(offset));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        bytes.append(block, count);
        offset += count;
    }
    return bytes;
}

Outcome LockedFile::truncate()
{
    if (!isOpen())
        return notOpen();
    // ftruncate does not move the position; without the seek the next append would leave a hole of
    // zeros before its bytes.
    if (::ftruncate(handle_->fd, 0) != 0 || ::lseek(handle_->fd, 0, SEEK_SET) != 0)
        return failure(errno);
    return Outcome::done();
}

Outcome LockedFile::append(QByteArrayView bytes)
{
    if (!isOpen())
        return notOpen();
    qsizetype done = 0;
    // write may take fewer bytes than asked, so the loop goes on from what was accepted, and an
    // interrupted call is repeated.
    while (done < bytes.size()) {
        const ssize_t count = ::write(handle_->fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        // A result of zero sets no errno, so it is reported as a full disk.
        if (count <= 0)
            return failure(count < 0 ? errno : ENOSPC);
        done += count;
    }
    return Outcome::done();
}

// The name must go before the lock does. A process that locks the old file afterwards finds in
// open() that the name no longer leads to it; in the reverse order, this could remove a file that
// another holder had just locked.
void LockedFile::removeAndClose()
{
    if (isOpen())
        ::unlink(QFile::encodeName(path_).constData());
    close();
}

void LockedFile::close()
{
    if (isOpen())
        ::close(handle_->fd); // ends the lock
    handle_.reset();
}

#else // Q_OS_WIN: a file opened without write sharing is this platform's lock.

struct LockedFile::Handle
{
    HANDLE file = INVALID_HANDLE_VALUE;
};

namespace {

// The system's error codes are no errno values: the code goes into the text.
Outcome failure(DWORD cause)
{
    Outcome::Cause kind = Outcome::Cause::Other;
    if (cause == ERROR_DISK_FULL || cause == ERROR_HANDLE_DISK_FULL)
        kind = Outcome::Cause::DiskFull;
    else if (cause == ERROR_ACCESS_DENIED)
        kind = Outcome::Cause::NotWritable;
    return Outcome::failed(kind, QStringLiteral("error %1").arg(cause));
}

} // namespace

Outcome LockedFile::removeUnopenable(const QString& path)
{
    const std::wstring name = QString(path).replace(QLatin1Char('/'), QLatin1Char('\\')).toStdWString();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    // The reparse point attribute covers symbolic links and junctions. A missing name also ends
    // here, as its attributes cannot be read.
    if (attributes == INVALID_FILE_ATTRIBUTES
        || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return Outcome::failed(Outcome::Cause::NotRegular, notRegularText());
    if (!DeleteFileW(name.c_str()))
        return failure(GetLastError());
    return Outcome::done();
}

Outcome LockedFile::open(const QString& path, bool create)
{
    close();
    path_ = path;
    const std::wstring name = QString(path).replace(QLatin1Char('/'), QLatin1Char('\\')).toStdWString();
    // Leaving out FILE_SHARE_WRITE is what locks: a second open that asks for write access gets a
    // sharing violation. FILE_SHARE_DELETE lets removeAndClose() delete the name while the handle
    // is open. The null security attributes keep child processes from inheriting the handle.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, create ? OPEN_ALWAYS : OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD cause = GetLastError();
        const Outcome failed = failure(cause);
        if (cause == ERROR_FILE_NOT_FOUND || cause == ERROR_PATH_NOT_FOUND)
            return Outcome::failed(Outcome::Cause::Missing, failed.message());
        if (cause == ERROR_SHARING_VIOLATION || cause == ERROR_LOCK_VIOLATION)
            return Outcome::failed(Outcome::Cause::HeldByAnother, failed.message());
        return failed;
    }
    // A name may also lead to a device or a pipe, which is not accepted.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return Outcome::failed(Outcome::Cause::NotRegular, notRegularText());
    }
    SetFilePointer(file, 0, nullptr, FILE_END);
    handle_ = std::make_unique<Handle>();
    handle_->file = file;
    return Outcome::done();
}

bool LockedFile::isOpen() const
{
    return handle_ && handle_->file != INVALID_HANDLE_VALUE;
}

QByteArray LockedFile::readAll(qint64 limit)
{
    QByteArray bytes;
    if (!isOpen())
        return bytes;
    // ReadFile moves the handle's own position, so it is set to the start here and back to the end
    // afterwards, where append() expects it.
    SetFilePointer(handle_->file, 0, nullptr, FILE_BEGIN);
    char block[65536];
    while (bytes.size() < limit) {
        DWORD count = 0;
        const DWORD wanted = DWORD(std::min<qint64>(sizeof block, limit - bytes.size()));
        if (!ReadFile(handle_->file, block, wanted, &count, nullptr) || count == 0)
            break;
        bytes.append(block, qsizetype(count));
    }
    SetFilePointer(handle_->file, 0, nullptr, FILE_END);
    return bytes;
}

Outcome LockedFile::truncate()
{
    if (!isOpen())
        return notOpen();
    // SetEndOfFile cuts the file at the current position, so the seek has to come first; it also
    // leaves the next append at the start.
    if (SetFilePointer(handle_->file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER
        || !SetEndOfFile(handle_->file))
        return failure(GetLastError());
    return Outcome::done();
}

Outcome LockedFile::append(QByteArrayView bytes)
{
    if (!isOpen())
        return notOpen();
    DWORD count = 0;
    if (!WriteFile(handle_->file, bytes.constData(), DWORD(bytes.size()), &count, nullptr)
        || count != DWORD(bytes.size())) {
        const Outcome failed = failure(GetLastError());
        return failed.reworded(QStringLiteral("the file could not be written (%1)").arg(failed.message()));
    }
    return Outcome::done();
}

void LockedFile::removeAndClose()
{
    // Deleting a file that is still open works because open() shared delete access.
    if (isOpen())
        DeleteFileW(QString(path_).replace(QLatin1Char('/'), QLatin1Char('\\')).toStdWString().c_str());
    close();
}

void LockedFile::close()
{
    if (isOpen())
        CloseHandle(handle_->file);
    handle_.reset();
}

#endif

// Defined here, where Handle is complete, as the unique_ptr to it requires.
LockedFile::LockedFile() = default;

// Handle has no destructor of its own, so only close() gives the descriptor back and ends the
// lock.
LockedFile::~LockedFile()
{
    close();
}

} // namespace Modulo2
