// The main window as a screen reader sees it (through QAccessible): names,
// roles and states of its controls, the list behind the one in front, the
// reason a greyed game gives.
#include "MainWindowProbe.h"
#include "browser/Form_Main.h"
#include "support/GameFolders.h"
#include "widgets/FolderList.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QAccessibleInterface* accessibleOf(const QWidget& window, const char* name)
{
    auto* widget = window.findChild<QWidget*>(QLatin1String(name));
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

// The accessible interfaces of `root` and everything below it.
void collect(QAccessibleInterface* root, QList<QAccessibleInterface*>& into)
{
    into << root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* child = root->child(i))
            collect(child, into);
    }
}

} // namespace

TEST(ScreenReaderView, ControlsAreNamedByTheirCaptionsWithTheirRoles)
{
    GameFolders c({"alpha.zip"});
    Form_Main window(c.state);
    showActive(window);
    struct Case
    {
        const char* control;
        QString name;
        QAccessible::Role role;
    };
    const std::vector<Case> cases = {
        {"ComboVideo", "VIDEO MODE", QAccessible::ComboBox},
        {"ComboFM", "FM ADDRESS", QAccessible::ComboBox},
        {"ListGame", "Games", QAccessible::List},
        {"DirGame", "Game folders", QAccessible::List},
        {"ImageRoms", "Screenshot", QAccessible::Graphic},
        {"Option_Zip(0)", "USING ZIP ROMS", QAccessible::RadioButton},
        {"Option_Zip(1)", "USING DIR ROM", QAccessible::RadioButton},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.control);
        QAccessibleInterface* iface = accessibleOf(window, k.control);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), k.name);
        EXPECT_EQ(iface->role(), k.role);
    }
    // A combo box's value is its value, not its name.
    EXPECT_EQ(accessibleOf(window, "ComboVideo")->text(QAccessible::Value), "Default");

    // One of the two mode buttons is checked, and a click moves the check.
    EXPECT_TRUE(accessibleOf(window, "Option_Zip(0)")->state().checked);
    EXPECT_FALSE(accessibleOf(window, "Option_Zip(1)")->state().checked);
    QTest::mouseClick(window.findChild<QAbstractButton*>("Option_Zip(1)"), Qt::LeftButton);
    EXPECT_FALSE(accessibleOf(window, "Option_Zip(0)")->state().checked);
    EXPECT_TRUE(accessibleOf(window, "Option_Zip(1)")->state().checked);
}

TEST(ScreenReaderView, OnlyTheListInFrontIsShowingAndHoldsTheFocus)
{
    GameFolders c({"alpha.zip", "bravo.zip"});
    Form_Main window(c.state);
    showActive(window);
    struct Mode
    {
        int button;
        const char* front;
        const char* behind;
    };
    for (const Mode& mode : {Mode{0, "ListGame", "DirGame"}, Mode{1, "DirGame", "ListGame"},
                             Mode{0, "ListGame", "DirGame"}}) {
        SCOPED_TRACE(mode.front);
        window.Option_Zip_Click(mode.button);
        window.findChild<QWidget*>(QLatin1String(mode.front))->setFocus();
        QAccessibleInterface* front = accessibleOf(window, mode.front);
        QAccessibleInterface* behind = accessibleOf(window, mode.behind);
        EXPECT_FALSE(front->state().invisible);
        EXPECT_TRUE(front->state().focused);
        EXPECT_TRUE(behind->state().invisible);
        EXPECT_FALSE(behind->state().focused);
        // Nothing inside the hidden tree claims the focus either. (The game
        // list behind the tree keeps its entry: that is the selected game.)
        if (QLatin1String(mode.behind) == QLatin1String("DirGame")) {
            QList<QAccessibleInterface*> inside;
            collect(behind, inside);
            for (QAccessibleInterface* entry : inside)
                EXPECT_FALSE(entry->state().focused) << entry->text(QAccessible::Name).toStdString();
        }
    }
}

TEST(ScreenReaderView, AGreyedGameGivesItsReasonAsItsDescription)
{
    GameFolders c({"alpha.zip", "beta.zip"});
    c.root.makeFolder("emu/ALPHA");
    Form_Main window(c.state);
    showActive(window);
    auto* list = window.findChild<QListWidget*>("ListGame");
    QAccessibleInterface* games = accessibleOf(window, "ListGame");
    const auto descriptionOfRow = [&](int row) {
        QAccessibleInterface* entry = games->child(row);
        return entry ? entry->text(QAccessible::Description) : QStringLiteral("(no entry)");
    };
    list->setCurrentRow(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !descriptionOfRow(1).isEmpty(); }, 5000));
    EXPECT_EQ(descriptionOfRow(1), window.cannotStartReason(1));
    EXPECT_TRUE(descriptionOfRow(1).contains("BETA")) << descriptionOfRow(1).toStdString();

    list->setCurrentRow(0);
    EXPECT_EQ(descriptionOfRow(0), "");

    // Its folder made, the game is no longer greyed when selected again.
    c.root.makeFolder("emu/BETA");
    list->setCurrentRow(1);
    EXPECT_EQ(descriptionOfRow(1), "");
}
