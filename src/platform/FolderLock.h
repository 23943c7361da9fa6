#pragma once
// An exclusive lock on a folder, taken without waiting and held while this
// object keeps it: two copies of the program that share one emulator folder
// (each from its own program folder) tell by it that the other one is
// staging a game there. Nothing is written into the folder where the system
// can lock a folder itself; elsewhere a small file of the program's own in
// the folder is locked. The lock ends with the process however it ends, and
// the emulator started meanwhile does not inherit it. Within one process,
// locks of the same folder share one: only other processes are kept out.
//
// Where the folder itself is locked, no file in it can be deleted to undo
// the lock.

#include "platform/Outcome.h"

#include <QString>

#include <memory>

namespace Modulo2 {

class FolderLock
{
public:
    // Done when locked. Failed with the cause HeldByAnother, or Unavailable:
    // the folder cannot be locked at all (missing, or a file system without
    // locks), and the caller goes on without the lock.

    FolderLock();
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    Outcome lock(const QString& folder);
    bool isLocked() const;
    void release();

    struct Handle;

private:
    std::shared_ptr<Handle> handle_;
};

} // namespace Modulo2
