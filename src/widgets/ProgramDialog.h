#pragma once
// What the program's modal dialogs share: shown with the program's icon,
// centred on the screen and without window buttons; Enter presses ACCEPT
// (their picture buttons are not pressed by Enter on their own), Escape and
// the window system's close request press CANCEL while it can be pressed.

#include <QDialog>

class ProgramDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    // The dialog's ACCEPT and CANCEL handlers.
    virtual void Button_Ok_Click() = 0;
    virtual void Button_No_Click() = 0;

protected:
    // False while CANCEL is disabled: Escape and closing then do nothing.
    virtual bool canCancel() const { return true; }

    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
};
