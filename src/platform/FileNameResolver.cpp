#include "platform/FileNameResolver.h"

#include "platform/DirectoryScan.h"

#include <QStringList>

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::optional<std::chrono::nanoseconds> folderStamp(const QString& folder)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(std::filesystem::path(folder.toStdU16String()), error);
    if (error)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch());
}

bool entryExists(const QString& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(std::filesystem::path(path.toStdU16String()), error).type()
        != std::filesystem::file_type::not_found
        && !error;
}

} // namespace

FileNameResolver& FileNameResolver::shared()
{
    static FileNameResolver resolver;
    return resolver;
}

void FileNameResolver::clear()
{
    indexes_.clear();
}

QString FileNameResolver::resolve(const QString& folder, const QString& name)
{
#ifdef Q_OS_WIN
    return folder + name;
#else
    if (!name.contains(QLatin1Char('/')))
        return resolveComponent(folder, name);

    const QStringList parts = name.split(QLatin1Char('/'));
    QString path = folder;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) {
            path += part;
        } else {
            path = resolveComponent(path, part);
        }
        if (i + 1 < parts.size())
            path += QLatin1Char('/');
    }
    return path;
#endif
}

QString FileNameResolver::resolveComponent(const QString& folder, const QString& name)
{
    const QString exact = folder + name;
    if (name.isEmpty() || entryExists(exact))
        return exact;

    const QString folded = name.toCaseFolded();
    for (const bool rebuild : {false, true}) {
        const FolderIndex& index = indexFor(folder, rebuild);
        const auto found = index.namesByFoldedName.constFind(folded);
        if (found == index.namesByFoldedName.constEnd())
            return exact;
        const QString candidate = folder + found.value();
        if (entryExists(candidate))
            return candidate;
        // The index is older than the folder's last change: build it again once.
    }
    return exact;
}

void FileNameResolver::noteCreated(const QString& folder, const QString& name)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    Q_UNUSED(name);
#else
    const auto found = indexes_.find(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (found == indexes_.end())
        return;
    const QString folded = name.toCaseFolded();
    if (!found->namesByFoldedName.contains(folded))
        found->namesByFoldedName.insert(folded, name);
    found->stamp = folderStamp(found.key());
#endif
}

const FileNameResolver::FolderIndex& FileNameResolver::indexFor(const QString& folder, bool forceRebuild)
{
    const QString key = folder.isEmpty() ? QStringLiteral(".") : folder;
    const auto stamp = folderStamp(key);
    FolderIndex& index = indexes_[key];
    if (!forceRebuild && index.stamp && stamp && *index.stamp == *stamp)
        return index;

    index.stamp = stamp;
    // The directory is read as it lies, unsorted: of several case-variants the
    // smallest name is kept, so the choice does not depend on the order of the
    // entries. The names are gathered first so that the table is sized once.
    struct Entry
    {
        QString folded;
        QString name;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(index.namesByFoldedName.size()));
    for (DirectoryScan scan(key); scan.next();) {
        Entry& entry = entries.emplace_back();
        scan.nameAndFolded(&entry.name, &entry.folded);
    }
    index.namesByFoldedName.clear();
    index.namesByFoldedName.reserve(qsizetype(entries.size()));
    for (Entry& entry : entries) {
        // One lookup per entry; a directory entry's name is never empty, so an
        // empty slot is a new one. Case-variants differ within one Unicode
        // plane, where UTF-16 order is code-point order.
        QString& kept = index.namesByFoldedName[entry.folded];
        if (kept.isEmpty() || entry.name < kept)
            kept = std::move(entry.name);
    }
    return index;
}

namespace Modulo2 {
QString resolvePath(const QString& folder, const QString& name)
{
    return FileNameResolver::shared().resolve(folder, name);
}
} // namespace Modulo2
