// The game list's marks at scale: 40,000 archives, the main window created,
// shown and its list painted once (the entries that cannot start are greyed
// right after that first paint), against a list widget filled and painted;
// the time from the window's show to its first frame on the screen with half
// the staging folders missing, against every one there; the marking itself;
// and showing the next game with the marks on. Run it on an X server
// (run-bench.sh starts Xvfb where it can): there a window is painted before
// it is mapped, and only there does work put after a paint that nobody saw
// delay the first frame.
#include "GameCollection.h"
#include "browser/Form_Main.h"
#include "platform/FileNameResolver.h"
#include "platform/PathRules.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kGames = 40000;

GameCollection& collection()
{
    static GameCollection shared(kGames);
    return shared;
}

// The shared collection's archives and screenshots with an emulator folder of
// its own. The cases compared read the very same archives folder: a folder of
// 40,000 names made afresh reads faster or slower by some milliseconds from
// one making to the next, which would swamp what the staging folders change.
struct StagedCollection
{
    enum class Staging { EveryOtherInLowerCase, All };

    // EveryOtherInLowerCase: the emulator folder holds a staging folder for
    // every other game, named in lower case, so that each lookup of a game's
    // folder misses the exact name and goes through the name index. All:
    // every game's folder, named as the game.
    explicit StagedCollection(Staging staging) : state(collection().state)
    {
        state.PathEmu = withTrailingSeparator(emulatorRoot.path()) + "emu/";
        const bool all = staging == Staging::All;
        for (int i = 0; i < kGames; i += all ? 1 : 2)
            QDir().mkpath(state.PathEmu + QString::fromLatin1(all ? "GAME%1" : "game%1").arg(i, 5, 10, QLatin1Char('0')));
    }

    QTemporaryDir emulatorRoot;
    Modulo1::State state;
};

StagedCollection& collectionWithStagingFolders()
{
    static StagedCollection shared(StagedCollection::Staging::EveryOtherInLowerCase);
    return shared;
}

StagedCollection& collectionWithAllStagingFolders()
{
    static StagedCollection shared(StagedCollection::Staging::All);
    return shared;
}

// Notes the first paint of the game list that the window system shows: one
// while its window is exposed.
class ExposedPaint : public QObject
{
public:
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window()->windowHandle()
            && widget->window()->windowHandle()->isExposed())
            seen = true;
        return false;
    }
};

