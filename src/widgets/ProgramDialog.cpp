/*
 * Leads the accept key and reject() to the derived dialog's handlers, and prepares the window each
 * time it is shown.
 */
#include "widgets/ProgramDialog.h"

#include "platform/ProgramIcon.h"
#include "widgets/DialogKeys.h"
#include "widgets/WindowPlacement.h"

#include <QKeyEvent>

void ProgramDialog::keyPressEvent(QKeyEvent* event)
{
    if (isAcceptKey(event)) {
        Button_Ok_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog::reject() is not called, so the dialog stays open unless the CANCEL handler closes it.
void ProgramDialog::reject()
{
    if (canCancel())
        Button_No_Click();
}

void ProgramDialog::showEvent(QShowEvent* event)
{
    Modulo2::useProgramIcon();
    Modulo2::centreOnScreen(this);
    Modulo2::offerNoWindowButtons(this);
    QDialog::showEvent(event);
}
