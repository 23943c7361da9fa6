#pragma once
// Every message box of the program goes through showMessage(), so that a test
// can record what would have been shown instead of blocking on a modal box.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace Modulo2 {

enum class MessageIcon { Information, Error };

struct ShownMessage
{
    QString title;
    QString text;
    MessageIcon icon;
};

// Shows a modal box with one OK button and waits until it is closed.
void showMessage(QWidget* parent, const QString& title, const QString& text, MessageIcon icon);

// Shows a modal box with Yes and No buttons (No the default); true for Yes.
bool askYesNo(QWidget* parent, const QString& title, const QString& question);

// Shows a modal box with one button per answer; gives the index of the
// chosen one. The last answer is the cancel: Escape and closing the box give it.
int askChoice(QWidget* parent, const QString& title, const QString& question, const QStringList& answers);

// Tests install a hook; while one is set, no box is shown and the hook is
// called instead. Pass an empty function to restore the real boxes.
using MessageHook = std::function<void(const ShownMessage&)>;
void setMessageHook(MessageHook hook);

// Likewise for askYesNo: the hook receives the question and gives the answer.
using QuestionHook = std::function<bool(const QString& question)>;
void setQuestionHook(QuestionHook hook);

// Likewise for askChoice: the hook receives the question and the answers and
// gives the chosen answer's index.
using ChoiceHook = std::function<int(const QString& question, const QStringList& answers)>;
void setChoiceHook(ChoiceHook hook);

} // namespace Modulo2

// The title of every warning box of the program.
inline const QString kWarningTitle = QStringLiteral("!!WARNING!!");
