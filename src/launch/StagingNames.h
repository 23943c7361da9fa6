#pragma once
// The names in the staging folder as one extraction sees them.
//
// Each folder is listed once, the first time an entry reaches it; what the
// extraction creates is noted, so that deciding an entry's spelling (an
// existing "Sub/Puzzle.rom" serves the entry "SUB/PUZZLE.ROM", as on a file
// system that ignores case) and whether its file is already there costs no
// system call per entry. A file that another program creates meanwhile is
// still caught: files are created exclusively.

#include "platform/FolderNames.h"

#include <QHash>
#include <QString>

class StagingNames
{
public:
    // What stands at a path; a link counts as Other and is never followed.
    enum class Kind { Missing, File, Folder, Other };

    explicit StagingNames(QString stagingFolder) : staging_(std::move(stagingFolder)) {}

    // What stands at the full path now (one look, nothing remembered).
    static Kind lookAt(const QString& path);

    // The '/'-separated relative path as the folder spells it: per component
    // the exact name if it is there, else the first name (in code-point
    // order) that matches without regard to case, else the name as given.
    QString resolve(const QString& relativePath);

    // Whether something stands at the resolved relative path.
    bool exists(const QString& relativePath);

    // Whether every folder on the way to the entry is missing or a real
    // folder, never a link or a file (each folder is looked at once).
    bool parentsAreRealFolders(const QString& relativePath);

    // What stands at the path (looked at once per path and remembered).
    Kind kindOf(const QString& relativePath);

    // The extraction created this file or folder.
    void noteCreated(const QString& relativePath, Kind kind);

private:
    FolderNames& folder(const QString& relativeFolder);

    QString staging_;
    QHash<QString, FolderNames> folders_; // by resolved relative folder ("" is the staging folder)
    QHash<QString, Kind> kinds_;          // by resolved relative path
};
