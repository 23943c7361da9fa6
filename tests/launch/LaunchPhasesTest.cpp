// The archive-mode start as it goes through its phases on signals: startGame
// returns at once, a second start in each phase is refused without starting
// anything twice, EXIT and the system's end in each phase, the clean-up once
// however the run ends, and a launcher destroyed in the middle of a start.
#include "LaunchFixtures.h"
#include "launch/GameLauncher.h"
#include "platform/FileNameResolver.h"
#include "platform/ProcessProbe.h"
#include "support/PromptRecorder.h"
#include "support/StartOver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using Phase = GameLauncher::Phase;

// The game's archive made big enough that its extraction is still under way
// after a few events: thousands of small files.
void makeBigArchive(Game& g, int files = 8000)
{
    std::vector<ArchiveEntry> entries;
    entries.reserve(std::size_t(files));
    // Each name is unique and the files spread over at most 50 folders: i = 123 gives d23/F123.ROM
    // holding "123", and 8000 files put 160 in each folder.
    for (int i = 0; i < files; ++i)
        entries.push_back({QStringLiteral("d%1/F%2.ROM").arg(i % 50).arg(i), QByteArray::number(i)});
    makeArchive(g.roms("Puzzle.zip"), entries);
    // expectClean compares the archive with these bytes, so they must be read again after the
    // archive is replaced; the ones kept by Game's constructor belong to the old two-file archive.
    g.archiveBytes = g.root.read("roms/Puzzle.zip");
    // The resolver is shared by the whole process, so it is emptied once the files have changed,
    // as Game's constructor does.
    FileNameResolver::shared().clear();
}

// Starts the game and returns once the launcher is in `phase`: at once for
// the extraction, once the emulator runs for the run.
bool startAndReach(GameLauncher& launcher, const Game& g, Phase phase)
{
    // No event is handled between this call and the phase check, so an accepted start must still
    // be extracting here, even with a tiny archive. Any other phase means the start was not taken
    // up.
    launcher.startGame(g.request());
    if (launcher.phase() != Phase::Extracting)
        return false;
    // For Extracting this returns without running the event loop, so the caller acts before any
    // queued signal arrives. For Running it handles events for up to 30 seconds and gives false if
    // the phase is not reached.
    return phase == Phase::Extracting
        || QTest::qWaitFor([&] { return launcher.phase() == phase; }, 30000);
}

// Counts log lines by their first word. Callers pass the word with its trailing space, "start " or
// "end ", so that a longer word beginning the same way is not counted.
qsizetype linesStarting(const QStringList& lines, const char* start)
{
    return std::count_if(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(start); });
}

// Tells just two phases apart: whatever is not Extracting is called running, so a case with a
// further phase needs a name here first.
const char* phaseName(Phase phase)
{
    return phase == Phase::Extracting ? "extracting" : "running";
}

} // namespace

// Holds the first start in a known phase, makes a second one on top of it, then lets the first
// finish. The counts at the end show that the first start ran to its normal end and the second
// added nothing.
TEST(LaunchPhases, ASecondStartInEachPhaseIsRefusedAndNothingStartsTwice)
{
    struct Case
    {
        Phase phase;
        std::int16_t secondMode;
        int questions; // a running emulator is offered to be stopped; the answer is no
    };
    const std::vector<Case> cases = {
        {Phase::Extracting, Modulo1::kArchiveMode, 0},
        {Phase::Extracting, Modulo1::kFolderMode, 0},
        {Phase::Running, Modulo1::kArchiveMode, 1},
        {Phase::Running, Modulo1::kFolderMode, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(phaseName(c.phase)) + (c.secondMode == Modulo1::kFolderMode ? ", folder" : ""));
        Game g;
        g.control({{"MARQUEE_STANDIN_WAIT_FILE", g.root.path() + "release"}});
        PromptRecorder messages;
        LaunchLogLines log;
        GameLauncher launcher(g.state, messages.prompts());
        int started = 0;
        QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] { ++started; });
        // Watches both starts: it must still be empty after the refusal and hold one signal at the
        // end, so an end announced for the second start would show either way.
        QSignalSpy over(&launcher, &GameLauncher::startOver);

        ASSERT_TRUE(startAndReach(launcher, g, c.phase));
        launcher.startGame(g.request(c.secondMode));
        EXPECT_EQ(launcher.phase(), c.phase) << "the second start changed the first one's phase";
        EXPECT_EQ(messages.questions.size(), c.questions);
        // The text is looked at only where a question is expected, because questions[0] does not
        // exist in the extracting cases.
        if (c.questions > 0) {
            EXPECT_TRUE(messages.questions[0].contains("still running PUZZLE")) << messages.questions[0].toStdString();
        }
        EXPECT_TRUE(messages.warnings.empty()) << messages.joinedWarnings().toStdString();
        EXPECT_TRUE(over.isEmpty()) << "the refused start is not the end of the first";

        g.root.write("release", "");
        ASSERT_TRUE(waitForStartOver(launcher));
        EXPECT_EQ(started, 1);
        // The log is a second witness beside the signal count: a start that was logged but sent no
        // emulatorStarted would be caught here.
        EXPECT_EQ(linesStarting(log.collected, "start "), 1) << log.collected.join('\n').toStdString();
        EXPECT_EQ(over.size(), 1);
        EXPECT_TRUE(treeOf(g.staging).isEmpty());
        g.expectClean("after the refused second start");
    }
}

