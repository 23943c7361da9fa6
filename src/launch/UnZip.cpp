#include "launch/UnZip.h"

#include "launch/EntryName.h"
#include "launch/EntryPath.h"
#include "launch/ListingFile.h"
#include "launch/StagedPath.h"
#include "launch/StagingNames.h"
#include "launch/ZipDirectory.h"
#include "launch/ZipEntryCheck.h"
#include "platform/FolderHandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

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
    // Some of its texts end with a line break.
    return text ? QString::fromLocal8Bit(text).trimmed() : QStringLiteral("unknown error");
}

// The name of an entry that no zip directory names: UTF-8, or its bytes.
EntryName libraryEntryName(struct archive_entry* entry)
{
#ifdef Q_OS_WIN
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return utf8EntryName(QByteArray(utf8));
#endif
    if (const char* narrow = archive_entry_pathname(entry))
        return utf8EntryName(QByteArray(narrow));
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return utf8EntryName(QByteArray(utf8));
    return EntryName{};
}

QString sizeText(std::uint64_t bytes)
{
    return QLocale::system().formattedDataSize(qint64(std::min<std::uint64_t>(bytes, INT64_MAX)));
}

// The archive proper, behind any prefix, as libarchive's seeking zip reader
// reads it: offsets count from the archive's own start. The reader seeks to
// every entry; a seek into the block last read is served from it, so that
// small entries do not each cost a read of a whole block.
class ArchiveView
{
public:
    bool open(const QString& path, qint64 prefix)
    {
        file_.setFileName(path);
        prefix_ = prefix;
        buffer_.resize(kBlockSize);
        if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return false;
        size_ = file_.size() - prefix_;
        return true;
    }
    QString errorString() const { return file_.errorString(); }

    static la_ssize_t read(struct archive*, void* self, const void** buffer)
    {
        auto* view = static_cast<ArchiveView*>(self);
        if (view->position_ < view->blockStart_ || view->position_ >= view->blockStart_ + view->blockLength_) {
            if (!view->file_.seek(view->prefix_ + view->position_))
                return ARCHIVE_FATAL;
            const qint64 got = view->file_.read(view->buffer_.data(), kBlockSize);
            if (got < 0)
                return ARCHIVE_FATAL;
            view->blockStart_ = view->position_;
            view->blockLength_ = got;
            if (got == 0) {
                *buffer = view->buffer_.constData();
                return 0;
            }
        }
        const qint64 within = view->position_ - view->blockStart_;
        *buffer = view->buffer_.constData() + within;
        const qint64 length = view->blockLength_ - within;
        view->position_ += length;
        return la_ssize_t(length);
    }
    static la_int64_t seek(struct archive*, void* self, la_int64_t offset, int whence)
    {
        auto* view = static_cast<ArchiveView*>(self);
        const qint64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? view->position_ : view->size_;
        view->position_ = std::clamp<qint64>(base + offset, 0, view->size_);
        return view->position_;
    }
    static la_int64_t skip(struct archive*, void* self, la_int64_t request)
    {
        auto* view = static_cast<ArchiveView*>(self);
        const qint64 before = view->position_;
        view->position_ = std::clamp<qint64>(before + request, 0, view->size_);
        return view->position_ - before;
    }

private:
    static constexpr qint64 kBlockSize = 1 << 20;
    QFile file_;
    qint64 prefix_ = 0;
    qint64 size_ = 0;
    qint64 position_ = 0;    // where the reader is, in the archive proper
    qint64 blockStart_ = 0;  // what buffer_ holds
    qint64 blockLength_ = 0;
    QByteArray buffer_;
};

class Extraction
{
public:
    Extraction(const QString& stagingFolder, StagingManifest& manifest, UnZipProgress* progress)
        : staging_(stagingFolder), folder_(manifest.stagingHandle()), manifest_(manifest),
          progress_(progress ? progress : &ownProgress_),
          names_(stagingFolder)
    {
        result_.listing = emptyListingBuffer();
    }

