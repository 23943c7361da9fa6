#include "launch/UnZip.h"

#include "launch/EntryPath.h"
#include "launch/ListingFile.h"
#include "launch/StagedPath.h"
#include "platform/FileNameResolver.h"

#include <QDir>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <memory>

namespace Modulo2 {

namespace {

struct ReadDeleter
{
    void operator()(struct archive* handle) const { archive_read_free(handle); }
};
struct WriteDeleter
{
    void operator()(struct archive* handle) const { archive_write_free(handle); }
};
using ArchiveReader = std::unique_ptr<struct archive, ReadDeleter>;
using ArchiveWriter = std::unique_ptr<struct archive, WriteDeleter>;

QString libraryError(struct archive* handle)
{
    const char* text = archive_error_string(handle);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

QString entryName(struct archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char* narrow = archive_entry_pathname(entry))
        return QString::fromLocal8Bit(narrow);
    return QString();
}

// Puts the relative path on the entry for libarchive's writer.
void setEntryPath(struct archive_entry* entry, const QString& relativePath)
{
#ifdef Q_OS_WIN
    archive_entry_copy_pathname_w(entry, reinterpret_cast<const wchar_t*>(
                                             QDir::toNativeSeparators(relativePath).utf16()));
#else
    archive_entry_copy_pathname(entry, QFile::encodeName(relativePath).constData());
#endif
}

// Restores the current folder when the extraction ends, however it ends.
class CurrentFolderGuard
{
public:
    CurrentFolderGuard() : saved_(QDir::currentPath()) {}
    ~CurrentFolderGuard() { QDir::setCurrent(saved_); }
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

private:
    QString saved_;
};

class Extraction
{
public:
    Extraction(const QString& stagingFolder, StagingManifest& manifest)
        : staging_(stagingFolder), manifest_(manifest)
    {
        result_.listing = Modulo1::emptyListingBuffer();
    }

    UnZipResult run(const QString& archivePath);

private:
    bool handleEntry(struct archive* reader, struct archive* writer, struct archive_entry* entry);
    bool makeFolders(const QString& relativeFolder);
    bool writeFile(struct archive* reader, struct archive* writer, struct archive_entry* entry,
                   const QString& relativePath);
    void refuse(const QString& name, const QString& reason) { result_.refused << name + QStringLiteral(": ") + reason; }
    void addListingLine(const QString& relativePath, la_int64_t size);
    bool fail(const QString& message)
    {
        result_.error = message;
        return false;
    }

    QString staging_;
    StagingManifest& manifest_;
    UnZipResult result_;
    qsizetype listingUsed_ = 0;
    bool listingFull_ = false;
};

UnZipResult Extraction::run(const QString& archivePath)
{
    ArchiveReader reader(archive_read_new());
    ArchiveWriter writer(archive_write_disk_new());
    if (!reader || !writer) {
        result_.error = QStringLiteral("out of memory");
        return result_;
    }
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    // Entry names are relative to the current folder, which is the staging
    // folder, so libarchive's own checks apply as well as ours.
    archive_write_disk_set_options(writer.get(),
                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                       | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS | ARCHIVE_EXTRACT_NO_OVERWRITE
                                       | ARCHIVE_EXTRACT_TIME);

#ifdef Q_OS_WIN
    const int opened = archive_read_open_filename_w(
        reader.get(), reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(archivePath).utf16()), 1 << 20);
#else
    const int opened = archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 1 << 20);
#endif
    if (opened != ARCHIVE_OK) {
        result_.error = QStringLiteral("The archive %1 could not be opened: %2.")
                            .arg(QDir::toNativeSeparators(archivePath), libraryError(reader.get()));
        return result_;
    }

    CurrentFolderGuard folderGuard;
    if (!QDir::setCurrent(staging_)) {
        result_.error = QStringLiteral("The game's folder %1 could not be entered.").arg(staging_);
        return result_;
    }

    for (;;) {
        struct archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN) {
            result_.error = QStringLiteral("The archive %1 is damaged or is not an archive: %2.")
                                .arg(QDir::toNativeSeparators(archivePath), libraryError(reader.get()));
            return result_;
        }
        if (!handleEntry(reader.get(), writer.get(), entry))
            return result_;
    }
    result_.ok = true;
    return result_;
}

