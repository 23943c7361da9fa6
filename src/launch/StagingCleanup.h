#pragma once
// The clean-up after a staged game: removes exactly the files and folders
// that the staging record lists, the listing file and the record itself.

#include "launch/StagingRecord.h"
#include "platform/FolderHandle.h"
#include "settings/Modulo1.h"

#include <QString>
#include <QStringList>

struct CleanupResult
{
    int filesDeleted = 0;
    int foldersDeleted = 0;
    QStringList notDeleted; // files that stayed (read-only folder, in use, changed since, ...)
};

namespace Modulo1 {

// Reads the listing file as the emulator's clean-up always has (a line's
// name is the text before its first blank; the reading ends at the first "*"
// or at the end of the file) and deletes each listed name that the staging
// record knows as written by the extraction; then the record's remaining files
// (names with blanks, names beyond the 64000-character listing), the folders
// the extraction created once they are empty, and the listing file. A file
// the record does not name, or that is no longer the file the extraction
// wrote (another file put in its place, changed since), is never touched;
// links are never followed. Every name is resolved inside `staging`, the
// staging folder opened when the staging began. Failures are skipped and the
// clean-up goes on.
CleanupResult DeleteExtractedFiles(const StagingRecord::Contents& record, const Modulo2::FolderHandle& staging);

// The same with the record's staging folder opened now (not through a link).
CleanupResult DeleteExtractedFiles(const StagingRecord::Contents& record);

} // namespace Modulo1

// True when a record read from disk may be acted on for this emulator
// folder: its staging folder is a folder directly inside the emulator folder
// and its listing file is that folder's "Tmp.txt". Anything else (an edited
// record, one copied with the program folder, one of relative paths) is not.
bool recordBelongsTo(const StagingRecord::Contents& record, const QString& emulatorFolder);

enum class Recovery {
    Done,            // nothing was left, or what was left is cleaned up
    EmulatorRunning, // the emulator of that staging still runs: nothing touched
    HeldByAnother,   // another instance holds the record: nothing touched
};

// Start-up and each archive-mode start: when a record of an earlier staging
// is left (the program was killed while it waited), cleans that staging up
// and removes the record. A record that another instance holds, or whose
// emulator still runs, is left alone; so is one that does not belong to
// this emulator folder (recordBelongsTo), which is never acted on. A running process of the recorded
// identifier counts as that emulator only when its start mark matches, or,
// where no mark was recorded, when it runs the recorded program or works in
// the emulator folder.
Recovery recoverStaging(const Modulo1::State& state);

// recoverStaging() == Recovery::Done.
bool recoverInterruptedStaging(const Modulo1::State& state);
