#pragma once
// What a zip archive's directory tells before any data is read: whether the
// archive is whole, and whether every entry is one that can be extracted
// (not encrypted, in a compression method the reader knows).

#include <QString>
#include <QStringList>

struct ZipDirectory;

// Why the archive named `archiveName` cannot be extracted, in plain words;
// empty when nothing in its directory stands in the way.
QString unextractableZipText(const ZipDirectory& directory, const QString& archiveName);

// The failure of an archive of any format that holds the encrypted entries
// `shownNames`.
QString encryptedEntriesText(const QString& archiveName, const QStringList& shownNames);
// The same for an archive whose very names are encrypted.
QString encryptedArchiveText(const QString& archiveName);
