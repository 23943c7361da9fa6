/*
 * Cuts game names out of folder paths and archive file names, and lists a folder's archives.
 */
#include "browser/GameNames.h"

#include "platform/DirectoryScan.h"
#include "platform/PathRules.h"

namespace Modulo1 {

QString LastPathPart(const QString& pathWithZero)
{
    const QChar separator = nativeSeparator();
    qsizetype zero = pathWithZero.indexOf(QChar(0));
    if (zero < 0)
        zero = pathWithZero.size();
    const qsizetype last = pathWithZero.left(zero).lastIndexOf(separator);
    // For "C:\GAMES" zero is 8 and last 2, so five characters from position 3 remain.
    return pathWithZero.mid(last + 1, zero - last - 1);
}

} // namespace Modulo1

QString listEntryName(const QString& archiveFileName)
{
    // The first dot counts: "game.v2.zip" becomes "GAME".
    const qsizetype dot = archiveFileName.indexOf(QLatin1Char('.'));
    return (dot < 0 ? archiveFileName : archiveFileName.left(dot)).toUpper();
}

QStringList listArchiveFiles(const QString& folder)
{
    return filesEndingWith(folder, QLatin1String(".zip"));
}
