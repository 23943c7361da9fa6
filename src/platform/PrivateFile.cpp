/*
 * Creates, reads and removes small files by name, with POSIX calls in one half and Qt's file
 * classes for Windows in the other. In the POSIX half, writeNewFile() and readRegularFile() take
 * the file's status from the open descriptor, so it describes the file they wrote or read whatever
 * happens to the name meanwhile. The identity they give can be handed to removeOwnFile() later.
 */
#include "platform/PrivateFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Modulo2 {

namespace {

Outcome folderInTheWay()
{
    return Outcome::failed(Outcome::Cause::NotRegular, QStringLiteral("a folder of that name is in the way"));
}

Outcome notOurs()
{
    return Outcome::failed(Outcome::Cause::Refused, QStringLiteral("it is not the file the program wrote"));
}

} // namespace

#ifndef Q_OS_WIN

OutcomeOf<FileIdentity> writeNewFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    for (int attempt = 0; attempt < 2; ++attempt) {
        // lstat() describes a link itself, not its target, so even a dangling link is found and
        // removed.
        if (::lstat(name.constData(), &status) == 0) {
            if (S_ISDIR(status.st_mode))
                return folderInTheWay();
            // ENOENT means that the name vanished after lstat(), which is just as good as removing
            // it.
            if (::unlink(name.constData()) != 0 && errno != ENOENT)
                return Outcome::fromSystemError(errno);
        }
        // O_EXCL refuses any existing name, a link included, so the descriptor can only belong to
        // a file created by this call.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue; // planted again meanwhile: remove it once more
            return Outcome::fromSystemError(errno);
        }
        // write() may take fewer bytes than asked: if 6 of 10 are taken, the next round starts at
        // offset 6 and asks for 4.
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t count = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                // Saved before close() and unlink() can overwrite errno. A count of 0 sets no
                // errno, so ENOSPC stands in and the outcome becomes DiskFull.
                const int cause = count < 0 ? errno : ENOSPC;
                ::close(fd);
                ::unlink(name.constData());
                return Outcome::fromSystemError(cause);
            }
            done += count;
        }
        const bool known = ::fstat(fd, &status) == 0;
        // close() can be the first call to report a failed write, so its result decides too
        // whether the file is kept.
        if (::close(fd) != 0 || !known) {
            const int cause = errno;
            ::unlink(name.constData());
            return Outcome::fromSystemError(cause);
        }
        return FileIdentity::fromStat(status);
    }
    return Outcome::failed(Outcome::Cause::Exists, QStringLiteral("another program keeps creating it"));
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit, FileIdentity* identity)
{
    // O_NONBLOCK lets the open return at once on a pipe without a writer; the S_ISREG test below
    // then turns it away.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // With a limit of 100 and a size of 40 the buffer gets 40 bytes; what is appended after
    // fstat() is not read.
    QByteArray bytes(qsizetype(std::min<qint64>(limit, status.st_size)), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        done += count;
    }
    ::close(fd);
    // The buffer was not initialised, so the part that read() never filled must be cut off.
    bytes.truncate(done);
    if (identity)
        *identity = FileIdentity::fromStat(status);
    return bytes;
}

Outcome removeOwnFile(const QString& path, const FileIdentity& written)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0) {
        const int cause = errno;
        // causeOfSystemError() would make NoFolder of ENOENT, so Missing is set by hand here.
        if (cause == ENOENT)
            return Outcome::failed(Outcome::Cause::Missing, qt_error_string(cause), cause);
        return Outcome::fromSystemError(cause);
    }
    if (S_ISDIR(status.st_mode))
        return folderInTheWay();
    const bool ours = written.isSet() ? FileIdentity::fromStat(status).sameFile(written)
                                      : S_ISREG(status.st_mode) || S_ISLNK(status.st_mode);
    if (!ours)
        return notOurs();
    if (::unlink(name.constData()) != 0)
        return Outcome::fromSystemError(errno);
    return Outcome::done();
}

#else // Q_OS_WIN

namespace {

bool isPlainFile(const QFileInfo& info)
{
    // isFile() follows links, so links and junctions are ruled out separately.
    return info.isFile() && !info.isSymLink() && !info.isJunction();
}

} // namespace

OutcomeOf<FileIdentity> writeNewFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return folderInTheWay();
    // exists() is false for a link whose target is gone; isSymLink() still finds it.
    if ((info.exists() || info.isSymLink()) && !QFile::remove(path))
        return Outcome::failed(Outcome::Cause::Other, QStringLiteral("the old file could not be removed"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        // Built before close(), which can reset the file's error text.
        const Outcome failed = Outcome::failed(Outcome::Cause::Other, file.errorString());
        file.close();
        QFile::remove(path);
        return failed;
    }
    file.close();
    FileIdentity written;
    written.inode = 1;
    written.size = bytes.size();
    return written;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit, FileIdentity* identity)
{
    const QFileInfo info(path);
    if (!isPlainFile(info))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (identity) {
        *identity = FileIdentity{};
        identity->inode = 1;
        identity->size = info.size();
    }
    return file.read(limit);
}

Outcome removeOwnFile(const QString& path, const FileIdentity& written)
{
    Q_UNUSED(written);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return Outcome::failed(Outcome::Cause::Missing, QStringLiteral("the file is gone"));
    if (!isPlainFile(info) && !info.isSymLink())
        return notOurs();
    if (!QFile::remove(path))
        return Outcome::failed(Outcome::Cause::Other, QStringLiteral("the file could not be removed"));
    return Outcome::done();
}

#endif

} // namespace Modulo2
