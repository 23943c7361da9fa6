/*
 * Recognises Enter by masking only chord modifiers, so Shift+Enter and the keypad's modifier flag
 * still accept.
 */
#include "widgets/DialogKeys.h"

#include <QKeyEvent>

bool isAcceptKey(const QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    const Qt::KeyboardModifiers chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !(event->modifiers() & chords);
}
