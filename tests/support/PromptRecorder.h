#pragma once
// The start flow's prompts for a test of the core alone: every warning and
// question is recorded, and each question is answered with `answer` (or, with
// several answers, `choice`).

#include "launch/LaunchPrompts.h"

#include <QString>
#include <QStringList>

class PromptRecorder
{
public:
    PromptRecorder() = default;
    // The prompts refer to this recorder: it must outlive their user.
    PromptRecorder(const PromptRecorder&) = delete;
    PromptRecorder& operator=(const PromptRecorder&) = delete;

    LaunchPrompts prompts()
    {
        return {
            [this](const QString& text) { warnings << text; },
            [this](const QString& question) {
                questions << question;
                return answer;
            },
            [this](const QString& question, const QStringList&) {
                questions << question;
                return choice;
            },
        };
    }

    // The warnings in one line, for a failure's explanation.
    QString joinedWarnings() const { return warnings.join(QStringLiteral(" | ")); }

    QStringList warnings;
    QStringList questions;
    bool answer = false;
    int choice = -1; // the answer's index for questions with several answers; -1 answers none
};
