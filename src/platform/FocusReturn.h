#pragma once
// Gives the keyboard focus back when one of the program's windows closes.
// Without a window manager (a cabinet's bare X server) nobody else does: the
// X server leaves the focus on the root window, and the keyboard is dead
// until a mouse click. A window manager would do it anyway; asking once
// more does no harm there.

#include <QObject>
#include <QPointer>

class QWidget;

namespace Modulo2 {

class FocusReturn : public QObject
{
    Q_OBJECT
public:
    // Watches the application's windows for as long as this lives (as a
    // child of `home`, the main window, when there is one); when a dialog or
    // box closes, the focus goes to the modal window still open, else to
    // `home`. Several may live at once: a close gives the focus back once.
    explicit FocusReturn(QWidget* home = nullptr);
    ~FocusReturn() override;

    // Gives the focus to the window that should have it now (after another
    // program's window, the emulator's, has closed).
    void giveBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> home_;
};

} // namespace Modulo2