bool Extraction::handleEntry(struct archive* reader, struct archive* writer, struct archive_entry* entry)
{
    const QString name = entryName(entry);
    const auto type = archive_entry_filetype(entry);
    const bool isFolder = type == AE_IFDIR;

    if (archive_entry_hardlink(entry) || type == AE_IFLNK) {
        refuse(name, QStringLiteral("links are not extracted"));
        return true;
    }
    if (!isFolder && type != AE_IFREG) {
        refuse(name, QStringLiteral("only files and folders are extracted"));
        return true;
    }
    const EntryPath checked = Modulo1::checkEntryPath(name);
    if (!checked.accepted) {
        if (!(isFolder && checked.namesStagingFolder))
            refuse(name, checked.reason);
        return true;
    }

    // The name as this folder spells it: an existing "Sub/Puzzle.rom" serves
    // the entry "SUB/PUZZLE.ROM", as on a file system that ignores case.
    const QString resolved = Modulo2::resolvePath(staging_, checked.relativePath);
    const QString relative = QDir::fromNativeSeparators(resolved.mid(staging_.size()));
    if (!resolved.startsWith(staging_) || !Modulo1::checkEntryPath(relative).accepted) {
        refuse(name, QStringLiteral("the entry would land outside the game's folder"));
        return true;
    }
    if (!Modulo1::parentsAreRealFolders(staging_, relative)) {
        refuse(name, QStringLiteral("the entry's path passes through a link or a file"));
        return true;
    }

    if (isFolder) {
        if (!makeFolders(relative))
            return false;
        if (Modulo1::pathKind(resolved) != Modulo1::PathKind::Folder)
            refuse(name, QStringLiteral("a file of that name stands where the folder belongs"));
        return true;
    }

    if (Modulo1::pathKind(resolved) != Modulo1::PathKind::Missing) {
        // Either the user's file or an earlier entry of another letter case:
        // keep it and leave it out of the listing and the clean-up.
        result_.keptExisting << name;
        return true;
    }
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    if (slash > 0 && !makeFolders(relative.left(slash)))
        return false;
    return writeFile(reader, writer, entry, relative);
}

// Keeps the name resolver's index of the entry's folder current.
void noteCreated(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        FileNameResolver::shared().noteCreated(path.left(slash + 1), path.mid(slash + 1));
}

bool Extraction::makeFolders(const QString& relativeFolder)
{
    qsizetype end = 0;
    while (end >= 0) {
        end = relativeFolder.indexOf(QLatin1Char('/'), end + 1);
        const QString part = end < 0 ? relativeFolder : relativeFolder.left(end);
        const QString path = Modulo1::stagedPath(staging_, part);
        const Modulo1::PathKind kind = Modulo1::pathKind(path);
        if (kind == Modulo1::PathKind::Folder)
            continue;
        if (kind != Modulo1::PathKind::Missing)
            return true; // reported by the caller; nothing is written through it
        if (!manifest_.addFolder(part))
            return fail(QStringLiteral("The record of staged files %1 could not be written: %2.")
                            .arg(QDir::toNativeSeparators(manifest_.path()), manifest_.errorString()));
        if (!QDir().mkdir(path))
            return fail(QStringLiteral("The folder %1 could not be created.").arg(path));
        noteCreated(path);
    }
    return true;
}

bool Extraction::writeFile(struct archive* reader, struct archive* writer, struct archive_entry* entry,
                           const QString& relativePath)
{
    const QString target = Modulo1::stagedPath(staging_, relativePath);
    if (!manifest_.addFile(relativePath))
        return fail(QStringLiteral("The record of staged files %1 could not be written: %2.")
                        .arg(QDir::toNativeSeparators(manifest_.path()), manifest_.errorString()));

    setEntryPath(entry, relativePath);
    // Owner read and write always, so the emulator can read what it is given.
    archive_entry_set_perm(entry, (archive_entry_perm(entry) & 0777) | 0600);

    if (archive_write_header(writer, entry) < ARCHIVE_WARN) {
        const QString reason = libraryError(writer);
        if (Modulo1::pathKind(target) != Modulo1::PathKind::Missing && archive_errno(writer) == EEXIST) {
            // Another program created the file meanwhile: it is not ours.
            manifest_.dropFile(relativePath);
            result_.keptExisting << relativePath;
            return true;
        }
        return fail(QStringLiteral("The file %1 could not be created: %2.").arg(target, reason));
    }
    noteCreated(target);

    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN) {
            archive_write_finish_entry(writer);
            return fail(QStringLiteral("The archive is damaged at %1: %2.").arg(relativePath, libraryError(reader)));
        }
        // A failed write (a full disk) comes back as a mere warning: any
        // answer but OK means the file is not whole.
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
            const QString reason = libraryError(writer);
            archive_write_finish_entry(writer);
            return fail(QStringLiteral("The file %1 could not be written: %2.").arg(target, reason));
        }
    }
    if (archive_write_finish_entry(writer) < ARCHIVE_WARN)
        return fail(QStringLiteral("The file %1 could not be written: %2.").arg(target, libraryError(writer)));

    ++result_.filesWritten;
    addListingLine(relativePath, archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0);
    return true;
}

void Extraction::addListingLine(const QString& relativePath, la_int64_t size)
{
    if (listingFull_)
        return;
    const QByteArray line = QDir::toNativeSeparators(relativePath).toLocal8Bit() + ' ' + QByteArray::number(size) + '\n';
    // Only whole lines go in; the record of staged files holds every name.
    if (listingUsed_ + line.size() > result_.listing.size()) {
        listingFull_ = true;
        return;
    }
    result_.listing.replace(listingUsed_, line.size(), line);
    listingUsed_ += line.size();
}

} // namespace

UnZipResult UnZip(const QString& archivePath, const QString& stagingFolder, StagingManifest& manifest)
{
    Extraction extraction(stagingFolder, manifest);
    return extraction.run(archivePath);
}

} // namespace Modulo2
