// The game list at scale: 40,000 archives, listed and shown by the main window,
// against the bare work of listing the folder into a list widget; and the
// name resolver's lookups in a folder of that size.
#include "browser/Form_Main.h"
#include "browser/GameNames.h"
#include "platform/FileNameResolver.h"
#include "platform/PathRules.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kGames = 40000;

struct Collection
{
    QTemporaryDir root;
    Modulo1::State state;

    Collection()
    {
        state.AppDir = Modulo2::withTrailingSeparator(root.path());
        state.PathZipRom = state.AppDir + "roms/";
        state.PathEmu = state.AppDir;
        state.PathScreenShot = state.AppDir + "shots/";
        QDir().mkpath(state.PathZipRom);
        QDir().mkpath(state.PathScreenShot);
        for (int i = 0; i < kGames; ++i) {
            QFile file(state.PathZipRom + QStringLiteral("Game%1.zip").arg(i, 5, 10, QLatin1Char('0')));
            file.open(QIODevice::WriteOnly);
        }
    }
};

Collection& collection()
{
    static Collection shared;
    return shared;
}

// Baseline: list the folder and fill a list widget, nothing else.
void BM_ListFolderIntoListWidget(benchmark::State& state)
{
    Collection& c = collection();
    for (auto _ : state) {
        QListWidget list;
        QDir dir(c.state.PathZipRom);
        dir.setNameFilters({QStringLiteral("*.zip")});
        list.addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
        list.setCurrentRow(0);
        benchmark::DoNotOptimize(list.count());
    }
}
BENCHMARK(BM_ListFolderIntoListWidget)->Unit(benchmark::kMillisecond);

// The main window from creation to the first game shown.
void BM_MainWindowToFirstGame(benchmark::State& state)
{
    Collection& c = collection();
    for (auto _ : state) {
        Form_Main window(c.state);
        benchmark::DoNotOptimize(window.findChild<QListWidget*>("ListGame")->count());
    }
}
BENCHMARK(BM_MainWindowToFirstGame)->Unit(benchmark::kMillisecond);

void BM_ListArchiveFiles(benchmark::State& state)
{
    Collection& c = collection();
    for (auto _ : state)
        benchmark::DoNotOptimize(Modulo1::listArchiveFiles(c.state.PathZipRom).size());
}
BENCHMARK(BM_ListArchiveFiles)->Unit(benchmark::kMillisecond);

// A built upper-case name whose file exists in another case: the resolver's slow path.
void BM_ResolveOtherCaseIn40000(benchmark::State& state)
{
    Collection& c = collection();
    int i = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("GAME%1.ZIP").arg(i++ % kGames, 5, 10, QLatin1Char('0'));
        benchmark::DoNotOptimize(Modulo2::resolvePath(c.state.PathZipRom, name));
    }
}
BENCHMARK(BM_ResolveOtherCaseIn40000)->Unit(benchmark::kMicrosecond);

// A name that matches nothing (a game without a screenshot).
void BM_ResolveMissingIn40000(benchmark::State& state)
{
    Collection& c = collection();
    for (auto _ : state)
        benchmark::DoNotOptimize(Modulo2::resolvePath(c.state.PathZipRom, QStringLiteral("NOSUCHGAME.BMP")));
}
BENCHMARK(BM_ResolveMissingIn40000)->Unit(benchmark::kMicrosecond);

} // namespace
