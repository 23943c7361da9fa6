// First-run setup, the folder check, and the start-up steps that call them.
#include "DialogTestSupport.h"

#include "dialogs/FormDir.h"
#include "dialogs/FormSetup.h"
#include "platform/PathRules.h"
#include "settings/IniFile.h"
#include "settings/IniSaver.h"
#include "startup/FirstSetup.h"
#include "startup/Main.h"
#include "support/TempFolder.h"
#include "widgets/FolderList.h"

#include <QFileInfo>

namespace {

// What the simulated user does in one setup dialog. The default value accepts without changing a
// folder.
struct SetupAnswer
{
    // Index 0 is the emulator folder, 1 the roms and 2 the screenshots.
    std::vector<std::pair<int, QString>> browses; // button index, folder to open
    bool accept = true;
};

// Answers the next setup dialogs in turn: in each, browses the button of each
// index to its folder, then accepts (or cancels). `check` sees each dialog
// first, with its position in the sequence.
void answerSetups(std::vector<SetupAnswer> answers, std::function<void(FormSetup*, size_t)> check = {},
                  size_t position = 0)
{
    // Ends the recursion: no handler is left waiting once the answers are used up.
    if (position >= answers.size())
        return;
    // Everything is captured by value, because the handler runs after this call has returned and
    // its parameters are gone.
    whenModal<FormSetup>([answers, check, position](FormSetup* setup) {
        if (check)
            check(setup, position);
        const SetupAnswer& answer = answers[position];
        for (const auto& [index, folder] : answer.browses) {
            // The browser's handler must be in place before the click below opens it. The capture
            // makes a copy under the same name, since C++17 does not let a lambda capture a
            // structured binding directly.
            whenModal<FormDir>([folder = folder](FormDir* browser) {
                EXPECT_TRUE(browser->folderList()->setPath(folder));
                clickButton(browser, "Button_Ok");
            });
            // For index 1 the name is "Button_Sfoglia(1)". The temporary byte array lives until
            // the whole call ends, so the pointer stays valid for the click.
            clickButton(setup, QStringLiteral("Button_Sfoglia(%1)").arg(index).toLatin1().constData());
        }
        // The next answer is set up before this dialog closes, because the code under test may
        // open the next one as soon as the click takes effect. Swapping the two lines could leave
        // that dialog without an answer.
        answerSetups(answers, check, position + 1);
        clickButton(setup, answer.accept ? "Button_Ok" : "Button_No");
    });
}

void answerSetup(std::vector<std::pair<int, QString>> browses, bool accept = true,
                 std::function<void(FormSetup*)> check = {})
{
    // An empty check is passed on as an empty function. Wrapped in the lambda it would look set,
    // and calling it would throw std::bad_function_call.
    answerSetups({SetupAnswer{std::move(browses), accept}},
                 check ? [check](FormSetup* setup, size_t) { check(setup); } : std::function<void(FormSetup*, size_t)>());
}

bool cancelEnabled(FormSetup* setup)
{
    return setup->findChild<QToolButton*>("Button_No")->isEnabled();
}

class StartupFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Folder names from makeFolder end with one separator; the comparisons with
        // currentFolder() and the chopped name further down depend on it.
        app = tmp.makeFolder("app");
        emu = tmp.makeFolder("emu");
        roms = tmp.makeFolder("roms");
        shots = tmp.makeFolder("shots");
        // Only the program folder is set here. Tests that call CheckPaths directly fill in the
        // three folders themselves.
        state.AppDir = app;
    }

    // Reads from the file at each call, so it shows what was saved and not what is in memory. A
    // missing file gives an empty string.
    QString ini(const QString& key) const
    {
        return Modulo1::ReadIni(QStringLiteral("Path"), key, state.settingsFile());
    }
    // Qt returns the current folder without a closing separator, except for a root, so one is
    // added to match the fixture's paths.
    QString currentFolder() const { return withTrailingSeparator(QDir::currentPath()); }

    TempFolder tmp;
    CurrentFolderGuard folderGuard;
    MessageRecorder messages;
    Modulo1::State state;
    QString app, emu, roms, shots;
};

