#pragma once
// The words of the warning box about an extraction: why it failed, and which
// entries it left out of a game that still starts.

#include "launch/UnZip.h"

#include <QString>

// The failure of an extraction whose staging has been undone.
QString extractionFailureText(const UnZipResult& result);

// Entries that were left out (refused, or sharing a name with an earlier
// entry) of an extraction that succeeded; empty when none was.
QString leftOutEntriesText(const UnZipResult& result, const QString& archiveName);
