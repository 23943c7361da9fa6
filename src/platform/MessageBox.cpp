/*
 * Shows message, yes/no and choice boxes, and lets an installed hook take the place of each. A
 * call writes its log line first, then either hands over to the hook, whose answer is returned
 * unchanged, or runs a modal box. The hooks are process-wide and not guarded by a lock.
 */
#include "platform/MessageBox.h"

#include "platform/PlatformLog.h"
#include "platform/ProgramIcon.h"

#include <QMessageBox>
#include <QPushButton>

namespace Modulo2 {

namespace {
MessageHook& hook()
{
    // Built at the first call, so a hook can be set during static initialisation too. While it is
    // empty, the real box is shown.
    static MessageHook installed;
    return installed;
}

QuestionHook& questionHook()
{
    static QuestionHook installed;
    return installed;
}

ChoiceHook& choiceHook()
{
    static ChoiceHook installed;
    return installed;
}

// Logged before the box or a test's hook, so that a test sees the line too.
void logBox(const QString& title, const QString& text, MessageIcon icon)
{
    const QString line = escapedForLog(QStringLiteral("box \"%1\": %2").arg(title, text));
    // noquote stops the debug stream from adding quotes and escapes of its own.
    if (icon == MessageIcon::Error)
        qCWarning(lcPlatform).noquote() << line;
    else
        qCInfo(lcPlatform).noquote() << line;
}

void logQuestion(const QString& title, const QString& question)
{
    qCInfo(lcPlatform).noquote() << escapedForLog(QStringLiteral("question \"%1\": %2").arg(title, question));
}
} // namespace

void setChoiceHook(ChoiceHook newHook)
{
    choiceHook() = std::move(newHook);
}

int askChoice(QWidget* parent, const QString& title, const QString& question, const QStringList& answers)
{
    // The code below relies on there being a last answer.
    if (answers.isEmpty())
        return -1;
    logQuestion(title, question);
    if (choiceHook())
        return choiceHook()(question, answers);
    useProgramIcon();
    QMessageBox box(QMessageBox::Question, title, question, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> buttons;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const bool last = i + 1 == answers.size();
        buttons << box.addButton(answers.at(i), last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    // The cancel is the default, so that Enter held down changes nothing.
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.last()));
    // Escape or closing the window counts as the last answer: with three answers the result is 2.
    box.setEscapeButton(buttons.last());
    box.exec();
    // The result is the position in `answers`, whatever order the platform's style lays the
    // buttons out in.
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    return chosen < 0 ? static_cast<int>(answers.size() - 1) : static_cast<int>(chosen);
}

void setQuestionHook(QuestionHook newHook)
{
    questionHook() = std::move(newHook);
}

bool askYesNo(QWidget* parent, const QString& title, const QString& question)
{
    logQuestion(title, question);
    if (questionHook())
        return questionHook()(question);
    useProgramIcon();
    // No is the default button, and a result other than Yes counts as no.
    return QMessageBox::question(parent, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void setMessageHook(MessageHook newHook)
{
    hook() = std::move(newHook);
}

void showMessage(QWidget* parent, const QString& title, const QString& text, MessageIcon icon)
{
    logBox(title, text, icon);
    if (hook()) {
        hook()({title, text, icon});
        return;
    }
    useProgramIcon();
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information, title, text,
                    QMessageBox::Ok, parent);
    box.exec();
}

} // namespace Modulo2
