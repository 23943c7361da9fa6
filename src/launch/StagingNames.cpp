#include "launch/StagingNames.h"

#include "launch/StagedPath.h"

#include <QStringList>

#include <filesystem>
#include <system_error>

namespace {

// "a/b/c.rom" gives "a/b" and "c.rom"; "c.rom" gives "" and "c.rom", where "" is the key of the
// staging folder itself.
std::pair<QString, QString> splitLast(const QString& relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QString(), relativePath};
    return {relativePath.left(slash), relativePath.mid(slash + 1)};
}

} // namespace

StagingNames::Kind StagingNames::lookAt(const QString& path)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a link to a folder comes out as Other. The
    // error_code form does not throw, and a failed look counts as Missing.
    const auto status = std::filesystem::symlink_status(std::filesystem::path(path.toStdU16String()), error);
    if (error || status.type() == std::filesystem::file_type::not_found)
        return Kind::Missing;
    switch (status.type()) {
    case std::filesystem::file_type::regular: return Kind::File;
    case std::filesystem::file_type::directory: return Kind::Folder;
    default: return Kind::Other;
    }
}

FolderNames& StagingNames::folder(const QString& relativeFolder)
{
    const auto found = folders_.find(relativeFolder);
    if (found != folders_.end())
        return *found;
    FolderNames& listed = folders_[relativeFolder];
    // A folder that is not there (or not a real folder) lists as empty.
    if (!relativeFolder.isEmpty() && kindOf(relativeFolder) != Kind::Folder)
        return listed;
    listed = FolderNames::read(stagedPath(staging_, relativeFolder));
    return listed;
}

QString StagingNames::resolve(const QString& relativePath)
{
    QString resolved;
    for (const QString& part : relativePath.split(QLatin1Char('/'))) {
        const QString spelled = folder(resolved).spelling(part);
        const QString& kept = spelled.isEmpty() ? part : spelled;
        resolved = resolved.isEmpty() ? kept : resolved + QLatin1Char('/') + kept;
    }
    return resolved;
}

bool StagingNames::exists(const QString& relativePath)
{
    const auto [parent, name] = splitLast(relativePath);
    return folder(parent).contains(name);
}

StagingNames::Kind StagingNames::kindOf(const QString& relativePath)
{
    const auto known = kinds_.constFind(relativePath);
    if (known != kinds_.cend())
        return *known;
    const Kind kind = lookAt(stagedPath(staging_, relativePath));
    kinds_.insert(relativePath, kind);
    return kind;
}

bool StagingNames::parentsAreRealFolders(const QString& relativePath)
{
    // For "a/b/c.rom" this checks "a", then "a/b"; the last component is never checked. A missing
    // parent passes.
    qsizetype slash = relativePath.indexOf(QLatin1Char('/'));
    while (slash >= 0) {
        const QString parent = relativePath.left(slash);
        if (exists(parent)) {
            if (kindOf(parent) != Kind::Folder)
                return false;
        }
        slash = relativePath.indexOf(QLatin1Char('/'), slash + 1);
    }
    return true;
}

void StagingNames::noteCreated(const QString& relativePath, Kind kind)
{
    const auto [parent, name] = splitLast(relativePath);
    folder(parent).add(name);
    kinds_.insert(relativePath, kind);
    if (kind == Kind::Folder)
        folders_.insert(relativePath, FolderNames{}); // new and empty: nothing to list
}
