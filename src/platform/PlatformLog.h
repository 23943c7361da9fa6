#pragma once
// The platform layer's log, category "marquee.platform": a line for every
// message box and question the program shows (so that each failure a user
// is told of is in the log too), and for failures of the system's functions
// that no box tells.

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// The text with every control character (C0, DEL, C1) written as \xHH, so
// that a name from the disk can neither split a log line nor reach the
// terminal as a command.
QString escapedForLog(const QString& text);
