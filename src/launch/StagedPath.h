#pragma once
// Checks on paths inside the staging folder that never follow a link.

#include <QString>

namespace Modulo1 {

enum class PathKind { Missing, File, Folder, Link, Other };

// What stands at the path itself (a link is reported as a link, not followed).
PathKind pathKind(const QString& path);

// True when every folder between the staging folder and the entry
// (relativePath is '/'-separated) is missing or a real folder, never a link
// or a file: a path that passes through a link could lead out of the folder.
bool parentsAreRealFolders(const QString& stagingFolder, const QString& relativePath);

// The staging folder joined with a '/'-separated relative path, with the
// platform's separators.
QString stagedPath(const QString& stagingFolder, const QString& relativePath);

} // namespace Modulo1
