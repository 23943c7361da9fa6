#include "platform/DirectoryScan.h"

#include <algorithm>
#include <vector>

#ifdef Q_OS_WIN
#include <QDir>

#include <filesystem>
#include <system_error>
#else
#include <QFile>

#include <cstdint>
#include <cstring>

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

void DirectoryScan::nameAndFolded(QString* name, QString* folded) const
{
    *name = this->name();
    *folded = name->toCaseFolded();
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

void DirectoryScan::nameAndFolded(QString* name, QString* folded) const
{
    const char* bytes = handle_->entry->d_name;
    const qsizetype size = qsizetype(std::strlen(bytes));
    // Eight bytes at a time: any byte of 0x80 or more, and (for ASCII bytes,
    // where adding cannot carry into the next byte) any of 'A' to 'Z'.
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x80 * kOnes;
    std::uint64_t high = 0;
    std::uint64_t capitalBits = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        high |= word;
        capitalBits |= (word + (0x80 - 'A') * kOnes) & ~(word + (0x80 - 'Z' - 1) * kOnes);
    }
    bool ascii = (high & kHigh) == 0;
    bool capitals = (capitalBits & kHigh) != 0;
    for (; i < size; ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        ascii = ascii && byte < 0x80;
        capitals = capitals || (byte >= 'A' && byte <= 'Z');
    }
    if (!ascii) {
        *name = QString::fromUtf8(bytes, size);
        *folded = name->toCaseFolded();
        return;
    }
    // ASCII folds as its letters lower-cased, nothing else.
    *name = QString::fromLatin1(bytes, size);
    if (!capitals) {
        *folded = *name;
        return;
    }
    *folded = QString(size, Qt::Uninitialized);
    QChar* out = folded->data();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        out[i] = QLatin1Char(c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c);
    }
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

QStringList filesEndingWith(const QString& folder, QLatin1String suffix)
{
#ifdef Q_OS_WIN
    QDir dir(folder);
    dir.setNameFilters({QLatin1Char('*') + suffix});
    // Hidden and system files are left out, as a plain file list leaves them out.
    return dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
#else
    struct Entry
    {
        QString folded;
        QString name;
    };
    std::vector<Entry> entries;
    DirectoryScan scan(folder);
    while (scan.next()) {
        QString name;
        QString folded;
        scan.nameAndFolded(&name, &folded);
        // Hidden files (a leading dot) are left out, as a plain file list leaves them out.
        if (name.startsWith(QLatin1Char('.')) || !name.endsWith(suffix, Qt::CaseInsensitive)
            || scan.kind() != DirectoryScan::Kind::File)
            continue;
        entries.push_back({std::move(folded), std::move(name)});
    }
    // Names equal but for case keep one order: the plain comparison decides.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int order = QString::compare(a.folded, b.folded);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    QStringList names;
    names.reserve(qsizetype(entries.size()));
    for (Entry& entry : entries)
        names << std::move(entry.name);
    return names;
#endif
}
