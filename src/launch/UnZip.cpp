#include "launch/UnZip.h"

#include "launch/ArchiveLibrary.h"
#include "launch/EntryName.h"
#include "launch/EntryPath.h"
#include "launch/LaunchLog.h"
#include "launch/ListingFile.h"
#include "launch/StagedPath.h"
#include "launch/StagingLog.h"
#include "launch/StagingNames.h"
#include "launch/ZipDirectory.h"
#include "launch/ZipEntryCheck.h"
#include "launch/ZipEntryReader.h"
#include "platform/EightBitText.h"
#include "platform/FolderHandle.h"
#include "platform/PathRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Modulo2 {

namespace {

using Fault = ZipEntryReader::Fault;
using Kind = ZipDirectoryEntry::Kind;

// The name of an entry of another format than zip: UTF-8, or its bytes.
EntryName libraryEntryName(struct archive_entry* entry)
{
    if (!Modulo2::narrowNamesAreUtf8()) {
        if (const char* utf8 = archive_entry_pathname_utf8(entry))
            return utf8EntryName(QByteArray(utf8));
    }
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

// What the extraction needs to know of an entry, whichever reader met it.
struct EntryInfo
{
    EntryName name;
    Kind kind = Kind::File;
    int permissions = 0644;
    qint64 modified = -1; // seconds since 1970, -1 when unknown
    std::optional<std::uint64_t> declaredSize;
    bool encrypted = false;
};

// Hands an entry's data to the sink, block by block, and says whether it was whole.
using DataPump = std::function<ZipEntryReader::Unpacked(const ZipEntryReader::Sink&)>;

// An entry's modification time, remembered for the next entry: the entries
// of an archive mostly share one time, and each conversion of a local time
// asks the system for its time zone file anew.
struct EntryTimes
{
    std::uint32_t dosDateTime = 0;
    qint64 seconds = 0;
    bool known = false;

    qint64 of(const ZipDirectoryEntry& record)
    {
        if (record.modified)
            return record.modifiedSeconds(); // a time of its own, in UTC
        if (!known || record.dosDateTime != dosDateTime) {
            dosDateTime = record.dosDateTime;
            seconds = record.modifiedSeconds();
            known = true;
        }
        return seconds;
    }
};

EntryInfo zipEntryInfo(const ZipDirectoryEntry& record, EntryTimes& times)
{
    EntryInfo info;
    info.name = record.name();
    info.kind = record.kind();
    info.permissions = record.permissions();
    info.modified = times.of(record);
    info.declaredSize = record.size;
    info.encrypted = record.encrypted;
    return info;
}

EntryInfo libraryEntryInfo(struct archive_entry* entry)
{
    EntryInfo info;
    info.name = libraryEntryName(entry);
    const auto type = archive_entry_filetype(entry);
    info.kind = archive_entry_hardlink(entry) || type == AE_IFLNK ? Kind::Link
        : type == AE_IFDIR                                       ? Kind::Folder
        : type == AE_IFREG                                       ? Kind::File
                                                                 : Kind::Other;
    info.permissions = int(archive_entry_perm(entry) & 0777);
    info.modified = archive_entry_mtime_is_set(entry) ? qint64(archive_entry_mtime(entry)) : -1;
    if (archive_entry_size_is_set(entry))
        info.declaredSize = std::uint64_t(std::max<la_int64_t>(0, archive_entry_size(entry)));
    info.encrypted = archive_entry_is_data_encrypted(entry) == 1;
    return info;
}

// The data of an entry that libarchive's own reader of its format delivers.
ZipEntryReader::Unpacked pumpLibraryData(struct archive* reader, const std::optional<std::uint64_t>& declared,
                                        const ZipEntryReader::Sink& sink)
{
    ZipEntryReader::Unpacked outcome;
    for (;;) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK) {
            outcome.fault = Fault::Unpack;
            outcome.detail = libraryError(reader);
            return outcome;
        }
        const std::uint64_t reach = std::uint64_t(std::max<la_int64_t>(0, offset)) + size;
        if (declared && reach > *declared) {
            outcome.fault = Fault::TooLong;
            outcome.detail = QStringLiteral("more than the %1 bytes declared").arg(*declared);
            return outcome;
        }
        if (size > 0 && !sink(block, size, std::uint64_t(std::max<la_int64_t>(0, offset)))) {
            outcome.fault = Fault::Stopped;
            return outcome;
        }
        outcome.length = std::max(outcome.length, reach);
    }
    if (declared && outcome.length != *declared) {
        outcome.fault = Fault::TooShort;
        outcome.detail = QStringLiteral("%1 bytes where %2 are declared").arg(outcome.length).arg(*declared);
    }
    return outcome;
}

