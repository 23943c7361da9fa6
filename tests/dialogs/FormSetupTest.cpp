// The folder setup dialog and the main window's change-directory flow.
#include "DialogTestSupport.h"

#include "dialogs/DialogFlows.h"
#include "dialogs/FormDir.h"
#include "dialogs/FormSetup.h"
#include "settings/IniFile.h"
#include "settings/IniSaver.h"
#include "support/TempFolder.h"
#include "widgets/FolderList.h"

#include <QAccessible>
#include <QLabel>
#include <QMap>
#include <QScopeGuard>

namespace {

// Checks the folder setup dialog on its own and then ChangeDirectories, which runs it and saves
// the settings. The index 0, 1, 2 stands throughout for the emulator, archives and screenshots
// folder, in this table of labels as in the browse buttons' names. A browse changes a label,
// ACCEPT copies the labels into the shared state, and ChangeDirectories writes the state's folders
// to the settings file. As clicks and exec() block while a dialog is open, whatever is to happen
// inside it is armed with whenModal beforehand.
const char* const kFolderLabels[3] = {"Label_PathEmu", "Label_PathZipRom", "Label_ScreenShot"};

// Browses with the button of `index` and opens `folder` in the browse dialog,
// then accepts it (or cancels).
void browseTo(FormSetup* setup, int index, const QString& folder, bool accept = true)
{
    // Has to come before the click. The click opens the browse dialog and comes back when it is
    // closed, so this action runs in between.
    whenModal<FormDir>([folder, accept](FormDir* browser) {
        // An empty folder means: stay where the dialog opened.
        if (!folder.isEmpty()) {
            EXPECT_TRUE(browser->folderList()->setPath(folder));
        }
        clickButton(browser, accept ? "Button_Ok" : "Button_No");
    });
    // The temporary byte array lives until the whole statement ends, so the name stays valid
    // during the entire run of the browse dialog.
    clickButton(setup, QStringLiteral("Button_Sfoglia(%1)").arg(index).toLatin1().constData());
}

// Cuts the last character without looking at it, so it must be given a path that ends with a
// separator, as makeFolder returns.
QString withoutTrailingSeparator(QString folder)
{
    folder.chop(1);
    return folder;
}

// `index` must be 0, 1 or 2, and the label must exist under its name, as the pointer is used
// unchecked.
QString labelText(FormSetup* setup, int index)
{
    return setup->findChild<QLabel*>(QLatin1String(kFolderLabels[index]))->text();
}

class FormSetupTest : public ::testing::Test
{
protected:
    // Creates the folders but no settings file; tests that need one write it themselves.
    void SetUp() override
    {
        state.AppDir = tmp.makeFolder("app");
        state.PathEmu = tmp.makeFolder("emu");
        state.PathZipRom = tmp.makeFolder("roms");
        state.PathScreenShot = tmp.makeFolder("shots");
        other = tmp.makeFolder("other");
        state.DirCaption = QStringLiteral("FIND DIRECTORY");
    }

    // Reads a key back from the settings file with the program's own reader, so a check covers
    // what the program would load next time.
    QString ini(const QString& key) const
    {
        return Modulo1::ReadIni(QStringLiteral("Path"), key, state.settingsFile());
    }

