// A long extraction runs beside the window: the window repaints and shows
// its progress, PLAY, the mode switch and the dialog buttons are locked,
// Cancel and EXIT stop it and undo the staging, and damaged or empty archives
// stop the start with a box that says why.
#include "LaunchFixtures.h"
#include "RawZip.h"
#include "browser/Form_Main.h"
#include "launch/GameLauncher.h"
#include "launch/StagingRecord.h"
#include "launch/ZipDirectory.h"
#include "platform/FileNameResolver.h"
#include "platform/MessageBox.h"
#include "support/MessageBoxPrompts.h"
#include "support/MessageRecorder.h"
#include "support/StartOver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QProgressBar>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A collection whose single archive, Puzzle.zip, holds as many small files as asked for, with the
// staging folder of PUZZLE already made. The tests pick the number of files so that a cancel or an
// EXIT arrives while the extraction is still under way.
struct BigGame : Collection
{
    QString staging = root.makeFolder("emu/PUZZLE");

    explicit BigGame(int files)
    {
        std::vector<ArchiveEntry> entries;
        entries.reserve(std::size_t(files));
        // Entry i goes to folder i % 50 and holds its own number as text: entry 123 is
        // d23/F123.ROM with the bytes "123". The full number in the name keeps the entries apart.
        for (int i = 0; i < files; ++i)
            entries.push_back({QStringLiteral("d%1/F%2.ROM").arg(i % 50).arg(i), QByteArray::number(i)});
        makeArchive(roms("Puzzle.zip"), entries);
        // The resolver is shared by the whole process, so it is cleared once the archive is on
        // disk and before a launcher looks for it.
        FileNameResolver::shared().clear();
    }

    LaunchRequest request() const
    {
        LaunchRequest r;
        r.selectedIndex = 0;
        r.listGame = "PUZZLE";
        return r;
    }

    void expectNothingLeft(const char* what) const
    {
        EXPECT_TRUE(treeOf(staging).isEmpty()) << what;
        EXPECT_FALSE(QFileInfo::exists(emu("Tmp.txt"))) << what;
        EXPECT_FALSE(QFileInfo::exists(StagingRecord::pathFor(state))) << what;
        EXPECT_FALSE(report().found) << what;
    }
};

// Counts the paints of a widget.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget; true would swallow it, and the watched window
        // would neither paint nor react.
        return false;
    }
};

} // namespace

TEST(Extraction, CancelStopsALongExtractionAndUndoesTheStaging)
{
    BigGame g(8000);
    MessageRecorder messages;
    GameLauncher launcher(g.state, messageBoxPrompts());
    std::vector<double> seen;
    bool onWindowThread = true;
    // The connection names no receiver object, so Qt calls the lambda on the thread that emits the
    // signal. That is what lets it tell whether progress is reported from the window's thread.
    QObject::connect(&launcher, &GameLauncher::extractionProgressed, [&](double fraction) {
        // One report from another thread makes this false for good, whatever the later ones say.
        onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
        seen.push_back(fraction);
        // Waiting for a fraction above 0 means that something was already extracted, so the undo
        // has files to remove. The second condition keeps out a report that comes when no
        // extraction runs.
        if (fraction > 0 && launcher.isExtracting())
            launcher.cancelExtraction();
    });
    EXPECT_TRUE(startAndWait(launcher, g.request()));

    EXPECT_FALSE(launcher.isExtracting());
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(onWindowThread);
    EXPECT_LT(seen.back(), 1.0) << "the extraction ran to its end before the cancel";
    // A cancel is the user's own wish, not a failure, so it ends without a box.
    EXPECT_TRUE(messages.shown.empty());
    g.expectNothingLeft("after the cancel");
}

TEST(Extraction, TheWindowRepaintsShowsProgressAndLocksItsStartsDuring30000Entries)
{
    BigGame g(30000);
    MessageRecorder messages;
    Form_Main window(g.state);
    window.show();
    // A window that is not yet exposed gets no paints, and the count below would then say nothing
    // about the extraction.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    GameLauncher& launcher = *window.launcher();
    auto* play = window.findChild<QAbstractButton*>("Button_Run");
    const std::vector<QWidget*> locked = {play, window.findChild<QWidget*>("Button_Set"),
                                          window.findChild<QWidget*>("Button_Image"),
                                          window.findChild<QWidget*>("Option_Zip(0)"),
                                          window.findChild<QWidget*>("Option_Zip(1)")};
    PaintCounter counter;
    window.installEventFilter(&counter);
    int paintsAtStart = 0;
    int lockedSeen = 0;
    std::vector<int> barValues;
    // Paints are counted from here, so those of showing the window do not help the test to pass.
    QObject::connect(&launcher, &GameLauncher::extractionStarted, [&] { paintsAtStart = counter.paints; });
    QObject::connect(&launcher, &GameLauncher::extractionProgressed, [&] {
        // update() merely asks for a paint; it is delivered when the event loop gets its turn. An
        // extraction that held up the loop would therefore leave the counter where it was.
        window.update();
        // Counts a report when all five controls are disabled at the same moment; a control that
        // was not found counts as not locked.
        if (std::all_of(locked.begin(), locked.end(), [](QWidget* w) { return w && !w->isEnabled(); }))
            ++lockedSeen;
        auto* box = window.findChild<QDialog*>("ExtractionProgress");
        if (box && box->isVisible() && launcher.isExtracting()) {
            barValues.push_back(box->findChild<QProgressBar*>()->value());
            // A second PLAY or Enter meanwhile is not answered.
            window.Button_Run_Click();
        }
    });
    int paintsAtEnd = 0;
    QObject::connect(&launcher, &GameLauncher::extractionFinished, [&] { paintsAtEnd = counter.paints; });

    play->click();
    ASSERT_TRUE(waitForStartOver(*window.launcher()));

    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(g.report().found);
    EXPECT_GT(paintsAtEnd - paintsAtStart, 3) << "the window did not repaint during the extraction";
    EXPECT_GT(lockedSeen, 0);
    ASSERT_FALSE(barValues.empty()) << "no progress box was shown";
    EXPECT_LT(barValues.front(), barValues.back());
    EXPECT_GT(barValues.back(), 0);
    // The lock has to be lifted again after the run, or the user could not start another game.
    for (QWidget* control : locked)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_FALSE(window.findChild<QDialog*>("ExtractionProgress")->isVisible());
    EXPECT_TRUE(treeOf(g.staging).isEmpty());
}

