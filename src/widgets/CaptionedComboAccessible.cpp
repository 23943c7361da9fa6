/*
 * Presents a combo box to assistive tools as a named, expandable control with one child, its popup
 * list. Qt's own widget interface answers what is not overridden here, the name included, and the
 * popup's visibility decides both the reported state and what an action does.
 */
#include "widgets/CaptionedComboAccessible.h"

#include "widgets/AccessibleFactory.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace {
constexpr char kCaptionedCombo[] = "marqueeCaptionedCombo";
} // namespace

CaptionedComboAccessible::CaptionedComboAccessible(QComboBox* combo)
    : QAccessibleWidget(combo, QAccessible::ComboBox)
{
}

void CaptionedComboAccessible::expose(QComboBox* combo)
{
    AccessibleFactory::exposeAs<CaptionedComboAccessible>(combo, kCaptionedCombo);
}

QComboBox* CaptionedComboAccessible::combo() const
{
    // The cast holds because the constructor accepts nothing but a QComboBox.
    return static_cast<QComboBox*>(widget());
}

QString CaptionedComboAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return combo()->currentText();
    return QAccessibleWidget::text(t);
}

QAccessible::State CaptionedComboAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = combo()->view()->isVisible();
    return state;
}

int CaptionedComboAccessible::childCount() const
{
    return 1; // the list of entries
}

QAccessibleInterface* CaptionedComboAccessible::child(int index) const
{
    // Must agree with indexOfChild(): the view is index 0, and other indexes give null.
    return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
}

int CaptionedComboAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return child && child->object() == combo()->view() ? 0 : -1;
}

QStringList CaptionedComboAccessible::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

void CaptionedComboAccessible::doAction(const QString& actionName)
{
    if (actionName != showMenuAction() && actionName != pressAction())
        return QAccessibleWidget::doAction(actionName);
    // Both actions toggle, so pressing an open list closes it.
    if (combo()->view()->isVisible())
        combo()->hidePopup();
    else
        combo()->showPopup();
}
