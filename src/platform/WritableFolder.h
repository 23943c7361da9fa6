#pragma once
// Whether a folder takes new files, found out by making one: permission bits,
// access lists, read-only mounts and full disks all show up the same way.

#include <QString>

namespace Modulo2 {

// True when a new file can be created in the folder (it is removed again).
bool folderAcceptsNewFiles(const QString& folder);

} // namespace Modulo2
