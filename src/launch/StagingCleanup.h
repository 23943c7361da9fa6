#pragma once
// The clean-up after a staged game: removes exactly the files and folders
// that the staging record lists, the listing file and the record itself.

#include "launch/StagingManifest.h"
#include "settings/Modulo1.h"

#include <QString>
#include <QStringList>

struct CleanupResult
{
    int filesDeleted = 0;
    int foldersDeleted = 0;
    QStringList notDeleted; // files that stayed (read-only folder, in use, ...)
};

namespace Modulo1 {

// Reads the listing file as the emulator's clean-up always has (a line's
// name is the text before its first blank; the reading ends at the first "*"
// or at the end of the file) and deletes each listed name that the staging
// record knows as written by the extraction; then the record's remaining files
// (names with blanks, names beyond the 64000-character listing), the folders
// the extraction created once they are empty, the listing file and the
// record. A file the record does not name is never touched; links are
// deleted, never followed. Failures are skipped and the clean-up goes on.
CleanupResult DeleteExtractedFiles(const StagingManifest::Contents& record);

// Start-up: when a record of an earlier staging is left (the program was
// killed while it waited), cleans that staging up. When the emulator that
// staging started is still running, nothing is touched and false is returned;
// otherwise true.
bool recoverInterruptedStaging(const Modulo1::State& state);

} // namespace Modulo1