    UnZipResult run(const QString& archivePath);

private:
    bool openReader(struct archive* reader, const QString& archivePath);
    bool checkDirectory(const QString& archiveName);
    const ZipDirectoryEntry* directoryEntryOf(struct archive_entry* entry);
    bool handleEntry(struct archive* reader, struct archive_entry* entry);
    Modulo2::FolderHandle::Made makeFolders(const QString& relativeFolder);
    bool writeFile(struct archive* reader, struct archive_entry* entry, const QString& relativePath,
                   const QString& shownName, std::optional<std::uint64_t> declaredSize);
    bool recordFailure()
    {
        return fail(QStringLiteral("The record of staged files %1 could not be written: %2.")
                        .arg(QDir::toNativeSeparators(manifest_.path()), manifest_.errorString()));
    }
    bool damaged(const QString& shownName, const QString& what)
    {
        return fail(QStringLiteral("The archive %1 is damaged: its entry %2 %3.").arg(archiveName_, shownName, what));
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
    UnZipProgress ownProgress_;
    UnZipProgress* progress_;
    UnZipResult result_;
    QString archiveName_;
    // The extraction may run beside the window's thread: it keeps its own
    // index of the staging folder's names.
    StagingNames names_;
    ZipDirectory directory_;
    std::vector<const ZipDirectoryEntry*> inDataOrder_; // the order in which the reader meets them
    std::size_t nextDirectoryEntry_ = 0;
    std::unique_ptr<ArchiveView> view_;
    QHash<QString, QString> writtenByFoldedName_; // the files this extraction wrote
    qsizetype listingUsed_ = 0;
    bool listingFull_ = false;
};

bool Extraction::openReader(struct archive* reader, const QString& archivePath)
{
    if (directory_.isZip) {
        // The seeking reader trusts the central directory; the view hides a prefix.
        archive_read_support_format_zip_seekable(reader);
        // The view outlives the reader, which is freed first.
        view_ = std::make_unique<ArchiveView>();
        if (!view_->open(archivePath, directory_.prefix))
            return fail(QStringLiteral("The archive %1 could not be opened: %2.")
                            .arg(QDir::toNativeSeparators(archivePath), view_->errorString()));
        archive_read_set_read_callback(reader, &ArchiveView::read);
        archive_read_set_seek_callback(reader, &ArchiveView::seek);
        archive_read_set_skip_callback(reader, &ArchiveView::skip);
        archive_read_set_callback_data(reader, view_.get());
        if (archive_read_open1(reader) != ARCHIVE_OK)
            return fail(QStringLiteral("The archive %1 could not be opened: %2.")
                            .arg(QDir::toNativeSeparators(archivePath), libraryError(reader)));
        return true;
    }
    archive_read_support_filter_all(reader);
    archive_read_support_format_all(reader);
#ifdef Q_OS_WIN
    const int opened = archive_read_open_filename_w(
        reader, reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(archivePath).utf16()), 1 << 20);
#else
    const int opened = archive_read_open_filename(reader, QFile::encodeName(archivePath).constData(), 1 << 20);
#endif
    if (opened != ARCHIVE_OK)
        return fail(QStringLiteral("The archive %1 could not be opened: %2.")
                        .arg(QDir::toNativeSeparators(archivePath), libraryError(reader)));
    return true;
}