TEST_F(StartupFlowTest, FirstSetupWritesTheInitialFileOnlyAfterAccept)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, QString>> browses;
        bool accept;
        QByteArray expected; // empty: no file
    };
    // A folder that was not chosen is still written, as an empty value: "two chosen" ends with
    // "Bmp=" and a line break.
    const std::vector<Case> cases = {
        {"all three chosen", {{0, emu}, {1, roms}, {2, shots}}, true,
         ("[Path]\r\nRage=" + emu + "\r\nRoms=" + roms + "\r\nBmp=" + shots + "\r\n").toUtf8()},
        {"two chosen", {{0, emu}, {1, roms}}, true, ("[Path]\r\nRage=" + emu + "\r\nRoms=" + roms + "\r\nBmp=\r\n").toUtf8()},
        {"cancelled", {{0, emu}}, false, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the file and the state are reset, so the cancelled case cannot pass or fail on what
        // an earlier case left behind.
        QFile::remove(state.settingsFile());
        state = Modulo1::State();
        state.AppDir = app;
        bool cancelWasEnabled = false;
        answerSetup(c.browses, c.accept, [&](FormSetup* setup) { cancelWasEnabled = cancelEnabled(setup); });
        // Cancelling counts as success too; only a file that cannot be written makes the setup
        // fail.
        EXPECT_TRUE(Modulo1::FirstSetup(state));
        EXPECT_TRUE(cancelWasEnabled);
        EXPECT_EQ(state.DirCaption, QStringLiteral("FIND DIRECTORY"));
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(state.settingsFile()));
        } else {
            // Compared byte by byte, which fixes the order of the keys and the CRLF line ends as
            // well as the values.
            EXPECT_EQ(tmp.read("app/RAGE.INI"), c.expected);
        }
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StartupFlowTest, FirstSetupThatCannotWriteTheFileSaysSoAndFails)
{
    // The program folder takes new files, but a folder of the settings file's name is in the way.
    tmp.makeFolder("app/RAGE.INI");
    answerSetup({{0, emu}});
    EXPECT_FALSE(Modulo1::FirstSetup(state));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("!!WARNING!!"));
    EXPECT_EQ(messages.shown[0].icon, Modulo2::MessageIcon::Error);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("RAGE.INI")));
    // Asks for a file rather than for existence, since the folder in the way has this very path.
    EXPECT_FALSE(QFileInfo(state.settingsFile()).isFile());
}

TEST_F(StartupFlowTest, FolderCheckPassingAtOnceShowsNothingWritesNothingAndEndsInTheScreenshots)
{
    state.PathEmu = emu;
    state.PathZipRom = roms;
    state.PathScreenShot = shots;
    Modulo1::CheckPaths(state);
    EXPECT_TRUE(messages.shown.empty());
    // The settings are saved only after a setup dialog, so a check that passes at once must not
    // create the file.
    EXPECT_FALSE(QFileInfo::exists(state.settingsFile()));
    EXPECT_EQ(currentFolder(), shots);

    // The root must pass for all three folders, because a start without saved folders falls back
    // to it.
    state.PathEmu = state.PathZipRom = state.PathScreenShot = currentDriveRoot();
    Modulo1::CheckPaths(state);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StartupFlowTest, FolderCheckNamesTheFirstWrongFolderUntilAllPass)
{
    state.PathEmu = tmp.path() + QStringLiteral("gone-emu/");
    state.PathZipRom = tmp.path() + QStringLiteral("gone-roms/");
    state.PathScreenShot = shots;
    std::vector<bool> cancelStates;
    std::vector<QStringList> savedBefore;
    // Runs as each dialog opens, before its answer is given, so entry n shows the file as round
    // n-1 left it.
    const auto record = [&](FormSetup* setup, size_t) {
        cancelStates.push_back(cancelEnabled(setup));
        savedBefore.push_back({ini("Rage"), ini("Roms"), ini("Bmp")});
    };
    // First the emulator is fixed, then nothing is changed, then the archives.
    answerSetups({SetupAnswer{{{0, emu}}}, SetupAnswer{}, SetupAnswer{{{1, roms}}}}, record);
    // Each round reports only the first failing folder, in the order emulator, roms, screenshots.
    // Round one names the emulator although the roms are missing too; round two changes nothing
    // and so repeats the roms message; round three repairs them.
    Modulo1::CheckPaths(state);

    EXPECT_EQ(messages.texts(),
              (QStringList{"Path emulator is wrong", "Path roms is wrong", "Path roms is wrong"}));
    for (const Modulo2::ShownMessage& message : messages.shown) {
        EXPECT_EQ(message.title, QStringLiteral("!!WARNING!!"));
        EXPECT_EQ(message.icon, Modulo2::MessageIcon::Error);
    }
    // Unlike in the first setup, Cancel is disabled here, so the only answer to a wrong folder is
    // to accept.
    EXPECT_EQ(cancelStates, (std::vector<bool>{false, false, false}));
    ASSERT_EQ(savedBefore.size(), 3u);
    EXPECT_EQ(savedBefore[0], (QStringList{"", "", ""})); // nothing saved before the first showing
    // All three folders are saved after each accept, even the roms folder that is still wrong.
    EXPECT_EQ(savedBefore[1], (QStringList{emu, tmp.path() + "gone-roms/", shots}));
    EXPECT_EQ(savedBefore[2], savedBefore[1]); // saved again, unchanged
    EXPECT_EQ((QStringList{ini("Rage"), ini("Roms"), ini("Bmp")}), (QStringList{emu, roms, shots}));
    EXPECT_EQ(currentFolder(), shots);
}

