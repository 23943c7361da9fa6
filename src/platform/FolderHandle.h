#pragma once
// A folder opened once, without following a link in its own name, and the
// file operations the staging needs done relative to it. Whatever later
// replaces the folder's name (a link to somewhere else, another folder), the
// operations stay inside the folder that was opened. A relative path is
// walked one component at a time and never through a link, and no path may
// be deeper than kMaxDepth components.

#include "platform/FileIdentity.h"
#include "platform/Outcome.h"

#include <QString>

#include <functional>
#include <memory>

namespace Modulo2 {

class FolderHandle
{
public:
    static constexpr int kMaxDepth = 64;

    enum class Kind { Missing, File, Folder, Link, Other, Unreachable };

    // A file created by createFile, open for writing.
    class NewFile
    {
    public:
        NewFile();
        ~NewFile();
        NewFile(NewFile&& other) noexcept;
        NewFile& operator=(NewFile&& other) noexcept;

        bool isOpen() const;
        FileIdentity identity() const { return identity_; }
        // Writes `size` bytes at `offset` (archives may leave holes). A
        // failure's message is the system's text (DiskFull: no room).
        Outcome write(const void* data, size_t size, qint64 offset);
        // Gives the file at least `fullSize` bytes, sets its modification
        // time (seconds since the epoch; < 0 leaves it), closes it and
        // returns its final identity.
        OutcomeOf<FileIdentity> finish(qint64 fullSize, qint64 modifiedSeconds);

    private:
        friend class FolderHandle;
        struct Handle;
        std::unique_ptr<Handle> handle_;
        FileIdentity identity_;
    };

    FolderHandle();
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;

    // Opens `folder`; fails when its last component is a link or not a folder.
    Outcome open(const QString& folder);
    bool isOpen() const;
    void close();
    // The folder as it was named when opened, with a trailing separator.
    QString path() const { return path_; }

    // What stands at the '/'-separated relative path. Unreachable: a folder on
    // the way is a link, a file, missing, or the path is too deep.
    Kind kind(const QString& relative) const;
    // The identity of what stands there (nothing when it cannot be reached).
    FileIdentity identity(const QString& relative) const;

    // Creates every missing folder of `relative`, outermost first. `before`
    // is called with a folder's relative path just before it is made, `after`
    // with its identity right after; either may stop the walk by returning
    // false (failed with the cause Refused and no message: the callback
    // knows why). Done when a folder was made, Unchanged when all were
    // there; the cause Blocked when something other than a real folder
    // stands on the way.
    using BeforeFolder = std::function<bool(const QString& part)>;
    using AfterFolder = std::function<bool(const QString& part, const FileIdentity& made)>;
    Outcome makeFolders(const QString& relative, const BeforeFolder& before, const AfterFolder& after) const;

    // Creates a new file, never replacing or following what stands there:
    // the cause Exists when the name was taken.
    OutcomeOf<NewFile> createFile(const QString& relative, int permissions) const;

    // Deletes the file at `relative` only when it is still the file `written`
    // describes (FileIdentity::unchangedSince). With no identity known (the
    // program ended between naming and creating it) only an empty regular
    // file is deleted: it can hold nothing of anyone's. Never follows a link.
    // The cause Missing when nothing stands there (or a folder on the way is
    // missing), Refused when it is not that file.
    Outcome removeFile(const QString& relative, const FileIdentity& written) const;
    // Deletes the folder when it is empty, a real folder, and (where `made`
    // is known) still the one the program made.
    // Missing when it is gone, Refused when it is no longer that folder.
    Outcome removeFolder(const QString& relative, const FileIdentity& made) const;

private:

    struct Handle;
    std::unique_ptr<Handle> handle_;
    QString path_;
};

} // namespace Modulo2
