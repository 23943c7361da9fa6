#pragma once
// Records every message box (and with QuestionRecorder every question) while
// it lives, instead of showing it, and restores the real boxes afterwards.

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

// Records every question while it lives: a yes/no question gets `answer`,
// one with several answers gets the answer of index `choice` (its answers
// are kept in `answers`).
struct QuestionRecorder
{
    QStringList questions;
    bool answer = false;
    int choice = -1;
    QStringList answers;

    QuestionRecorder()
    {
        Modulo2::setQuestionHook([this](const QString& question) {
            questions << question;
            return answer;
        });
        Modulo2::setChoiceHook([this](const QString& question, const QStringList& offered) {
            questions << question;
            answers = offered;
            return choice;
        });
    }
    ~QuestionRecorder()
    {
        Modulo2::setQuestionHook({});
        Modulo2::setChoiceHook({});
    }
    QuestionRecorder(const QuestionRecorder&) = delete;
    QuestionRecorder& operator=(const QuestionRecorder&) = delete;
};
