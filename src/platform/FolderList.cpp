/*
 * Shows one folder as an indented list: its ancestors from the root down, then its visible
 * subfolders. Each row carries its full path in a data role, and a double click feeds that path
 * back into setPath. There the folder is checked and the rows refilled before the path is recorded
 * and pathChanged emitted. A refresh refills from the recorded path and emits nothing.
 */
#include "platform/FolderList.h"

#include "platform/PathRules.h"

#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace {
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kIndentPerLevel = 2;

// Gives a folder one spelling, so that setPath can tell a real change by comparing strings: on
// Windows "C:/a/../b/" becomes "C:\b".
QString cleanNative(const QString& folder)
{
    QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    return QDir::toNativeSeparators(cleaned);
}
} // namespace

FolderList::FolderList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, &FolderList::openItem);
}

QString FolderList::path() const
{
    return path_;
}

QString FolderList::entryPath(const QListWidgetItem* item)
{
    return item ? item->data(kPathRole).toString() : QString();
}

void FolderList::openItem(QListWidgetItem* item)
{
    // The path is copied out first, because filling the list again deletes the item it came from.
    const QString target = entryPath(item);
    if (!target.isEmpty())
        setPath(target);
}

bool FolderList::setPath(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString target = cleanNative(QFileInfo(folder).absoluteFilePath());
    const QFileInfo info(target);
    if (!info.isDir() || !info.isReadable())
        return false;
    // A failed fill returns before it clears anything, so the old rows and path_ still match.
    if (!fill(target))
        return false;
    const bool changed = target != path_;
    path_ = target;
    if (changed)
        emit pathChanged();
    return true;
}

bool FolderList::refresh()
{
    if (path_.isEmpty())
        return false;
    return fill(path_);
}

bool FolderList::fill(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return false;
    const QFileInfoList subfolders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);

    // Ancestors, from the root down to the opened folder.
    QStringList chain;
    QDir walk(folder);
    chain.prepend(cleanNative(walk.absolutePath()));
    // cdUp fails at the root and ends the walk. For /srv/data the chain is "/", "/srv",
    // "/srv/data" at levels 0 to 2, so subfolders get level 3, six spaces.
    while (walk.cdUp())
        chain.prepend(cleanNative(walk.absolutePath()));

    clear();
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    int level = 0;
    for (const QString& ancestor : chain) {
        const QString name = QDir(ancestor).isRoot() ? ancestor : QFileInfo(ancestor).fileName();
        auto* item = new QListWidgetItem(openIcon, QString(level * kIndentPerLevel, QLatin1Char(' ')) + name, this);
        item->setData(kPathRole, ancestor);
        ++level;
    }
    // No subfolder has been added yet, so the last row is the opened folder itself.
    setCurrentRow(count() - 1);
    for (const QFileInfo& sub : subfolders) {
        if (Modulo2::isHiddenFile(sub.absoluteFilePath()))
            continue;
        auto* item = new QListWidgetItem(closedIcon, QString(level * kIndentPerLevel, QLatin1Char(' ')) + sub.fileName(),
                                         this);
        item->setData(kPathRole, cleanNative(sub.absoluteFilePath()));
    }
    return true;
}
