#pragma once
// Writes a settings file whole and atomically: the bytes go to a temporary
// file beside it, which then replaces the old file by a rename. A failure at
// any point leaves the old file exactly as it was.

#include <QByteArray>
#include <QString>

class IniSaver
{
public:
    static bool save(const QString& path, const QByteArray& bytes);

    // Fault injection for tests: when set to n >= 0, the next saves write
    // only n bytes and then fail as a full disk would. -1 turns it off.
    // This is the tests' seam on purpose: a save that fails part-way through
    // cannot be caused from a test inside its own process without it.
    static void setFailureAfterBytes(qint64 bytes);

private:
    static qint64 failureAfterBytes_;
};
