#include "browser/GameNames.h"

#include "platform/PathRules.h"

#include <QDir>

namespace Modulo1 {

QString LastPathPart(const QString& pathWithZero)
{
    const QChar separator = Modulo2::nativeSeparator();
    qsizetype zero = pathWithZero.indexOf(QChar(0));
    if (zero < 0)
        zero = pathWithZero.size();
    const qsizetype last = pathWithZero.left(zero).lastIndexOf(separator);
    return pathWithZero.mid(last + 1, zero - last - 1);
}

QString listEntryName(const QString& archiveFileName)
{
    const qsizetype dot = archiveFileName.indexOf(QLatin1Char('.'));
    return (dot < 0 ? archiveFileName : archiveFileName.left(dot)).toUpper();
}

QStringList listArchiveFiles(const QString& folder)
{
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.zip")});
    // Hidden and system files are left out, as a plain file list leaves them out.
    return dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

} // namespace Modulo1
