#include "settings/IniCache.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <sys/stat.h>
#endif

IniCache& IniCache::instance()
{
    static IniCache cache;
    return cache;
}

IniCache::State IniCache::inspect(const QString& path, Signature& signature)
{
#if defined(Q_OS_UNIX)
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? State::Missing : State::Unusable;
    // Only a regular file is opened: a pipe or device could block or never end.
    if (!S_ISREG(info.st_mode))
        return State::Unusable;
#if defined(Q_OS_DARWIN)
    const auto& modified = info.st_mtimespec;
    const auto& changed = info.st_ctimespec;
#else
    const auto& modified = info.st_mtim;
    const auto& changed = info.st_ctim;
#endif
    signature.size = qint64(info.st_size);
    signature.modifiedNs = qint64(modified.tv_sec) * 1000000000 + modified.tv_nsec;
    signature.changedNs = qint64(changed.tv_sec) * 1000000000 + changed.tv_nsec;
    signature.inode = quint64(info.st_ino);
    signature.device = quint64(info.st_dev);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return State::Missing;
    if (!info.isFile())
        return State::Unusable;
    signature.size = info.size();
    signature.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    signature.changedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    signature.inode = quint64(info.birthTime().toMSecsSinceEpoch());
#endif
    return signature.size > kMaxFileSize ? State::Unusable : State::Loaded;
}

IniCache::Entry* IniCache::find(const QString& path)
{
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
    return found == entries_.end() ? nullptr : &*found;
}

void IniCache::store(const QString& path, const Signature& signature, std::shared_ptr<IniDocument> document)
{
    Entry* entry = find(path);
    if (!entry) {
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
    const State state = inspect(path, signature);
    if (state != State::Loaded) {
        forget(path);
        return {state, nullptr};
    }
    if (Entry* entry = find(path); entry && entry->signature == signature) {
        entry->lastUse = ++clock_;
        return {State::Loaded, entry->document};
    }

    // The signature is taken before reading: a change made while we read
    // then shows as a changed signature at the next use.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        forget(path);
        return {State::Unusable, nullptr};
    }
    // Sized by the file rather than by the cap: reading up to the cap would
    // reserve its whole size on every reload. One byte more shows growth.
    QByteArray bytes = file.read(qMin<qint64>(kMaxFileSize, file.size()) + 1);
    if (bytes.size() > kMaxFileSize || file.error() != QFileDevice::NoError) {
        forget(path);
        return {State::Unusable, nullptr};
    }
    auto document = std::make_shared<IniDocument>(std::move(bytes));
    store(path, signature, document);
    return {State::Loaded, document};
}

void IniCache::update(const QString& path, std::shared_ptr<IniDocument> document)
{
    Signature signature;
    if (inspect(path, signature) == State::Loaded)
        store(path, signature, std::move(document));
    else
        forget(path);
}

void IniCache::forget(const QString& path)
{
    std::erase_if(entries_, [&](const Entry& e) { return e.path == path; });
}

void IniCache::clear() { entries_.clear(); }
