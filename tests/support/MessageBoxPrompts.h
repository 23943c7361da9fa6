#pragma once
// The start flow's prompts routed through the program's one message-box
// function, so that a test's message and question hooks see them exactly as
// they see the window's own boxes.

#include "launch/LaunchPrompts.h"
#include "platform/MessageBox.h"

inline LaunchPrompts messageBoxPrompts()
{
    return {
        [](const QString& text) {
            Modulo2::showMessage(nullptr, kWarningTitle, text, Modulo2::MessageIcon::Information);
        },
        [](const QString& question) { return Modulo2::askYesNo(nullptr, kWarningTitle, question); },
        [](const QString& question, const QStringList& answers) {
            return Modulo2::askChoice(nullptr, kWarningTitle, question, answers);
        },
    };
}