// A batch of small files: at most this many, of at most this much data
// together, each of at most kBatchedFileSize bytes.
constexpr std::size_t kBatchedFiles = 64;
constexpr qsizetype kBatchedBytes = 1 << 20;
constexpr std::uint64_t kBatchedFileSize = 64 * 1024;

class Extraction
{
public:
    Extraction(const QString& stagingFolder, StagingRecord& stagingRecord, UnZipProgress* progress)
        : staging_(stagingFolder), folder_(stagingRecord.stagingHandle()), stagingRecord_(stagingRecord),
          progress_(progress ? progress : &ownProgress_),
          names_(stagingFolder)
    {
        result_.listing = emptyListingBuffer();
    }

    UnZipResult run(const QString& archivePath);

private:
    bool extractZip(const QString& archivePath);
    bool extractOther(const QString& archivePath);
    bool checkDirectory();
    bool handleEntry(const EntryInfo& info, const DataPump& pump);
    Outcome makeFolders(const QString& relativeFolder);
    bool writeFile(const EntryInfo& info, const QString& relativePath, const DataPump& pump);
    OutcomeOf<Modulo2::FolderHandle::NewFile> createStagedFile(const EntryInfo& info, const QString& relativePath);
    bool completeFile(Modulo2::FolderHandle::NewFile& file, const EntryInfo& info, const QString& relativePath,
                      std::uint64_t length);
    bool queueFile(const EntryInfo& info, const QString& relativePath, const QString& folded, const QString& shownName,
                   const DataPump& pump);
    bool writeQueued();
    bool dataFault(const ZipEntryReader::Unpacked& outcome, const QString& shownName, bool stoppedByCancel,
                   const QString& target, const QString& error);
    bool recordFailure(const Outcome& failure)
    {
        return fail(QStringLiteral("The record of staged files %1 could not be written: %2.")
                        .arg(QDir::toNativeSeparators(stagingRecord_.path()), failure.message()),
                    failure.cause());
    }
    bool damaged(const QString& what, const QString& detail)
    {
        result_.detail = detail;
        return fail(QStringLiteral("The archive %1 is damaged: %2.").arg(archiveName_, what), Outcome::Cause::Damaged);
    }
    bool unreadable(const QString& detail)
    {
        result_.detail = detail;
        return fail(QStringLiteral("The archive %1 cannot be read: it is damaged, or it is no archive.").arg(archiveName_),
                    Outcome::Cause::Unreadable);
    }
    bool cancelled()
    {
        return fail(QStringLiteral("The extraction of %1 was cancelled.").arg(archiveName_), Outcome::Cause::Cancelled);
    }
    void refuse(const QString& name, const QString& reason) { result_.refused << name + QStringLiteral(": ") + reason; }
    void addListingLine(const QString& relativePath, std::uint64_t size);
    bool fail(const QString& message, Outcome::Cause cause = Outcome::Cause::Other)
    {
        result_.outcome = Outcome::failed(cause, message);
        return false;
    }

    QString staging_;
    // Every folder and file is made through the staging folder's handle.
    const Modulo2::FolderHandle& folder_;
    StagingRecord& stagingRecord_;
    UnZipProgress ownProgress_;
    UnZipProgress* progress_;
    UnZipResult result_;
    QString archiveName_;
    // The extraction may run beside the window's thread: it keeps its own
    // index of the staging folder's names.
    StagingNames names_;
    ZipDirectory directory_;
    QHash<QString, QString> writtenByFoldedName_; // the files this extraction wrote
    // Small files whose data is read but not yet written: a batch of them
    // is named in the staging record in one write, created, given its
    // identities in a second write, and only then filled. Slots are reused.
    struct QueuedFile
    {
        EntryInfo info;
        QString relative;
        QString folded;
        QString shown;
        QByteArray data;
        std::uint64_t length = 0;
        Modulo2::FolderHandle::NewFile file;
    };
    std::vector<QueuedFile> queue_;
    std::size_t queued_ = 0;
    qsizetype queuedBytes_ = 0;
    qsizetype listingUsed_ = 0;
    bool listingFull_ = false;
};