// What the directory says before anything is written: damage, nothing to
// extract, or more data than the disk holds.
bool Extraction::checkDirectory(const QString& archiveName)
{
    if (!directory_.damage.isEmpty())
        return fail(QStringLiteral("The archive %1 is damaged: %2.").arg(archiveName, directory_.damage));
    if (const QString unextractable = unextractableZipText(directory_, archiveName); !unextractable.isEmpty())
        return fail(unextractable);
    if (directory_.entries.empty())
        return fail(QStringLiteral("The archive %1 holds no files.").arg(archiveName));

    const std::uint64_t declared = directory_.declaredSize();
    // Asked of the folder itself (statvfs), not through the mount table, which a
    // chroot or container may not show.
    std::error_code noSpaceInfo;
    const std::filesystem::space_info disk = std::filesystem::space(QDir(staging_).filesystemPath(), noSpaceInfo);
    if (!noSpaceInfo && declared > disk.available)
        return fail(QStringLiteral("The archive %1 holds %2 of files, more than the %3 free on the disk of the "
                                   "game's folder %4.")
                        .arg(archiveName, sizeText(declared), sizeText(disk.available),
                             QDir::toNativeSeparators(staging_)));

    progress_->totalBytes = qint64(std::min<std::uint64_t>(declared, INT64_MAX));
    progress_->totalEntries = qint64(directory_.entries.size());
    for (const ZipDirectoryEntry& entry : directory_.entries)
        inDataOrder_.push_back(&entry);
    std::stable_sort(inDataOrder_.begin(), inDataOrder_.end(), [](const auto* a, const auto* b) {
        return a->localHeaderOffset < b->localHeaderOffset;
    });
    // Records that point at the data of an earlier one (overlapping entries)
    // are read once, by the first of them: the others never come.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < inDataOrder_.size(); ++i) {
        if (kept > 0 && inDataOrder_[i]->localHeaderOffset == inDataOrder_[kept - 1]->localHeaderOffset) {
            refuse(zipEntryName(*inDataOrder_[i]).shown(),
                   QStringLiteral("its data is that of the entry %1").arg(zipEntryName(*inDataOrder_[kept - 1]).shown()));
            continue;
        }
        inDataOrder_[kept++] = inDataOrder_[i];
    }
    inDataOrder_.resize(kept);
    return true;
}

// The directory record of the entry the reader is at. The seeking reader
// meets the entries in the order of their data. The reader's name is the
// stored one unless it converted it (a UTF-8 name it could not put into the
// locale's encoding); then the size must agree. A record that fits neither
// way is not trusted, and the reader's own name is used.
const ZipDirectoryEntry* Extraction::directoryEntryOf(struct archive_entry* entry)
{
    if (nextDirectoryEntry_ >= inDataOrder_.size())
        return nullptr;
    const ZipDirectoryEntry* record = inDataOrder_[nextDirectoryEntry_++];
    const char* stored = archive_entry_pathname(entry);
    const QByteArray readerName = stored ? QByteArray(stored) : QByteArray();
    if (readerName == record->rawName || (record->unicodePath && readerName == *record->unicodePath))
        return record;
    if (archive_entry_size_is_set(entry) && std::uint64_t(archive_entry_size(entry)) == record->size)
        return record;
    return nullptr;
}

UnZipResult Extraction::run(const QString& archivePath)
{
    archiveName_ = QFileInfo(archivePath).fileName();
    const QFileInfo archiveFile(archivePath);
    if (archiveFile.isFile() && archiveFile.size() == 0) {
        result_.error = QStringLiteral("The archive %1 is empty: it holds no files.").arg(archiveName_);
        return result_;
    }
    directory_ = readZipDirectory(archivePath);
    if (directory_.isZip && !checkDirectory(archiveName_))
        return result_;

    ArchiveReader reader(archive_read_new());
    if (!reader) {
        result_.error = QStringLiteral("out of memory");
        return result_;
    }
    if (!openReader(reader.get(), archivePath))
        return result_;

    if (!folder_.isOpen()) {
        result_.error = QStringLiteral("The game's folder %1 could not be opened.").arg(staging_);
        return result_;
    }

    for (;;) {
        struct archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN) {
            if (archive_read_has_encrypted_entries(reader.get()) == 1) {
                result_.error = encryptedArchiveText(archiveName_);
                return result_;
            }
            result_.error = QStringLiteral("The archive %1 is damaged or is not an archive: %2.")
                                .arg(QDir::toNativeSeparators(archivePath), libraryError(reader.get()));
            return result_;
        }
        if (progress_->cancel) {
            result_.cancelled = true;
            result_.error = QStringLiteral("The extraction of %1 was cancelled.").arg(archiveName_);
            return result_;
        }
        if (!handleEntry(reader.get(), entry))
            return result_;
        ++progress_->doneEntries;
    }
    if (result_.filesWritten == 0 && result_.keptExisting.isEmpty()) {
        result_.error = result_.refused.isEmpty() && result_.sameName.isEmpty()
            ? QStringLiteral("The archive %1 holds no files.").arg(archiveName_)
            : QStringLiteral("The archive %1 holds no file that could be extracted.").arg(archiveName_);
        return result_;
    }
    result_.ok = true;
    return result_;
}

