#include "platform/MessageBox.h"

#include <QMessageBox>

namespace Modulo2 {

namespace {
MessageHook& hook()
{
    static MessageHook installed;
    return installed;
}
} // namespace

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
