#include "launch/StagedPath.h"

#include <QDir>

#include <filesystem>
#include <system_error>

namespace Modulo1 {

PathKind pathKind(const QString& path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(std::filesystem::path(path.toStdU16String()), error);
    if (error)
        return PathKind::Missing;
    switch (status.type()) {
    case std::filesystem::file_type::not_found: return PathKind::Missing;
    case std::filesystem::file_type::regular: return PathKind::File;
    case std::filesystem::file_type::directory: return PathKind::Folder;
    case std::filesystem::file_type::symlink: return PathKind::Link;
    default: return PathKind::Other;
    }
}

bool parentsAreRealFolders(const QString& stagingFolder, const QString& relativePath)
{
    qsizetype slash = relativePath.indexOf(QLatin1Char('/'));
    while (slash >= 0) {
        const PathKind kind = pathKind(stagedPath(stagingFolder, relativePath.left(slash)));
        if (kind != PathKind::Folder && kind != PathKind::Missing)
            return false;
        slash = relativePath.indexOf(QLatin1Char('/'), slash + 1);
    }
    return true;
}

QString stagedPath(const QString& stagingFolder, const QString& relativePath)
{
    return stagingFolder + QDir::toNativeSeparators(relativePath);
}

} // namespace Modulo1