bool Extraction::handleEntry(struct archive* reader, struct archive_entry* entry)
{
    const ZipDirectoryEntry* record = directory_.isZip ? directoryEntryOf(entry) : nullptr;
    const EntryName entryName = record ? zipEntryName(*record) : libraryEntryName(entry);
    const QString name = entryName.shown();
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
    if (!isFolder && archive_entry_is_data_encrypted(entry) == 1)
        return fail(encryptedEntriesText(archiveName_, {name}));
    if (!entryName.valid) {
        refuse(name, QStringLiteral("the name is not valid text"));
        return true;
    }
    const EntryPath checked = checkEntryPath(entryName.text);
    if (!checked.accepted) {
        if (!(isFolder && checked.namesStagingFolder))
            refuse(name, checked.reason);
        return true;
    }

    // The name as this folder spells it: an existing "Sub/Puzzle.rom" serves
    // the entry "SUB/PUZZLE.ROM", as on a file system that ignores case.
    const QString relative = names_.resolve(checked.relativePath);
    if (!checkEntryPath(relative).accepted) {
        refuse(name, QStringLiteral("the entry would land outside the game's folder"));
        return true;
    }
    // A name that the extraction's own index does not know, in folders it
    // knows to be real, needs no look; the file is still created anew, so one
    // that appeared meanwhile is found then.
    const bool knownMissing = relative.count(QLatin1Char('/')) < Modulo2::FolderHandle::kMaxDepth
        && !names_.exists(relative) && names_.parentsAreRealFolders(relative);
    const Modulo2::FolderHandle::Kind kind =
        knownMissing ? Modulo2::FolderHandle::Kind::Missing : folder_.kind(relative);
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

    // Two entries of one name, or of names that differ only in letter case,
    // would be one file in the game's folder: the first one stays.
    const QString folded = relative.toCaseFolded();
    if (const auto earlier = writtenByFoldedName_.constFind(folded); earlier != writtenByFoldedName_.cend()) {
        result_.sameName << QStringLiteral("%1 (the same file as %2)").arg(name, *earlier);
        return true;
    }
    if (kind == Modulo2::FolderHandle::Kind::Folder || kind == Modulo2::FolderHandle::Kind::Other) {
        // Left, say, by an emulator that made a folder of an extracted file:
        // not ours to remove, and the game would miss the file without a word.
        refuse(name, kind == Modulo2::FolderHandle::Kind::Folder
                         ? QStringLiteral("a folder of that name stands where the file belongs")
                         : QStringLiteral("something that is no file stands where the file belongs"));
        return true;
    }
    if (kind != Modulo2::FolderHandle::Kind::Missing) {
        // The user's file: keep it and leave it out of the listing and the clean-up.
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
    std::optional<std::uint64_t> declared;
    if (record)
        declared = record->size;
    else if (archive_entry_size_is_set(entry))
        declared = std::uint64_t(std::max<la_int64_t>(0, archive_entry_size(entry)));
    if (!writeFile(reader, entry, relative, name, declared))
        return false;
    writtenByFoldedName_.insert(folded, name);
    return true;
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
            names_.noteCreated(part, StagingNames::Kind::Folder);
            return recorded = manifest_.folderMade(part, identity);
        },
        &error);
    if (made == Modulo2::FolderHandle::Made::Failed) {
        if (!recorded)
            recordFailure();
        else
            fail(QStringLiteral("The folder %1 could not be created: %2.")
                     .arg(stagedPath(staging_, relativeFolder), error));
    }
    return made;
}

