/*
 * Keeps up to four parsed settings files and hands the same IniDocument out again while the file's
 * signature is unchanged. acquire() inspects the path, returns the held document on a match, and
 * otherwise loads, parses and stores it; a path that is missing or unusable loses its entry.
 * update() records a document under the signature the file has at that moment, so it belongs after
 * the write. The entries and the use counter live in the one instance that instance() creates.
 */
#include "settings/IniCache.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The file cannot be used; the settings engine words the message.
Outcome unusable(Outcome::Cause cause, int error = 0)
{
    return Outcome::failed(cause, {}, error);
}


#if defined(Q_OS_UNIX)
// Fills `signature` from a stat result, for the path check as well as for the opened descriptor,
// so that the two are built alike and can be compared. A file of exactly `maxSize` bytes still
// passes.
OutcomeOf<bool> signatureOf(const struct stat& info, qint64 maxSize, auto& signature)
{
    // Only a regular file is opened: a pipe or device could block or never end.
    if (!S_ISREG(info.st_mode))
        return unusable(Outcome::Cause::NotRegular);
#if defined(Q_OS_DARWIN)
    const auto& modified = info.st_mtimespec;
    const auto& changed = info.st_ctimespec;
#else
    const auto& modified = info.st_mtim;
    const auto& changed = info.st_ctim;
#endif
    signature.size = qint64(info.st_size);
    // Seconds and the rest become one number: 2 s and 5 ns give 2000000005.
    signature.modifiedNs = qint64(modified.tv_sec) * 1000000000 + modified.tv_nsec;
    signature.changedNs = qint64(changed.tv_sec) * 1000000000 + changed.tv_nsec;
    signature.inode = quint64(info.st_ino);
    signature.device = quint64(info.st_dev);
    if (signature.size > maxSize)
        return unusable(Outcome::Cause::TooLarge);
    return true;
}
#endif

} // namespace

IniCache& IniCache::instance()
{
    static IniCache cache;
    return cache;
}

OutcomeOf<bool> IniCache::inspect(const QString& path, Signature& signature)
{
#if defined(Q_OS_UNIX)
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        // Nothing at the path is an answer and no failure: acquire() turns this false into a
        // result without a document.
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        return unusable(Outcome::Cause::Unreadable, errno);
    }
    return signatureOf(info, kMaxFileSize, signature);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (!info.isFile())
        return unusable(Outcome::Cause::NotRegular);
    signature.size = info.size();
    signature.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    signature.changedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    // The creation time stands in for the inode, so a file swapped for another of equal size can
    // still be told apart; the device stays 0.
    signature.inode = quint64(info.birthTime().toMSecsSinceEpoch());
    if (signature.size > kMaxFileSize)
        return unusable(Outcome::Cause::TooLarge);
    return true;
#endif
}

IniCache::Result IniCache::load(const QString& path, Signature& signature)
{
    QByteArray bytes;
#if defined(Q_OS_UNIX)
    // Opened without blocking, then checked again: whatever was put at the
    // path since the check above, a pipe or device is never read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // The file can vanish between inspect() and this open; that counts as nothing there.
    if (fd < 0)
        return errno == ENOENT ? Result(Document{}) : Result(unusable(Outcome::Cause::Unreadable, errno));
    struct stat info {};
    OutcomeOf<bool> checked = ::fstat(fd, &info) == 0 ? signatureOf(info, kMaxFileSize, signature)
                                                      : OutcomeOf<bool>(unusable(Outcome::Cause::Unreadable, errno));
    if (checked.ok()) {
        // Sized by the file rather than by the cap; one byte more shows growth.
        bytes.resize(qsizetype(signature.size) + 1);
        qsizetype got = 0;
        // A read may return fewer bytes than asked, so this goes on until the end of the file or a
        // full buffer. For a 100-byte file the buffer holds 101: reads of 100 and then 0 leave
        // `got` at 100.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                // Leaves the loop rather than the function, so that the descriptor is still closed
                // below.
                checked = unusable(Outcome::Cause::Unreadable, errno);
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        bytes.truncate(got);
    }
    ::close(fd);
    if (!checked.ok())
        return checked.outcome();
#else
    Q_UNUSED(signature); // as the inspection before the read found it
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unusable(Outcome::Cause::Unreadable);
    // One byte past the limit is enough for the size check below to refuse the file.
    bytes = file.read(qMin<qint64>(kMaxFileSize, file.size()) + 1);
    if (file.error() != QFileDevice::NoError)
        return unusable(Outcome::Cause::Unreadable);
#endif
    if (bytes.size() > kMaxFileSize)
        return unusable(Outcome::Cause::TooLarge);
    auto document = std::make_shared<IniDocument>(std::move(bytes));
    // Too many section lines for the index budget also make a document unusable.
    if (!document->isUsable())
        return unusable(Outcome::Cause::TooLarge);
    return Document{std::move(document)};
}

// The pointer goes into `entries_` and is void once an entry is added or erased.
IniCache::Entry* IniCache::find(const QString& path)
{
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
    return found == entries_.end() ? nullptr : &*found;
}

void IniCache::store(const QString& path, const Signature& signature, std::shared_ptr<IniDocument> document)
{
    Entry* entry = find(path);
    if (!entry) {
        // Evicting before adding keeps the count at four: with last uses 7, 3, 9 and 5, the entry
        // with 3 goes.
        if (entries_.size() >= kMaxEntries) {
            entries_.erase(std::min_element(entries_.begin(), entries_.end(),
                                            [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; }));
        }
        entry = &entries_.emplace_back();
        entry->path = path;
    }
    entry->signature = signature;
    entry->document = std::move(document);
    entry->lastUse = ++clock_;
}

IniCache::Result IniCache::acquire(const QString& path)
{
    Signature signature;
    const OutcomeOf<bool> inspected = inspect(path, signature);
    if (!inspected.ok() || !*inspected) {
        forget(path);
        return inspected.ok() ? Result(Document{}) : Result(inspected.outcome());
    }
    if (Entry* entry = find(path); entry && entry->signature == signature) {
        entry->lastUse = ++clock_;
        // The caller shares this object with the cache. After editing it, update() or forget() has
        // to follow, or later calls get the edits while the file still has its old content.
        return Document{entry->document};
    }

    // The signature of the opened file is the one kept: a change made while
    // we read then shows as a changed signature at the next use.
    Result loaded = load(path, signature);
    if (!loaded.ok() || !loaded->document) {
        forget(path);
        return loaded;
    }
    store(path, signature, loaded->document);
    return loaded;
}

void IniCache::update(const QString& path, std::shared_ptr<IniDocument> document)
{
    // When the file is gone or unusable after the write, the entry is dropped, and the next
    // acquire() looks at the path afresh.
    Signature signature;
    if (const OutcomeOf<bool> inspected = inspect(path, signature); inspected.ok() && *inspected)
        store(path, signature, std::move(document));
    else
        forget(path);
}

void IniCache::forget(const QString& path)
{
    std::erase_if(entries_, [&](const Entry& e) { return e.path == path; });
}

void IniCache::clear() { entries_.clear(); }
