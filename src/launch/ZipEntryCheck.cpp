#include "launch/ZipEntryCheck.h"

#include "launch/EntryName.h"
#include "launch/NameList.h"
#include "launch/ZipDirectory.h"
#include "launch/ZipEntryReader.h"

namespace {

// Five names still read as one sentence.
constexpr qsizetype kNamesShown = 5;

// Serves the failure text only. Zstandard is named here because builds on older libarchive headers
// refuse it.
QString methodName(std::uint16_t method)
{
    switch (method) {
    case 1: return QStringLiteral("Shrink");
    case 2: case 3: case 4: case 5: return QStringLiteral("Reduce");
    case 6: return QStringLiteral("Implode");
    case 9: return QStringLiteral("Deflate64");
    case 10: return QStringLiteral("PKWARE DCL Implode");
    case 93: return QStringLiteral("Zstandard");
    default: return QStringLiteral("method %1").arg(method);
    }
}

QString nameList(const QStringList& names)
{
    return firstNamesAndMore(names, kNamesShown, u", ", u" ");
}

} // namespace

Outcome zipDirectoryExtractable(const ZipDirectory& directory, const QString& archiveName)
{
    if (directory.split)
        return Outcome::failed(Outcome::Cause::Refused,
                               QStringLiteral("The archive %1 is one part of an archive split over several files, "
                                              "which cannot be extracted. Join the parts into one archive, then try "
                                              "again.")
                                   .arg(archiveName));
    QStringList encrypted;
    QStringList unknownMethod;
    for (const ZipDirectoryEntry& entry : directory.entries) {
        // A folder has no data to read, and a link is left out whatever it holds.
        const ZipDirectoryEntry::Kind kind = entry.kind();
        if (kind == ZipDirectoryEntry::Kind::Link || (kind == ZipDirectoryEntry::Kind::Folder && entry.size == 0))
            continue;
        // The name is decoded only for an entry that is named in the text.
        if (entry.encrypted)
            encrypted << entry.name().shown();
        else if (!ZipEntryReader::unpacks(entry.method))
            unknownMethod << QStringLiteral("%1 (%2)").arg(entry.name().shown(), methodName(entry.method));
    }
    if (!encrypted.isEmpty())
        return Outcome::failed(Outcome::Cause::Refused, encryptedEntriesText(archiveName, encrypted));
    if (!unknownMethod.isEmpty())
        return Outcome::failed(Outcome::Cause::Refused,
                               QStringLiteral("The archive %1 holds entries compressed in a way that cannot be "
                                              "extracted: %2. Store the game's files in an ordinary zip archive "
                                              "(Deflate), then try again.")
                                   .arg(archiveName, nameList(unknownMethod)));
    return Outcome::done();
}

QString encryptedEntriesText(const QString& archiveName, const QStringList& shownNames)
{
    // Both values go into a single arg() call, so a "%2" inside the archive's name is not taken
    // for a placeholder.
    return QStringLiteral("The archive %1 holds encrypted entries, which cannot be extracted: %2. Store the "
                          "game's files in an archive without a password, then try again.")
        .arg(archiveName, nameList(shownNames));
}

QString encryptedArchiveText(const QString& archiveName)
{
    return QStringLiteral("The archive %1 is encrypted, names and all, and cannot be extracted. Store the game's "
                          "files in an archive without a password, then try again.")
        .arg(archiveName);
}
