#pragma once
// Draws the game list's entries that cannot start greyed, and gives them a
// tooltip that says why. The reason is asked for only when an entry is drawn
// or pointed at, so a list of 40,000 games costs nothing more to build; the
// names, their order and the selection are the list's own and stay as they are.

#include <QStyledItemDelegate>

#include <functional>

class GameListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Gives the reason why the entry of a row cannot start, "" when it can.
    using ProblemOf = std::function<QString(int row)>;

    GameListDelegate(ProblemOf problemOf, QObject* parent = nullptr);

    // The colour of an entry that cannot start.
    static QColor greyedText();

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    ProblemOf problemOf_;
};
