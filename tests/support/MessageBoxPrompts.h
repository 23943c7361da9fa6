#pragma once
// The start flow's prompts routed through the program's one message-box
// function, so that a test's message and question hooks see them exactly as
// they see the window's own boxes.

#include "launch/LaunchPrompts.h"
#include "platform/MessageBox.h"

#include <QStringList>

#include <vector>

inline LaunchPrompts messageBoxPrompts()
{
    return {
        [](const QString& text) {
            Modulo2::showMessage(nullptr, Modulo2::kWarningTitle, text, Modulo2::MessageIcon::Information);
        },
        [](const QString& question) { return Modulo2::askYesNo(nullptr, Modulo2::kWarningTitle, question); },
    };
}

// Records message boxes for the length of a test.
struct MessageRecorder
{
    std::vector<Modulo2::ShownMessage> shown;
    MessageRecorder()
    {
        Modulo2::setMessageHook([this](const Modulo2::ShownMessage& m) { shown.push_back(m); });
    }
    ~MessageRecorder() { Modulo2::setMessageHook({}); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;
    QString texts() const
    {
        QStringList all;
        for (const auto& m : shown)
            all << m.text;
        return all.join(" | ");
    }
};
