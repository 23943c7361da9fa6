// The start operation with the stand-in emulator: the whole archive-mode life
// on disk, folder mode, each failing step, a second start during the wait, a
// restart after a killed wait (and stopping that run's emulator), and the
// launch log. The start flow's prompts are recorded.
#include "LaunchFixtures.h"
#include "launch/GameLauncher.h"
#include "launch/LaunchLog.h"
#include "launch/ListingFile.h"
#include "launch/StagingCleanup.h"
#include "launch/StagingRecord.h"
#include "launch/UnZip.h"
#include "platform/FileNameResolver.h"
#include "platform/ProcessProbe.h"
#include "support/PromptRecorder.h"
#include "support/StartOver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#endif

TEST(GameLauncher, ArchiveModeStagesRunsWaitsAndCleansUp)
{
    Game g;
    g.control({{"MARQUEE_STANDIN_WRITE", "PUZZLE/hiscore.dat"}, {"MARQUEE_STANDIN_EXIT_CODE", "259"}});
    // Stands in the staging folder before the start, so the clean-up must leave it: it removes
    // what was extracted, not whatever it finds.
    g.root.write("emu/PUZZLE/user.cfg", "mine");
    PromptRecorder messages;
    GameLauncher launcher(g.state, messages.prompts());
    QStringList stagingDuringRun;
    QByteArray listingDuringRun;
    // The snapshots are taken inside the signal, while the launcher waits for the emulator; once
    // startAndWait returns, the extracted files and the listing are gone.
    QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] {
        EXPECT_TRUE(launcher.isWaiting());
        stagingDuringRun = treeOf(g.staging);
        listingDuringRun = g.root.read("emu/Tmp.txt");
    });

    EXPECT_TRUE(startAndWait(launcher, g.request()));

    EXPECT_TRUE(messages.warnings.empty()) << messages.joinedWarnings().toStdString();
    EXPECT_FALSE(launcher.isWaiting());
    const StandinReport report = g.report();
    ASSERT_TRUE(report.found);
    EXPECT_EQ(report.arguments, (QStringList{"puzzle", "-d384x256", "-a"}));
    EXPECT_EQ(report.cwd, withoutSeparator(g.state.PathEmu));
    // While it ran: the extracted files and the listing, no staged copy.
    EXPECT_TRUE(report.entries.contains("PUZZLE/PUZZLE.ROM"));
    EXPECT_TRUE(report.entries.contains("PUZZLE/sub/B.ROM"));
    EXPECT_TRUE(report.entries.contains("Tmp.txt"));
    EXPECT_FALSE(report.entries.contains("PUZZLE/PUZZLE.zip"));
    // The stand-in may already have written its file when the snapshot is taken.
    stagingDuringRun.removeAll("hiscore.dat");
    EXPECT_EQ(stagingDuringRun, (QStringList{"PUZZLE.ROM", "sub", "sub/B.ROM", "user.cfg"}));
    // The lines of the entries end in a bare line feed, while the closing line of stars ends in
    // carriage return and line feed.
    EXPECT_TRUE(listingDuringRun.startsWith("PUZZLE.ROM 3\nsub/B.ROM 1\n*"));
    EXPECT_TRUE(listingDuringRun.endsWith("*\r\n"));
    // After: only what the emulator wrote and what was there before.
    EXPECT_EQ(treeOf(g.staging), (QStringList{"hiscore.dat", "user.cfg"}));
    g.expectClean("after the run");
    // The start makes the emulator's folder the current one of this process too, and it stays so
    // afterwards. canonicalPath() resolves links, since the current path may be reported without
    // them.
    EXPECT_EQ(withoutSeparator(QDir::currentPath()), withoutSeparator(QDir(g.state.PathEmu).canonicalPath()));
}

