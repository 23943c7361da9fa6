#pragma once
// Our extraction of a game archive into its staging folder, on libarchive.
//
// Every entry is checked before anything is written: names that would land
// outside the staging folder, links, devices and paths that pass through a
// link are refused and reported; an entry whose file already exists is
// skipped so that the user's file is neither overwritten nor later deleted.
// Every folder and file is entered in the staging record before it is
// created, so the clean-up can remove exactly what was written.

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
// the extraction runs and is restored afterwards. On failure the files that
// were written stay listed in `manifest` for the caller's clean-up.
UnZipResult UnZip(const QString& archivePath, const QString& stagingFolder, StagingManifest& manifest);

} // namespace Modulo2
