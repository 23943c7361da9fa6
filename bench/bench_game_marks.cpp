// The game list's marks at scale: 40,000 archives, the main window created,
// shown and its list painted once (the entries that cannot start are greyed
// right after that first paint), against a list widget filled and painted;
// the marking itself; and showing the next game with the marks on.
#include "browser/Form_Main.h"
#include "platform/FileNameResolver.h"
#include "platform/PathRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kGames = 40000;

struct Collection
{
    QTemporaryDir root;
    Modulo1::State state;

    // With `stagingFolders`, the emulator folder holds a staging folder for
    // every other game, named in lower case, so that each lookup of a game's
    // folder misses the exact name and goes through the name index.
    explicit Collection(bool stagingFolders = false)
    {
        state.AppDir = withTrailingSeparator(root.path());
        state.PathZipRom = state.AppDir + "roms/";
        state.PathEmu = state.AppDir;
        state.PathScreenShot = state.AppDir + "shots/";
        QDir().mkpath(state.PathZipRom);
        QDir().mkpath(state.PathScreenShot);
        for (int i = 0; i < kGames; ++i) {
            QFile file(state.PathZipRom + QStringLiteral("Game%1.zip").arg(i, 5, 10, QLatin1Char('0')));
            file.open(QIODevice::WriteOnly);
        }
        if (stagingFolders) {
            state.PathEmu = state.AppDir + "emu/";
            for (int i = 0; i < kGames; i += 2)
                QDir().mkpath(state.PathEmu + QStringLiteral("game%1").arg(i, 5, 10, QLatin1Char('0')));
        }
    }
};

Collection& collection()
{
    static Collection shared;
    return shared;
}

Collection& collectionWithStagingFolders()
{
    static Collection shared(true);
    return shared;
}

// The window shown and its game list painted once, as a user first sees it.
void paintFirstGame(Form_Main& window)
{
    window.show();
    auto* list = window.findChild<QListWidget*>("ListGame");
    benchmark::DoNotOptimize(list->viewport()->grab().width());
}

// Baseline for the painted window: the list widget filled and painted once.
void BM_ListFolderIntoListWidgetPainted(benchmark::State& state)
{
    Collection& c = collection();
    for (auto _ : state) {
        QListWidget list;
        list.resize(316, 132);
        list.setUniformItemSizes(true);
        QDir dir(c.state.PathZipRom);
        dir.setNameFilters({QStringLiteral("*.zip")});
        list.addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
        list.setCurrentRow(0);
        list.show();
        benchmark::DoNotOptimize(list.viewport()->grab().width());
    }
}
BENCHMARK(BM_ListFolderIntoListWidgetPainted)->Unit(benchmark::kMillisecond);

// Created, shown and painted. The entries that cannot start are marked right
// after this first paint (BM_MarkVisibleGames).
void mainWindowPainted(benchmark::State& state, Collection& c)
{
    for (auto _ : state) {
        FileNameResolver::shared().clear();
        Form_Main window(c.state);
        paintFirstGame(window);
    }
}

// No game has a staging folder (the emulator folder holds two other folders).
void BM_MainWindowPaintedNoStagingFolders(benchmark::State& state)
{
    mainWindowPainted(state, collection());
}
BENCHMARK(BM_MainWindowPaintedNoStagingFolders)->Unit(benchmark::kMillisecond);

// Every other game has one, in another letter case.
void BM_MainWindowPainted20000StagingFolders(benchmark::State& state)
{
    mainWindowPainted(state, collectionWithStagingFolders());
}
BENCHMARK(BM_MainWindowPainted20000StagingFolders)->Unit(benchmark::kMillisecond);

// Marking the visible entries after the first paint, with 20,000 staging
// folders in another letter case: the first check indexes the emulator
// folder's 20,000 names.
void BM_MarkVisibleGames(benchmark::State& state)
{
    Collection& c = collectionWithStagingFolders();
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
    Collection& c = collectionWithStagingFolders();
    Form_Main window(c.state);
    paintFirstGame(window);
    QCoreApplication::processEvents(); // the marks are on from here
    auto* list = window.findChild<QListWidget*>("ListGame");
    int row = 0;
    for (auto _ : state) {
        list->setCurrentRow(++row % 8);
        benchmark::DoNotOptimize(list->viewport()->grab().width());
    }
}
BENCHMARK(BM_ShowNextGamePainted)->Unit(benchmark::kMicrosecond);

} // namespace