TEST(GameLauncher, AGameNameWithBlanksQuotesOrBackslashesReachesTheEmulatorAsOneArgument)
{
    struct Case
    {
        QString archive;
        QString game;        // the list entry: up to the first dot, upper case
        QString commandLine; // as the launch log shows it; empty: not looked at
    };
    const std::vector<Case> cases = {
        {"Astro Blaster.zip", "ASTRO BLASTER", "Rage.exe \"astro blaster\" -d384x256 -a"},
        {"Say \"Hi\" Again.zip", "SAY \"HI\" AGAIN", "Rage.exe \"say \\\"hi\\\" again\" -d384x256 -a"},
        {"Quote\"Only.zip", "QUOTE\"ONLY", "Rage.exe \"quote\\\"only\" -d384x256 -a"},
        {"Back\\slash \\.zip", "BACK\\SLASH \\", "Rage.exe \"back\\slash \\\\\" -d384x256 -a"},
        {"Tab\there.zip", "TAB\tHERE", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game.toStdString());
        Collection collection;
        // The staging folder has to be there before the start: the launcher does not make it but
        // warns when it is missing.
        collection.root.makeFolder("emu/" + c.game);
        makeArchive(collection.roms(c.archive), {{"GAME.ROM", "rom"}});
        FileNameResolver::shared().clear();
        PromptRecorder messages;
        LaunchLogLines log;
        GameLauncher launcher(collection.state, messages.prompts());
        LaunchRequest r;
        r.romMode = Modulo1::kArchiveMode;
        r.selectedIndex = 0;
        r.listGame = c.game;
        r.listArchive = c.archive;
        r.options.VideoMode = 1;
        r.options.FM = 1;
        EXPECT_TRUE(startAndWait(launcher, r));

        EXPECT_TRUE(messages.warnings.empty()) << messages.joinedWarnings().toStdString();
        const StandinReport report = collection.report();
        ASSERT_TRUE(report.found);
        EXPECT_EQ(report.arguments, (QStringList{c.game.toLower(), "-d384x256", "-a"}));
        EXPECT_TRUE(report.entries.contains(c.game + "/GAME.ROM"));
        if (!c.commandLine.isEmpty()) {
            ASSERT_FALSE(log.collected.isEmpty());
            // Compares the beginning alone, up to " in "; the folder and the file count behind it
            // are looked at in the launch log tests.
            EXPECT_TRUE(log.collected.first().startsWith("start \"" + c.commandLine + "\" in "))
                << log.collected.first().toStdString();
        }
    }
}

TEST(GameLauncher, ArchiveModeWithNoSelectionWarnsAndTouchesNothing)
{
    Game g;
    PromptRecorder messages;
    GameLauncher launcher(g.state, messages.prompts());
    LaunchRequest r = g.request();
    // -1 means that no list entry is selected. In archive mode the start must stop at this check,
    // before anything is staged or run.
    r.selectedIndex = -1;
    EXPECT_TRUE(startAndWait(launcher, r));
    ASSERT_EQ(messages.warnings.size(), 1);
    EXPECT_EQ(messages.warnings[0], "Select the game from the list");
    EXPECT_FALSE(g.report().found);
    EXPECT_TRUE(treeOf(g.staging).isEmpty());
}

TEST(GameLauncher, FolderModeStartsAtOnceWithoutStaging)
{
    struct Case
    {
        QString folderGame;
        QStringList arguments;
    };
    const std::vector<Case> cases = {
        {"Folder Game", {"folder game", "-d384x256", "-a"}},
        {"", {"-d384x256", "-a"}}, // the folder tree at a drive root
    };
    for (const Case& c : cases) {
        Game g;
        g.control({{"MARQUEE_STANDIN_SLEEP_MS", "300"}});
        PromptRecorder messages;
        GameLauncher launcher(g.state, messages.prompts());
        LaunchRequest r = g.request(1);
        // The same index stops an archive-mode start with a warning.
        r.selectedIndex = -1; // the guard passes in folder mode
        r.folderGame = c.folderGame;
        EXPECT_TRUE(startAndWait(launcher, r));
        EXPECT_FALSE(launcher.isWaiting());
        EXPECT_TRUE(messages.warnings.empty()) << messages.joinedWarnings().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return g.report().found; }, 20000));
        EXPECT_EQ(g.report().arguments, c.arguments);
        EXPECT_EQ(g.report().cwd, withoutSeparator(g.state.PathEmu));
        EXPECT_TRUE(treeOf(g.staging).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(g.emu("Tmp.txt")));
        // Let the detached stand-in end before its folder is removed.
        const qint64 standin = g.report().pid;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Modulo2::processIsRunning(standin); }, 20000));
    }
}