TEST(Extraction, ExitDuringAnExtractionAsksAndAYesStopsItAndCloses)
{
    BigGame g(8000);
    MessageRecorder messages;
    Form_Main window(g.state);
    window.show();
    GameLauncher& launcher = *window.launcher();
    QuestionRecorder asked;
    QStringList& questions = asked.questions;
    bool& answer = asked.answer;
    bool visibleAfterNo = false;
    QObject::connect(&launcher, &GameLauncher::extractionProgressed, [&](double fraction) {
        // Two questions are all this test wants: the guard leaves out reports before the first
        // progress, reports after the stop, and those that follow the yes.
        if (fraction <= 0 || !launcher.isExtracting() || questions.size() >= 2)
            return;
        // The first EXIT is answered with no and must leave the window open with the extraction
        // running; the second, answered with yes, stops the extraction and closes the window.
        window.Button_Exit_Click();
        visibleAfterNo = window.isVisible();
        answer = true;
        window.Button_Exit_Click();
    });
    window.findChild<QAbstractButton*>("Button_Run")->click();
    ASSERT_TRUE(waitForStartOver(*window.launcher()));

    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].contains("extracting PUZZLE")) << questions[0].toStdString();
    EXPECT_TRUE(visibleAfterNo);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.shown.empty());
    g.expectNothingLeft("after EXIT during the extraction");
}

TEST(Extraction, ArchivesThatCannotBeStagedStopTheStartWithABox)
{
    struct Case
    {
        const char* what;
        QByteArray archive;
        QStringList said;
    };
    const QByteArray data(5000, 'd');
    // The true checksum of the data. The damaged entry claims this value plus 1, so its stream
    // unpacks well and the fault shows when the sums are compared. A.ROM before it is sound, which
    // gives the undo a file to remove.
    const std::uint32_t crc = zipCrc32(data.constData(), std::size_t(data.size()));
    const std::vector<Case> cases = {
        {"damaged entry",
         rawZip({{.name = "A.ROM", .data = "a"}, {.name = "B.ROM", .data = data, .deflate = true, .crc = crc + 1}}),
         {"Puzzle.zip is damaged: B.ROM does not match its checksum.", "The extracted files were removed and nothing was started."}},
        {"empty file", {}, {"Puzzle.zip is empty", "nothing was started"}},
        {"only refused entries", rawZip({{.name = "../up.rom", .data = "x"}}),
         {"holds no file that could be extracted", "This entry was not extracted:\n../up.rom: "}},
    };
    for (const Case& c : cases) {
        BigGame g(0);
        // Replaces the archive without entries that BigGame(0) made, under the same name.
        g.root.write("roms/Puzzle.zip", c.archive);
        MessageRecorder messages;
        GameLauncher launcher(g.state, messageBoxPrompts());
        EXPECT_TRUE(startAndWait(launcher, g.request()));
        ASSERT_EQ(messages.shown.size(), 1u) << c.what;
        EXPECT_EQ(messages.shown[0].title, "!!WARNING!!") << c.what;
        for (const QString& words : c.said)
            EXPECT_TRUE(messages.shown[0].text.contains(words)) << c.what << ": " << messages.shown[0].text.toStdString();
        g.expectNothingLeft(c.what);
    }
}

TEST(Extraction, EntriesLeftOutOfAGameThatStartsAreCountedAndNamed)
{
    BigGame g(0);
    // GAME.ROM and game.rom differ in case alone and count as one file: the first is staged, the
    // second is named as its duplicate. The third name holds an escape character, which the box
    // must show as \x1b instead of passing it on.
    g.root.write("roms/Puzzle.zip", rawZip({{.name = "GAME.ROM", .data = "1"},
                                            {.name = "game.rom", .data = "2"},
                                            {.name = "esc\x1b[2J.rom", .data = "3"}}));
    MessageRecorder messages;
    GameLauncher launcher(g.state, messageBoxPrompts());
    EXPECT_TRUE(startAndWait(launcher, g.request()));
    // Both kinds of left-out entries share one box, with a count for each kind.
    ASSERT_EQ(messages.shown.size(), 1u);
    const QString text = messages.shown[0].text;
    EXPECT_TRUE(text.contains("1 entry of Puzzle.zip was not extracted:\nesc\\x1b[2J.rom: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("1 entry of Puzzle.zip was not extracted, since an earlier entry has the same name"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("game.rom (the same file as GAME.ROM)")) << text.toStdString();
    EXPECT_TRUE(g.report().found);
}
