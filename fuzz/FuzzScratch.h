#pragma once
// A scratch folder for one fuzz process, removed when the process ends, and
// the check that turns a broken promise into a finding.

#include <QString>

namespace FuzzScratch {

// The folder with a trailing separator; created on first use.
QString folder();

// Removes everything inside `folder` (the folder itself stays).
void clear(const QString& folder);

// Writes `size` bytes to `path`, replacing the file.
bool writeFile(const QString& path, const unsigned char* data, size_t size);

// Unless `condition` holds, writes "<program>: <what> <detail>" to stderr
// and aborts, which libFuzzer reports with the input that did it.
void require(bool condition, const char* what, const QString& detail = {});

} // namespace FuzzScratch
