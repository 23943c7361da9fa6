// The start operation when the emulator folder holds traps: a planted
// "Tmp.txt" link, pipe or device, a staging folder that is a link or becomes
// one, a program folder that cannot hold the staging record, and a second
// start from inside the first.
#include "LaunchFixtures.h"
#include "Watchdog.h"
#include "launch/GameLauncher.h"
#include "launch/StagingMessages.h"
#include "support/PromptRecorder.h"
#include "support/StartOver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <iostream>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef Q_OS_WIN
// Plants something under the listing's name before the start. The game must still run with a
// proper listing, the user's file must keep its content, and the planted name must be gone
// afterwards.
TEST(LaunchTraps, AListingNameThatIsALinkPipeOrDeviceIsReplacedNeverWrittenThroughOrWaitedOn)
{
    struct Case
    {
        const char* what;
        const char* name; // in the emulator folder
        enum { SymbolicLink, HardLink, Pipe, DeviceLink } kind;
    };
    // The names in other letter cases check that the listing is matched without regard to case: it
    // is read back during the run under the very spelling that was planted.
    const std::vector<Case> cases = {
        {"a link to the user's file", "Tmp.txt", Case::SymbolicLink},
        {"a link in another letter case", "TMP.TXT", Case::SymbolicLink},
        {"a second name of the user's file", "Tmp.txt", Case::HardLink},
        {"a second name in another letter case", "tmp.TXT", Case::HardLink},
        {"a pipe", "Tmp.txt", Case::Pipe},
        {"a link to a device", "Tmp.txt", Case::DeviceLink},
    };
    for (const Case& c : cases) {
        Game g;
        const QString precious = g.root.write("precious.txt", "the user's own");
        const QByteArray planted = QFile::encodeName(g.emu(c.name));
        switch (c.kind) {
        case Case::SymbolicLink: ASSERT_EQ(::symlink(QFile::encodeName(precious).constData(), planted), 0); break;
        // A hard link does not show as a link: it is an ordinary file sharing its content with
        // precious.txt, so opening it and writing would change the user's file.
        case Case::HardLink: ASSERT_EQ(::link(QFile::encodeName(precious).constData(), planted), 0); break;
        // Opening a pipe for writing normally blocks until someone reads from it, so a start that
        // opened this one would hang; hence the watchdog around the start.
        case Case::Pipe: ASSERT_EQ(::mkfifo(planted.constData(), 0600), 0); break;
        // Writing through this link would succeed and lose the text, which the check of the
        // listing during the run would reveal.
        case Case::DeviceLink: ASSERT_EQ(::symlink("/dev/null", planted), 0); break;
        }
        FileNameResolver::shared().clear();
        PromptRecorder messages;
        GameLauncher launcher(g.state, messages.prompts());
        QByteArray listingDuringRun;
        // The listing is removed when the run is over, so it has to be read while the emulator is
        // up.
        QObject::connect(&launcher, &GameLauncher::emulatorStarted,
                         [&] { listingDuringRun = g.root.read(QStringLiteral("emu/") + c.name); });
        {
            Watchdog watchdog(c.what);
            EXPECT_TRUE(startAndWait(launcher, g.request()));
        }

        EXPECT_TRUE(messages.warnings.empty()) << c.what << ": " << messages.joinedWarnings().toStdString();
        EXPECT_TRUE(g.report().found) << c.what << ": the game did not start";
        // Each line gives a name and a size: PUZZLE.ROM holds "rom", which is 3 bytes.
        EXPECT_TRUE(listingDuringRun.startsWith("PUZZLE.ROM 3\n")) << c.what;
        EXPECT_EQ(g.root.read("precious.txt"), "the user's own") << c.what;
        // exists() follows a link and gives false for one whose target is gone, so isSymLink is
        // asked as well to catch a link left behind.
        EXPECT_FALSE(QFileInfo::exists(g.emu(c.name)) || QFileInfo(g.emu(c.name)).isSymLink()) << c.what;
        EXPECT_TRUE(treeOf(g.staging).isEmpty()) << c.what;
        g.expectClean(c.what);
    }
}