    TempFolder tmp;
    CurrentFolderGuard folderGuard;
    // Catches the message boxes, so a test can count them and none waits for a click.
    MessageRecorder messages;
    Modulo1::State state;
    // An existing folder that is none of the three, used as the new choice.
    QString other;
};

TEST_F(FormSetupTest, LoadShowsTheFoldersAndTheControls)
{
    // Left over from another flow; building the dialog has to set it back to 0.
    state.DirMode = 1;
    FormSetup setup(state);
    EXPECT_EQ(state.DirMode, 0);
    EXPECT_EQ(setup.windowTitle(), QStringLiteral("SETTING RAGE"));
    EXPECT_FALSE(setup.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(labelText(&setup, 0), state.PathEmu);
    EXPECT_EQ(labelText(&setup, 1), state.PathZipRom);
    EXPECT_EQ(labelText(&setup, 2), state.PathScreenShot);
    EXPECT_EQ(setup.findChild<QLabel*>("Label1(0)")->text(), QStringLiteral("DIRECTORY RAGE"));
    EXPECT_EQ(setup.findChild<QLabel*>("Label1(1)")->text(), QStringLiteral("DIRECTORY ZIP ROMS"));
    EXPECT_EQ(setup.findChild<QLabel*>("Label1(2)")->text(), QStringLiteral("DIRECTORY SCREEN SHOT"));
    for (const char* name : {"Button_Sfoglia(0)", "Button_Sfoglia(1)", "Button_Sfoglia(2)"})
        EXPECT_EQ(setup.findChild<QToolButton*>(name)->toolTip(), QStringLiteral("FIND DIRECTORY"));
    EXPECT_EQ(setup.findChild<QToolButton*>("Button_Ok")->toolTip(), QStringLiteral("ACCEPT MODIFY"));
    EXPECT_EQ(setup.findChild<QToolButton*>("Button_No")->toolTip(), QStringLiteral("CANCEL MODIFY"));
    EXPECT_TRUE(setup.findChild<QToolButton*>("Button_No")->isEnabled());
}

TEST_F(FormSetupTest, EachBrowseButtonOpensTheNarrowBrowserOnItsFolderWithItsPattern)
{
    const QString patterns[3] = {"Rage.exe", "*.zip", "*.bmp;*.wmf;*.jpg;*.gif"};
    const QString folders[3] = {state.PathEmu, state.PathZipRom, state.PathScreenShot};
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        // A new dialog for each index, so that labels changed in the pass before do not matter.
        FormSetup setup(state);
        // Capturing by reference is sound here, since the click below returns after the dialog has
        // closed and the locals are still alive.
        whenModal<FormDir>([&](FormDir* browser) {
            EXPECT_EQ(state.FilePattern, patterns[index]);
            EXPECT_EQ(browser->widthTwips(), FormDir::kNarrowWidth);
            EXPECT_EQ(browser->windowTitle(), QStringLiteral("FIND DIRECTORY"));
            // path() comes without the last separator, so it is added before comparing with the
            // stored form.
            EXPECT_EQ(browser->folderList()->path() + QLatin1Char('/'), folders[index]);
            // Moves away from the starting folder, so the label check after the click cannot pass
            // by chance.
            EXPECT_TRUE(browser->folderList()->setPath(other));
            clickButton(browser, "Button_Ok");
        });
        clickButton(&setup, QStringLiteral("Button_Sfoglia(%1)").arg(index).toLatin1().constData());
        EXPECT_EQ(labelText(&setup, index), other);
        EXPECT_EQ(state.PickedPath, other);
        // The shared folder changes only on ACCEPT.
        EXPECT_EQ(index == 0 ? state.PathEmu : index == 1 ? state.PathZipRom : state.PathScreenShot, folders[index]);
    }
}

TEST_F(FormSetupTest, AnUnsetFolderIsBrowsedFromHomeThenFromWhatWasPicked)
{
    // A first run: no folder is set yet.
    state.PathEmu.clear();
    state.PathZipRom.clear();
    state.PathScreenShot.clear();
    // The variable belongs to the whole process. The scope guard below puts it back even when an
    // assertion leaves the test early.
    const QByteArray savedHome = qgetenv("HOME");
    const QString home = withoutTrailingSeparator(tmp.makeFolder("home"));
    qputenv("HOME", home.toLocal8Bit());
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", savedHome); });
    // One dialog for all three indexes: picking a folder for one must not become the start of the
    // next, which still has to open at home.
    FormSetup setup(state);
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        QString startedAt;
        whenModal<FormDir>([&](FormDir* browser) {
            startedAt = browser->folderList()->path();
            EXPECT_TRUE(browser->folderList()->setPath(other));
            clickButton(browser, "Button_Ok");
        });
        clickButton(&setup, QStringLiteral("Button_Sfoglia(%1)").arg(index).toLatin1().constData());
        // The browse dialog must start at home and not at the root or the current folder when its
        // label is empty.
        EXPECT_EQ(startedAt, home);

        // The second browse is cancelled; it just looks where the dialog starts, which must now be
        // the folder picked a moment ago although the state has not taken it yet.
        whenModal<FormDir>([&](FormDir* browser) {
            startedAt = browser->folderList()->path();
            clickButton(browser, "Button_No");
        });
        clickButton(&setup, QStringLiteral("Button_Sfoglia(%1)").arg(index).toLatin1().constData());
        EXPECT_EQ(startedAt + QLatin1Char('/'), other);
    }
}

