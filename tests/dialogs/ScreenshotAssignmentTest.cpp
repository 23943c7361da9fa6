// Screenshot assignment: the naming rules, the rename with its safety checks,
// and the flow through the browse dialog in screenshot mode.
#include "DialogTestSupport.h"

#include "dialogs/DialogFlows.h"
#include "dialogs/FormDir.h"
#include "dialogs/ScreenshotRename.h"
#include "platform/FileNameResolver.h"
#include "support/TempFolder.h"
#include "widgets/FileList.h"
#include "widgets/FolderList.h"

#include <QDir>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

// Hidden files are listed too, so a leftover with a dotted name would fail a comparison. The sort
// is case-sensitive, capitals first: "ALPHA.jpg" comes before "alpha.GIF", and expected lists must
// follow that order.
QStringList filesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(ScreenshotRenameTest, ExtensionIsTheFourCharactersFromTheFirstDot)
{
    // The four characters include the dot, and the first dot counts, not the last. "shot.1.gif" is
    // cut at index 4 and gives ".1.g"; "shot1.jpeg" loses its last letter. A shorter rest is taken
    // as it is, and a name without a dot has an empty extension.
    const std::vector<std::pair<QString, QString>> cases = {
        {"shot1.gif", ".gif"}, {"shot1.GIF", ".GIF"}, {"shot.1.gif", ".1.g"}, {"shot1.jpeg", ".jpe"},
        {"a.b", ".b"},         {"noext", ""},         {"ends.", "."},
    };
    for (const auto& [name, extension] : cases)
        EXPECT_EQ(ScreenshotRename::extensionOf(name), extension) << name.toStdString();
    // The target is the game name followed by that extension, so nothing of "shot" survives.
    EXPECT_EQ(ScreenshotRename::targetName("ALPHA", "shot.1.gif"), QStringLiteral("ALPHA.1.g"));
}

// One row of the table below: the folder before, the file the user picks, and what must be left
// afterwards.
struct RenameCase
{
    // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    QString game;
    QStringList present;
    QString chosen;
    ScreenshotRename::Outcome outcome;
    QStringList after; // sorted file names afterwards
};

class ScreenshotRenameCases : public ::testing::TestWithParam<RenameCase>
{
};

TEST_P(ScreenshotRenameCases, DeletesTheGamesShotsAndRenamesOrChangesNothing)
{
    const RenameCase& c = GetParam();
    TempFolder tmp;
    // Each file holds its own name as content, which shows after a rename where the surviving file
    // came from.
    for (const QString& name : c.present)
        tmp.write(name, name.toUtf8());
    const QByteArray chosenBytes = c.chosen.toUtf8();

    const ScreenshotRename::Result result
        = ScreenshotRename::assign(tmp.path(), c.chosen, c.game, ScreenshotRename::shotNames(c.game));
    EXPECT_EQ(result.outcome, c.outcome) << result.message.toStdString();
    EXPECT_EQ(filesOf(tmp.path()), c.after);
    if (c.outcome == ScreenshotRename::Outcome::Renamed) {
        EXPECT_EQ(tmp.read(result.newName), chosenBytes); // the chosen file itself, not a copy
    } else if (c.outcome == ScreenshotRename::Outcome::NotPossible) {
        // A message is required only for NotPossible; the SameName rows check just the outcome and
        // the untouched folder.
        EXPECT_FALSE(result.message.isEmpty());
    }
}