TEST(GameLauncher, FolderModeWithoutAStartableEmulatorSaysSo)
{
    Game g(false);
    PromptRecorder messages;
    GameLauncher launcher(g.state, messages.prompts());
    EXPECT_TRUE(startAndWait(launcher, g.request(1)));
    ASSERT_EQ(messages.warnings.size(), 1);
    EXPECT_TRUE(messages.warnings[0].contains("was not found")) << messages.warnings[0].toStdString();
    g.expectClean("folder mode without an emulator");
}

TEST(GameLauncher, EachFailingStepSaysWhatFailedAndLeavesNothing)
{
    // breakIt spoils one thing in a fresh game before the start, and message is a part of the one
    // warning that must follow. The rows go through the start in turn: staging folder, archive,
    // then the emulator file. Rows that change the archive change archiveBytes as well, so that
    // the expected bytes agree with the file.
    struct Case
    {
        const char* what;
        std::function<void(Game&)> breakIt;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"staging folder missing", [](Game& g) { QDir(g.staging).removeRecursively(); }, "does not exist"},
        {"archive missing", [](Game& g) { QFile::remove(g.roms("Puzzle.zip")); g.archiveBytes.clear(); },
         "was not found"},
        {"archive corrupt", [](Game& g) { g.root.write("roms/Puzzle.zip", "PK\x03\x04 broken"); g.archiveBytes = "PK\x03\x04 broken"; },
         "nothing was started"},
        {"emulator missing", [](Game& g) { QFile::remove(g.emu("Rage.exe")); }, "was not found"},
        {"emulator not executable",
         [](Game& g) { QFile::setPermissions(g.emu("Rage.exe"), QFile::ReadOwner | QFile::WriteOwner); },
         "not an executable program"},
        {"Windows emulator without wine",
         [](Game& g) {
             QFile::remove(g.emu("Rage.exe"));
             g.root.write("emu/Rage.exe", "MZ\x90\x00");
             // With an empty folder as the whole search path, wine cannot be found even on a
             // machine that has it.
             qputenv("PATH", g.root.makeFolder("emptybin").toLocal8Bit());
         },
         "needs wine"},
        {"emulator that cannot start",
         [](Game& g) {
             QFile::remove(g.emu("Rage.exe"));
             // The literal is cut in two because E is a hexadecimal digit: written as one, the
             // escape would run on into the letter and no longer be the byte 7f.
             g.root.write("emu/Rage.exe", "\x7f" "ELF garbage");
             // The file must be executable, or the start would end with the message of the row
             // "emulator not executable" before it tried to run anything.
             QFile::setPermissions(g.emu("Rage.exe"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         },
         "could not be started"},
    };
    // Kept for all rows, as one of them changes the variable for the whole process.
    const QByteArray path = qgetenv("PATH");
    for (const Case& c : cases) {
        Game g;
        c.breakIt(g);
        FileNameResolver::shared().clear();
        PromptRecorder messages;
        GameLauncher launcher(g.state, messages.prompts());
        EXPECT_TRUE(startAndWait(launcher, g.request()));
        // Put back before the first ASSERT, which leaves the test when it fails and would pass the
        // changed path on to later tests.
        qputenv("PATH", path);
        ASSERT_EQ(messages.warnings.size(), 1) << c.what << ": " << messages.joinedWarnings().toStdString();
        EXPECT_TRUE(messages.warnings[0].contains(c.message)) << c.what << ": " << messages.warnings[0].toStdString();
        EXPECT_FALSE(launcher.isWaiting()) << c.what;
        EXPECT_FALSE(g.report().found) << c.what;
        // The first row removes the staging folder itself, so there is nothing to look into.
        if (QFileInfo(g.staging).isDir()) {
            EXPECT_TRUE(treeOf(g.staging).isEmpty()) << c.what;
        }
        g.expectClean(c.what);
    }
}

TEST(GameLauncher, HostileEntriesAreReportedAndTheGameStillStarts)
{
    Game g;
    // The first entry leads out of the staging folder: from emu/PUZZLE/ it would land in
    // emu/escape.rom. It must be refused and named, while the second is staged and the game runs.
    makeArchive(g.roms("Puzzle.zip"), {{"../escape.rom", "x"}, {"PUZZLE.ROM", "rom"}});
    g.archiveBytes = g.root.read("roms/Puzzle.zip");
    PromptRecorder messages;
    GameLauncher launcher(g.state, messages.prompts());
    EXPECT_TRUE(startAndWait(launcher, g.request()));
    ASSERT_EQ(messages.warnings.size(), 1);
    EXPECT_TRUE(messages.warnings[0].contains("../escape.rom")) << messages.warnings[0].toStdString();
    EXPECT_TRUE(g.report().entries.contains("PUZZLE/PUZZLE.ROM"));
    EXPECT_FALSE(QFileInfo::exists(g.emu("escape.rom")));
    g.expectClean("after a hostile archive");
}

// An emulator run made a folder of an extracted file (a script as Rage.exe
// that keeps its saves there): the clean-up leaves that folder, which is not
// ours, and the next start says that the file could not be staged.
TEST(GameLauncher, AFolderThatTookAnExtractedFilesPlaceIsNamedAtTheNextStart)
{
    Game g;
    ASSERT_TRUE(QFile::rename(g.emu("Rage.exe"), g.emu("rage-real")));
    g.root.write("emu/Rage.exe", "#!/bin/sh\n"
                                 "if [ -f PUZZLE/PUZZLE.ROM ]; then\n"
                                 "  rm PUZZLE/PUZZLE.ROM && mkdir PUZZLE/PUZZLE.ROM && echo 1 > PUZZLE/PUZZLE.ROM/save\n"
                                 "fi\n"
                                 "exec ./rage-real \"$@\"\n");
    QFile::setPermissions(g.emu("Rage.exe"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    PromptRecorder messages;
    GameLauncher launcher(g.state, messages.prompts());

    EXPECT_TRUE(startAndWait(launcher, g.request()));
    EXPECT_TRUE(messages.warnings.isEmpty()) << messages.joinedWarnings().toStdString();
    // sub/B.ROM was removed as usual. The folder and its save stay although the name is that of an
    // extracted file.
    EXPECT_EQ(treeOf(g.staging), (QStringList{"PUZZLE.ROM", "PUZZLE.ROM/save"}));

    // Without this the report of the first run could be taken for one of the second.
    QFile::remove(g.reportPath());
    EXPECT_TRUE(startAndWait(launcher, g.request()));
    ASSERT_EQ(messages.warnings.size(), 1);
    EXPECT_EQ(messages.warnings[0], "1 entry of Puzzle.zip was not extracted:\n"
                                    "PUZZLE.ROM: a folder of that name stands where the file belongs");
    // The game still started, with the rest of its files.
    EXPECT_TRUE(g.report().entries.contains("PUZZLE/sub/B.ROM")) << g.report().entries.join(' ').toStdString();
    EXPECT_EQ(treeOf(g.staging), (QStringList{"PUZZLE.ROM", "PUZZLE.ROM/save"}));
}

TEST(GameLauncher, ASecondStartDuringTheWaitIsRefusedAndTheFirstStillCleansUp)
{
    Game g;
    const QString release = g.root.path() + "release";
    g.control({{"MARQUEE_STANDIN_WAIT_FILE", release}});
    PromptRecorder messages;
    GameLauncher launcher(g.state, messages.prompts());
    int starts = 0;
    QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] {
        ++starts;
        // The window stays live during the run: start again meanwhile.
        launcher.startGame(g.request());
        // Folder mode stages nothing, but it is held back by the running emulator all the same.
        launcher.startGame(g.request(1));
        // Written after both tries, so the emulator is still running while they are made. A try
        // that got through would raise starts to 2.
        g.root.write("release", "");
    });
    EXPECT_TRUE(startAndWait(launcher, g.request()));
    EXPECT_EQ(starts, 1);
    // Each is asked whether to stop the running emulator; the answer is no.
    EXPECT_TRUE(messages.warnings.isEmpty()) << messages.joinedWarnings().toStdString();
    ASSERT_EQ(messages.questions.size(), 2);
    EXPECT_TRUE(messages.questions[0].contains("still running PUZZLE"));
    EXPECT_TRUE(messages.questions[0].contains("Stop it now?"));
    EXPECT_TRUE(treeOf(g.staging).isEmpty());
    g.expectClean("after a refused second start");
}

#ifdef Q_OS_LINUX
// An emulator of an earlier, killed run still holds its staging: the next
// start asks, stops it (it ignores the terminate signal) and goes on; unless
// the program ends while it is being stopped.
TEST(GameLauncher, TheEmulatorOfAnEarlierRunCanBeStoppedAndTheNewGameStarts)
{
    // stop is the answer to the question; programEndsMeanwhile ends the launcher while the
    // emulator is still being stopped. The new game may run in the second case alone, but the old
    // files must be gone in the third as well.
    struct Case
    {
        const char* what;
        bool stop;
        bool programEndsMeanwhile;
    };
    for (const Case& c : {Case{"left running", false, false}, Case{"stopped", true, false},
                          Case{"stopped as the program ends", true, true}}) {
        SCOPED_TRACE(c.what);
        const bool stop = c.stop;
        Game g;
        // The earlier run staged the game and started its emulator, then was killed.
        const QString recordPath = StagingRecord::pathFor(g.state);
        // The steps of an archive-mode start are done by hand in their order: open the record,
        // extract under it, note the listing, write the listing, start the emulator, and add its
        // process number.
        StagingRecord earlier;
        ASSERT_TRUE(earlier.begin(recordPath, g.staging, g.emu("Tmp.txt")));
        const UnZipResult staged = Modulo2::UnZip(g.roms("Puzzle.zip"), g.staging, earlier);
        ASSERT_TRUE(staged.ok()) << staged.message().toStdString();
        // The listing is noted in the record before it is written, so a program killed between the
        // two leaves no listing that its record does not know of.
        ASSERT_TRUE(earlier.markListed());
        ASSERT_TRUE(writeListingFile(g.emu("Tmp.txt"), staged.listing).ok());
        QProcess hung;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MARQUEE_STANDIN_IGNORE_TERM", "1");
        env.insert("MARQUEE_STANDIN_SLEEP_MS", "60000");
        env.insert("MARQUEE_STANDIN_REPORT", g.root.path() + "hung.report");
        hung.setProcessEnvironment(env);
        hung.start(QStringLiteral(MARQUEE_STANDIN_PATH), {});
        ASSERT_TRUE(hung.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(g.root.path() + "hung.report"); }, 20000));
        ASSERT_TRUE(earlier.setProcessId(hung.processId()));
        QFile recordFile(recordPath);
        ASSERT_TRUE(recordFile.open(QIODevice::ReadOnly));
        // The record is read while it is held, discarded, and written back byte for byte. What
        // remains is a file on disk that no running program holds, with the number of a process
        // that is still alive.
        const QByteArray record = recordFile.readAll();
        recordFile.close();
        earlier.discard(); // no longer held by anyone, as a killed program leaves it
        ASSERT_TRUE(recordFile.open(QIODevice::WriteOnly));
        recordFile.write(record);
        recordFile.close();

        PromptRecorder prompts;
        prompts.answer = stop;
        GameLauncher launcher(g.state, prompts.prompts());
        launcher.setStopGraceMs(200);
        // Not startAndWait: the test has to act between the question and the end of the start.
        launcher.startGame(g.request());
        if (c.programEndsMeanwhile) {
            // The emulator ignores the terminate signal and has 200 ms of grace, so right after
            // startGame() the stop is still going on and the new game has not been staged.
            EXPECT_EQ(launcher.phase(), GameLauncher::Phase::Preparing);
            launcher.endForShutdown();
        }
        EXPECT_TRUE(waitForStartOver(launcher));

        ASSERT_EQ(prompts.questions.size(), 1) << prompts.joinedWarnings().toStdString();
        EXPECT_TRUE(prompts.questions[0].contains("started earlier is still running"))
            << prompts.questions[0].toStdString();
        EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.joinedWarnings().toStdString();
        // Works out as false for "left running", true for "stopped" and false for "stopped as the
        // program ends".
        EXPECT_EQ(g.report().found, stop && !c.programEndsMeanwhile);
        if (stop) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return hung.state() == QProcess::NotRunning; }, 5000));
            // QProcess reports a crash exit for a process ended by a signal. As the terminate
            // signal is ignored, this shows that the stronger kill came after the grace.
            EXPECT_EQ(hung.exitStatus(), QProcess::CrashExit);
            EXPECT_TRUE(treeOf(g.staging).isEmpty());
            g.expectClean("after stopping the earlier emulator");
        } else {
            EXPECT_EQ(hung.state(), QProcess::Running);
            EXPECT_TRUE(QFileInfo::exists(g.staging + "PUZZLE.ROM")) << "the earlier run's files wait for it";
            hung.kill();
            // Waiting also reaps the process. Recovery removes the earlier files only when the
            // emulator named in the record is gone.
            hung.waitForFinished();
            EXPECT_TRUE(recoverInterruptedStaging(g.state));
        }
    }
}
#endif