TEST_F(StartupFlowTest, FolderCheckWhoseSaveFailsWarnsOnceForItAndGoesOn)
{
    state.PathEmu = tmp.path() + QStringLiteral("gone-emu/");
    state.PathZipRom = roms;
    state.PathScreenShot = shots;
    answerSetup({{0, emu}});
    // Makes the save fail from the first byte. The setting is static and outlives this test, so it
    // has to be undone.
    IniSaver::setFailureAfterBytes(0);
    Modulo1::CheckPaths(state);
    // Undone before the first assertion, because a failing ASSERT leaves the test at once and
    // later tests would inherit the failure.
    IniSaver::setFailureAfterBytes(-1);
    const QStringList texts = messages.texts();
    // Two messages in all: the failed save is reported once and does not open the setup dialog
    // again.
    ASSERT_EQ(texts.size(), 2) << texts.join('\n').toStdString();
    EXPECT_EQ(texts[0], "Path emulator is wrong");
    EXPECT_TRUE(texts[1].contains("no room left")) << texts[1].toStdString();
    EXPECT_EQ(state.PathEmu, emu); // the run goes on with the folders chosen
    EXPECT_FALSE(QFileInfo::exists(state.settingsFile()));
}

TEST_F(StartupFlowTest, FolderCheckRejectsAFolderEndingWithTwoSeparators)
{
    const QString doubled = QString(nativeSeparator());
    const QString messagesByIndex[3] = {"Path emulator is wrong", "Path roms is wrong", "Path screenshots is wrong"};
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        // Messages and folders start afresh in each round, so exactly one folder is wrong and
        // exactly one message is due.
        messages.shown.clear();
        state.PathEmu = emu;
        state.PathZipRom = roms;
        state.PathScreenShot = shots;
        // Points into the state itself, so the last check of the round reads what CheckPaths
        // stored there.
        QString* wrong = index == 0 ? &state.PathEmu : index == 1 ? &state.PathZipRom : &state.PathScreenShot;
        const QString fixed = *wrong;
        *wrong += doubled; // an existing folder, but ending with two separators
        // The index of the folder is also that of its browse button, so the dialog repairs the
        // same folder that was spoiled.
        answerSetup({{index, fixed}});
        Modulo1::CheckPaths(state);
        EXPECT_EQ(messages.texts(), QStringList{messagesByIndex[index]});
        EXPECT_EQ(*wrong, fixed);
    }
}

TEST_F(StartupFlowTest, StartWithoutPathSectionUsesThreeRootFoldersWithoutSetup)
{
    // The file exists but has no [Path] section. That is not a first run: the folders fall back to
    // the root and no setup dialog is shown.
    tmp.write("app/RAGE.INI", "[Other]\r\nx=1\r\n");
    EXPECT_TRUE(PrepareStart(state, app));
    EXPECT_FALSE(state.FirstRun);
    const QString root = currentDriveRoot();
    EXPECT_EQ(state.PathEmu, root);
    EXPECT_EQ(state.PathZipRom, root);
    EXPECT_EQ(state.PathScreenShot, root);
    EXPECT_TRUE(messages.shown.empty());
    // The fallback stays in memory; the file must keep its content byte for byte.
    EXPECT_EQ(tmp.read("app/RAGE.INI"), QByteArray("[Other]\r\nx=1\r\n"));
}

