/*
 * Lists one folder's files through a prepared form of the pattern. setPattern() turns the pattern
 * text into wildcards and, once a folder is set, lists it again. setFolder() and refresh() decide
 * whether the disk must be read and leave the work to fill(), which filters the names and replaces
 * the entries. The folder and its two time stamps are stored only after the folder passed fill()'s
 * checks, so a refused folder leaves the old listing and state in place.
 */
#include "widgets/FileList.h"

#include "platform/PathRules.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
// "*" is any run of characters, "?" any one character; everything else is
// literal, brackets included, as in a file name pattern.
QString wildcardExpression(const QString& wildcard)
{
    // The anchors make the expression cover the whole name: "Rage.exe" does not match
    // "MyRage.exe". "a?.zip" becomes \Aa.\.zip\z, with its own dot escaped.
    QString expression = QStringLiteral("\\A");
    for (const QChar c : wildcard) {
        if (c == QLatin1Char('*'))
            expression += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    expression += QStringLiteral("\\z");
    return expression;
}
} // namespace

FileList::FileList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A folder of thousands of screenshots lists fast only with uniform rows.
    setUniformItemSizes(true);
    setSortingEnabled(false);
}

QString FileList::folder() const
{
    return folder_;
}

QString FileList::pattern() const
{
    return pattern_;
}

void FileList::setPattern(const QString& pattern)
{
    pattern_ = pattern;
    wildcards_.clear();
    for (const QString& part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString wildcard = part.trimmed();
        if (wildcard.isEmpty())
            continue;
        Wildcard entry;
        const QString rest = wildcard.mid(1);
        // For "*.zip" the rest is ".zip", a plain ending. "*a*.zip" still has a star in the rest
        // and needs the expression. A lone "*" leaves an empty ending, which fits any name.
        if (wildcard.startsWith(QLatin1Char('*')) && !rest.contains(QLatin1Char('*')) && !rest.contains(QLatin1Char('?'))) {
            entry.suffixOnly = true;
            entry.suffix = rest;
        } else {
            entry.expression = QRegularExpression(wildcardExpression(wildcard), QRegularExpression::CaseInsensitiveOption);
        }
        wildcards_.push_back(std::move(entry));
    }
    if (!folder_.isEmpty())
        fill(folder_);
}

// Without wildcards, as before the first setPattern() or after an empty pattern, no name matches
// and the list stays empty.
bool FileList::matches(const QString& name) const
{
    for (const Wildcard& wildcard : wildcards_) {
        const bool hit = wildcard.suffixOnly ? name.endsWith(wildcard.suffix, Qt::CaseInsensitive)
                                             : wildcard.expression.match(name).hasMatch();
        if (hit)
            return true;
    }
    return false;
}

bool FileList::setFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString target = Modulo2::cleanNativePath(QFileInfo(folder).absoluteFilePath());
    // A folder that is already listed but has since vanished goes on to fill(), which reports the
    // failure.
    if (target == folder_ && QFileInfo(target).isDir())
        return true;
    return fill(target);
}

bool FileList::refresh()
{
    if (folder_.isEmpty())
        return false;
    if (unchangedSinceFill())
        return true;
    return fill(folder_);
}

// A folder modified at 10,000 ms and listed at 10,400 is read again, as only 400 ms lie between;
// listed at 11,500, it counts as unchanged while its stamp stays 10,000.
bool FileList::unchangedSinceFill() const
{
    const QFileInfo info(folder_);
    if (!info.isDir() || folderStampMs_ < 0)
        return false;
    const qint64 stamp = info.lastModified().toMSecsSinceEpoch();
    // A change within the same clock tick as the listing would not move the
    // stamp: a folder modified just before it was listed is always read again.
    return stamp == folderStampMs_ && filledAtMs_ - stamp > 1000;
}

bool FileList::fill(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable())
        return false;
    QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QStringList shown;
    shown.reserve(names.size());
    for (const QString& name : names) {
        if (!matches(name) || Modulo2::isHiddenEntry(folder, name))
            continue;
        shown << name;
    }
    clear();
    addItems(shown);
    setCurrentRow(-1);
    folder_ = folder;
    folderStampMs_ = info.lastModified().toMSecsSinceEpoch();
    filledAtMs_ = QDateTime::currentMSecsSinceEpoch();
    return true;
}

int FileList::selectedIndex() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

QString FileList::fileName(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry ? entry->text() : QString();
}
