#pragma once
// Records every message box while it lives, instead of showing it, and
// restores the real boxes afterwards.

#include "platform/MessageBox.h"

#include <QString>
#include <QStringList>

#include <vector>

class MessageRecorder
{
public:
    MessageRecorder()
    {
        Modulo2::setMessageHook([this](const Modulo2::ShownMessage& message) { shown.push_back(message); });
    }
    ~MessageRecorder() { Modulo2::setMessageHook({}); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // The texts of the boxes, in the order shown.
    QStringList texts() const
    {
        QStringList result;
        for (const Modulo2::ShownMessage& message : shown)
            result << message.text;
        return result;
    }
    // The same in one line, for a failure's explanation.
    QString joinedTexts() const { return texts().join(QStringLiteral(" | ")); }

    std::vector<Modulo2::ShownMessage> shown;
};