// What the directory says before anything is written: damage, nothing to
// extract, or more data than the disk holds.
bool Extraction::checkDirectory()
{
    if (!directory_.damage.isEmpty())
        return damaged(directory_.damage, directory_.detail);
    if (const Outcome extractable = zipDirectoryExtractable(directory_, archiveName_); !extractable)
        return fail(extractable.message(), extractable.cause());
    if (directory_.entries.empty())
        return fail(QStringLiteral("The archive %1 holds no files.").arg(archiveName_));

    const std::uint64_t declared = directory_.declaredSize();
    // Asked of the folder itself (statvfs), not through the mount table, which a
    // chroot or container may not show.
    std::error_code noSpaceInfo;
    const std::filesystem::space_info disk = std::filesystem::space(QDir(staging_).filesystemPath(), noSpaceInfo);
    if (!noSpaceInfo && declared > disk.available)
        return fail(QStringLiteral("The archive %1 holds %2 of files, more than the %3 free on the disk of the "
                                   "game's folder %4.")
                        .arg(archiveName_, sizeText(declared), sizeText(disk.available),
                             QDir::toNativeSeparators(staging_)));
    progress_->totalBytes = qint64(std::min<std::uint64_t>(declared, INT64_MAX));
    progress_->totalEntries = qint64(directory_.entries.size());
    return true;
}

UnZipResult Extraction::run(const QString& archivePath)
{
    archiveName_ = QFileInfo(archivePath).fileName();
    {
        QFile archive(archivePath);
        if (!archive.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("The archive %1 could not be opened: %2.").arg(archiveName_, archive.errorString()));
            return result_;
        }
        if (archive.size() == 0) {
            fail(QStringLiteral("The archive %1 is empty: it holds no files.").arg(archiveName_));
            return result_;
        }
    }
    if (!folder_.isOpen()) {
        fail(QStringLiteral("The game's folder %1 could not be opened.").arg(QDir::toNativeSeparators(staging_)));
        return result_;
    }
    directory_ = readZipDirectory(archivePath);
    const bool extracted = (directory_.isZip ? extractZip(archivePath) : extractOther(archivePath)) && writeQueued();
    if (!extracted)
        return result_;
    if (result_.filesWritten == 0 && result_.keptExisting.isEmpty()) {
        fail(result_.refused.isEmpty() && result_.sameName.isEmpty()
                 ? QStringLiteral("The archive %1 holds no files.").arg(archiveName_)
                 : QStringLiteral("The archive %1 holds no file that could be extracted.").arg(archiveName_));
        return result_;
    }
    result_.outcome = Outcome::done();
    return result_;
}

bool Extraction::extractZip(const QString& archivePath)
{
    if (!checkDirectory())
        return false;
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("The archive %1 could not be opened: %2.").arg(archiveName_, archive.errorString()));
    ZipEntryReader reader(archive, directory_.prefix);
    EntryTimes times;

    // In the order of their data, so that the archive is read front to back.
    for (const std::size_t index : directory_.inDataOrder) {
        if (progress_->cancel)
            return cancelled();
        const ZipDirectoryEntry& record = directory_.entries[index];
        const DataPump pump = [&](const ZipEntryReader::Sink& sink) { return reader.read(record, sink); };
        if (!handleEntry(zipEntryInfo(record, times), pump))
            return false;
        ++progress_->doneEntries;
    }
    return true;
}

bool Extraction::extractOther(const QString& archivePath)
{
    ArchiveReader reader(archive_read_new());
    if (!reader)
        return fail(QStringLiteral("The archive %1 could not be read: %2.").arg(archiveName_, ArchiveLibrary::noReaderReason()));
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    const int opened = Modulo2::openBySystemName(
        archivePath, [&](const char* path) { return archive_read_open_filename(reader.get(), path, 1 << 20); },
        [&](const wchar_t* path) { return archive_read_open_filename_w(reader.get(), path, 1 << 20); });
    if (opened != ARCHIVE_OK)
        return unreadable(libraryError(reader.get()));

    for (;;) {
        struct archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            return true;
        if (status < ARCHIVE_WARN) {
            if (archive_read_has_encrypted_entries(reader.get()) == 1)
                return fail(encryptedArchiveText(archiveName_));
            return unreadable(libraryError(reader.get()));
        }
        if (progress_->cancel)
            return cancelled();
        const EntryInfo info = libraryEntryInfo(entry);
        const DataPump pump = [&](const ZipEntryReader::Sink& sink) {
            return pumpLibraryData(reader.get(), info.declaredSize, sink);
        };
        if (!handleEntry(info, pump))
            return false;
        ++progress_->doneEntries;
    }
}

