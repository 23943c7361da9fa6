// The browse dialog: starting folder, lists, fallbacks, ACCEPT, CANCEL and
// the preview.
#include "DialogTestSupport.h"

#include "dialogs/FormDir.h"
#include "platform/Drives.h"
#include "platform/PathRules.h"
#include "support/TempFolder.h"
#include "widgets/DriveList.h"
#include "widgets/FileList.h"
#include "widgets/FolderList.h"
#include "widgets/Twips.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QListWidget>

namespace {

// Drives the browse dialog against a small temporary tree with an emulator, an archives and a
// screenshots folder. The fixture fills that tree and the shared state; each test then sets a
// pattern, builds a FormDir on the state and reads the result back from the dialog's lists or from
// state.PickedPath. Handlers are called directly where no event loop is needed; tests that call
// exec() arm whenModal first, because exec() does not return until the dialog closes. Folders in
// the state end with a separator and the lists report them without one, which is what
// withoutSeparator evens out.
QString withoutSeparator(const QString& folder)
{
    QString result = folder;
    // A path of one character is left alone, so the root "/" does not become empty.
    if (result.size() > 1 && result.endsWith(nativeSeparator()))
        result.chop(1);
    return result;
}

// Keeps the order shown in the list, so comparing with an expected list checks the sorting as well
// as the filter.
QStringList entries(const FileList* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->fileName(i);
    return names;
}

class FormDirTest : public ::testing::Test
{
protected:
    // Each folder holds files that must be listed next to files that must not: another extension,
    // a hidden name, and an archive one level down. The mixed letter case of RAGE.EXE and B.ZIP
    // puts the matching to the test.
    void SetUp() override
    {
        emu = tmp.makeFolder("emu");
        roms = tmp.makeFolder("roms");
        shots = tmp.makeFolder("shots");
        tmp.write("emu/RAGE.EXE", "x");
        tmp.write("emu/rage.ini", "x");
        tmp.write("roms/a.zip", "x");
        tmp.write("roms/B.ZIP", "x");
        tmp.write("roms/c.txt", "x");
        tmp.write("roms/.hidden.zip", "x");
        tmp.makeFolder("roms/sub");
        tmp.write("roms/sub/inner.zip", "x");
        // Two real pictures, 8 by 4 pixels, so that the preview has something to load. y.GIF
        // matches the pattern by name but cannot be decoded.
        QImage picture(8, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(tmp.file("shots/x.bmp"), "BMP");
        picture.save(tmp.file("shots/z.jpg"), "JPG");
        tmp.write("shots/y.GIF", "not really a picture");
        tmp.write("shots/readme.txt", "x");
        state.PathEmu = emu;
        state.PathZipRom = roms;
        state.PathScreenShot = shots;
        state.DirCaption = QStringLiteral("FIND DIRECTORY");
        state.DirMode = 0;
    }

    // Members are destroyed in reverse order, so the guard declared next leaves the temporary tree
    // before `tmp` itself goes.
    TempFolder tmp;
    CurrentFolderGuard folderGuard;
    // The dialogs work on this object and write their answer into it, so it has to outlive them;
    // each test keeps its dialogs as locals.
    Modulo1::State state;
    // As returned by makeFolder, with the separator at the end.
    QString emu, roms, shots;
};

TEST_F(FormDirTest, PatternChoosesStartingFolderAndListsMatchingFilesWithoutCase)
{
    struct Case
    {
        QString pattern;
        QString folder;
        QStringList files;
    };
    // The third case expects names sorted across the extensions, not grouped by the parts of the
    // pattern. In the second, a.zip comes before B.ZIP, where a plain comparison by character code
    // would put the capital first.
    const std::vector<Case> cases = {
        {QStringLiteral("Rage.exe"), emu, {QStringLiteral("RAGE.EXE")}},
        {QStringLiteral("*.zip"), roms, {QStringLiteral("a.zip"), QStringLiteral("B.ZIP")}},
        {QStringLiteral("*.bmp;*.wmf;*.jpg;*.gif"), shots,
         {QStringLiteral("x.bmp"), QStringLiteral("y.GIF"), QStringLiteral("z.jpg")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        state.FilePattern = c.pattern;
        FormDir dialog(state);
        EXPECT_EQ(dialog.folderList()->path(), withoutSeparator(c.folder));
        EXPECT_EQ(dialog.fileList()->folder(), withoutSeparator(c.folder));
        EXPECT_EQ(entries(dialog.fileList()), c.files);
        EXPECT_FALSE(dialog.driveList()->drive().isEmpty());

        // A value no folder can match, so that the check below proves ACCEPT wrote the path and
        // did not just leave it.
        state.PickedPath = QStringLiteral("stale");
        dialog.Button_Ok_Click();
        // The picked path has its separator again, unlike the path reported by the lists above.
        EXPECT_EQ(state.PickedPath, c.folder);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

TEST_F(FormDirTest, ScreenshotModeStartsAtScreenshotsWhateverThePattern)
{
    // The pattern alone would lead to the archives folder, as the test above shows, so ending up
    // at the screenshots proves that the mode wins.
    state.DirMode = 1;
    state.FilePattern = QStringLiteral("*.zip");
    FormDir dialog(state);
    EXPECT_EQ(dialog.folderList()->path(), withoutSeparator(shots));
}

TEST_F(FormDirTest, OnlyTheExactScreenshotCaptionDisablesDriveAndFolderLists)
{
    state.FilePattern = QStringLiteral("*.zip");
    // The lower-case caption is the telling case: the comparison must respect letter case, so it
    // leaves both lists enabled.
    for (const QString& caption : {QStringLiteral("FIND SCREENSHOT"), QStringLiteral("find screenshot"),
                                  QStringLiteral("FIND DIRECTORY")}) {
        SCOPED_TRACE(caption.toStdString());
        state.DirCaption = caption;
        FormDir dialog(state);
        const bool disabled = caption == QStringLiteral("FIND SCREENSHOT");
        EXPECT_EQ(dialog.windowTitle(), caption);
        EXPECT_EQ(dialog.driveList()->isEnabled(), !disabled);
        EXPECT_EQ(dialog.folderList()->isEnabled(), !disabled);
        // Files can still be chosen when the folder is fixed.
        EXPECT_TRUE(dialog.fileList()->isEnabled());
    }
}

TEST_F(FormDirTest, ControlsTooltipsTabOrderAndTheTwoWidths)
{
    state.FilePattern = QStringLiteral("*.zip");
    FormDir dialog(state);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(dialog.findChild<QToolButton*>("Button_Ok")->toolTip(), QStringLiteral("ACCEPT"));
    EXPECT_EQ(dialog.findChild<QToolButton*>("Button_No")->toolTip(), QStringLiteral("CANCEL"));

    QStringList order;
    QWidget* widget = dialog.driveList();
    // The focus chain also holds widgets that Tab does not stop at; the inner loop steps over
    // them. The chain is a ring, so the walk cannot run off its end.
    for (int i = 0; i < 5; ++i, widget = widget->nextInFocusChain()) {
        while (!(widget->focusPolicy() & Qt::TabFocus))
            widget = widget->nextInFocusChain();
        order << widget->objectName();
    }
    EXPECT_EQ(order, (QStringList{"Drive", "DirHd", "File_List", "Button_Ok", "Button_No"}));

    // A screen reader names each control by its role, and the drive list's
    // drive is its value.
    const std::vector<std::pair<const char*, QString>> names = {
        {"Drive", "Drives"}, {"DirHd", "Folders"}, {"File_List", "Files"}, {"ImagePrew", "Preview"},
        {"Button_Ok", "ACCEPT"}, {"Button_No", "CANCEL"}};
    for (const auto& [control, name] : names) {
        // A control that is missing or renamed gives no interface, and the assertion below then
        // names it.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(dialog.findChild<QWidget*>(control));
        ASSERT_NE(iface, nullptr) << control;
        EXPECT_EQ(iface->text(QAccessible::Name), name) << control;
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog.driveList())->text(QAccessible::Value),
              dialog.driveList()->currentText());

    auto* preview = dialog.findChild<QLabel*>("ImagePrew");
    ASSERT_NE(preview, nullptr);
    dialog.setWidthTwips(FormDir::kNarrowWidth);
    // The widths are written out as numbers here and not taken from the constants, so a changed
    // constant is noticed.
    EXPECT_EQ(dialog.width(), Twips::toPixels(4530));
    // Narrowing the dialog does not move the preview; its right edge stays beyond the window. That
    // is why it has to be hidden as well.
    EXPECT_GT(preview->geometry().right(), dialog.width()); // the preview lies mostly outside
    EXPECT_FALSE(preview->isVisibleTo(&dialog)) << "its frame's left edge would show at the right side";
    dialog.setWidthTwips(FormDir::kWideWidth);
    EXPECT_EQ(dialog.width(), Twips::toPixels(9315));
    EXPECT_LE(preview->geometry().right(), dialog.width());
    EXPECT_TRUE(preview->isVisibleTo(&dialog));
}

TEST_F(FormDirTest, StartingFolderFallbacks)
{
    state.FilePattern = QStringLiteral("*.zip");
    // The root of the drive that "/" stands on, which is where an unknown drive is expected to
    // lead.
    const QString root = driveRoot(QStringLiteral("/"));
    struct Case
    {
        const char* name;
        QString start;
        QString expectedFolder;
    };
    const std::vector<Case> cases = {
#ifdef Q_OS_WIN
        {"drive not present", QStringLiteral("Q:\\ROMS\\"), QStringLiteral("C:\\")},
#else
        {"drive not present", QStringLiteral("Q:\\ROMS\\"), root},
#endif
        {"folder gone on an existing drive", roms + QStringLiteral("gone/"), withoutSeparator(roms)},
    };
    // One dialog serves both cases, so the second starts from where the first left it.
    FormDir dialog(state);
    // The temporary folder stands in for a drive, so that its root is known.
    const QString fakeDrive = withoutSeparator(roms);
    dialog.driveList()->setDrives({QStringLiteral("/"), fakeDrive});
    // Counts each drive as readable, so the outcome does not depend on the machine's real drives.
    dialog.driveList()->setReadableCheck([](const QString&) { return true; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.GoToFolder(c.start);
        const QString expected = withoutSeparator(c.expectedFolder);
        EXPECT_EQ(dialog.folderList()->path(), expected);
        EXPECT_EQ(dialog.fileList()->folder(), expected);
    }
    // Speaks of the last case in the table; a case added after it would change the drive expected
    // here.
    EXPECT_EQ(dialog.driveList()->drive(), fakeDrive);
}

TEST_F(FormDirTest, EmptyStartingFolderLeavesTheDriveAndFallsBackToItsRoot)
{
    state.FilePattern = QStringLiteral("*.zip");
    FormDir dialog(state);
    const QString fakeDrive = withoutSeparator(roms);
    dialog.driveList()->setDrives({QStringLiteral("/"), fakeDrive});
    dialog.driveList()->setReadableCheck([](const QString&) { return true; });
    ASSERT_TRUE(dialog.driveList()->setDrive(fakeDrive));
    // Moves the folder list away from the drive's root first; otherwise the folder checks below
    // would hold even if GoToFolder did nothing.
    dialog.folderList()->setPath(emu);

    // An empty path names no drive, so the chosen drive must stay, and the fallback is its root
    // and not "/".
    dialog.GoToFolder(QString());
    EXPECT_EQ(dialog.driveList()->drive(), fakeDrive);
    EXPECT_EQ(dialog.folderList()->path(), fakeDrive);
    EXPECT_EQ(dialog.fileList()->folder(), fakeDrive);
    EXPECT_EQ(entries(dialog.fileList()), (QStringList{"a.zip", "B.ZIP"}));
}

TEST_F(FormDirTest, ChoosingADriveWithoutMediumReturnsToTheDefaultDrive)
{
    // The fallback goes to the current folder of the default drive, so that folder is set to a
    // known place. The fixture's guard puts it back.
    QDir::setCurrent(emu);
    state.FilePattern = QStringLiteral("*.zip");
    FormDir dialog(state);
    // Two ordinary folders play the drives; just the readable check below makes one of them look
    // empty.
    const QString noMedium = withoutSeparator(shots);
    const QString readable = withoutSeparator(roms);
    DriveList* drives = dialog.driveList();
    drives->setDrives({QStringLiteral("/"), noMedium, readable});
    drives->setReadableCheck([&](const QString& drive) { return drive != noMedium; });

    drives->setCurrentIndex(drives->findText(noMedium)); // as the user picks it
    // The list must not stay on the drive that cannot be read; drive, folder and files have to
    // move back together.
    EXPECT_EQ(drives->drive(), QStringLiteral("/"));
    EXPECT_EQ(dialog.folderList()->path(), withoutSeparator(emu)); // the default drive's current folder
    EXPECT_EQ(dialog.fileList()->folder(), withoutSeparator(emu));

    // A refused drive must not block the next choice: a readable one is then opened at its root.
    drives->setCurrentIndex(drives->findText(readable));
    EXPECT_EQ(drives->drive(), readable);
    EXPECT_EQ(dialog.folderList()->path(), readable);
    EXPECT_EQ(entries(dialog.fileList()), (QStringList{"a.zip", "B.ZIP"}));
}

TEST_F(FormDirTest, OpeningAFolderMovesTheFileListAndAcceptGivesItWithOneSeparator)
{
    state.FilePattern = QStringLiteral("*.zip");
    FormDir dialog(state);
    QListWidget* folders = dialog.folderList();
    QListWidgetItem* sub = nullptr;
    // The entry is looked up by its path, so the test does not depend on its position in the list.
    for (int i = 0; i < folders->count(); ++i) {
        if (FolderList::entryPath(folders->item(i)).endsWith(QStringLiteral("sub")))
            sub = folders->item(i);
    }
    ASSERT_NE(sub, nullptr);
    // Emitting the signal stands in for the double click, without needing the item's place on the
    // screen.
    emit folders->itemDoubleClicked(sub);
    EXPECT_EQ(entries(dialog.fileList()), QStringList{"inner.zip"});
    dialog.Button_Ok_Click();
    // The folder reported by the list has no separator at the end, so exactly one is added on
    // ACCEPT.
    EXPECT_EQ(state.PickedPath, roms + QStringLiteral("sub") + nativeSeparator());
}

TEST_F(FormDirTest, AcceptingADriveRootKeepsItsSingleSeparator)
{
    state.FilePattern = QStringLiteral("*.zip");
    FormDir dialog(state);
    // A root already ends with its separator, so adding one blindly would double it.
    ASSERT_TRUE(dialog.folderList()->setPath(currentDriveRoot()));
    dialog.Button_Ok_Click();
    EXPECT_EQ(state.PickedPath, currentDriveRoot());
}

TEST_F(FormDirTest, CancelAndEscapeClearThePickedFolder)
{
    state.FilePattern = QStringLiteral("*.zip");
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "cancel");
        // Filled anew for each way out, so an empty value afterwards proves that this way cleared
        // it.
        state.PickedPath = roms;
        FormDir dialog(state);
        // Armed before exec(), whose event loop runs the timer. Each pass builds a new dialog,
        // since whenModal marks the one it handled and would not act on it again.
        whenModal<FormDir>([escape](FormDir* shown) {
            if (escape)
                QTest::keyClick(shown, Qt::Key_Escape);
            else
                clickButton(shown, "Button_No");
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(state.PickedPath, QString());
    }
}

TEST_F(FormDirTest, EnterAcceptsTheOpenedFolderFromAnyControlAndArrowsOnlyMoveTheHighlight)
{
    state.FilePattern = QStringLiteral("*.zip");
    // Button_No is the sharp case: Enter must accept even when the focus is on CANCEL. On the
    // drive list Enter must not be swallowed by the combo box.
    for (const char* focused : {"DirHd", "File_List", "Button_No", "Drive"}) {
        SCOPED_TRACE(focused);
        // Emptied, so that finding the archives folder below shows that Enter really accepted.
        state.PickedPath.clear();
        FormDir dialog(state);
        whenModal<FormDir>([focused](FormDir* shown) {
            QWidget* control = shown->findChild<QWidget*>(QLatin1String(focused));
            control->setFocus();
            // The folder list's Down highlights "sub"; Enter takes the opened folder.
            if (control == shown->folderList())
                QTest::keyClick(control, Qt::Key_Down);
            QTest::keyClick(control, Qt::Key_Return);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        // Still the opened folder and not its "sub", although Down had moved the highlight there.
        EXPECT_EQ(state.PickedPath, roms);
    }
}

TEST_F(FormDirTest, PreviewOnlyInTheWideDialogAndFromTheScreenshotsFolder)
{
    state.FilePattern = QStringLiteral("*.bmp;*.wmf;*.jpg;*.gif");
    FormDir dialog(state);
    auto* preview = dialog.findChild<QLabel*>("ImagePrew");
    FileList* files = dialog.fileList();
    // Goes through row -1 first, so that choosing the row that is already current still counts as
    // a change. A name that is not listed gives index -1 and leaves nothing chosen.
    const auto pick = [&](const QString& name) {
        files->clearSelection();
        files->setCurrentRow(-1);
        files->setCurrentRow(static_cast<int>(entries(files).indexOf(name)));
    };

    dialog.setWidthTwips(FormDir::kNarrowWidth);
    pick(QStringLiteral("x.bmp"));
    // The file is a good picture, so the empty preview comes from the narrow width.
    EXPECT_TRUE(preview->pixmap().isNull());

    dialog.setWidthTwips(FormDir::kWideWidth);
    pick(QStringLiteral("z.jpg"));
    ASSERT_FALSE(preview->pixmap().isNull());
    EXPECT_EQ(preview->pixmap().size(), preview->size()); // stretched to the box

    pick(QStringLiteral("y.GIF")); // cannot be read as a picture
    // The picture of z.jpg was on show just before; a file that cannot be read has to clear it and
    // not leave the old one standing.
    EXPECT_TRUE(preview->pixmap().isNull());

    // The name is joined to the screenshots folder, not to the listed folder.
    tmp.write("roms/x.bmp", "not a picture");
    // Both folders now have an x.bmp, a real picture in the screenshots folder and plain text in
    // this one. A filled preview can therefore just come from the screenshots folder.
    dialog.folderList()->setPath(roms);
    files->setPattern(QStringLiteral("*.bmp"));
    pick(QStringLiteral("x.bmp"));
    EXPECT_FALSE(preview->pixmap().isNull());
}

} // namespace
