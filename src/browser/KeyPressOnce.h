#pragma once
// Tells a key press's first delivery from the later ones. Qt hands a key
// press that its receiver ignores up the parent chain as the same event, so
// an application-wide filter sees one press several times. The first
// delivery's handler may open a box or a dialog (which runs its own event
// loop) or hand the activation to another window, so the focus may be gone
// by the time the press reaches the window, and a check of "the focused
// widget, or the window when none has the focus" would take the press for a
// new one.

#include <QPointer>
#include <QtGlobal>

class QKeyEvent;
class QObject;
class QWidget;

class KeyPressOnce
{
public:
    // True when `event` arriving at `receiver` is the press last marked with
    // delivered(), handed on to an ancestor of the widget that had it.
    bool isHandedOn(QObject* receiver, const QKeyEvent* event) const;

    // Marks the press as delivered to `receiver`. Called after the press has
    // been handled there, so that presses and releases handled by a box's
    // event loop meanwhile cannot take its place.
    void delivered(QObject* receiver, const QKeyEvent* event);

    // A key release ends the press before it.
    void released();

private:
    const QKeyEvent* event_ = nullptr;
    QPointer<QWidget> receiver_;
    quint64 timestamp_ = 0;
    int key_ = 0;
};