bool Extraction::handleEntry(const EntryInfo& info, const DataPump& pump)
{
    const QString name = info.name.shown();
    const bool isFolder = info.kind == Kind::Folder;

    if (info.kind == Kind::Link) {
        refuse(name, QStringLiteral("links are not extracted"));
        return true;
    }
    if (info.kind == Kind::Other) {
        refuse(name, QStringLiteral("only files and folders are extracted"));
        return true;
    }
    if (!isFolder && info.encrypted)
        return fail(encryptedEntriesText(archiveName_, {name}));
    if (!info.name.valid) {
        refuse(name, QStringLiteral("the name is not valid text"));
        return true;
    }
    const EntryPath checked = checkEntryPath(info.name.text);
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
    // Only a small new file in folders known to be real joins the batch;
    // anything else first has the batch written, so that it meets the
    // folder as it would have without the batch.
    const bool joinsBatch = !isFolder && knownMissing && info.declaredSize && *info.declaredSize <= kBatchedFileSize;
    if (!joinsBatch && !writeQueued())
        return false;
    const Modulo2::FolderHandle::Kind kind =
        knownMissing ? Modulo2::FolderHandle::Kind::Missing : folder_.kind(relative);
    if (kind == Modulo2::FolderHandle::Kind::Unreachable) {
        refuse(name, QStringLiteral("the entry's path passes through a link or a file"));
        return true;
    }

    if (isFolder) {
        const Outcome made = makeFolders(relative);
        if (made.cause() == Outcome::Cause::Blocked)
            refuse(name, QStringLiteral("a file of that name stands where the folder belongs"));
        else if (!made)
            return false;
        return true;
    }

    // Two entries of one name, or of names that differ only in letter case,
    // would be one file in the game's folder: the first one stays.
    // (A queued file is known to the index, so an entry of its name had the
    // batch written above and finds it here.)
    const QString folded = relative.toCaseFolded();
    if (const auto earlier = writtenByFoldedName_.constFind(folded); earlier != writtenByFoldedName_.cend()) {
        result_.sameName << (*earlier == name ? QStringLiteral("%1 (a second entry of that name)").arg(name)
                                              : QStringLiteral("%1 (the same file as %2)").arg(name, *earlier));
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
        const Outcome made = makeFolders(relative.left(slash));
        if (made.cause() == Outcome::Cause::Blocked) {
            refuse(name, QStringLiteral("the entry's path passes through a link or a file"));
            return true;
        }
        if (!made)
            return false;
    }
    if (joinsBatch)
        return queueFile(info, relative, folded, name, pump);
    if (!writeFile(info, relative, pump))
        return false;
    writtenByFoldedName_.insert(folded, name);
    return true;
}

Outcome Extraction::makeFolders(const QString& relativeFolder)
{
    Outcome recorded = Outcome::done();
    const Outcome made = folder_.makeFolders(
        relativeFolder,
        // Named in the record before it exists, so a kill right after the
        // folder's creation still leaves it known.
        [&](const QString& part) { return (recorded = stagingRecord_.addFolder(part)).ok(); },
        [&](const QString& part, const FileIdentity& identity) {
            names_.noteCreated(part, StagingNames::Kind::Folder);
            return (recorded = stagingRecord_.folderMade(part, identity)).ok();
        });
    if (made.failed() && made.cause() != Outcome::Cause::Blocked) {
        if (!recorded)
            recordFailure(recorded);
        else
            fail(QStringLiteral("The folder %1 could not be created: %2.")
                     .arg(stagedPath(staging_, relativeFolder), made.message()));
    }
    return made;
}