// The same kinds of trap at the place of the staging record. The start must go ahead, and the
// settings file must come out byte for byte as it was written.
TEST(LaunchTraps, ARecordNameThatIsALinkOrPipeLeavesWhatItLeadsToAsItWas)
{
    struct Case
    {
        const char* what;
        enum { SymbolicLink, HardLink, Pipe } kind;
    };
    const std::vector<Case> cases = {
        {"a link to the settings file", Case::SymbolicLink},
        {"a second name of the settings file", Case::HardLink},
        {"a pipe", Case::Pipe},
    };
    for (const Case& c : cases) {
        Game g;
        const QByteArray settings = "[Path]\nRage=" + g.state.PathEmu.toUtf8() + "\n";
        const QByteArray settingsFile = QFile::encodeName(g.root.write("app/RAGE.INI", settings));
        // The path is taken from the launcher's own code, so the trap sits exactly where the
        // record will be written.
        const QByteArray planted = QFile::encodeName(StagingRecord::pathFor(g.state));
        switch (c.kind) {
        case Case::SymbolicLink: ASSERT_EQ(::symlink(settingsFile.constData(), planted), 0); break;
        case Case::HardLink: ASSERT_EQ(::link(settingsFile.constData(), planted), 0); break;
        case Case::Pipe: ASSERT_EQ(::mkfifo(planted.constData(), 0600), 0); break;
        }
        PromptRecorder messages;
        GameLauncher launcher(g.state, messages.prompts());
        {
            Watchdog watchdog(c.what);
            EXPECT_TRUE(startAndWait(launcher, g.request()));
        }

        EXPECT_TRUE(messages.warnings.empty()) << c.what << ": " << messages.joinedWarnings().toStdString();
        EXPECT_TRUE(g.report().found) << c.what << ": the game did not start";
        EXPECT_EQ(g.root.read("app/RAGE.INI"), settings) << c.what;
        EXPECT_TRUE(treeOf(g.staging).isEmpty()) << c.what;
        g.expectClean(c.what);
    }
}
#endif

TEST(LaunchTraps, AStagingFolderThatIsALinkReceivesNothing)
{
    Game g;
    const QString elsewhere = g.root.makeFolder("elsewhere");
    // rmdir removes only an empty folder, which the staging folder is before a start; its name is
    // then free for the link.
    ASSERT_TRUE(QDir().rmdir(g.staging));
    ASSERT_TRUE(QFile::link(elsewhere, withoutSeparator(g.staging)));
    PromptRecorder messages;
    GameLauncher launcher(g.state, messages.prompts());
    EXPECT_TRUE(startAndWait(launcher, g.request()));

    ASSERT_EQ(messages.warnings.size(), 1) << messages.joinedWarnings().toStdString();
    EXPECT_TRUE(messages.joinedWarnings().contains("link")) << messages.joinedWarnings().toStdString();
    EXPECT_FALSE(g.report().found);
    // The warning alone would not prove that nothing was written first, so the folder behind the
    // link is looked at too.
    EXPECT_TRUE(treeOf(elsewhere).isEmpty());
    g.expectClean("after the refused start");
}

TEST(LaunchTraps, AStagingFolderSwappedForALinkDuringTheGameIsCleanedWhereItWasStaged)
{
    Game g;
    // These files have the same names and contents as the staged ones, so a clean-up that went by
    // path through the link would find and delete them.
    g.root.write("precious/PUZZLE.ROM", "rom");
    g.root.write("precious/sub/B.ROM", "b");
    const QString moved = g.emu("PUZZLE.moved");
    PromptRecorder messages;
    GameLauncher launcher(g.state, messages.prompts());
    // At this signal the files are staged and the clean-up is still to come, which is the moment
    // the swap needs. A failed ASSERT in here leaves the lambda only, and the test goes on.
    QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] {
        ASSERT_TRUE(QDir().rename(withoutSeparator(g.staging), moved));
        ASSERT_TRUE(QFile::link(g.root.path() + "precious", withoutSeparator(g.staging)));
    });
    EXPECT_TRUE(startAndWait(launcher, g.request()));

    // The folder sub must survive as well as the two files, since a clean-up may also remove
    // folders it has emptied.
    EXPECT_EQ(treeOf(g.root.path() + "precious"), (QStringList{"PUZZLE.ROM", "sub", "sub/B.ROM"}));
    // The staged files are gone from the folder under its new name, so the clean-up held on to the
    // folder itself and not to its path.
    EXPECT_TRUE(treeOf(moved).isEmpty());
    g.expectClean("after the game");
}

