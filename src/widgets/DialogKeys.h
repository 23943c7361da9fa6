#pragma once
// The keys of the program's dialogs. Their buttons are picture buttons,
// which a dialog does not press for Enter by itself.

class QKeyEvent;

// Enter or Return (of the main keys or the keypad) without Ctrl, Alt or Meta:
// the dialog's accept action.
bool isAcceptKey(const QKeyEvent* event);