// Each case ends a start from outside, by EXIT or by the system, and expects the same result: one
// end, no files left and no message box.
TEST(LaunchPhases, ExitAndTheSystemsEndInEachPhaseEndTheStartAndLeaveNothingStaged)
{
    struct Case
    {
        Phase phase;
        bool systemEnd; // else EXIT, answered with stop
        int files;
    };
    // With 8000 files the stop arrives in the middle of the extraction, with 2 it arrives after
    // the thread has finished its work. The running cases need no big archive, since their
    // extraction is over before the stop.
    const std::vector<Case> cases = {
        {Phase::Extracting, false, 8000},
        {Phase::Extracting, true, 8000},
        {Phase::Extracting, false, 2},
        {Phase::Extracting, true, 2},
        {Phase::Running, false, 2},
        {Phase::Running, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(phaseName(c.phase)) + (c.systemEnd ? ", the system's end" : ", EXIT") + ", "
                     + std::to_string(c.files) + " files");
        Game g;
        makeBigArchive(g, c.files);
        // An emulator that waits for ever and ignores the terminate signal.
        g.control({{"MARQUEE_STANDIN_WAIT_FILE", g.root.path() + "never"}, {"MARQUEE_STANDIN_IGNORE_TERM", "1"}});
        PromptRecorder messages;
        messages.answer = true; // stop the extraction and close
        messages.choice = 0;    // stop the emulator and close
        LaunchLogLines log;
        GameLauncher launcher(g.state, messages.prompts());
        launcher.setStopGraceMs(200);
        int started = 0;
        QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] { ++started; });

        ASSERT_TRUE(startAndReach(launcher, g, c.phase));
        // A small archive's thread is done by now, but its end is not yet
        // delivered: the cancel comes too late, and the start must see it.
        if (c.phase == Phase::Extracting && c.files < 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Up to here the small-archive cases have slept without handling events, so the finished
        // extraction is still unknown to the launcher when either call is made.
        if (c.systemEnd)
            launcher.endForShutdown();
        else
            EXPECT_TRUE(launcher.canExit());
        // EXIT asks one question in both phases, while the system's end asks none, as nobody may
        // be there to answer.
        EXPECT_EQ(messages.questions.size(), c.systemEnd ? 0 : 1);
        EXPECT_TRUE(launcher.leaveRequested());
        ASSERT_TRUE(waitForStartOver(launcher, 30000));

        EXPECT_EQ(started, c.phase == Phase::Running ? 1 : 0) << "an extraction stopped by EXIT starts nothing";
        if (c.phase == Phase::Running) {
            // One line for the start and one for the end. This has to be an ASSERT, because the
            // next check reads the second line.
            ASSERT_EQ(log.collected.size(), 2) << log.collected.join('\n').toStdString();
            EXPECT_TRUE(log.collected[1].contains("stopped from MARQUEE")) << log.collected[1].toStdString();
        }
        // The window is gone or going: no box about the stop.
        EXPECT_TRUE(messages.warnings.empty()) << messages.joinedWarnings().toStdString();
        EXPECT_TRUE(treeOf(g.staging).isEmpty());
        g.expectClean("after the end");
        if (c.systemEnd) {
            launcher.startGame(g.request());
            EXPECT_TRUE(launcher.isIdle()) << "no start is made once the program ends";
        }
    }
}

// With no start under way canExit agrees without a question. It is called before endForShutdown,
// which lasts: the start after it leaves the launcher idle, shows nothing and runs no emulator.
TEST(LaunchPhases, IdleExitAsksNothingAndAfterTheSystemsEndNothingStarts)
{
    Game g;
    PromptRecorder messages;
    GameLauncher launcher(g.state, messages.prompts());
    EXPECT_TRUE(launcher.canExit());
    launcher.endForShutdown();
    launcher.startGame(g.request());
    EXPECT_TRUE(launcher.isIdle());
    EXPECT_TRUE(messages.questions.empty());
    EXPECT_TRUE(messages.warnings.empty());
    EXPECT_FALSE(g.report().found);
}

