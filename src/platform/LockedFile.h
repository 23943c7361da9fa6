#pragma once
// A file of the program's own held with an exclusive lock for as long as
// this object keeps it open, so that a second process (a second instance on
// the same program folder) can tell that it is in use. The lock is taken
// without waiting; it ends with the process however the process ends, and
// the emulator started meanwhile does not inherit it.
//
// Whoever holds the lock owns the name: it may rewrite the file or remove it.
// A holder that opens a name which was removed and created anew meanwhile
// notices it and takes the new file.

#include "platform/Outcome.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace Modulo2 {

class LockedFile
{
public:
    LockedFile();
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Opens `path` (creating it when `create`) without following a link and
    // without waiting on a pipe, and locks it. With `create`, a name that is
    // a second name of another file is removed and a new file made, since
    // the holder may rewrite what it opened. Done once locked; a failure's
    // cause is Missing, NotRegular, HeldByAnother, DiskFull (no room, or
    // over the user's quota or file size limit), NotWritable (permission
    // refused) or Other, its message the system's text.
    Outcome open(const QString& path, bool create);
    bool isOpen() const;
    QString path() const { return path_; }

    // Removes a regular file at `path` that this user cannot open: a file of
    // another user (left by a run with other rights) whose folder this user
    // may write to. The file itself is not opened, read or changed.
    static Outcome removeUnopenable(const QString& path);

    // At most `limit` bytes from the file's start.
    QByteArray readAll(qint64 limit);
    // Empties the file and appends from its start again.
    Outcome truncate();
    // Appends the bytes and hands them to the operating system at once.
    Outcome append(QByteArrayView bytes);
    // Removes the name while the lock is still held, then closes.
    void removeAndClose();
    void close();

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    QString path_;
};

} // namespace Modulo2
