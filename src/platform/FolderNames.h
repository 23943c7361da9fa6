#pragma once
// The names of one folder, found by their exact spelling or without regard to
// case, as a file system that ignores case would find them.
//
// Of several names that differ only in case (possible on a case-sensitive file
// system) the first in code-point order answers a case-insensitive lookup,
// whatever order the directory holds them in. The folder is read once, in one
// pass; a lookup costs one hash look-up and no system call.

#include <QHash>
#include <QString>
#include <QStringList>

class FolderNames
{
public:
    FolderNames() = default;

    // Every entry of the folder, hidden ones included; a folder that cannot
    // be read (missing, not a folder, no access) gives no names.
    static FolderNames read(const QString& folder);

    // `name` itself when the folder holds it, else the first name that
    // matches it without regard to case; "" when none does.
    QString spelling(const QString& name) const;

    // Whether the folder holds exactly this name.
    bool contains(const QString& name) const;

    // Notes a name created after the folder was read.
    void add(const QString& name);

private:
    void add(QString&& name, const QString& folded);

    QHash<QString, QString> firstByFoldedName_;
    // The other case variants, kept only for the rare folded names that
    // several names share, so that reading a folder stays one insert per name.
    QHash<QString, QStringList> otherVariants_;
};
