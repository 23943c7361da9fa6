#pragma once
// Decides where an archive entry may be written inside the staging folder.
// An entry name that would land outside it (a ".." component, an absolute
// path, a drive letter, a backslash path that climbs out) is refused, and so
// is one nested deeper than the staging folder's walks allow.

#include <QString>

struct EntryPath
{
    bool accepted = false;
    QString relativePath; // '/'-separated, no ".", "..", or empty components
    QString reason;       // why the entry was refused
    bool namesStagingFolder = false; // "", "." or "./": the folder itself
};

// Checks one entry name. Backslashes count as separators, since archives made
// on Windows may use them; the cleaned path is then checked like any other.
EntryPath checkEntryPath(const QString& entryName);
