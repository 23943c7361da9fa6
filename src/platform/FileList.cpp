/*
 * Lists the files of one folder whose names match a set of wildcards. setFolder(), setPattern()
 * and refresh() all lead to fill(), the one place that changes the rows and folder_, so the two
 * stay in step.
 */
#include "platform/FileList.h"

#include "platform/PathRules.h"

#include <QDir>
#include <QFileInfo>

namespace {
// QDir::cleanPath works on forward slashes, hence the way there and back. One spelling for each
// path lets setFolder() compare folders as text.
QString cleanNative(const QString& folder)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::fromNativeSeparators(folder)));
}
// "*" is any run of characters, "?" any one character; everything else is
// literal, brackets included, as in a file name pattern.
QString wildcardExpression(const QString& wildcard)
{
    // The anchors make the pattern cover the whole name: "*.png" becomes "\A.*\.png\z", which
    // takes "a.png" but not "a.png.bak".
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
    // "*.png; *.jpg" gives two expressions, as the blanks around a part are trimmed. A pattern
    // without a usable part leaves none, and then no file matches.
    for (const QString& part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString wildcard = part.trimmed();
        if (wildcard.isEmpty())
            continue;
        wildcards_.emplace_back(wildcardExpression(wildcard), QRegularExpression::CaseInsensitiveOption);
    }
    if (!folder_.isEmpty())
        fill(folder_);
}

bool FileList::matches(const QString& name) const
{
    for (const QRegularExpression& wildcard : wildcards_) {
        if (wildcard.match(name).hasMatch())
            return true;
    }
    return false;
}

bool FileList::setFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString target = cleanNative(QFileInfo(folder).absoluteFilePath());
    // The folder already shown is not read again, so its rows and selection stay; refresh() is the
    // way to pick up changed files.
    if (target == folder_ && QFileInfo(target).isDir())
        return true;
    return fill(target);
}

bool FileList::refresh()
{
    if (folder_.isEmpty())
        return false;
    return fill(folder_);
}

bool FileList::fill(const QString& folder)
{
    const QFileInfo info(folder);
    // Checked before anything is cleared: on failure the old rows and folder_ remain as they were.
    if (!info.isDir() || !info.isReadable())
        return false;
    QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QStringList shown;
    shown.reserve(names.size());
    for (const QString& name : names) {
        if (name.startsWith(QLatin1Char('.')) || !matches(name))
            continue;
#ifdef Q_OS_WIN
        if (Modulo2::isHiddenFile(dir.filePath(name)))
            continue;
#endif
        shown << name;
    }
    clear();
    addItems(shown);
    // Every fill starts without a current row, so selectedIndex() gives -1 until a row is
    // selected, even if the same file was selected before.
    setCurrentRow(-1);
    folder_ = folder;
    return true;
}

int FileList::selectedIndex() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

QString FileList::fileName(int index) const
{
    // item() gives null for a row outside the list, so the -1 of selectedIndex() can be passed
    // straight in and yields an empty name.
    const QListWidgetItem* entry = item(index);
    return entry ? entry->text() : QString();
}
