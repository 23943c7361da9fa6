#pragma once
// Our extraction of a game archive into its staging folder, on libarchive.
//
// Every entry is checked before anything is written: names that would land
// outside the staging folder, links, devices and paths that pass through a
// link are refused and reported; an entry whose file already exists is
// skipped so that the user's file is neither overwritten nor later deleted.
// Every folder and file is named in the staging record before it is created
// and its identity recorded once it is, so the clean-up can remove exactly
// what was written. All of it is written through the staging folder's handle
// that the record opened (StagingRecord::stagingHandle), never through a
// link, and a file is only ever created anew, never opened where it stands.
//
// Zip archives are read by ZipDirectory and ZipEntryReader alone: the
// central directory says what the archive holds, and every entry's data is
// taken from the range it gives. Other formats go through libarchive's own
// readers. Damaged data (a checksum or size that does not match, data that
// ends early, headers that disagree) fails the whole extraction, as does an
// archive that does not fit on the staging folder's disk or holds nothing to
// extract. The words for the player name the archive by its file name; the
// numbers and the library's own words go to the launch log.

#include "launch/StagingRecord.h"
#include "platform/Outcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

struct UnZipResult
{
    // Done, or failed with the words for the player (the cause Damaged,
    // Unreadable or Cancelled where that is why; a failure of the staging
    // record keeps the record's cause).
    Outcome outcome = Outcome::failed(Outcome::Cause::Other, {});
    QString detail;            // the technical detail of the failure, for the log
    QByteArray listing;        // the listing buffer (kListingBufferSize bytes)
    QStringList refused;       // "name: reason" for each refused entry
    QStringList keptExisting;  // entries skipped because their file was there
    QStringList sameName;      // entries skipped because an earlier one took their name
    int filesWritten = 0;

    bool ok() const { return outcome.ok(); }
    const QString& message() const { return outcome.message(); }
    // Stopped by UnZipProgress::cancel.
    bool cancelled() const { return outcome.cause() == Outcome::Cause::Cancelled; }
};

// Shared between the extraction and whoever watches it from another thread.
struct UnZipProgress
{
    std::atomic<qint64> totalBytes{0};  // declared, once the archive is read
    std::atomic<qint64> totalEntries{0};
    std::atomic<qint64> doneBytes{0};
    std::atomic<qint64> doneEntries{0};
    std::atomic<bool> cancel{false};    // set to stop the extraction

    // How far the extraction has come, 0 to 1; many small files weigh more
    // than their bytes.
    double fraction() const;
};

namespace Modulo2 {

// Extracts `archivePath` into `stagingFolder` (which ends with a separator
// and must exist). Everything is written through the staging folder's handle,
// so the process's current folder is left alone and the extraction may run on
// a thread of its own beside the window's; `progress` is then how it is
// watched and stopped. `stagingRecord` must have begun on that folder. On failure
// the files that were written stay listed in `stagingRecord` for the caller's
// clean-up.
UnZipResult UnZip(const QString& archivePath, const QString& stagingFolder, StagingRecord& stagingRecord,
                  UnZipProgress* progress = nullptr);

} // namespace Modulo2
