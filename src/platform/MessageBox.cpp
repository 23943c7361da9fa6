#include "platform/MessageBox.h"

#include <QMessageBox>

namespace Modulo2 {

namespace {
MessageHook& hook()
{
    static MessageHook installed;
    return installed;
}

QuestionHook& questionHook()
{
    static QuestionHook installed;
    return installed;
}
} // namespace

void setQuestionHook(QuestionHook newHook)
{
    questionHook() = std::move(newHook);
}

bool askYesNo(QWidget* parent, const QString& title, const QString& question)
{
    if (questionHook())
        return questionHook()(question);
    return QMessageBox::question(parent, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void setMessageHook(MessageHook newHook)
{
    hook() = std::move(newHook);
}

void showMessage(QWidget* parent, const QString& title, const QString& text, MessageIcon icon)
{
    if (hook()) {
        hook()({title, text, icon});
        return;
    }
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information, title, text,
                    QMessageBox::Ok, parent);
    box.exec();
}

} // namespace Modulo2