// Writes one entry's data to its file. The data must be whole: a checksum
// that does not match, data cut off or garbled, or a length other than the
// declared one, fails the archive.
bool Extraction::writeFile(const EntryInfo& info, const QString& relativePath, const DataPump& pump)
{
    const QString target = stagedPath(staging_, relativePath);
    const QString shownName = info.name.shown();
    if (const Outcome recorded = stagingRecord_.addFile(relativePath); !recorded)
        return recordFailure(recorded);

    OutcomeOf<Modulo2::FolderHandle::NewFile> created = createStagedFile(info, relativePath);
    if (!created) {
        if (created.cause() == Outcome::Cause::Exists)
            return true;
        return fail(QStringLiteral("The file %1 could not be created: %2.").arg(target, created.message()));
    }
    Modulo2::FolderHandle::NewFile& file = *created;
    Outcome written = Outcome::done();
    if (const Outcome recorded = stagingRecord_.fileMade(relativePath, file.identity()); !recorded)
        return recordFailure(recorded);
    names_.noteCreated(relativePath, StagingNames::Kind::File);

    bool stoppedByCancel = false;
    const ZipEntryReader::Unpacked outcome = pump([&](const void* data, std::size_t size, std::uint64_t offset) {
        if (progress_->cancel) {
            stoppedByCancel = true;
            return false;
        }
        if (!(written = file.write(data, size, qint64(offset))))
            return false;
        progress_->doneBytes += qint64(size);
        return true;
    });
    if (outcome.fault != Fault::None)
        return dataFault(outcome, shownName, stoppedByCancel, target, written.message());
    return completeFile(file, info, relativePath, outcome.length);
}

// Creates a staged file, exclusively, with owner read and write always, so
// the emulator can read what it is given. Exists: another program created
// the file meanwhile; it is not ours, and is noted as kept.
OutcomeOf<Modulo2::FolderHandle::NewFile> Extraction::createStagedFile(const EntryInfo& info,
                                                                      const QString& relativePath)
{
    OutcomeOf<Modulo2::FolderHandle::NewFile> created = folder_.createFile(relativePath, (info.permissions & 0777) | 0600);
    if (!created && created.cause() == Outcome::Cause::Exists)
        result_.keptExisting << relativePath;
    return created;
}

// A staged file whose data is in: its length and time set, its identity in
// the record, its line in the listing.
bool Extraction::completeFile(Modulo2::FolderHandle::NewFile& file, const EntryInfo& info, const QString& relativePath,
                              std::uint64_t length)
{
    // The data decides the file's length (a hole at its end still counts):
    // never the declared size, which would pad a short file with zeros.
    const OutcomeOf<FileIdentity> finished = file.finish(qint64(length), info.modified);
    if (!finished)
        return fail(QStringLiteral("The file %1 could not be written: %2.")
                        .arg(stagedPath(staging_, relativePath), finished.message()));
    if (const Outcome recorded = stagingRecord_.fileWritten(relativePath, *finished); !recorded)
        return recordFailure(recorded);
    ++result_.filesWritten;
    addListingLine(relativePath, length);
    return true;
}

// Fails the archive for what went wrong with an entry's data.
bool Extraction::dataFault(const ZipEntryReader::Unpacked& outcome, const QString& shownName, bool stoppedByCancel,
                           const QString& target, const QString& error)
{
    switch (outcome.fault) {
    case Fault::None:
        break;
    case Fault::Stopped:
        if (stoppedByCancel)
            return cancelled();
        return fail(QStringLiteral("The file %1 could not be written: %2.").arg(target, error));
    case Fault::Checksum:
        return damaged(QStringLiteral("%1 does not match its checksum").arg(shownName), outcome.detail);
    case Fault::TooLong:
        return damaged(QStringLiteral("%1 holds more data than the archive says it does").arg(shownName), outcome.detail);
    case Fault::TooShort:
        return damaged(QStringLiteral("%1 holds less data than the archive says it does").arg(shownName), outcome.detail);
    case Fault::Unpack:
        return damaged(QStringLiteral("the data of %1 is cut off or garbled").arg(shownName), outcome.detail);
    }
    return true;
}

