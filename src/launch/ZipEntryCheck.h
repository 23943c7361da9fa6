#pragma once
// What a zip archive's directory tells before any data is read: whether the
// archive is whole, and whether every entry is one that can be extracted
// (not encrypted, in a compression method the reader knows).

#include "platform/Outcome.h"

#include <QString>
#include <QStringList>

struct ZipDirectory;

// Done when nothing in the directory of the archive named `archiveName`
// stands in the way of its extraction; else Refused, with why in plain words.
Outcome zipDirectoryExtractable(const ZipDirectory& directory, const QString& archiveName);

// The failure of an archive of any format that holds the encrypted entries
// `shownNames`.
QString encryptedEntriesText(const QString& archiveName, const QStringList& shownNames);
// The same for an archive whose very names are encrypted.
QString encryptedArchiveText(const QString& archiveName);
