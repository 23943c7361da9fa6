#include "launch/UnZip.h"

#include "launch/EntryPath.h"
#include "launch/ListingFile.h"
#include "launch/StagedPath.h"
#include "platform/FolderHandle.h"
#include "platform/FileNameResolver.h"

#include <QDir>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace Modulo2 {

namespace {

struct ReadDeleter
{
    void operator()(struct archive* handle) const { archive_read_free(handle); }
};
using ArchiveReader = std::unique_ptr<struct archive, ReadDeleter>;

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
        : staging_(stagingFolder), folder_(manifest.stagingHandle()), manifest_(manifest)
    {
        result_.listing = Modulo1::emptyListingBuffer();
    }

    UnZipResult run(const QString& archivePath);

private:
    bool handleEntry(struct archive* reader, struct archive_entry* entry);
    Modulo2::FolderHandle::Made makeFolders(const QString& relativeFolder);
    bool writeFile(struct archive* reader, struct archive_entry* entry, const QString& relativePath);
    bool recordFailure()
    {
        return fail(QStringLiteral("The record of staged files %1 could not be written: %2.")
                        .arg(QDir::toNativeSeparators(manifest_.path()), manifest_.errorString()));
    }
    void refuse(const QString& name, const QString& reason) { result_.refused << name + QStringLiteral(": ") + reason; }
    void addListingLine(const QString& relativePath, la_int64_t size);
    bool fail(const QString& message)
    {
        result_.error = message;
        return false;
    }

    QString staging_;
    // Every folder and file is made through the staging folder's handle.
    const Modulo2::FolderHandle& folder_;
    StagingManifest& manifest_;
    UnZipResult result_;
    qsizetype listingUsed_ = 0;
    bool listingFull_ = false;
};

UnZipResult Extraction::run(const QString& archivePath)
{
    ArchiveReader reader(archive_read_new());
    if (!reader) {
        result_.error = QStringLiteral("out of memory");
        return result_;
    }
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());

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

    if (!folder_.isOpen()) {
        result_.error = QStringLiteral("The game's folder %1 could not be opened.").arg(staging_);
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
        if (!handleEntry(reader.get(), entry))
            return result_;
    }
    result_.ok = true;
    return result_;
}

bool Extraction::handleEntry(struct archive* reader, struct archive_entry* entry)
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
    const Modulo2::FolderHandle::Kind kind = folder_.kind(relative);
    if (kind == Modulo2::FolderHandle::Kind::Unreachable) {
        refuse(name, QStringLiteral("the entry's path passes through a link or a file"));
        return true;
    }

    using Made = Modulo2::FolderHandle::Made;
    if (isFolder) {
        const Made made = makeFolders(relative);
        if (made == Made::Failed)
            return false;
        if (made == Made::Blocked)
            refuse(name, QStringLiteral("a file of that name stands where the folder belongs"));
        return true;
    }

    if (kind != Modulo2::FolderHandle::Kind::Missing) {
        // Either the user's file or an earlier entry of another letter case:
        // keep it and leave it out of the listing and the clean-up.
        result_.keptExisting << name;
        return true;
    }
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const Made made = makeFolders(relative.left(slash));
        if (made == Made::Failed)
            return false;
        if (made == Made::Blocked) {
            refuse(name, QStringLiteral("the entry's path passes through a link or a file"));
            return true;
        }
    }
    return writeFile(reader, entry, relative);
}

// Keeps the name resolver's index of the entry's folder current.
void noteCreated(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        FileNameResolver::shared().noteCreated(path.left(slash + 1), path.mid(slash + 1));
}

Modulo2::FolderHandle::Made Extraction::makeFolders(const QString& relativeFolder)
{
    bool recorded = true;
    QString error;
    const auto made = folder_.makeFolders(
        relativeFolder,
        // Named in the record before it exists, so a kill right after the
        // folder's creation still leaves it known.
        [&](const QString& part) { return recorded = manifest_.addFolder(part); },
        [&](const QString& part, const FileIdentity& identity) {
            noteCreated(Modulo1::stagedPath(staging_, part));
            return recorded = manifest_.folderMade(part, identity);
        },
        &error);
    if (made == Modulo2::FolderHandle::Made::Failed) {
        if (!recorded)
            recordFailure();
        else
            fail(QStringLiteral("The folder %1 could not be created: %2.")
                     .arg(Modulo1::stagedPath(staging_, relativeFolder), error));
    }
    return made;
}

bool Extraction::writeFile(struct archive* reader, struct archive_entry* entry, const QString& relativePath)
{
    const QString target = Modulo1::stagedPath(staging_, relativePath);
    if (!manifest_.addFile(relativePath))
        return recordFailure();

    // Owner read and write always, so the emulator can read what it is given.
    const int permissions = int((archive_entry_perm(entry) & 0777) | 0600);
    bool exists = false;
    QString error;
    Modulo2::FolderHandle::NewFile file = folder_.createFile(relativePath, permissions, &exists, &error);
    if (!file.isOpen()) {
        if (exists) {
            // Another program created the file meanwhile: it is not ours.
            result_.keptExisting << relativePath;
            return true;
        }
        return fail(QStringLiteral("The file %1 could not be created: %2.").arg(target, error));
    }
    if (!manifest_.fileMade(relativePath, file.identity()))
        return recordFailure();
    noteCreated(target);

    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            return fail(QStringLiteral("The archive is damaged at %1: %2.").arg(relativePath, libraryError(reader)));
        if (!file.write(block, size, offset, &error))
            return fail(QStringLiteral("The file %1 could not be written: %2.").arg(target, error));
    }
    const la_int64_t fullSize = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
    const qint64 modified = archive_entry_mtime_is_set(entry) ? qint64(archive_entry_mtime(entry)) : -1;
    FileIdentity written;
    if (!file.finish(fullSize, modified, &written, &error))
        return fail(QStringLiteral("The file %1 could not be written: %2.").arg(target, error));
    if (!manifest_.fileWritten(relativePath, written))
        return recordFailure();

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
