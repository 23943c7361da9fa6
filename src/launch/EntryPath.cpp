/*
 * Turns the name an archive stores for an entry into a relative path below the staging folder, or
 * into a reason for refusing it. Checks of the whole name come first, then each component is
 * dropped, refused or kept, and what is kept is joined again.
 */
#include "launch/EntryPath.h"

#include "platform/FolderHandle.h"
#include "platform/PathRules.h"

#include <QStringList>

namespace {

EntryPath refused(const QString& reason)
{
    EntryPath result;
    result.reason = reason;
    return result;
}

bool startsWithDriveLetter(const QString& name)
{
    return name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter();
}

} // namespace

EntryPath checkEntryPath(const QString& entryName)
{
    QString name = entryName;
    // Must precede every check: "..\x" would otherwise pass as one component instead of being
    // split at its "..".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));

    if (name.isEmpty())
        return refused(QStringLiteral("the entry has no name"));
    if (name.startsWith(QLatin1Char('/')))
        return refused(QStringLiteral("the entry has an absolute path"));
    // "C:x" has no leading slash, so the test for an absolute path misses it.
    if (startsWithDriveLetter(name))
        return refused(QStringLiteral("the entry names a drive"));
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return refused(QStringLiteral("the entry name holds a control character"));
    }

    QStringList kept;
    for (const QString& part : name.split(QLatin1Char('/'))) {
        // "a//./b/" thus becomes "a/b"; a folder entry loses its trailing slash.
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        // Nothing is resolved: even "a/../b", which would stay inside, is refused.
        if (part == QLatin1String(".."))
            return refused(QStringLiteral("the entry climbs out of the game's folder"));
        if (Modulo2::componentNamesDriveOrStream(part))
            return refused(QStringLiteral("the entry names a drive or a stream"));
        kept << part;
    }
    // Real game archives nest a few folders; thousands are an attack on
    // every walk along the path.
    if (kept.size() > Modulo2::FolderHandle::kMaxDepth)
        return refused(QStringLiteral("the entry is nested more than %1 folders deep")
                           .arg(Modulo2::FolderHandle::kMaxDepth));
    if (kept.isEmpty()) {
        EntryPath result = refused(QStringLiteral("the entry names the game's folder itself"));
        result.namesStagingFolder = true;
        return result;
    }

    EntryPath result;
    result.accepted = true;
    result.relativePath = kept.join(QLatin1Char('/'));
    return result;
}
