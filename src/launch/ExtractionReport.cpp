/*
 * Words an UnZipResult for the user, once for an extraction that failed and once for one that
 * succeeded but skipped entries. Both texts share the same capped list of names, and both choose
 * singular or plural by the count.
 */
#include "launch/ExtractionReport.h"

#include "launch/NameList.h"

#include <QStringList>

namespace {

constexpr qsizetype kNamesShown = 10;

QString entries(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(count);
}

// The first names, one a line, and how many more there are.
QString nameLines(const QStringList& names)
{
    return firstNamesAndMore(names, kNamesShown, u"\n", u"\n… ");
}

} // namespace

QString extractionFailureText(const UnZipResult& result)
{
    QString text = result.message();
    // Claims the removal as done, so the caller must undo the staging before it shows this text.
    text += result.filesWritten > 0 ? QStringLiteral(" The extracted files were removed and nothing was started.")
                                    : QStringLiteral(" Nothing was extracted and nothing was started.");
    if (!result.refused.isEmpty())
        text += QStringLiteral("\n%1 not extracted:\n%2")
                    .arg(result.refused.size() == 1 ? QStringLiteral("This entry was")
                                                    : QStringLiteral("These entries were"),
                         nameLines(result.refused));
    return text;
}

QString leftOutEntriesText(const UnZipResult& result, const QString& archiveName)
{
    QStringList parts;
    // One arg() call fills all the places in a single pass, so a "%1" inside an archive or entry
    // name stays as it is. One refused entry of a.zip gives "1 entry of a.zip was not extracted:"
    // and its name below.
    if (!result.refused.isEmpty())
        parts << QStringLiteral("%1 of %2 %3 not extracted:\n%4")
                     .arg(entries(result.refused.size()), archiveName,
                          result.refused.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"),
                          nameLines(result.refused));
    if (!result.sameName.isEmpty())
        parts << QStringLiteral("%1 of %2 %3 not extracted, since an earlier entry has the same name (letter case "
                                "aside, as the game's folder sees names):\n%4")
                     .arg(entries(result.sameName.size()), archiveName,
                          result.sameName.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"),
                          nameLines(result.sameName));
    // With no parts this is an empty string, which the launcher takes as nothing to warn about.
    return parts.join(QStringLiteral("\n\n"));
}
