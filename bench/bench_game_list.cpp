// The folders at scale: 40,000 archives and 40,000 screenshots. The archive
// list, the screenshots folder's case-insensitive index and the folder list
// of that folder, each beside a raw read of the same directory; and the name
// resolver's lookups. (Start-up as a whole is measured from outside, as a
// process, in bench_start_up.)
#include "GameCollection.h"
#include "browser/GameNames.h"
#include "platform/FileNameResolver.h"
#include "widgets/FolderList.h"

#include <QDir>
#include <QFile>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <string>
#include <vector>

namespace {

constexpr int kGames = 40000;

// The archives and, as many, lower-case screenshots "gameNNNNN.jpg".
struct Collection : GameCollection
{
    Collection()
        : GameCollection(kGames)
    {
        addNumberedFiles(state.PathScreenShot, "game%1.jpg", kGames);
    }
};

// The least a program can do to learn a folder's names: readdir() into a
// vector of byte strings, unsorted, nothing decoded.
std::vector<std::string> rawDirectoryRead(const QString& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

Collection& collection()
{
    static Collection shared;
    return shared;
}

// The listing of the minimal program of bench_start_up: QDir into a list
// widget (compare BM_ListArchiveFiles).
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

// Baseline of the three below: the raw read of the screenshots folder (the
// archives folder holds as many entries).
void BM_RawDirectoryRead(benchmark::State& state)
{
    Collection& c = collection();
    for (auto _ : state)
        benchmark::DoNotOptimize(rawDirectoryRead(c.state.PathScreenShot).size());
}
BENCHMARK(BM_RawDirectoryRead)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The first lookup of a name without an exact-case file builds the folder's
// case-insensitive index, as showing the first game does at start-up.
void BM_BuildScreenshotIndex(benchmark::State& state)
{
    Collection& c = collection();
    for (auto _ : state) {
        state.PauseTiming();
        FileNameResolver::shared().clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(Modulo2::resolvePath(c.state.PathScreenShot, QStringLiteral("GAME00000.BMP")));
    }
    FileNameResolver::shared().clear();
}
BENCHMARK(BM_BuildScreenshotIndex)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The main window's folder list opened on the screenshots folder, the current
// folder at start-up.
void BM_FolderListOfScreenshots(benchmark::State& state)
{
    Collection& c = collection();
    FolderList list;
    list.setPath(c.state.PathScreenShot);
    for (auto _ : state)
        benchmark::DoNotOptimize(list.refresh());
}
BENCHMARK(BM_FolderListOfScreenshots)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_ListArchiveFiles(benchmark::State& state)
{
    Collection& c = collection();
    for (auto _ : state)
        benchmark::DoNotOptimize(listArchiveFiles(c.state.PathZipRom).size());
}
BENCHMARK(BM_ListArchiveFiles)->Unit(benchmark::kMillisecond);

// A built upper-case name whose file exists in another case: the resolver's
// slow path, on an index already built.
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