TEST_F(FormSetupTest, BrowseCancelKeepsTheLabelAndTheLastBrowseCounts)
{
    FormSetup setup(state);
    // Moves to another folder inside the dialog and then cancels, so the label must not follow.
    browseTo(&setup, 1, other, false);
    EXPECT_EQ(labelText(&setup, 1), state.PathZipRom);
    browseTo(&setup, 1, other);
    // Browsing twice for the same index replaces the first choice.
    browseTo(&setup, 1, state.PathEmu);
    EXPECT_EQ(labelText(&setup, 1), state.PathEmu);
}

TEST_F(FormSetupTest, AcceptTakesTheShownFoldersAndCancelKeepsTheOldOnes)
{
    // A copy, because ACCEPT changes the state that the checks compare against.
    const Modulo1::State before = state;
    // Cancel goes first: it leaves the state as it was, so the accept pass starts from the same
    // folders.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accept" : "cancel");
        // Set to the opposite of the expected result, so a dialog that leaves it alone fails.
        state.SetupResult = accept ? 0 : 1;
        FormSetup setup(state);
        whenModal<FormSetup>([&](FormSetup* shown) {
            // A dialog inside a dialog: the browse runs to its end within this call, and then the
            // setup dialog is answered.
            browseTo(shown, 2, other);
            clickButton(shown, accept ? "Button_Ok" : "Button_No");
        });
        setup.exec();
        EXPECT_EQ(state.SetupResult, accept ? 1 : 0);
        // The folder that was browsed changes on ACCEPT; the two that were not touched keep their
        // values either way.
        EXPECT_EQ(state.PathScreenShot, accept ? other : before.PathScreenShot);
        EXPECT_EQ(state.PathEmu, before.PathEmu);
        EXPECT_EQ(state.PathZipRom, before.PathZipRom);
    }
}

TEST_F(FormSetupTest, DisabledCancelLastsOneShowingAndEscapeCannotCloseIt)
{
    {
        // This block destroys the first dialog, so the one built after it shows that the disabled
        // CANCEL is not carried over.
        FormSetup setup(state);
        setup.disableCancel();
        // Starts as false, so the check after exec() also fails if the action did not run.
        bool stillOpen = false;
        whenModal<FormSetup>([&](FormSetup* shown) {
            EXPECT_FALSE(shown->findChild<QToolButton*>("Button_No")->isEnabled());
            QTest::keyClick(shown, Qt::Key_Escape);
            // Read right after Escape and before ACCEPT, which closes the dialog in the regular
            // way.
            stillOpen = shown->isVisible();
            clickButton(shown, "Button_Ok");
        });
        setup.exec();
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(state.SetupResult, 1);
    }
    FormSetup next(state);
    EXPECT_TRUE(next.findChild<QToolButton*>("Button_No")->isEnabled());
}

TEST_F(FormSetupTest, EnterAcceptsAndEscapeCancelsWhereverTheFocusIs)
{
    struct Case
    {
        Qt::Key key;
        const char* focused;
        int result;
        // The value the dialog leaves in state.SetupResult: 1 for accepted, 0 for cancelled.
        std::int16_t setupResult;
    };
    // Each key is sent where the focused button could take it for itself: Return on a browse
    // button must not open the browser, Enter on CANCEL must still accept, and Escape on ACCEPT
    // must cancel.
    const std::vector<Case> cases = {
        {Qt::Key_Return, "Button_Sfoglia(1)", QDialog::Accepted, 1},
        {Qt::Key_Enter, "Button_No", QDialog::Accepted, 1},
        {Qt::Key_Escape, "Button_Ok", QDialog::Rejected, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focused);
        // Neither of the two real results, so both outcomes have to be written by the dialog.
        state.SetupResult = -1;
        FormSetup setup(state);
        whenModal<FormSetup>([&c](FormSetup* shown) {
            QWidget* control = shown->findChild<QWidget*>(QLatin1String(c.focused));
            control->setFocus();
            QTest::keyClick(control, c.key);
        });
        EXPECT_EQ(setup.exec(), c.result);
        EXPECT_EQ(state.SetupResult, c.setupResult);
    }
}

