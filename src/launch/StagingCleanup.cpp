#include "launch/StagingCleanup.h"

#include "launch/EntryPath.h"
#include "launch/ListingFile.h"
#include "launch/StagedPath.h"
#include "platform/FolderLock.h"
#include "platform/LockedFile.h"
#include "platform/PathRules.h"
#include "platform/PrivateFile.h"
#include "platform/ProcessProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Deletions share out among at most this many threads, each with at least
// this many files.
constexpr qsizetype kCleanupThreads = 4;
constexpr qsizetype kFilesPerCleanupThread = 50;

// The listing file's bytes: a regular file only, never more than was written.
QByteArray readListing(const StagingRecord::Contents& record)
{
    const qint64 written = record.listingIdentity.size;
    const qint64 limit = written >= 0 ? written : kListingBufferSize + 2;
    FileIdentity found;
    const std::optional<QByteArray> bytes = Modulo2::readRegularFile(record.listingFile, limit, &found);
    if (!bytes || (record.listingIdentity.isSet() && !found.sameFile(record.listingIdentity)))
        return {};
    return *bytes;
}

// A recorded name is used only when it is a clean relative path: a damaged
// or edited record must not lead the clean-up out of the staging folder.
bool cleanRelativePath(const QString& relative)
{
    const EntryPath checked = checkEntryPath(relative);
    return checked.accepted && checked.relativePath == relative;
}

// Whether a running process of the recorded identifier is that staging's
// emulator.
bool isRecordedEmulator(const StagingRecord::Contents& record, const QString& emulatorFolder)
{
    if (record.processId <= 0 || !Modulo2::processIsRunning(record.processId))
        return false;
    if (!record.processMark.isEmpty())
        return Modulo2::processStartMark(record.processId) == record.processMark;
    const Modulo2::ProcessOrigin origin = Modulo2::processOrigin(record.processId);
    if (!origin.known)
        return true; // nothing to tell it by: wait rather than delete a running game's files
    const QString canonicalEmulatorFolder = QFileInfo(emulatorFolder).canonicalFilePath();
    const bool worksThere = !origin.workingFolder.isEmpty() && !canonicalEmulatorFolder.isEmpty()
        && Modulo2::samePathText(QFileInfo(origin.workingFolder).canonicalFilePath(), canonicalEmulatorFolder);
    const QString program = record.program.isEmpty() ? QString() : QFileInfo(record.program).canonicalFilePath();
    const bool runsProgram = !origin.executable.isEmpty() && !program.isEmpty()
        && Modulo2::samePathText(QFileInfo(origin.executable).canonicalFilePath(), program);
    return worksThere || runsProgram;
}

} // namespace

namespace Modulo1 {

CleanupResult DeleteExtractedFiles(const StagingRecord::Contents& record, const Modulo2::FolderHandle& staging)
{
    CleanupResult result;
    // The names to delete, in order: each listed name that the record knows,
    // then the record's other files; each once, and only a clean path.
    QSet<QString> remaining(record.files.cbegin(), record.files.cend());
    QStringList toDelete;
    toDelete.reserve(record.files.size());
    auto take = [&](const QString& relative) {
        if (remaining.remove(relative) && cleanRelativePath(relative))
            toDelete << relative;
    };
    if (!record.listingFile.isEmpty()) {
        for (const QString& name : listedNames(readListing(record)))
            take(QDir::fromNativeSeparators(name));
    }
    for (const QString& relative : record.files)
        take(relative);

    enum Fate : char { Deleted, Missing, Stayed };
    std::vector<char> fates(std::size_t(toDelete.size()), Stayed);
    const auto deleteRange = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const QString& relative = toDelete.at(i);
            const Outcome removed = staging.removeFile(relative, record.fileIdentities.value(relative));
            if (removed)
                fates[std::size_t(i)] = Deleted;
            else if (removed.cause() == Outcome::Cause::Missing)
                fates[std::size_t(i)] = Missing;
        }
    };
    // Many files are deleted by a few threads at once: the kernel frees a
    // deleted file's blocks and inode after it has let go of the folder, so
    // that work runs side by side. Each file is still checked and deleted
    // by one thread, in one step after its check, as ever.
    const qsizetype count = toDelete.size();
    const int threads = int(std::clamp<qsizetype>(count / kFilesPerCleanupThread, 1, kCleanupThreads));
    std::vector<std::unique_ptr<QThread>> helpers;
    const qsizetype share = (count + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const qsizetype from = t * share;
        const qsizetype to = std::min(count, from + share);
        helpers.emplace_back(QThread::create(deleteRange, from, to));
        helpers.back()->start();
    }
    deleteRange(0, std::min(count, share));
    for (const std::unique_ptr<QThread>& helper : helpers)
        helper->wait();
    for (qsizetype i = 0; i < count; ++i) {
        if (fates[std::size_t(i)] == Deleted)
            ++result.filesDeleted;
        else if (fates[std::size_t(i)] == Stayed) // a file gone already needs no word
            result.notDeleted << stagedPath(record.stagingFolder, toDelete.at(i));
    }

    // Deepest first: the record lists a folder before what it holds.
    for (auto it = record.folders.crbegin(); it != record.folders.crend(); ++it) {
        if (cleanRelativePath(*it) && staging.removeFolder(*it, record.folderIdentities.value(*it)))
            ++result.foldersDeleted;
    }

    if (!record.listingFile.isEmpty() && record.listed)
        Modulo2::removeOwnFile(record.listingFile, record.listingIdentity);
    return result;
}

