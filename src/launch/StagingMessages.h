#pragma once
// What the user is told when an archive-mode start cannot take the staging
// record.

#include "platform/Outcome.h"

#include <QString>

// Another instance on the same program folder holds the record.
extern const QString kStagingHeldMessage;
// Another copy of the program, from another program folder, stages a game in
// the same emulator folder; %1 is that folder.
extern const QString kEmulatorFolderHeldMessage;

// The record at `recordPath` belongs to another user account and could not
// be replaced; `detail` says why.
QString recordOfAnotherUserMessage(const QString& recordPath, const QString& detail);
// The record could not be written in `recordFolder`: a full disk (the cause
// DiskFull) or any other reason, told with the failure's message.
QString recordUnwritableMessage(const Outcome& failure, const QString& recordFolder);
// Any other reason the start cannot go on.
QString stagingNotStartedMessage(const QString& detail);
