/*
 * Remembers the last handled key press and recognises it when it climbs to a parent widget.
 */
#include "browser/KeyPressOnce.h"

#include <QKeyEvent>
#include <QWidget>

bool KeyPressOnce::isHandedOn(QObject* receiver, const QKeyEvent* event) const
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    // Timestamp and key are compared too, because a later event may be allocated at the same
    // address.
    return event_ && event == event_ && event->timestamp() == timestamp_ && event->key() == key_ && widget
        && receiver_ && widget != receiver_ && widget->isAncestorOf(receiver_);
}

void KeyPressOnce::delivered(QObject* receiver, const QKeyEvent* event)
{
    event_ = event;
    receiver_ = qobject_cast<QWidget*>(receiver);
    timestamp_ = event->timestamp();
    key_ = event->key();
}

void KeyPressOnce::released()
{
    event_ = nullptr;
    receiver_ = nullptr;
}