using Outcome = ScreenshotRename::Outcome;
// Old shots are the game name with .bmp, .gif or .jpg in any letter case; .wmf is not among them.
// So with "alpha.WMF" present, "shot1.wmf" cannot become "ALPHA.wmf", and "ALPHA.bmp" must survive
// the refusal. In the last row the game "A.B" has a dot: the chosen "A.B.gif" has the extension
// ".B.g" and becomes "A.B.B.g". It is itself one of the names to delete, yet it must be kept while
// "A.B.bmp" goes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenshotRenameCases,
    ::testing::Values(
        RenameCase{"renames_and_deletes_old", "ALPHA", {"ALPHA.jpg", "shot1.gif"}, "shot1.gif", Outcome::Renamed,
                   {"ALPHA.gif"}},
        RenameCase{"old_shots_in_any_case", "ALPHA", {"alpha.BMP", "Alpha.gif", "ALPHA.jpg", "shot1.gif", "BETA.gif"},
                   "shot1.gif", Outcome::Renamed, {"ALPHA.gif", "BETA.gif"}},
        RenameCase{"refused_same_name_any_case", "ALPHA", {"alpha.GIF", "ALPHA.jpg"}, "alpha.GIF", Outcome::SameName,
                   {"ALPHA.jpg", "alpha.GIF"}},
        RenameCase{"refused_wmf_of_the_game", "ALPHA", {"ALPHA.wmf", "ALPHA.bmp"}, "ALPHA.wmf", Outcome::SameName,
                   {"ALPHA.bmp", "ALPHA.wmf"}},
        RenameCase{"wmf_deletes_the_three", "ALPHA", {"ALPHA.bmp", "ALPHA.gif", "ALPHA.jpg", "shot1.wmf"},
                   "shot1.wmf", Outcome::Renamed, {"ALPHA.wmf"}},
        RenameCase{"several_dots", "ALPHA", {"shot.1.gif"}, "shot.1.gif", Outcome::Renamed, {"ALPHA.1.g"}},
        RenameCase{"four_letter_extension", "ALPHA", {"shot1.jpeg", "ALPHA.jpg"}, "shot1.jpeg", Outcome::Renamed,
                   {"ALPHA.jpe"}},
        RenameCase{"target_taken_by_a_file_not_deleted", "ALPHA", {"alpha.WMF", "ALPHA.bmp", "shot1.wmf"},
                   "shot1.wmf", Outcome::NotPossible, {"ALPHA.bmp", "alpha.WMF", "shot1.wmf"}},
        RenameCase{"chosen_file_gone", "ALPHA", {"ALPHA.bmp"}, "shot1.gif", Outcome::NotPossible, {"ALPHA.bmp"}},
        RenameCase{"chosen_file_is_one_of_the_names", "A.B", {"A.B.gif", "A.B.bmp"}, "A.B.gif", Outcome::Renamed,
                   {"A.B.B.g"}}),
    [](const ::testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

TEST(ScreenshotRenameTest, RefusedRenamePutsTheOldShotsBack)
{
    TempFolder tmp;
    tmp.write("ALPHA.bmp", "old bmp");
    tmp.write("alpha.jpg", "old jpg");
    tmp.write("shot1.gif", "new");
    // Passed as the last argument of assign, this makes the rename step fail every time, after a
    // point where the old shots may already be out of the way.
    const auto refuse = [](const QString&, const QString&) { return false; };
    const ScreenshotRename::Result result = ScreenshotRename::assign(
        tmp.path(), "shot1.gif", "ALPHA", ScreenshotRename::shotNames("ALPHA"), refuse);
    EXPECT_EQ(result.outcome, ScreenshotRename::Outcome::NotPossible);
    // The old files must return under their own spelling: "alpha.jpg" may not come back as
    // "ALPHA.jpg".
    EXPECT_EQ(filesOf(tmp.path()), (QStringList{"ALPHA.bmp", "alpha.jpg", "shot1.gif"}));
    EXPECT_EQ(tmp.read("ALPHA.bmp"), QByteArray("old bmp"));
    EXPECT_EQ(tmp.read("alpha.jpg"), QByteArray("old jpg"));
}

TEST(ScreenshotRenameTest, UnwritableFolderChangesNothing)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "folder permissions are access lists on Windows";
#else
    // Root can write to the folder whatever its mode says, so the rename would succeed and the
    // expectations would fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
#endif
    TempFolder tmp;
    tmp.write("ALPHA.bmp", "old");
    tmp.write("shot1.gif", "new");
    // Read and execute without write: the files can still be listed and opened, but no entry can
    // be added, renamed or removed.
    QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::ExeOwner);
    const ScreenshotRename::Result result
        = ScreenshotRename::assign(tmp.path(), "shot1.gif", "ALPHA", ScreenshotRename::shotNames("ALPHA"));
    // Write permission comes back before the checks, so the temporary folder can be emptied
    // whatever they find.
    QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(result.outcome, ScreenshotRename::Outcome::NotPossible);
    EXPECT_EQ(filesOf(tmp.path()), (QStringList{"ALPHA.bmp", "shot1.gif"}));
}

// The flow from the main window's SELECT IMAGE button.
class AssignScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state.PathScreenShot = tmp.makeFolder("shots");
        state.PathEmu = tmp.makeFolder("emu");
        state.PathZipRom = tmp.makeFolder("roms");
        // The three files play different parts for the game ALPHA: an old shot, a neutral file to
        // choose, and a file that differs from a game shot only in letter case. The last is either
        // refused as a choice or deleted as an old shot.
        tmp.write("shots/ALPHA.jpg", "old");
        tmp.write("shots/shot1.gif", "new");
        tmp.write("shots/alpha.GIF", "same name");
    }

    // Compares names exactly, including letter case. A name that is not listed leaves the
    // selection as it was, and a following OK would then act on that.
    static void select(FormDir* dialog, const QString& name)
    {
        FileList* files = dialog->fileList();
        for (int i = 0; i < files->count(); ++i) {
            if (files->fileName(i) == name)
                files->setCurrentRow(i);
        }
    }

    QStringList shots() const { return filesOf(state.PathScreenShot); }

    // Declared first and so destroyed last: the other members go while the folder still exists.
    TempFolder tmp;
    CurrentFolderGuard folderGuard;
    Modulo1::State state;
    MessageRecorder messages;
};