TEST_F(FormSetupTest, TabGoesThroughTheBrowseButtonsThenAcceptAndCancelAndEachIsNamed)
{
    FormSetup setup(state);
    setup.show();
    // Focus moves by key just in an active window, so being exposed would not be enough here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&setup));
    QStringList order;
    QWidget* widget = setup.findChild<QWidget*>("Button_Sfoglia(0)");
    widget->setFocus();
    // Five controls but six steps: the last name shows that Tab comes round to the first button
    // again.
    for (int i = 0; i < 6; ++i) {
        order << widget->objectName();
        QTest::keyClick(widget, Qt::Key_Tab);
        // Asks the dialog where the focus went, so the next key goes to that control.
        widget = setup.focusWidget();
    }
    EXPECT_EQ(order, (QStringList{"Button_Sfoglia(0)", "Button_Sfoglia(1)", "Button_Sfoglia(2)", "Button_Ok",
                                  "Button_No", "Button_Sfoglia(0)"}));
    // The three browse buttons share their tooltip; their names tell their folders apart.
    const QMap<QString, QString> names{
        {"Button_Sfoglia(0)", "FIND DIRECTORY: DIRECTORY RAGE"},
        {"Button_Sfoglia(1)", "FIND DIRECTORY: DIRECTORY ZIP ROMS"},
        {"Button_Sfoglia(2)", "FIND DIRECTORY: DIRECTORY SCREEN SHOT"},
        {"Button_Ok", "ACCEPT MODIFY"},
        {"Button_No", "CANCEL MODIFY"},
    };
    for (const QToolButton* button : setup.findChildren<QToolButton*>()) {
        SCOPED_TRACE(button->objectName().toStdString());
        // The query takes a pointer to a non-const object, hence the cast; the button is not
        // changed.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QToolButton*>(button));
        ASSERT_NE(iface, nullptr);
        // value() gives an empty string for an unknown key, so a button that is not in the table
        // fails as soon as it has a name.
        EXPECT_EQ(iface->text(QAccessible::Name), names.value(button->objectName()));
        if (button->objectName().startsWith("Button_Sfoglia")) {
            EXPECT_EQ(button->toolTip(), "FIND DIRECTORY");
        }
    }
    setup.hide();
}