// The window shown and its game list painted once on the screen, as a user
// first sees it, through the event loop: the milliseconds from show() to the
// start of that paint.
double paintFirstGame(Form_Main& window)
{
    auto* viewport = window.findChild<QListWidget*>("ListGame")->viewport();
    ExposedPaint exposed;
    viewport->installEventFilter(&exposed);
    QElapsedTimer clock;
    clock.start();
    window.show();
    while (!exposed.seen && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    viewport->removeEventFilter(&exposed);
    return ms;
}

// Baseline for the painted window: the list widget filled, shown and painted
// once on the screen, as the window is.
void BM_ListFolderIntoListWidgetPainted(benchmark::State& state)
{
    GameCollection& c = collection();
    for (auto _ : state) {
        QListWidget list;
        list.resize(316, 132);
        list.setUniformItemSizes(true);
        QDir dir(c.state.PathZipRom);
        dir.setNameFilters({QStringLiteral("*.zip")});
        list.addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
        list.setCurrentRow(0);
        ExposedPaint exposed;
        list.viewport()->installEventFilter(&exposed);
        QElapsedTimer clock;
        clock.start();
        list.show();
        while (!exposed.seen && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        list.viewport()->removeEventFilter(&exposed);
    }
}
BENCHMARK(BM_ListFolderIntoListWidgetPainted)->Unit(benchmark::kMillisecond);

// Created, shown and painted. The entries that cannot start are marked right
// after this first paint (BM_MarkVisibleGames). The counter is the time from
// the show to the first frame on the screen.
void mainWindowPainted(benchmark::State& state, Modulo1::State& collectionState)
{
    std::vector<double> showToFrame;
    for (auto _ : state) {
        FileNameResolver::shared().clear();
        Form_Main window(collectionState);
        showToFrame.push_back(paintFirstGame(window));
    }
    std::sort(showToFrame.begin(), showToFrame.end());
    state.counters["show_to_frame_ms"] = showToFrame.empty() ? 0 : showToFrame[showToFrame.size() / 2];
}

// No game has a staging folder (the emulator folder holds two other folders).
void BM_MainWindowPaintedNoStagingFolders(benchmark::State& state)
{
    mainWindowPainted(state, collection().state);
}
BENCHMARK(BM_MainWindowPaintedNoStagingFolders)->Unit(benchmark::kMillisecond);

// Every other game has one, in another letter case.
void BM_MainWindowPainted20000StagingFolders(benchmark::State& state)
{
    mainWindowPainted(state, collectionWithStagingFolders().state);
}
BENCHMARK(BM_MainWindowPainted20000StagingFolders)->Unit(benchmark::kMillisecond);

// Every game has its staging folder, named as the game: no name index.
void BM_MainWindowPaintedAllStagingFolders(benchmark::State& state)
{
    mainWindowPainted(state, collectionWithAllStagingFolders().state);
}
BENCHMARK(BM_MainWindowPaintedAllStagingFolders)->Unit(benchmark::kMillisecond);

// From the show to the first frame on the screen alone, half the staging
// folders missing against all of them there: the marks must not come in
// between (the gap within 2 ms of the all-present case). One show per
// repetition, so that the shows of the two cases take turns in random order
// (run-bench.sh interleaves repetitions) and the figure is their median, not
// a mean that one slow show can move.
void showToFirstFrame(benchmark::State& state, Modulo1::State& collectionState)
{
    for (auto _ : state) {
        FileNameResolver::shared().clear();
        Form_Main window(collectionState);
        state.SetIterationTime(paintFirstGame(window) / 1000);
    }
}

void BM_ShowToFirstFrameHalfStagingFoldersMissing(benchmark::State& state)
{
    showToFirstFrame(state, collectionWithStagingFolders().state);
}
BENCHMARK(BM_ShowToFirstFrameHalfStagingFoldersMissing)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_ShowToFirstFrameAllStagingFolders(benchmark::State& state)
{
    showToFirstFrame(state, collectionWithAllStagingFolders().state);
}
BENCHMARK(BM_ShowToFirstFrameAllStagingFolders)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true);

// Marking the visible entries after the first paint, with 20,000 staging
// folders in another letter case: the first check indexes the emulator
// folder's 20,000 names.
void BM_MarkVisibleGames(benchmark::State& state)
{
    StagedCollection& c = collectionWithStagingFolders();
    Form_Main window(c.state);
    paintFirstGame(window);
    for (auto _ : state) {
        FileNameResolver::shared().clear();
        for (int row = 0; row < 12; ++row)
            benchmark::DoNotOptimize(window.cannotStartReason(row));
        state.PauseTiming();
        window.Form_Load(); // forgets the rows' marks
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MarkVisibleGames)->Unit(benchmark::kMillisecond);

// Showing the next game of the list and painting the list again, marks included.
void BM_ShowNextGamePainted(benchmark::State& state)
{
    StagedCollection& c = collectionWithStagingFolders();
    Form_Main window(c.state);
    paintFirstGame(window);
    QCoreApplication::processEvents(); // the marks are on from here
    auto* list = window.findChild<QListWidget*>("ListGame");
    int row = 0;
    for (auto _ : state) {
        list->setCurrentRow(++row % 8);
        list->viewport()->repaint();
    }
}
BENCHMARK(BM_ShowNextGamePainted)->Unit(benchmark::kMicrosecond);

} // namespace
