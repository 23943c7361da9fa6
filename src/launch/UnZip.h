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
// that the record opened (StagingManifest::stagingHandle), never through a
// link, and a file is only ever created anew, never opened where it stands.

#include "launch/StagingManifest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct UnZipResult
{
    bool ok = false;
    QString error;             // plain words, when !ok
    QByteArray listing;        // the listing buffer (kListingBufferSize bytes)
    QStringList refused;       // "name: reason" for each refused entry
    QStringList keptExisting;  // entries skipped because their file was there
    int filesWritten = 0;
};

namespace Modulo2 {

// Extracts `archivePath` into `stagingFolder` (which ends with a separator
// and must exist). The process's current folder is the staging folder while
// the extraction runs and is restored afterwards. `manifest` must have begun
// on that folder. On failure the files that were written stay listed in
// `manifest` for the caller's clean-up.
UnZipResult UnZip(const QString& archivePath, const QString& stagingFolder, StagingManifest& manifest);

} // namespace Modulo2