TEST(LaunchPhases, TheCleanUpRunsOnceHoweverTheRunEnds)
{
    struct Case
    {
        const char* what;
        std::function<void(Game&)> setUp;
        bool stopFromSecondStart;
        int cleanedSignals; // stagingCleaned: not after a start that failed
        int warnings;
    };
    const std::vector<Case> cases = {
        {"an ordinary end", [](Game&) {}, false, 1, 0},
        {"an emulator that ends with an error", [](Game& g) { g.control({{"MARQUEE_STANDIN_EXIT_CODE", "3"}}); },
         false, 1, 0},
        {"an emulator that cannot start",
         [](Game& g) {
             QFile::remove(g.emu("Rage.exe"));
             // The literal is split because a hex escape takes in every hex digit after it: in
             // "\x7fELF" the E would become part of the number.
             g.root.write("emu/Rage.exe", "\x7f" "ELF garbage");
             // The execute permission is set so that the start fails on the file's content and not
             // merely on a missing permission.
             QFile::setPermissions(g.emu("Rage.exe"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         },
         false, 0, 1},
        {"an emulator stopped from the second start's question",
         [](Game& g) {
             g.control({{"MARQUEE_STANDIN_WAIT_FILE", g.root.path() + "never"}, {"MARQUEE_STANDIN_IGNORE_TERM", "1"}});
         },
         true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        c.setUp(g);
        // This comes after setUp, which may have replaced the emulator's file.
        FileNameResolver::shared().clear();
        PromptRecorder messages;
        // Only the last case asks a question; there this answer agrees to stop the running
        // emulator.
        messages.answer = true;
        LaunchLogLines log;
        GameLauncher launcher(g.state, messages.prompts());
        launcher.setStopGraceMs(200);
        QSignalSpy over(&launcher, &GameLauncher::startOver);
        QSignalSpy cleaned(&launcher, &GameLauncher::stagingCleaned);
        // The second start is made from inside the first one's emulatorStarted signal, so its
        // question comes while the emulator runs. Agreeing ends the first run, and the single
        // startOver below shows that no second run follows.
        if (c.stopFromSecondStart)
            QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] { launcher.startGame(g.request()); });

        ASSERT_TRUE(startAndWait(launcher, g.request()));
        // Whatever else the end's signals bring comes now.
        QTest::qWait(300);

        // Checked after the extra wait, so that a second end or clean-up set off by a late signal
        // would be counted too.
        EXPECT_EQ(over.size(), 1);
        EXPECT_EQ(cleaned.size(), c.cleanedSignals);
        // The start that failed also has its end line, although it sends no stagingCleaned.
        EXPECT_EQ(linesStarting(log.collected, "end "), 1) << log.collected.join('\n').toStdString();
        EXPECT_EQ(messages.warnings.size(), c.warnings) << messages.joinedWarnings().toStdString();
        EXPECT_TRUE(treeOf(g.staging).isEmpty());
        g.expectClean(c.what);
    }
}

TEST(LaunchPhases, ALauncherDestroyedInTheMiddleOfAStartLeavesNothingStagedOrRunning)
{
    for (const Phase phase : {Phase::Extracting, Phase::Running}) {
        SCOPED_TRACE(phaseName(phase));
        Game g;
        makeBigArchive(g, phase == Phase::Extracting ? 8000 : 2);
        g.control({{"MARQUEE_STANDIN_WAIT_FILE", g.root.path() + "never"}, {"MARQUEE_STANDIN_IGNORE_TERM", "1"}});
        PromptRecorder messages;
        // Held by pointer so that the test picks the moment of destruction, while the game's
        // folders and the recorder live on for the checks.
        auto launcher = std::make_unique<GameLauncher>(g.state, messages.prompts());
        // Stays 0 as long as no emulator has started, which is what the extracting case expects at
        // the end.
        qint64 emulator = 0;
        bool extracting = false;
        QObject::connect(launcher.get(), &GameLauncher::emulatorStarted, [&](qint64 pid) { emulator = pid; });
        // True strictly between nothing and everything, so a report of 0 or of 1 does not count as
        // the middle.
        QObject::connect(launcher.get(), &GameLauncher::extractionProgressed,
                         [&](double fraction) { extracting = fraction > 0 && fraction < 1; });

        ASSERT_TRUE(startAndReach(*launcher, g, phase));
        if (phase == Phase::Extracting) {
            // Part of the archive is on disk when the program ends.
            ASSERT_TRUE(QTest::qWaitFor([&] { return extracting; }, 30000));
            // The wait above handled events, so the extraction might have ended meanwhile; this
            // makes sure the destructor meets it unfinished.
            ASSERT_EQ(launcher->phase(), Phase::Extracting);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return g.report().found; }, 20000));
        }
        // No events are handled between this and the checks, so the destructor itself must have
        // stopped the work and removed the files before it returns.
        launcher.reset();

        // At most five names are printed, as a failure could leave thousands.
        EXPECT_TRUE(treeOf(g.staging).isEmpty()) << treeOf(g.staging).mid(0, 5).join(' ').toStdString();
        g.expectClean("after the launcher's end");
        EXPECT_TRUE(messages.warnings.empty()) << messages.joinedWarnings().toStdString();
        if (phase == Phase::Running) {
            // Makes sure a real process id was received before it is probed; with 0 the next check
            // would prove nothing.
            ASSERT_GT(emulator, 0);
            EXPECT_FALSE(Modulo2::processIsRunning(emulator)) << "the emulator outlived its launcher";
        } else {
            EXPECT_EQ(emulator, 0);
        }
    }
}