TEST_F(AssignScreenshotTest, NoGameSelectedShowsAMessageAndNoDialog)
{
    // A missing value and a present but null string must both count as no game selected.
    for (const std::optional<QString>& game : {std::optional<QString>(), std::optional<QString>(QString())}) {
        // Messages pile up in the recorder, so without this the second round would count two.
        messages.shown.clear();
        EXPECT_FALSE(AssignScreenshot(state, nullptr, game));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("!!WARNING!!"));
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("Select the game from the list"));
        EXPECT_EQ(messages.shown[0].icon, Modulo2::MessageIcon::Information);
    }
}

TEST_F(AssignScreenshotTest, AcceptWithoutSelectionKeepsTheDialogThenTheSecondAcceptRenames)
{
    bool stayedOpen = false;
    // The handler is set up before AssignScreenshot is called, because that call returns only once
    // the dialog has closed.
    whenModal<FormDir>([&](FormDir* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("FIND SCREENSHOT"));
        EXPECT_EQ(dialog->widthTwips(), FormDir::kWideWidth);
        EXPECT_FALSE(dialog->folderList()->isEnabled());
        clickButton(dialog, "Button_Ok");
        // Read between the two clicks, while the dialog is certain to exist; the result is checked
        // after the flow has ended.
        stayedOpen = dialog->isVisible();
        select(dialog, QStringLiteral("shot1.gif"));
        clickButton(dialog, "Button_Ok");
    });
    EXPECT_TRUE(AssignScreenshot(state, nullptr, QStringLiteral("ALPHA")));
    EXPECT_TRUE(stayedOpen);
    // Two accepts but one message: the successful rename says nothing.
    EXPECT_EQ(messages.texts(), QStringList{"Select screenshot from the list"});
    EXPECT_EQ(state.DirMode, 1);
    EXPECT_EQ(state.FilePattern, QStringLiteral("*.bmp;*.wmf;*.jpg;*.gif"));
    // The pattern offers .wmf files for choosing, but the names to delete leave .wmf out.
    EXPECT_EQ(state.ShotNames, (std::array<QString, 3>{"ALPHA.bmp", "ALPHA.gif", "ALPHA.jpg"}));
    // alpha.GIF was the game's .gif screenshot and went with ALPHA.jpg.
    EXPECT_EQ(shots(), QStringList{"ALPHA.gif"});
    // The content proves that this is the chosen file and not the old "alpha.GIF" under a new
    // spelling.
    EXPECT_EQ(tmp.read("shots/ALPHA.gif"), QByteArray("new"));
}

TEST_F(AssignScreenshotTest, RefusalAndCancelChangeNothingOnDisk)
{
    const QStringList before = shots();
    whenModal<FormDir>([&](FormDir* dialog) {
        select(dialog, QStringLiteral("alpha.GIF"));
        clickButton(dialog, "Button_Ok");
    });
    // The result is true for a refused choice as well; in these tests only a missing game gives
    // false.
    EXPECT_TRUE(AssignScreenshot(state, nullptr, QStringLiteral("ALPHA")));
    EXPECT_EQ(messages.texts(), QStringList{"This operation is illegal"});
    EXPECT_EQ(shots(), before);

    whenModal<FormDir>([&](FormDir* dialog) {
        select(dialog, QStringLiteral("shot1.gif"));
        // A file is selected before cancelling, so the test shows that the selection alone has no
        // effect.
        clickButton(dialog, "Button_No");
    });
    EXPECT_TRUE(AssignScreenshot(state, nullptr, QStringLiteral("ALPHA")));
    EXPECT_EQ(shots(), before);
    EXPECT_EQ(state.PickedPath, QString());
}

TEST_F(AssignScreenshotTest, ARenameThatCannotSucceedWarnsAndKeepsTheOldScreenshots)
{
    // "other.wmf" would have to become "ALPHA.wmf", which exists and is not one of the three names
    // that may be deleted, so the rename has no free target.
    tmp.write("shots/ALPHA.wmf", "the game's metafile");
    tmp.write("shots/other.wmf", "chosen");
    const QStringList before = shots();
    whenModal<FormDir>([&](FormDir* dialog) {
        select(dialog, QStringLiteral("other.wmf"));
        clickButton(dialog, "Button_Ok");
    });
    EXPECT_TRUE(AssignScreenshot(state, nullptr, QStringLiteral("ALPHA")));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("!!WARNING!!"));
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("ALPHA.wmf"))) << messages.shown[0].text.toStdString();
    // "ALPHA.jpg" and "alpha.GIF" would be deleted by a successful rename, so both must still be
    // here.
    EXPECT_EQ(shots(), before);
}

} // namespace
