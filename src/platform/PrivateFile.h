#pragma once
// Small files of the program's own, kept in folders that others can write to
// (the listing file in the emulator folder): written only as a new regular
// file, never through a link or into a device, and read only when they are
// regular files, never waiting on a pipe and never past a limit.

#include "platform/FileIdentity.h"
#include "platform/Outcome.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Modulo2 {

// Removes whatever stands at `path` (a link or a second name of a file is
// removed itself, its target untouched), then creates a new file there,
// exclusively and without following links, and writes `bytes`. A folder or
// anything that cannot be removed makes it fail. Gives the new file's
// identity; a failure's message is the system's text.
OutcomeOf<FileIdentity> writeNewFile(const QString& path, const QByteArray& bytes);

// The first `limit` bytes of the regular file at `path`; nothing when it is
// missing, a link, a pipe, a device or a folder (an answer, not a failure:
// every caller treats all of them as "no file of ours"). `identity` gets what was read.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit, FileIdentity* identity = nullptr);

// Removes the name `path` when it still names the file `written` describes
// (or, with no identity known, whatever regular file or link stands there).
// Missing when nothing stands there, Refused when it is another file.
Outcome removeOwnFile(const QString& path, const FileIdentity& written);

} // namespace Modulo2