// Reads a small entry's data (checked whole) and adds the file to the
// batch; the batch is written when it is full, before anything else
// touches the folder, and before a failure is reported.
bool Extraction::queueFile(const EntryInfo& info, const QString& relativePath, const QString& folded,
                           const QString& shownName, const DataPump& pump)
{
    if (queued_ == queue_.size())
        queue_.emplace_back();
    QueuedFile& slot = queue_[queued_];
    slot.data.resize(0);
    bool stoppedByCancel = false;
    const ZipEntryReader::Unpacked outcome = pump([&](const void* data, std::size_t size, std::uint64_t offset) {
        if (progress_->cancel) {
            stoppedByCancel = true;
            return false;
        }
        // Data may come with holes (other formats): the gaps stay zeros.
        const qsizetype end = qsizetype(offset + size);
        if (end > slot.data.size())
            slot.data.resize(end, '\0');
        std::memcpy(slot.data.data() + offset, data, size);
        progress_->doneBytes += qint64(size);
        return true;
    });
    if (outcome.fault != Fault::None) {
        // The entries before it are staged as they would have been without
        // the batch (and removed with the rest).
        if (!writeQueued())
            return false;
        return dataFault(outcome, shownName, stoppedByCancel, stagedPath(staging_, relativePath), QString());
    }
    slot.info = info;
    slot.shown = shownName;
    slot.relative = relativePath;
    slot.folded = folded;
    slot.length = outcome.length;
    ++queued_;
    queuedBytes_ += slot.data.size();
    names_.noteCreated(relativePath, StagingNames::Kind::File);
    if (queued_ >= kBatchedFiles || queuedBytes_ >= kBatchedBytes)
        return writeQueued();
    return true;
}

// Writes the batch: its names in the record in one write, then the files
// created (exclusively, as ever), their identities in a second write, and
// only then their data. A program killed at any moment leaves each file
// named before it exists and known by its identity before it holds data.
bool Extraction::writeQueued()
{
    if (queued_ == 0)
        return true;
    const std::size_t count = std::exchange(queued_, 0);
    queuedBytes_ = 0;

    stagingRecord_.holdLines();
    for (std::size_t i = 0; i < count; ++i)
        stagingRecord_.addFile(queue_[i].relative);
    if (const Outcome recorded = stagingRecord_.releaseLines(); !recorded)
        return recordFailure(recorded);

    std::size_t created = 0;
    QString createFault;
    for (; created < count; ++created) {
        QueuedFile& q = queue_[created];
        OutcomeOf<Modulo2::FolderHandle::NewFile> made = createStagedFile(q.info, q.relative);
        if (made) {
            q.file = std::move(*made);
        } else {
            q.file = Modulo2::FolderHandle::NewFile();
            if (made.cause() != Outcome::Cause::Exists) {
                createFault = QStringLiteral("The file %1 could not be created: %2.")
                                  .arg(stagedPath(staging_, q.relative), made.message());
                break;
            }
        }
    }
    // The identities of those made, even when the batch stops here.
    stagingRecord_.holdLines();
    for (std::size_t i = 0; i < created; ++i) {
        if (queue_[i].file.isOpen())
            stagingRecord_.fileMade(queue_[i].relative, queue_[i].file.identity());
    }
    if (const Outcome recorded = stagingRecord_.releaseLines(); !recorded)
        return recordFailure(recorded);
    if (!createFault.isEmpty())
        return fail(createFault);

    for (std::size_t i = 0; i < count; ++i) {
        QueuedFile& q = queue_[i];
        if (!q.file.isOpen())
            continue; // not ours: noted when it was found
        if (!q.data.isEmpty()) {
            if (const Outcome written = q.file.write(q.data.constData(), std::size_t(q.data.size()), 0); !written)
                return fail(QStringLiteral("The file %1 could not be written: %2.")
                                .arg(stagedPath(staging_, q.relative), written.message()));
        }
        if (!completeFile(q.file, q.info, q.relative, q.length))
            return false;
        writtenByFoldedName_.insert(q.folded, q.shown);
    }
    return true;
}

void Extraction::addListingLine(const QString& relativePath, std::uint64_t size)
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

UnZipResult UnZip(const QString& archivePath, const QString& stagingFolder, StagingRecord& stagingRecord,
                  UnZipProgress* progress)
{
    Extraction extraction(stagingFolder, stagingRecord, progress);
    UnZipResult result = extraction.run(archivePath);
    logStagingFailure(result.outcome, "extract", archivePath);
    if (!result.ok() && !result.detail.isEmpty())
        writeLaunchLog(QStringLiteral("extract \"%1\": %2 (%3)")
                           .arg(QDir::toNativeSeparators(archivePath), result.message(), result.detail));
    return result;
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
