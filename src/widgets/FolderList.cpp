/*
 * Shows a folder as rows: the chain from the root down to the opened folder, then its subfolders
 * one level deeper. Double clicks and keys end in setPath(), which checks the folder, has fill()
 * rebuild the rows and emits the signal if the path differs. Each row carries its full path and
 * its level as item data, and the delegate draws the indent from the level. While the listing is
 * held, the rows are only marked stale, and ending the hold does the postponed fill.
 */
#include "widgets/FolderList.h"

#include "platform/DirectoryScan.h"
#include "platform/PathRules.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kLevelRole = Qt::UserRole + 2;
constexpr int kIndentPerLevel = 2; // in widths of a blank

// Draws an entry indented by its level. The indent is drawn, not put into the
// text, so that type-ahead finds a folder by the first letters of its name.
class IndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented(option);
        indented.rect.adjust(indent(option, index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }

    // The row asks for its indent as well, since paint() takes that width away from the text.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(option, index), 0);
    }

private:
    // Level 3 with a blank 4 pixels wide gives 3 * 2 * 4 = 24 pixels.
    static int indent(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        return index.data(kLevelRole).toInt() * kIndentPerLevel * option.fontMetrics.horizontalAdvance(QLatin1Char(' '));
    }
};

// The visible subfolders in name order ignoring case. The directory entries'
// own type is used, so a folder of 40,000 files costs no stat and no name
// conversion per file.
QStringList subfolderNames(const QString& folder)
{
    QStringList names;
    const QString prefix = withTrailingSeparator(folder);
    DirectoryScan scan(folder);
    while (scan.next()) {
        if (scan.kind() != DirectoryScan::Kind::Folder)
            continue;
        QString name = scan.name();
        if (!Modulo2::isHiddenFile(prefix + name))
            names << std::move(name);
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return names;
}

} // namespace

FolderList::FolderList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new IndentDelegate(this));
    connect(this, &QListWidget::itemDoubleClicked, this, &FolderList::openItem);
}

QString FolderList::path() const
{
    return path_;
}

// Gives "" for a null item, so openItem() does nothing when the list has no current entry.
QString FolderList::entryPath(const QListWidgetItem* item)
{
    return item ? item->data(kPathRole).toString() : QString();
}

void FolderList::openItem(QListWidgetItem* item)
{
    // The path is copied out first: setPath() can reach clear(), which deletes the item.
    const QString target = entryPath(item);
    if (!target.isEmpty())
        setPath(target);
}

void FolderList::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys on the numeric keypad carry KeypadModifier and should work like the others. With
    // Shift, Ctrl or Alt the key goes to the list as usual.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Space:
            openItem(currentItem());
            event->accept();
            return;
        case Qt::Key_Left:
        case Qt::Key_Backspace:
            // An empty path would make QDir stand for the working directory, hence the check. At a
            // root cdUp() fails and the folder stays, but the key is consumed all the same.
            if (QDir up(path_); !path_.isEmpty() && up.cdUp())
                setPath(up.absolutePath());
            event->accept();
            return;
        default:
            break;
        }
    }
    QListWidget::keyPressEvent(event);
}

bool FolderList::setPath(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString target = Modulo2::cleanNativePath(QFileInfo(folder).absoluteFilePath());
    const QFileInfo info(target);
    if (!info.isDir() || !info.isReadable())
        return false;
    // The check above has already proved the folder readable, so a held list takes the new path
    // and emits the signal while its rows still show the old one.
    if (held_)
        stale_ = true;
    else if (!fill(target))
        return false;
    // Compared before path_ is overwritten, and emitted after it, so that a slot calling path()
    // gets the new folder.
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
    if (held_) {
        stale_ = true;
        const QFileInfo info(path_);
        return info.isDir() && info.isReadable();
    }
    return fill(path_);
}

void FolderList::holdListing(bool held)
{
    held_ = held;
    // A hold during which neither setPath() nor refresh() marked the rows stale ends without
    // reading the disk. If the fill fails, path_ is kept, so a later refresh() can list the folder
    // should it return.
    if (!held_ && stale_) {
        stale_ = false;
        if (!fill(path_))
            clear(); // the folder went meanwhile: nothing of it to show
    }
}

bool FolderList::fill(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return false;
    const QStringList subfolders = subfolderNames(folder);

    // Ancestors, from the root down to the opened folder.
    QStringList chain;
    // For "/media/usb" the chain is "/", "/media", "/media/usb" at levels 0 to 2, and the
    // subfolders get level 3.
    QDir walk(folder);
    chain.prepend(Modulo2::cleanNativePath(walk.absolutePath()));
    while (walk.cdUp())
        chain.prepend(Modulo2::cleanNativePath(walk.absolutePath()));

    clear();
    stale_ = false;
    int level = 0;
    for (const QString& ancestor : chain) {
        // A root has no file name, so it is shown by its path.
        const QString name = QDir(ancestor).isRoot() ? ancestor : QFileInfo(ancestor).fileName();
        auto* item = new QListWidgetItem(name, this);
        item->setData(kPathRole, ancestor);
        item->setData(kLevelRole, level);
        ++level;
    }
    // Taken before the subfolders are added: setIcons() tells open from closed folders by this
    // count, and the last row so far is the opened folder, which becomes current.
    ancestorCount_ = count();
    setCurrentRow(count() - 1);
    const QString prefix = withTrailingSeparator(folder);
    for (const QString& sub : subfolders) {
        auto* item = new QListWidgetItem(sub, this);
        item->setData(kPathRole, prefix + sub);
        item->setData(kLevelRole, level);
    }
    // Before the first paint the icons are left to paintEvent(); after it, each new listing needs
    // them here.
    if (iconsWanted_)
        setIcons();
    return true;
}

void FolderList::paintEvent(QPaintEvent* event)
{
    if (!iconsWanted_) {
        iconsWanted_ = true;
        setIcons();
    }
    QListWidget::paintEvent(event);
}

// The opened folder and its ancestors show an open folder, the subfolders a
// closed one.
void FolderList::setIcons()
{
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (int row = 0; row < count(); ++row)
        item(row)->setIcon(row < ancestorCount_ ? openIcon : closedIcon);
}
