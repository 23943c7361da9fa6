/*
 * Presents a button to assistive tools as a radio button. The constructor fixes the role, state()
 * reads the button's present condition, and doAction() turns a screen reader's request into a
 * click. expose() passes a button to the factory together with this type.
 */
#include "widgets/OptionButtonAccessible.h"

#include "widgets/AccessibleFactory.h"

#include <QAbstractButton>

namespace {
constexpr char kOptionButton[] = "marqueeOptionButton";
} // namespace

OptionButtonAccessible::OptionButtonAccessible(QAbstractButton* button)
    : QAccessibleWidget(button, QAccessible::RadioButton)
{
}

void OptionButtonAccessible::expose(QAbstractButton* button)
{
    AccessibleFactory::exposeAs<OptionButtonAccessible>(button, kOptionButton);
}

QAbstractButton* OptionButtonAccessible::button() const
{
    // The cast holds because the constructor accepts nothing but a QAbstractButton.
    return static_cast<QAbstractButton*>(widget());
}

QAccessible::State OptionButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = button()->isChecked();
    state.pressed = button()->isDown();
    return state;
}

QStringList OptionButtonAccessible::actionNames() const
{
    // A disabled button offers no toggle, in step with doAction(), which then swallows the request
    // without clicking.
    QStringList names;
    if (widget()->isEnabled())
        names << toggleAction();
    return names + QAccessibleWidget::actionNames();
}

void OptionButtonAccessible::doAction(const QString& actionName)
{
    // A click, not a toggle: the group's handler runs as for the mouse, and
    // a checked choice stays checked.
    if (actionName == toggleAction() || actionName == pressAction()) {
        if (widget()->isEnabled())
            button()->click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}
