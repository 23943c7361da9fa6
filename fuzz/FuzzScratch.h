#pragma once
// A scratch folder for one fuzz process, removed when the process ends.

#include <QString>

namespace FuzzScratch {

// The folder with a trailing separator; created on first use.
QString folder();

// Removes everything inside `folder` (the folder itself stays).
void clear(const QString& folder);

// Writes `size` bytes to `path`, replacing the file.
bool writeFile(const QString& path, const unsigned char* data, size_t size);

} // namespace FuzzScratch
