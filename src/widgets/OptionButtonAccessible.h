#pragma once
// A checkable picture button that is one choice of a group, as a screen
// reader should see it: a radio button, checked or not, that its action
// selects. Qt reports every checkable tool button as a check box.

#include <QAccessibleWidget>

class QAbstractButton;

class OptionButtonAccessible : public QAccessibleWidget
{
public:
    explicit OptionButtonAccessible(QAbstractButton* button);

    // Gives `button` this view. Call it when the button is made.
    static void expose(QAbstractButton* button);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QAbstractButton* button() const;
};