TEST_F(FormSetupTest, ChangeDirectoriesWritesTheThreeFoldersAndTellsWhetherTheArchivesFolderChanged)
{
    // Differs from "roms" in letter case alone. The last case expects such a change to count as a
    // new archives folder.
    const QString upperRoms = tmp.makeFolder("ROMS");
    struct Case
    {
        const char* name;
        int index;
        QString folder;
        bool accept;
        // The expected return value: whether the archives folder in the state is a different one
        // afterwards.
        bool archivesChanged;
    };
    const std::vector<Case> cases = {
        {"archives folder changed", 1, other, true, true},
        {"archives folder browsed, then CANCEL", 1, state.PathEmu, false, false},
        {"only the screenshots folder changed", 2, other, true, false},
        {"only the emulator folder changed", 0, other, true, false},
        {"archives folder changed in letter case only", 1, upperRoms, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases may have replaced the archives folder, so it is set back. The other two
        // folders may stay changed, as they do not affect the return value.
        state.PathZipRom = tmp.path() + QStringLiteral("roms/");
        const Modulo1::State before = state;
        // The file is removed for each case, so the keys read below were written in this pass.
        QFile::remove(state.settingsFile());
        whenModal<FormSetup>([&](FormSetup* shown) {
            browseTo(shown, c.index, c.folder);
            clickButton(shown, c.accept ? "Button_Ok" : "Button_No");
        });
        // Runs the whole setup dialog, with the action armed above answering it, and returns when
        // it is closed.
        EXPECT_EQ(ChangeDirectories(state, nullptr), c.archivesChanged);
        EXPECT_EQ(state.DirCaption, QStringLiteral("FIND DIRECTORY"));
        if (!c.accept) {
            EXPECT_EQ(state.PathZipRom, before.PathZipRom);
        }
        // Written whatever the outcome.
        EXPECT_EQ(ini("Rage"), state.PathEmu);
        EXPECT_EQ(ini("Roms"), state.PathZipRom);
        EXPECT_EQ(ini("Bmp"), state.PathScreenShot);
    }
    // Saving went well in all cases, so no warning may have appeared.
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FormSetupTest, CancelLeavesASettingsFileWrittenOnWindowsByteForByte)
{
    // Folders with accented names, stored in the 8-bit code page of Windows.
    state.PathEmu = tmp.makeFolder(QString::fromUtf8("Émulateur"));
    state.PathScreenShot = tmp.makeFolder(QString::fromUtf8("Écrans"));
    // The byte C9 is the accented capital E in Windows' Western code page, a single byte where
    // UTF-8 needs two.
    const QByteArray emu = QFile::encodeName(tmp.path()) + "\xC9mulateur/";
    // The literal is split because "c" is a hexadecimal digit: written in one piece, the escape
    // would swallow it.
    const QByteArray shots = QFile::encodeName(tmp.path()) + "\xC9" "crans/";
    // CRLF line ends, an accented section and a key the folders have nothing to do with: a rewrite
    // of the file in another form would lose at least one of these.
    const QByteArray bytes = "[Path]\r\nRage=" + emu + "\r\nRoms=" + QFile::encodeName(state.PathZipRom) + "\r\nBmp="
        + shots + "\r\n\r\n[\xC9T\xC9]\r\nSync=1\r\n";
    tmp.write("app/RAGE.INI", bytes);
    // Makes sure that the 8-bit names are read as the folders in the state. Without that, the
    // stored values would differ from the state and the save would have a reason to change them.
    ASSERT_EQ(ini("Rage"), state.PathEmu);
    ASSERT_EQ(ini("Bmp"), state.PathScreenShot);

    whenModal<FormSetup>([&](FormSetup* shown) { clickButton(shown, "Button_No"); });
    EXPECT_FALSE(ChangeDirectories(state, nullptr));
    // Compares the raw bytes, so a changed encoding or line end shows up even where the values
    // read the same.
    EXPECT_EQ(tmp.read("app/RAGE.INI"), bytes);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FormSetupTest, AFolderSaveThatFailsWarnsOnceAndKeepsTheFile)
{
    // Puts a good file in place first, so there is something that a failed save could damage.
    WriteFolders(state.settingsFile(), state.PathEmu, state.PathZipRom, state.PathScreenShot);
    const QByteArray before = tmp.read("app/RAGE.INI");
    whenModal<FormSetup>([&](FormSetup* shown) {
        browseTo(shown, 1, other);
        clickButton(shown, "Button_Ok");
    });
    // Makes saving break off after 10 bytes, in the middle of the file. It is set through a static
    // function and so outlasts this test unless it is put back.
    IniSaver::setFailureAfterBytes(10);
    const bool changed = ChangeDirectories(state, nullptr);
    // Put back before the first check, because a failed ASSERT would leave the test and the
    // failure would hit later ones.
    IniSaver::setFailureAfterBytes(-1);
    // The answer speaks of the folder chosen in the state, so it is true even though the file
    // could not be written.
    EXPECT_TRUE(changed);
    // One message for the whole save and not one for each of the three folders. It is an ASSERT
    // because the next lines read the first entry.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, Modulo2::MessageIcon::Error);
    EXPECT_TRUE(messages.shown[0].text.contains("could not be saved")) << messages.shown[0].text.toStdString();
    // The 10 bytes that were written must not have reached the real file.
    EXPECT_EQ(tmp.read("app/RAGE.INI"), before);
}

} // namespace