TEST(LaunchTraps, AProgramFolderThatCannotHoldTheRecordIsExplainedInPlainWords)
{
    struct Case
    {
        const char* what;
        bool readOnlyFolder; // else a folder takes the record's name
    };
    for (const Case& c : std::vector<Case>{{"a read-only program folder", true}, {"a folder in the record's place", false}}) {
        Game g;
#ifndef Q_OS_WIN
        // The superuser can write to a read-only folder, so the start would succeed there; the
        // other case still runs.
        if (c.readOnlyFolder && geteuid() == 0) {
            std::cout << "skipped: " << c.what << " (permissions do not bind the superuser)\n";
            continue;
        }
#endif
        if (c.readOnlyFolder)
            QFile::setPermissions(g.state.AppDir, QFile::ReadOwner | QFile::ExeOwner);
        else
            g.root.makeFolder("app/.marquee-staging");
        PromptRecorder messages;
        GameLauncher launcher(g.state, messages.prompts());
        EXPECT_TRUE(startAndWait(launcher, g.request()));
        // Given back before the checks, as a failed ASSERT leaves the test at once and the folder
        // would stay read-only. In the other case the call does no harm.
        QFile::setPermissions(g.state.AppDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        ASSERT_EQ(messages.warnings.size(), 1) << c.what;
        const QString text = messages.warnings.front();
        EXPECT_TRUE(text.startsWith("The game was not started.")) << text.toStdString();
        // The message shows the folder as the platform writes it and without the closing
        // separator, so the expected text is put in that form first.
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(withoutSeparator(g.state.AppDir))))
            << text.toStdString();
        EXPECT_TRUE(text.contains("press PLAY again")) << text.toStdString();
        EXPECT_FALSE(g.report().found) << c.what;
        EXPECT_TRUE(treeOf(g.staging).isEmpty()) << c.what;
    }
}

TEST(LaunchTraps, ASecondStartFromAMessageShownDuringTheFirstIsRefusedAndTheFirstKeepsItsFiles)
{
    Game g;
    // An entry that is refused makes the first start show a message before
    // its emulator runs; a message box's own event loop lets PLAY be pressed.
    makeArchive(g.roms("Puzzle.zip"), {{"PUZZLE.ROM", "rom"}, {"sub/B.ROM", "b"}, {"../outside.rom", "x"}});
    g.archiveBytes = g.root.read("roms/Puzzle.zip");
    // The prompts are made before the launcher that takes them, so the lambda reaches it through
    // this pointer, which must be set before the start.
    GameLauncher* current = nullptr;
    QStringList nestedMessages;
    LaunchPrompts prompts;
    // Only the message about the refused entry leads to a second start. The refusal of that start
    // comes back through this same function and is just recorded; starting again on it too would
    // nest without end.
    prompts.warn = [&](const QString& text) {
        if (!text.contains("not extracted")) {
            nestedMessages << text;
            return;
        }
        current->startGame(g.request());
    };
    GameLauncher launcher(g.state, prompts);
    current = &launcher;
    EXPECT_TRUE(startAndWait(launcher, g.request()));

    ASSERT_EQ(nestedMessages.size(), 1) << nestedMessages.join(" | ").toStdString();
    EXPECT_TRUE(nestedMessages.front().startsWith("MARQUEE is still preparing PUZZLE.")) << nestedMessages.front().toStdString();
    const StandinReport report = g.report();
    ASSERT_TRUE(report.found);
    EXPECT_TRUE(report.entries.contains("PUZZLE/PUZZLE.ROM") && report.entries.contains("PUZZLE/sub/B.ROM"))
        << report.entries.join(' ').toStdString();
    EXPECT_TRUE(treeOf(g.staging).isEmpty());
    g.expectClean("after both starts");
}
