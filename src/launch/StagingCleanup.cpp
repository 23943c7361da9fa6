#include "launch/StagingCleanup.h"

#include "launch/EntryPath.h"
#include "launch/ListingFile.h"
#include "launch/StagedPath.h"
#include "platform/ProcessProbe.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace Modulo1 {

namespace {

// The listing file's bytes, never more than the file holds.
QByteArray readListing(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A recorded name is used only when it is a clean relative path: a damaged
// or edited record must not lead the clean-up out of the staging folder.
bool isCleanRelative(const QString& relative)
{
    const EntryPath checked = checkEntryPath(relative);
    return checked.accepted && checked.relativePath == relative;
}

bool deletableFile(const QString& staging, const QString& relative)
{
    return isCleanRelative(relative) && parentsAreRealFolders(staging, relative);
}

} // namespace

CleanupResult DeleteExtractedFiles(const StagingManifest::Contents& record)
{
    CleanupResult result;
    const QString& staging = record.stagingFolder;

    QSet<QString> remaining(record.files.cbegin(), record.files.cend());
    auto deleteRecorded = [&](const QString& relative) {
        if (!remaining.remove(relative))
            return;
        if (!isCleanRelative(relative))
            return; // a damaged record's name: never one the extraction wrote
        const QString path = stagedPath(staging, relative);
        if (!parentsAreRealFolders(staging, relative)) {
            // Not followed out of the staging folder, but not forgotten either.
            if (pathKind(path) != PathKind::Missing)
                result.notDeleted << path;
            return;
        }
        const PathKind kind = pathKind(path);
        if (kind == PathKind::Missing)
            return;
        // QFile::remove unlinks a link itself, never its target.
        if (kind != PathKind::Folder && QFile::remove(path))
            ++result.filesDeleted;
        else
            result.notDeleted << path;
    };

    if (!record.listingFile.isEmpty()) {
        for (const QString& name : listedNames(readListing(record.listingFile)))
            deleteRecorded(QDir::fromNativeSeparators(name));
    }
    for (const QString& relative : record.files)
        deleteRecorded(relative);

    // Deepest first: the record lists a folder before what it holds.
    for (auto it = record.folders.crbegin(); it != record.folders.crend(); ++it) {
        if (!deletableFile(staging, *it))
            continue;
        const QString path = stagedPath(staging, *it);
        if (pathKind(path) == PathKind::Folder && QDir().rmdir(path))
            ++result.foldersDeleted;
    }

    if (!record.listingFile.isEmpty() && record.listed)
        QFile::remove(record.listingFile);
    return result;
}

bool recoverInterruptedStaging(const Modulo1::State& state)
{
    const QString recordPath = StagingManifest::pathFor(state);
    if (pathKind(recordPath) == PathKind::Missing)
        return true;
    const std::optional<StagingManifest::Contents> record = StagingManifest::read(recordPath);
    if (record) {
        const bool sameProcess =
            record->processMark.isEmpty() || Modulo2::processStartMark(record->processId) == record->processMark;
        if (record->processId > 0 && Modulo2::processIsRunning(record->processId) && sameProcess)
            return false;
        DeleteExtractedFiles(*record);
    }
    QFile::remove(recordPath);
    return true;
}

} // namespace Modulo1