// Writes one entry's data to its file. The data must be whole: a read that
// the library reports as anything but clean (a checksum that does not
// match, data cut off or garbled), or a length other than the declared one,
// fails the archive.
bool Extraction::writeFile(struct archive* reader, struct archive_entry* entry, const QString& relativePath,
                           const QString& shownName, std::optional<std::uint64_t> declaredSize)
{
    const QString target = stagedPath(staging_, relativePath);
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
    names_.noteCreated(relativePath, StagingNames::Kind::File);

    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    std::uint64_t length = 0;
    for (;;) {
        if (progress_->cancel) {
            result_.cancelled = true;
            return fail(QStringLiteral("The extraction of %1 was cancelled.").arg(archiveName_));
        }
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK) {
            // Some decoders cannot start on an empty stream (an LZMA entry
            // of no bytes): an entry declared empty that delivered nothing
            // is the empty file it says it is.
            if (declaredSize && *declaredSize == 0 && length == 0 && !(block && size > 0))
                break;
            // A failed check comes with the entry's last block.
            if (status == ARCHIVE_WARN && block && size > 0)
                length = std::max(length, std::uint64_t(offset) + size);
            const QString reason = libraryError(reader);
            if (declaredSize && length != *declaredSize && status == ARCHIVE_WARN)
                return damaged(shownName, QStringLiteral("holds %1 bytes where the archive declares %2 (%3)")
                                              .arg(length).arg(*declaredSize).arg(reason));
            return damaged(shownName, QStringLiteral("could not be read whole (%1)").arg(reason));
        }
        length = std::max(length, std::uint64_t(offset) + size);
        if (declaredSize && length > *declaredSize)
            return damaged(shownName, QStringLiteral("holds more data than the %1 bytes it declares").arg(*declaredSize));
        if (!file.write(block, size, offset, &error))
            return fail(QStringLiteral("The file %1 could not be written: %2.").arg(target, error));
        progress_->doneBytes += qint64(size);
    }
    if (declaredSize && length != *declaredSize)
        return damaged(shownName, QStringLiteral("holds %1 bytes where the archive declares %2").arg(length).arg(*declaredSize));
    // The data decides the file's length (a hole at its end still counts):
    // never the declared size, which would pad a short file with zeros.
    const qint64 modified = archive_entry_mtime_is_set(entry) ? qint64(archive_entry_mtime(entry)) : -1;
    FileIdentity written;
    if (!file.finish(qint64(length), modified, &written, &error))
        return fail(QStringLiteral("The file %1 could not be written: %2.").arg(target, error));
    if (!manifest_.fileWritten(relativePath, written))
        return recordFailure();

    ++result_.filesWritten;
    addListingLine(relativePath, la_int64_t(length));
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

UnZipResult UnZip(const QString& archivePath, const QString& stagingFolder, StagingManifest& manifest,
                  UnZipProgress* progress)
{
    Extraction extraction(stagingFolder, manifest, progress);
    return extraction.run(archivePath);
}

} // namespace Modulo2

double UnZipProgress::fraction() const
{
    // A file's own cost (creating it, recording it) counted as 64 KiB of data.
    constexpr double kEntryWeight = 64 * 1024;
    const double total = double(totalBytes) + double(totalEntries) * kEntryWeight;
    if (total <= 0)
        return 0;
    return std::min(1.0, (double(doneBytes) + double(doneEntries) * kEntryWeight) / total);
}
