#pragma once
// A drop-down list as a screen reader should see it: named by its caption
// (the widget's accessible name), its entry as its value. Qt names a combo
// box by its value on Linux and leaves the caption to a relation that not
// every reader follows.

#include <QAccessibleWidget>

class QComboBox;

class CaptionedComboAccessible : public QAccessibleWidget
{
public:
    explicit CaptionedComboAccessible(QComboBox* combo);

    // Gives the (not editable) `combo` this view; its accessible name is the
    // name. Call it when the combo box is made.
    static void expose(QComboBox* combo);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QComboBox* combo() const;
};
