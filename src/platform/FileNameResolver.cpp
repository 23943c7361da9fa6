/*
 * Tests the exact spelling on disk first, and only then asks an index of the folder for another
 * spelling of the name. A name with '/' is walked from left to right, so the spelling found for
 * one component becomes part of the folder for the next. Lookups change indexes_ without a lock,
 * so one resolver must not be used by several threads at once.
 */
#include "platform/FileNameResolver.h"

#include <QStringList>

#include <filesystem>
#include <system_error>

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
    // symlink_status() does not follow links, so a link whose target is gone still counts as an
    // entry. An error, such as a folder that may not be searched, counts as absent.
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
        // These parts have no spelling to look up: "a//B" keeps its double slash.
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

    for (const bool rebuild : {false, true}) {
        const QString spelled = indexFor(folder, rebuild).names.spelling(name);
        if (spelled.isEmpty())
            return exact;
        const QString candidate = folder + spelled;
        if (entryExists(candidate))
            return candidate;
        // The index is older than the folder's last change: build it again once.
    }
    return exact;
}

const FileNameResolver::FolderIndex& FileNameResolver::indexFor(const QString& folder, bool forceRebuild)
{
    const QString key = folder.isEmpty() ? QStringLiteral(".") : folder;
    const auto stamp = folderStamp(key);
    FolderIndex& index = indexes_[key];
    // Without a readable time there is nothing to compare, so the index is built anew at each
    // call.
    if (!forceRebuild && index.stamp && stamp && *index.stamp == *stamp)
        return index;

    // The stamp was taken before the read: a change during the read leaves an older stamp here,
    // and the next lookup rebuilds.
    index.stamp = stamp;
    index.names = FolderNames::read(key);
    return index;
}

namespace Modulo2 {
QString resolvePath(const QString& folder, const QString& name)
{
    return FileNameResolver::shared().resolve(folder, name);
}
} // namespace Modulo2
