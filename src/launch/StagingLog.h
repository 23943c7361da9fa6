#pragma once
// The staging's log, category "marquee.staging": a line for each staging
// that failed (the record could not be begun, the archive not extracted, the
// listing not written), with its cause and the words the user is shown.

#include "platform/Outcome.h"

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcStaging)

// Logs a failed `outcome` of `what` ("begin", "extract", ...) for `subject`
// (a file or folder), and hands the outcome back. A cancel is the user's own
// choice: an information line, not a warning.
const Outcome& logStagingFailure(const Outcome& outcome, const char* what, const QString& subject);
