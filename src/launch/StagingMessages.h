#pragma once
// What the user is told when an archive-mode start cannot take the staging
// record.

#include "launch/StagingRecord.h"

#include <QString>

// Another instance on the same program folder holds the record.
extern const QString kStagingHeldMessage;
// Another copy of the program, from another program folder, stages a game in
// the same emulator folder; %1 is that folder.
extern const QString kEmulatorFolderHeldMessage;

// Why StagingRecord::begin() failed, in plain words, with what to do.
QString stagingBeginMessage(const StagingRecord& stagingRecord, const QString& error);
