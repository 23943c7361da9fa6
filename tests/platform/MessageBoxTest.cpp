// The real question box with several answers: Enter and Escape give the
// cancel (so a key held down through a start never stops an emulator), a
// click gives the answer clicked.
#include "platform/MessageBox.h"
#include "platform/PlatformLog.h"
#include "support/LogLines.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Does `action` to the question box once it is shown.
void whenBoxShown(std::function<void(QMessageBox*)> action, int attemptsLeft = 400)
{
    // The timer fires only inside an event loop, so a test has to call this before the call that
    // opens the box and blocks. The lambda is mutable because a failed look moves the action on
    // into the next timer. With the default of 400 the box is looked for 401 times, 5 ms apart, so
    // a box that never opens is reported after about two seconds.
    QTimer::singleShot(5, [action = std::move(action), attemptsLeft]() mutable {
        // The cast gives null both when no modal widget is active and when the active one is not a
        // message box; either way it counts as one more failed look.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
            action(box);
            return;
        }
        if (attemptsLeft > 0)
            whenBoxShown(std::move(action), attemptsLeft - 1);
        else
            ADD_FAILURE() << "the question box did not open";
    });
}

} // namespace

TEST(AskChoice, EnterAndEscapeGiveTheCancelAndAClickGivesItsAnswer)
{
    const QStringList answers{"Stop it and close", "Leave it running", "Cancel"};
    struct Case
    {
        const char* what;
        std::function<void(QMessageBox*)> answer;
        int expected;
    };
    // The expected numbers are indexes into `answers`: 2 is "Cancel", 0 is "Stop it and close".
    const std::vector<Case> cases = {
        {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, 2},
        {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, 2},
        {"a click on the first answer",
         [](QMessageBox* box) {
             // The button is found by its text, so the test does not depend on the order in which
             // the box lists its buttons.
             for (QAbstractButton* button : box->buttons()) {
                 if (button->text() == "Stop it and close")
                     button->click();
             }
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList shown;
        // Runs while askChoice is still waiting. The labels are copied before the answer is given,
        // because the answer ends the box.
        whenBoxShown([&](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                shown << button->text();
            c.answer(box);
        });
        EXPECT_EQ(Modulo2::askChoice(nullptr, kWarningTitle, "The emulator is still running.", answers),
                  c.expected);
        EXPECT_EQ(shown.size(), 3);
        for (const QString& answer : answers)
            EXPECT_TRUE(shown.contains(answer)) << answer.toStdString();
    }
}

TEST(ShowMessage, EveryBoxAndQuestionLeavesALineEvenWhenATestAnswersIt)
{
    std::vector<Modulo2::ShownMessage> shown;
    Modulo2::setMessageHook([&](const Modulo2::ShownMessage& message) { shown.push_back(message); });
    Modulo2::setQuestionHook([](const QString&) { return false; });
    LogLines log({&lcPlatform()});

    Modulo2::showMessage(nullptr, kWarningTitle, "The disk is full.\nFree some space.", Modulo2::MessageIcon::Error);
    Modulo2::showMessage(nullptr, kWarningTitle, "Select the game from the list", Modulo2::MessageIcon::Information);
    Modulo2::askYesNo(nullptr, kWarningTitle, "Stop the game?");
    // Both hooks are emptied before the first ASSERT: a failing ASSERT leaves the test at once,
    // and the message hook would then keep a reference to the destroyed `shown`.
    Modulo2::setMessageHook({});
    Modulo2::setQuestionHook({});

    // Two messages but three log lines, as the question goes to its own hook and still leaves a
    // line.
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(log.lines.size(), 3u);
    struct Expected
    {
        QtMsgType type;
        const char* text;
    };
    const Expected expected[] = {
        // The line break is written out: one box, one line.
        {QtWarningMsg, "box \"!!WARNING!!\": The disk is full.\\x0aFree some space."},
        {QtInfoMsg, "box \"!!WARNING!!\": Select the game from the list"},
        {QtInfoMsg, "question \"!!WARNING!!\": Stop the game?"},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(log.lines[i].type, expected[i].type) << i;
        EXPECT_EQ(log.lines[i].text.toStdString(), expected[i].text);
    }
}
