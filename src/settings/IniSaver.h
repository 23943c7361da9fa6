#pragma once
// Writes a settings file whole and atomically: the bytes go to a new
// temporary file beside it, which is flushed to the disk and then replaces
// the old file by a rename. A failure at any point, the closing of the
// temporary file included, leaves the old file exactly as it was and is
// returned. Only an ordinary file (or a link to one, whose target is then
// replaced) is ever replaced; a file marked read-only is not.

#include "settings/IniWriteResult.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

class IniSaver
{
public:
    // The file's new bytes: `pieces` one after the other.
    static IniWriteResult save(const QString& path, const std::vector<QByteArrayView>& pieces);

    // Fault injection for tests: when set to n >= 0, the next saves write
    // only n bytes and then fail as a full disk would. -1 turns it off.
    // This is the tests' seam on purpose: a save that fails part-way through
    // cannot be caused from a test inside its own process without it.
    static void setFailureAfterBytes(qint64 bytes);

private:
    static qint64 failureAfterBytes_;
};
