#pragma once
// Looks at and shows the main window in the window tests of the game list.

#include "browser/Form_Main.h"

#include <QListWidget>
#include <QStringList>
#include <QtTest/QTest>

#include <gtest/gtest.h>

// The game list's entries, top to bottom.
inline QStringList listed(const Form_Main& window)
{
    auto* list = window.findChild<QListWidget*>("ListGame");
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Shows the window and waits until it is the active one.
inline void showActive(QWidget& window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}
