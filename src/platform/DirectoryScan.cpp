/*
 * Walks a folder one entry at a time, through std::filesystem on Windows and readdir elsewhere. A
 * null handle_ stands for a folder that failed to open, and next() then returns false at once.
 * name() and kind() read the current entry without checking, so they may be called only after
 * next() has returned true. This include stays first because it brings in Qt's definition of
 * Q_OS_WIN, which the conditions below test.
 */
#include "platform/DirectoryScan.h"

#ifdef Q_OS_WIN
#include <filesystem>
#include <system_error>
#else
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

#ifdef Q_OS_WIN

struct DirectoryScan::Handle
{
    std::error_code error;
    std::filesystem::directory_iterator it;
    bool started = false;
};

DirectoryScan::DirectoryScan(const QString& folder)
    : handle_(std::make_unique<Handle>())
{
    handle_->it = std::filesystem::directory_iterator(std::filesystem::path(folder.toStdU16String()),
                                                      std::filesystem::directory_options::skip_permission_denied,
                                                      handle_->error);
    if (handle_->error)
        handle_.reset();
}

bool DirectoryScan::next()
{
    if (!handle_)
        return false;
    // A new directory_iterator already stands on the first entry, so the first call must not
    // advance or that entry would be lost.
    if (handle_->started)
        handle_->it.increment(handle_->error);
    handle_->started = true;
    return !handle_->error && handle_->it != std::filesystem::directory_iterator();
}

QString DirectoryScan::name() const
{
    return QString::fromStdU16String(handle_->it->path().filename().u16string());
}

DirectoryScan::Kind DirectoryScan::kind() const
{
    std::error_code error;
    // These queries follow links. One that fails answers false, which is how a broken link ends up
    // as Other.
    if (handle_->it->is_directory(error))
        return Kind::Folder;
    return handle_->it->is_regular_file(error) ? Kind::File : Kind::Other;
}

#else

struct DirectoryScan::Handle
{
    DIR* dir = nullptr;
    // Points into storage that belongs to `dir`, valid only until the next readdir or closedir on
    // it.
    const dirent* entry = nullptr;
    ~Handle()
    {
        if (dir)
            closedir(dir);
    }
};

DirectoryScan::DirectoryScan(const QString& folder)
    : handle_(std::make_unique<Handle>())
{
    // opendir refuses an empty path, so an empty name is read as the current folder.
    handle_->dir = opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!handle_->dir)
        handle_.reset();
}

bool DirectoryScan::next()
{
    if (!handle_)
        return false;
    // readdir returns null both at the end and on an error, so the two look alike to the caller.
    while ((handle_->entry = readdir(handle_->dir)) != nullptr) {
        const char* name = handle_->entry->d_name;
        const bool dotOrDotDot = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
        if (!dotOrDotDot)
            return true;
    }
    return false;
}

QString DirectoryScan::name() const
{
    // File names are UTF-8 here, as QFile::decodeName takes them, without
    // building a decoder for every name.
    return QString::fromUtf8(handle_->entry->d_name);
}

DirectoryScan::Kind DirectoryScan::kind() const
{
    switch (handle_->entry->d_type) {
    case DT_DIR:
        return Kind::Folder;
    case DT_REG:
        return Kind::File;
    case DT_LNK:
    case DT_UNKNOWN: {
        // The file system did not say, or the entry is a link: ask, following links.
        struct stat info {};
        // Looks the name up relative to the open folder, so the path is not needed again. The
        // flags of 0 make it follow links, and a broken one fails here.
        if (fstatat(dirfd(handle_->dir), handle_->entry->d_name, &info, 0) != 0)
            return Kind::Other;
        return S_ISDIR(info.st_mode) ? Kind::Folder : S_ISREG(info.st_mode) ? Kind::File : Kind::Other;
    }
    default:
        return Kind::Other;
    }
}

#endif

// The parts both platforms share, once Handle is complete.
DirectoryScan::~DirectoryScan() = default;

bool DirectoryScan::isOpen() const
{
    return handle_ != nullptr;
}
