// The keyboard focus after one of the program's windows closes: it goes back
// to the window that is left (the main window, or the dialog still open
// under the one that closed), and after another program's window (the
// emulator's) it is taken back on request.
#include "platform/FocusReturn.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Does `action` to the modal window on top once it is not `under`.
void whenModalAbove(QWidget* under, std::function<void(QWidget*)> action, int attemptsLeft = 400)
{
    QTimer::singleShot(5, [under, action = std::move(action), attemptsLeft]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != under && modal->isVisible()) {
            action(modal);
            return;
        }
        if (attemptsLeft > 0)
            whenModalAbove(under, std::move(action), attemptsLeft - 1);
        else
            ADD_FAILURE() << "no window opened";
    });
}

void closeWithEscape(QWidget* window)
{
    QTest::keyClick(window, Qt::Key_Escape);
}

// The main window: a tool window, as the program's is.
struct Home
{
    QDialog window{nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint};
    Modulo2::FocusReturn focusReturn{&window};

    Home()
    {
        window.setObjectName("home");
        window.resize(200, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

TEST(FocusReturn, AClosedBoxOrDialogHandsTheFocusBackToTheWindowLeft)
{
    struct Case
    {
        const char* what;
        std::function<void(QWidget* home)> open; // opens a modal window and waits until it is closed
    };
    const std::vector<Case> cases = {
        {"a message box",
         [](QWidget* home) {
             whenModalAbove(home, closeWithEscape);
             Modulo2::showMessage(home, kWarningTitle, "text", Modulo2::MessageIcon::Information);
         }},
        {"a yes/no question",
         [](QWidget* home) {
             whenModalAbove(home, closeWithEscape);
             Modulo2::askYesNo(home, kWarningTitle, "question?");
         }},
        {"a question with several answers",
         [](QWidget* home) {
             whenModalAbove(home, closeWithEscape);
             Modulo2::askChoice(home, kWarningTitle, "question?", {"Stop", "Cancel"});
         }},
        {"a dialog without owner",
         [](QWidget* home) {
             QDialog dialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
             whenModalAbove(home, closeWithEscape);
             dialog.exec();
         }},
        {"a dialog over a dialog",
         [](QWidget* home) {
             QDialog outer(home);
             outer.setObjectName("outer");
             bool outerActiveAfterInner = false;
             whenModalAbove(home, [&](QWidget* shown) {
                 QDialog inner(shown);
                 whenModalAbove(shown, closeWithEscape);
                 inner.exec();
                 outerActiveAfterInner = QTest::qWaitFor([&] { return shown->isActiveWindow(); }, 3000);
                 closeWithEscape(shown);
             });
             outer.exec();
             EXPECT_TRUE(outerActiveAfterInner) << "the dialog under the closed one";
         }},
    };
    Home home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open(&home.window);
        EXPECT_TRUE(QTest::qWaitFor([&] { return home.window.isActiveWindow(); }, 3000))
            << "active: " << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName()) : "none");
    }
}

TEST(FocusReturn, GiveBackTakesTheFocusFromAnotherWindow)
{
    Home home;
    // Stands for the emulator's window, which took the focus while it ran.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    home.focusReturn.giveBack();
    EXPECT_TRUE(QTest::qWaitFor([&] { return home.window.isActiveWindow(); }, 3000));
}