#ifndef Q_OS_WIN
TEST_F(StartupFlowTest, ASettingsFileNamedInAnotherLetterCaseIsTheSettingsFile)
{
    // The section and key names are in lower case as well, so the lookup has to ignore case in the
    // file name, the section and the keys.
    tmp.write("app/rage.ini", ("[path]\r\nrage=" + emu + "\r\nroms=" + roms + "\r\nbmp=" + shots + "\r\n").toUtf8());
    EXPECT_TRUE(PrepareStart(state, app));
    EXPECT_FALSE(state.FirstRun);
    EXPECT_EQ(state.PathZipRom, roms);
    EXPECT_TRUE(messages.shown.empty());
    // No second settings file may appear beside the one that was found.
    EXPECT_FALSE(QFileInfo::exists(app + "RAGE.INI"));
}
#endif

TEST_F(StartupFlowTest, StartAddsOneSeparatorInMemoryAndRejectsTwo)
{
    QString bareEmu = emu;
    // Takes away the one separator, giving a value as a user might type it.
    bareEmu.chop(1);
    const QByteArray passing = ("[Path]\r\nRage=" + bareEmu + "\r\nRoms=" + roms + "\r\nBmp=" + shots + "\r\n").toUtf8();
    tmp.write("app/RAGE.INI", passing);
    EXPECT_TRUE(PrepareStart(state, app));
    EXPECT_EQ(state.PathEmu, emu);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(tmp.read("app/RAGE.INI"), passing); // the file keeps the value without it

    // The roms folder already ends with a separator, so the added slash makes two. One missing
    // separator is filled in, but one too many is an error that needs the dialog.
    const QByteArray file = ("[Path]\r\nRage=" + bareEmu + "\r\nRoms=" + roms + "/\r\nBmp=" + shots + "\r\n").toUtf8();
    tmp.write("app/RAGE.INI", file);
    answerSetup({{1, roms}});
    EXPECT_TRUE(PrepareStart(state, app));
    EXPECT_EQ(state.PathEmu, emu);
    EXPECT_EQ(messages.texts(), QStringList{"Path roms is wrong"});
    EXPECT_EQ(state.PathZipRom, roms);
    // The check saved what the dialog returned; the emulator folder is saved as it stands in memory.
    EXPECT_EQ(ini("Rage"), emu);
    EXPECT_EQ(ini("Roms"), roms);
    EXPECT_EQ(currentFolder(), shots);
}

TEST_F(StartupFlowTest, StartWithoutSettingsFileThatIsCancelledGoesOnWithRootFolders)
{
    // A folder is chosen and then the dialog is cancelled, to show that the choice is dropped: the
    // emulator path ends as the root, not as emu.
    answerSetup({{0, emu}}, false);
    EXPECT_TRUE(PrepareStart(state, app));
    // Stays true after a cancel, although no file was written.
    EXPECT_TRUE(state.FirstRun);
    EXPECT_FALSE(QFileInfo::exists(state.settingsFile()));
    EXPECT_EQ(state.PathEmu, currentDriveRoot());
    EXPECT_EQ(state.PathScreenShot, currentDriveRoot());
}

TEST_F(StartupFlowTest, StartWithoutSettingsFileThatIsAcceptedReadsTheNewFile)
{
    answerSetup({{0, emu}, {1, roms}, {2, shots}});
    EXPECT_TRUE(PrepareStart(state, app));
    // Still marks a first run, even though the folders now come from the file just written.
    EXPECT_TRUE(state.FirstRun);
    EXPECT_EQ((QStringList{state.PathEmu, state.PathZipRom, state.PathScreenShot}), (QStringList{emu, roms, shots}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StartupFlowTest, StartEndsWhenTheFirstRunFileCannotBeWritten)
{
    // A missing program folder takes no file: the start ends before the setup dialog.
    EXPECT_FALSE(PrepareStart(state, tmp.path() + QStringLiteral("no-such-folder")));
    // Exactly one message, so the failure is not reported a second time on the way out.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, Modulo2::MessageIcon::Error);
    // The message has to give the reason, not merely say that writing failed.
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("folder is missing"))) << messages.joinedTexts().toStdString();
}

} // namespace
