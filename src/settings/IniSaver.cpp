#include "settings/IniSaver.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <cerrno>

#if defined(Q_OS_UNIX)
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

qint64 IniSaver::failureAfterBytes_ = -1;

void IniSaver::setFailureAfterBytes(qint64 bytes) { failureAfterBytes_ = bytes; }

#if defined(Q_OS_UNIX)

namespace {

mode_t currentUmask()
{
    // The program has one thread; the mask is set back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Writes every piece; false with errno set on failure. `limit` >= 0 stops
// after that many bytes as a full disk would.
bool writeAll(int fd, const std::vector<QByteArrayView>& pieces, qint64 limit)
{
    constexpr size_t kMaxVectors = 64;
    size_t index = 0;
    qsizetype offset = 0; // into pieces[index]
    qint64 total = 0;
    while (index < pieces.size()) {
        iovec vectors[kMaxVectors];
        size_t count = 0;
        qint64 room = limit >= 0 ? limit - total : std::numeric_limits<qint64>::max();
        for (size_t i = index; i < pieces.size() && count < kMaxVectors && room > 0; ++i) {
            const qsizetype skip = i == index ? offset : 0;
            const qint64 length = std::min<qint64>(pieces[i].size() - skip, room);
            if (length == 0)
                continue;
            vectors[count].iov_base = const_cast<char*>(pieces[i].data() + skip);
            vectors[count].iov_len = size_t(length);
            room -= length;
            ++count;
        }
        if (count == 0) {
            if (limit >= 0 && total >= limit) {
                errno = ENOSPC;
                return false;
            }
            ++index; // only empty pieces were left
            offset = 0;
            continue;
        }
        const ssize_t written = ::writev(fd, vectors, int(count));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        total += written;
        qint64 left = written;
        while (left > 0) {
            const qint64 inPiece = pieces[index].size() - offset;
            if (left < inPiece) {
                offset += qsizetype(left);
                left = 0;
            } else {
                left -= inPiece;
                ++index;
                offset = 0;
            }
        }
        while (index < pieces.size() && pieces[index].size() == offset) {
            ++index;
            offset = 0;
        }
    }
    return true;
}

} // namespace

IniWriteResult IniSaver::save(const QString& path, const std::vector<QByteArrayView>& pieces)
{
    QByteArray target = QFile::encodeName(path);
    struct stat info {};
    mode_t mode = 0666 & ~currentUmask();
    if (::lstat(target.constData(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            // A link to an ordinary file: its target is replaced, the link stays.
            char* real = ::realpath(target.constData(), nullptr);
            if (!real)
                return errno == ENOENT ? failedSettingsWrite(Outcome::Cause::NotRegular, path)
                                       : failedSettingsWrite(errno, path);
            target = real;
            std::free(real);
            if (::stat(target.constData(), &info) != 0)
                return failedSettingsWrite(errno, path);
        }
        // A pipe, device or folder is never replaced.
        if (!S_ISREG(info.st_mode))
            return failedSettingsWrite(Outcome::Cause::NotRegular, path);
        // A file marked read-only stays as it is, as it would on Windows.
        if (::access(target.constData(), W_OK) != 0)
            return failedSettingsWrite(errno, path);
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return failedSettingsWrite(errno, path);
    }

    const qsizetype slash = target.lastIndexOf('/');
    QByteArray temporary = (slash < 0 ? QByteArray() : target.left(slash + 1)) + '.'
        + (slash < 0 ? target : target.mid(slash + 1)) + ".XXXXXX";
    // Created new and exclusively: nothing planted under the name is followed.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failedSettingsWrite(errno, path);

    int error = 0;
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, pieces, failureAfterBytes_) || ::fsync(fd) != 0)
        error = errno;
    // A failing close is a failing write (a network or full disk may report
    // the loss only here).
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return failedSettingsWrite(error, path);
    }
    return IniWriteResult::done();
}

#else

IniWriteResult IniSaver::save(const QString& path, const std::vector<QByteArrayView>& pieces)
{
    QSaveFile out(path);
    // No direct-write fallback: writing in place could leave a torn file.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return failedSettingsWrite(Outcome::Cause::NotWritable, path);
    qint64 room = failureAfterBytes_ >= 0 ? failureAfterBytes_ : std::numeric_limits<qint64>::max();
    bool ok = true;
    for (QByteArrayView piece : pieces) {
        const qint64 length = std::min<qint64>(piece.size(), room);
        ok = ok && out.write(piece.data(), length) == length && length == piece.size();
        room -= length;
    }
    // Flushed and checked before the commit: a commit whose close fails must
    // not rename a short file over the old one.
    if (!ok || !out.flush() || out.error() != QFileDevice::NoError) {
        const QString detail = out.errorString();
        out.cancelWriting();
        out.commit();
        return failedSettingsWrite(Outcome::Cause::DiskFull, path, detail);
    }
    if (!out.commit())
        return failedSettingsWrite(Outcome::Cause::Other, path, out.errorString());
    return IniWriteResult::done();
}

#endif
