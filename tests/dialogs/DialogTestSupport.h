#pragma once
// Seams for driving the modal dialogs from a test: recorded message boxes,
// actions run on the next modal dialog that opens, and clicks by object name.

#include "support/MessageRecorder.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

// Keeps the process's current folder across a test that changes it.
class CurrentFolderGuard
{
public:
    CurrentFolderGuard()
        : saved_(QDir::currentPath())
    {
    }
    ~CurrentFolderGuard() { QDir::setCurrent(saved_); }

private:
    QString saved_;
};

// Runs `action` on the next modal dialog of type T that shows up. When none
// shows up in time the test fails and whatever modal dialog is open is
// closed, so that a broken flow cannot hang the test.
template <typename T>
void whenModal(std::function<void(T*)> action, int attemptsLeft = 400)
{
    QTimer::singleShot(5, [action = std::move(action), attemptsLeft]() mutable {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible() && !dialog->property("testHandled").toBool()) {
            dialog->setProperty("testHandled", true);
            action(dialog);
            return;
        }
        if (attemptsLeft > 0) {
            whenModal<T>(std::move(action), attemptsLeft - 1);
            return;
        }
        ADD_FAILURE() << "expected modal dialog " << T::staticMetaObject.className() << " did not open";
        if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            open->done(QDialog::Rejected);
    });
}

inline void clickButton(QWidget* window, const char* name)
{
    auto* button = window->findChild<QToolButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}