CleanupResult DeleteExtractedFiles(const StagingRecord::Contents& record)
{
    Modulo2::FolderHandle staging;
    staging.open(record.stagingFolder);
    return DeleteExtractedFiles(record, staging);
}

} // namespace Modulo1

bool recordBelongsTo(const StagingRecord::Contents& record, const QString& emulatorFolder)
{
    const QString emulator = QDir::fromNativeSeparators(StagingRecord::absoluteFolder(emulatorFolder));
    const QString staging = QDir::fromNativeSeparators(record.stagingFolder);
    const QString listing = QDir::fromNativeSeparators(record.listingFile);
    if (QDir::isRelativePath(staging) || QDir::isRelativePath(listing))
        return false;
    // The recorded text itself must be clean: no "..", no doubled separators.
    if (!staging.endsWith(QLatin1Char('/')) || QDir::cleanPath(staging) + QLatin1Char('/') != staging
        || QDir::cleanPath(listing) != listing)
        return false;
    const QString game = staging.chopped(1).section(QLatin1Char('/'), -1);
    const QString listingName = listing.section(QLatin1Char('/'), -1);
    return !game.isEmpty() && Modulo2::samePathText(staging, emulator + game + QLatin1Char('/'))
        && Modulo2::samePathText(listing, emulator + listingName)
        && listingName.compare(kListingFileName, Qt::CaseInsensitive) == 0;
}

Recovery recoverStaging(const Modulo1::State& state)
{
    const QString recordPath = StagingRecord::pathFor(state);
    Modulo2::LockedFile file;
    if (const Outcome opened = file.open(recordPath, false); !opened) {
        switch (opened.cause()) {
        case Outcome::Cause::HeldByAnother: return Recovery::HeldByAnother;
        case Outcome::Cause::NotRegular:
            // A pipe, a device or a link of the record's name is no record of
            // ours: its name goes (never what it points to), nothing else.
            QFile::remove(recordPath);
            return Recovery::Done;
        default: return Recovery::Done; // missing; or the next begin() reports it
        }
    }
    const std::optional<StagingRecord::Contents> record =
        StagingRecord::parse(file.readAll(StagingRecord::kMaxRecordSize));
    if (record && !recordBelongsTo(*record, state.PathEmu)) {
        // Nothing of it is acted on here; it stays for a start whose
        // emulator folder it names (a start-up from another working folder
        // with a relative folder), until the next staging replaces it.
        return Recovery::Done;
    }
    // A copy of the program from another program folder that stages a game
    // in this emulator folder now may be using files of this record (kept
    // as they were there before it): the record waits for a later start,
    // and the start that follows is told why it cannot go on.
    Modulo2::FolderLock emulatorFolder;
    if (emulatorFolder.lock(state.PathEmu).cause() == Outcome::Cause::HeldByAnother)
        return Recovery::Done;
    if (record) {
        if (isRecordedEmulator(*record, state.PathEmu))
            return Recovery::EmulatorRunning;
        Modulo1::DeleteExtractedFiles(*record);
    }
    file.removeAndClose();
    return Recovery::Done;
}

bool recoverInterruptedStaging(const Modulo1::State& state)
{
    return recoverStaging(state) == Recovery::Done;
}
