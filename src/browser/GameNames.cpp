#include "browser/GameNames.h"

#include "platform/DirectoryScan.h"
#include "platform/PathRules.h"

#include <QDir>

#include <algorithm>
#include <vector>

namespace Modulo1 {

QString LastPathPart(const QString& pathWithZero)
{
    const QChar separator = nativeSeparator();
    qsizetype zero = pathWithZero.indexOf(QChar(0));
    if (zero < 0)
        zero = pathWithZero.size();
    const qsizetype last = pathWithZero.left(zero).lastIndexOf(separator);
    return pathWithZero.mid(last + 1, zero - last - 1);
}

} // namespace Modulo1

QString listEntryName(const QString& archiveFileName)
{
    const qsizetype dot = archiveFileName.indexOf(QLatin1Char('.'));
    return (dot < 0 ? archiveFileName : archiveFileName.left(dot)).toUpper();
}

QStringList listArchiveFiles(const QString& folder)
{
#ifdef Q_OS_WIN
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.zip")});
    // Hidden and system files are left out, as a plain file list leaves them out.
    return dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
#else
    // Read straight from the directory and sorted here: QDir's name filter and
    // sort cost several times as much in a folder of 40,000 archives.
    struct Entry
    {
        QString folded;
        QString name;
    };
    std::vector<Entry> entries;
    DirectoryScan scan(folder);
    while (scan.next()) {
        QString name = scan.name();
        // Hidden files (a leading dot) are left out, as a plain file list leaves them out.
        if (name.startsWith(QLatin1Char('.')) || !name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)
            || scan.kind() != DirectoryScan::Kind::File)
            continue;
        QString folded = name.toCaseFolded();
        entries.push_back({std::move(folded), std::move(name)});
    }
    // Names equal but for case keep one order: the plain comparison decides.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int order = QString::compare(a.folded, b.folded);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    QStringList names;
    names.reserve(qsizetype(entries.size()));
    for (Entry& entry : entries)
        names << std::move(entry.name);
    return names;
#endif
}
