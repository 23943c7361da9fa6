#pragma once
// Finds the file that a built name means on a case-sensitive file system.
//
// The program builds names from upper-case game names (PUZZLE.zip, PUZZLE.bmp)
// and expects them to find Puzzle.zip or puzzle.bmp, as they would on a
// case-insensitive file system. resolve() returns the exact name when it exists,
// else the entry of the folder whose name matches without regard to case (the
// first in code-point order when several match), else the name as built.
//
// A folder's index is built once and reused until the folder's modification
// time changes, so a lookup in a folder of 40,000 files costs one or two
// stat calls, not a directory scan.

#include "platform/FolderNames.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <optional>

class FileNameResolver
{
public:
    // The resolver shared by the whole program.
    static FileNameResolver& shared();

    // Full path for `name` inside `folder` (folder ends with a separator or is
    // empty). `name` may hold several components separated by '/' (or the
    // native separator); each is resolved in turn.
    QString resolve(const QString& folder, const QString& name);

    // Forgets every folder index (after the program itself renamed or deleted
    // files the indexes are refreshed anyway; this is for tests).
    void clear();

private:
    struct FolderIndex
    {
        std::optional<std::chrono::nanoseconds> stamp;
        FolderNames names;
    };

    QString resolveComponent(const QString& folder, const QString& name);
    const FolderIndex& indexFor(const QString& folder, bool forceRebuild);

    QHash<QString, FolderIndex> indexes_;
};

namespace Modulo2 {
// Shorthand for FileNameResolver::shared().resolve(folder, name).
QString resolvePath(const QString& folder, const QString& name);
} // namespace Modulo2
