#pragma once
// Reads a folder's entries straight from the directory, in the order the file
// system keeps them: no sorting, no name filter, and no stat per entry where
// the file system reports each entry's type. "." and ".." are left out;
// hidden entries are included.
//
//   DirectoryScan scan(folder);
//   while (scan.next())
//       use(scan.name(), scan.kind());

#include <QString>

#include <memory>

class DirectoryScan
{
public:
    explicit DirectoryScan(const QString& folder);
    ~DirectoryScan();
    DirectoryScan(const DirectoryScan&) = delete;
    DirectoryScan& operator=(const DirectoryScan&) = delete;

    // False when the folder could not be opened (missing, not a folder, no access).
    bool isOpen() const;

    // Moves to the next entry; false at the end (or on a read error).
    bool next();

    // The current entry's name.
    QString name() const;

    // The name and its case-folded form (QString::toCaseFolded). A name of
    // ASCII letters (nearly every file name) is folded in the same pass as
    // its conversion, and one without capitals is its own folded form,
    // shared rather than copied.
    void nameAndFolded(QString* name, QString* folded) const;

    // What the current entry is; a link counts as what it leads to, a broken
    // link, a device, a pipe or a socket as Other.
    enum class Kind { File, Folder, Other };
    Kind kind() const;

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};