TEST(LaunchLog, OneLineForEachStartAndEndWithWhatTheCleanUpDid)
{
    struct Case
    {
        const char* what;
        std::function<void(Game&)> setUp;
        std::int16_t mode;
        // A function rather than a list, because the lines name folders that exist once the row's
        // game has been set up.
        std::function<QStringList(const Game&)> expected;
    };
    const auto emu = [](const Game& g) { return QDir::toNativeSeparators(g.state.PathEmu); };
    const std::vector<Case> cases = {
        {"an ordinary run", [](Game&) {}, 0,
         [&](const Game& g) {
             return QStringList{
                 "start \"Rage.exe puzzle -d384x256 -a\" in " + emu(g) + ": 2 files staged in " + emu(g) + "PUZZLE/",
                 "end \"Rage.exe puzzle -d384x256 -a\": exit status 0; 2 files removed"};
         }},
        {"an emulator that fails", [](Game& g) { g.control({{"MARQUEE_STANDIN_EXIT_CODE", "7"}}); }, 0,
         [&](const Game& g) {
             return QStringList{
                 "start \"Rage.exe puzzle -d384x256 -a\" in " + emu(g) + ": 2 files staged in " + emu(g) + "PUZZLE/",
                 "end \"Rage.exe puzzle -d384x256 -a\": exit status 7; 2 files removed"};
         }},
        {"a file that cannot be removed",
         // While the emulator runs, an extracted file becomes a folder of the emulator's.
         [](Game& g) { g.control({{"MARQUEE_STANDIN_WAIT_FILE", g.root.path() + "release"}}); }, 0,
         [&](const Game& g) {
             // Of the two staged files one is removed. PUZZLE.ROM is a folder by then, so it is
             // named as left behind and not counted.
             return QStringList{
                 "start \"Rage.exe puzzle -d384x256 -a\" in " + emu(g) + ": 2 files staged in " + emu(g) + "PUZZLE/",
                 "end \"Rage.exe puzzle -d384x256 -a\": exit status 0; 1 file removed; could not remove "
                     + emu(g) + "PUZZLE/PUZZLE.ROM"};
         }},
        {"an emulator that cannot start",
         [](Game& g) {
             QFile::remove(g.emu("Rage.exe"));
             g.root.write("emu/Rage.exe", "\x7f" "ELF garbage");
             QFile::setPermissions(g.emu("Rage.exe"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         },
         0,
         [&](const Game& g) {
             // The process may have been made before its program failed to load.
             return QStringList{
                 "start \"Rage.exe puzzle -d384x256 -a\" in " + emu(g) + ": 2 files staged in " + emu(g) + "PUZZLE/",
                 "end \"Rage.exe puzzle -d384x256 -a\": could not be started (*); 2 files removed"};
         }},
        {"folder mode", [](Game& g) { g.control({{"MARQUEE_STANDIN_SLEEP_MS", "200"}}); }, 1,
         [&](const Game& g) {
             return QStringList{"start \"Rage.exe \"folder game\" -d384x256 -a\" in " + emu(g) + ": not waited for"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        c.setUp(g);
        FileNameResolver::shared().clear();
        PromptRecorder prompts;
        GameLauncher launcher(g.state, prompts.prompts());
        QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] {
            // The handler is connected in all rows; the name of the release file in the control
            // file picks out the one row that needs it.
            if (!g.root.read("emu/Rage.control").contains("release"))
                return; // the emulator that waits is the one whose file is swapped
            // The swap has to be finished before the release file is written: the emulator ends on
            // that file, and the clean-up begins right after.
            QFile::remove(g.staging + "PUZZLE.ROM");
            QDir().mkdir(g.staging + "PUZZLE.ROM");
            g.root.write("release", "");
        });
        LaunchLogLines log;
        EXPECT_TRUE(startAndWait(launcher, g.request(c.mode)));
        QStringList expected = c.expected(g);
        // "*" stands for the system's own words.
        if (expected.size() == 2 && expected[1].contains('*') && log.collected.size() == 1)
            expected.removeFirst();
        ASSERT_EQ(log.collected.size(), expected.size()) << log.collected.join('\n').toStdString();
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QString& line = log.collected[i];
            const qsizetype star = expected[i].indexOf('*');
            if (star < 0) {
                EXPECT_EQ(line, expected[i]);
            } else {
                // The text before and after the star must match and what lies between is free:
                // "could not be started (" on the left, "); 2 files removed" on the right.
                EXPECT_TRUE(line.startsWith(expected[i].left(star)) && line.endsWith(expected[i].mid(star + 1)))
                    << line.toStdString();
            }
        }
        if (c.mode == 1)
            QTest::qWait(400); // let the detached stand-in end before its folder goes
        // Takes away the folder that the swap left in the staging place, which the clean-up does
        // not touch.
        QDir(g.staging).removeRecursively();
    }
}

TEST(LaunchLog, ControlCharactersAreWrittenAsEscapes)
{
    // Characters up to 1f and from 7f to 9f become \x and two lower-case digits; a0 is the first
    // above them that stays. A carriage return and a line feed are written separately, as
    // \x0d\x0a. Backslashes are left alone, so a path that happens to hold \x41 reads the same
    // before and after. The zero character is made from a QChar, since a literal would end at it.
    const std::vector<std::pair<QString, QString>> cases = {
        {"PUZZLE", "PUZZLE"},
        {"", ""},
        {QString::fromUtf8("CAF\xc3\x89 \xe2\x82\xac"), QString::fromUtf8("CAF\xc3\x89 \xe2\x82\xac")},
        {"C:\\EMU\\x41", "C:\\EMU\\x41"},
        {"a\nb", "a\\x0ab"},
        {"a\r\nb", "a\\x0d\\x0ab"},
        {"\x1b[2J\x1b]0;pwned\x07", "\\x1b[2J\\x1b]0;pwned\\x07"},
        {QString(QChar(0)) + "nul", "\\x00nul"},
        {"tab\there", "tab\\x09here"},
        {"del\x7f", "del\\x7f"},
        {QString(QChar(0x85)) + "next line", "\\x85next line"},
        {QString(QChar(0x9b)) + "2J", "\\x9b2J"},
        {QString(QChar(0x9f)), "\\x9f"},
        {QString(QChar(0xa0)), QString(QChar(0xa0))},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(escapedForLog(text), expected);
    }
}

TEST(LaunchLog, ANameWithControlCharactersStaysOnItsOwnLines)
{
    // A name that would clear the screen, set the terminal's title and
    // forge an end line if written as it is.
    const QString evil = QStringLiteral("Evil\x1b[2J\x1b]0;pwned\x07\nFAKE end line");
    // Expects one line for each given beginning, so a line feed that got through, and with it a
    // forged line, would change the count or show up as a control character.
    const auto expectHarmless = [](const QStringList& lines, const QStringList& starts) {
        ASSERT_EQ(lines.size(), starts.size()) << lines.join('|').toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            EXPECT_TRUE(line.startsWith(starts[i])) << line.toStdString();
            // This Unicode category takes in the controls below 20, 7f, and those from 80 to 9f.
            EXPECT_FALSE(std::any_of(line.begin(), line.end(),
                                     [](QChar c) { return c.category() == QChar::Other_Control; }))
                << line.toStdString();
            // The search stops before the J of "[2J", because the command line puts the name in
            // lower case and the log then holds "[2j".
            EXPECT_TRUE(line.contains("\\x1b[2") && line.contains("\\x07\\x0a")) << line.toStdString();
        }
    };
    {
        SCOPED_TRACE("archive mode");
        Collection c;
        // The list shows names in upper case, and the staging folder made next must bear that same
        // name.
        const QString game = evil.toUpper();
        c.root.makeFolder("emu/" + game);
        makeArchive(c.roms(evil + ".zip"), {{"EVIL.ROM", "rom"}});
        FileNameResolver::shared().clear();
        PromptRecorder prompts;
        GameLauncher launcher(c.state, prompts.prompts());
        LaunchRequest r;
        r.selectedIndex = 0;
        r.listGame = game;
        LaunchLogLines log;
        EXPECT_TRUE(startAndWait(launcher, r));
        EXPECT_TRUE(c.report().found) << "the game was started";
        expectHarmless(log.collected, {"start ", "end "});
    }
    {
        SCOPED_TRACE("folder mode");
        Game g;
        g.control({{"MARQUEE_STANDIN_SLEEP_MS", "200"}});
        PromptRecorder prompts;
        GameLauncher launcher(g.state, prompts.prompts());
        LaunchRequest r = g.request(Modulo1::kFolderMode);
        r.folderGame = evil;
        LaunchLogLines log;
        EXPECT_TRUE(startAndWait(launcher, r));
        // One line and no end line: a game started in folder mode is not waited for.
        expectHarmless(log.collected, {"start "});
        QTest::qWait(400); // let the detached stand-in end before its folder goes
    }
}

#ifdef Q_OS_LINUX
// Run in a child process by KilledWait.TheNextStartRemovesWhatTheKilledProgramStaged.
TEST(KilledWait, Child)
{
    const QString root = qEnvironmentVariable("MARQUEE_KILLED_WAIT_ROOT");
    // In an ordinary run of all tests the variable is not set and this test steps aside; it would
    // otherwise wait for a kill that never comes.
    if (root.isEmpty())
        GTEST_SKIP() << "run by the parent test";
    Modulo1::State state;
    // Points at the folders that the parent test made, so that what this process stages is still
    // there for the parent after the kill.
    state.AppDir = root + "app/";
    state.PathEmu = root + "emu/";
    state.PathZipRom = root + "roms/";
    GameLauncher launcher(state, LaunchPrompts{});
    LaunchRequest r;
    r.selectedIndex = 0;
    r.listGame = "PUZZLE";
    EXPECT_TRUE(startAndWait(launcher, r)); // waits until the parent kills this process
}

TEST(KilledWait, TheNextStartRemovesWhatTheKilledProgramStaged)
{
    Game g;
    const QString release = g.root.path() + "release";
    g.control({{"MARQUEE_STANDIN_WAIT_FILE", release}});
    // The stand-in outlives its killed parent: adopt it so it can be reaped.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MARQUEE_KILLED_WAIT_ROOT", g.root.path());
    child.setProcessEnvironment(env);
    // Runs this same test program again, limited to the one test above, because the killed program
    // must be a real process with a wait of its own.
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--gtest_filter=KilledWait.Child"});
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setWorkingDirectory(g.root.path());
    child.start();
    // Killed only once the record names the emulator's process, as it does
    // right after the start.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Read afresh at each look: there is no record at first, and later one that has no
            // process number yet. Killing the child in that state would leave a record that cannot
            // tell that the emulator still runs.
            const auto record = StagingRecord::read(StagingRecord::pathFor(g.state));
            return g.report().found && record && record->processId > 0;
        },
        30000));
    const qint64 emulatorPid = g.report().pid;
    // On Unix this sends the kill signal, which a program cannot catch, so none of the child's own
    // clean-up runs.
    child.kill();
    ASSERT_TRUE(child.waitForFinished());

    // Killed mid-wait: its staging is still on disk, and the emulator runs.
    EXPECT_TRUE(QFileInfo::exists(g.staging + "PUZZLE.ROM"));
    EXPECT_TRUE(QFileInfo::exists(g.emu("Tmp.txt")));
    // Recovery must refuse while the recorded emulator is alive: it returns false and leaves the
    // files the emulator may still be using.
    EXPECT_FALSE(recoverInterruptedStaging(g.state));
    EXPECT_TRUE(QFileInfo::exists(g.staging + "PUZZLE.ROM"));

    g.root.write("release", "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Modulo2::processIsRunning(emulatorPid); }, 30000));
    EXPECT_TRUE(recoverInterruptedStaging(g.state));
    waitpid(static_cast<pid_t>(emulatorPid), nullptr, 0);
    // Undoes the adoption setting, which would otherwise hold for the tests that follow in this
    // process.
    prctl(PR_SET_CHILD_SUBREAPER, 0);

    EXPECT_TRUE(treeOf(g.staging).isEmpty());
    g.expectClean("after the restart");
}
#endif
