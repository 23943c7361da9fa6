#pragma once
// The outcome of a write to the settings file: written (Done), nothing to
// change (Unchanged), or failed, with a message for the user that says in
// plain words what went wrong and what to do. Only the windows show it.

#include "platform/Outcome.h"

#include <QString>

using IniWriteResult = Outcome;

// A failed write of `file`, worded for its cause: DiskFull, NotWritable,
// NotRegular, NoFolder, TooLarge, Unreadable or CannotHold; any other cause
// is told with `detail`. `detail`: the system's error text, or for
// CannotHold the text that cannot be held.
IniWriteResult failedSettingsWrite(Outcome::Cause cause, const QString& file, const QString& detail = {},
                                   int systemError = 0);
// A failed write of `file` from a system error number.
IniWriteResult failedSettingsWrite(int systemError, const QString& file);
