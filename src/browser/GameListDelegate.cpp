/*
 * Draws rows that have a problem in grey italics and gives the reason as their tooltip, asking one
 * callback by row number for both.
 */
#include "browser/GameListDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

GameListDelegate::GameListDelegate(ProblemOf problemOf, QObject* parent)
    : QStyledItemDelegate(parent)
    , problemOf_(std::move(problemOf))
{
}

QColor GameListDelegate::greyedText()
{
    // Readable on the list's cyan (4.9:1), and plainly not its blue.
    return QColor(60, 60, 60);
}

void GameListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Runs whenever a row is painted or measured, so the callback must answer quickly.
    if (problemOf_ && !problemOf_(index.row()).isEmpty()) {
        // A selected row is normally drawn with HighlightedText instead, which leaves the italics
        // to mark it.
        option->palette.setColor(QPalette::Text, greyedText());
        option->font.setItalic(true);
    }
}

bool GameListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && index.isValid() && problemOf_) {
        const QString problem = problemOf_(index.row());
        if (!problem.isEmpty()) {
            // Passing the row's rectangle makes the tip close once the mouse leaves that row.
            QToolTip::showText(event->globalPos(), problem, view, view->visualRect(index));
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
