// The settings file at scale: a file of 40,000 game sections of eight keys.
// A read of one key from the unchanged (cached) file is compared with a read
// that parses the file in full; then one key written, the eight option reads
// that showing a game needs, and the first-run batch of 40,000 sections.
#include "settings/IniCache.h"
#include "settings/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kGames = 40000;
const char* const kKeys[] = {"ScanLines", "NoSound", "FM", "Joystick", "Sync", "Frame", "Rotate", "VideoMode"};

QString gameName(int i) { return QStringLiteral("GAME%1").arg(i, 5, 10, QLatin1Char('0')); }

std::vector<std::pair<QString, QString>> gameEntries()
{
    std::vector<std::pair<QString, QString>> entries;
    for (const char* key : kKeys)
        entries.emplace_back(QString::fromLatin1(key), QStringLiteral("0"));
    return entries;
}

// The first-run form: the initial file, then every game's section in one batch.
bool writeCollection(const QString& file)
{
    if (!Modulo1::WriteInitialIni(file, "/emu/", "/roms/", "/shots/"))
        return false;
    IniBatch batch(file);
    const auto entries = gameEntries();
    for (int i = 0; i < kGames; ++i)
        batch.writeSection(gameName(i), entries);
    return batch.commit().ok();
}

struct Collection
{
    QTemporaryDir root;
    QString file = root.path() + "/RAGE.INI";
    Collection() { writeCollection(file); }
};

Collection& collection()
{
    static Collection c;
    return c;
}

void BM_ReadIniCached(benchmark::State& state)
{
    const QString& file = collection().file;
    const QString section = gameName(kGames / 2);
    Modulo1::ReadIni(section, "Sync", file);
    for (auto _ : state)
        benchmark::DoNotOptimize(Modulo1::ReadIni(section, "Sync", file));
}
BENCHMARK(BM_ReadIniCached);

void BM_ReadIniFullParse(benchmark::State& state)
{
    const QString& file = collection().file;
    const QString section = gameName(kGames / 2);
    for (auto _ : state) {
        IniCache::instance().clear();
        benchmark::DoNotOptimize(Modulo1::ReadIni(section, "Sync", file));
    }
    state.counters["file_bytes"] = double(QFile(file).size());
}
BENCHMARK(BM_ReadIniFullParse)->Unit(benchmark::kMillisecond);

// Showing a game reads its eight option keys.
void BM_ReadEightOptionKeysCached(benchmark::State& state)
{
    const QString& file = collection().file;
    const QString section = gameName(kGames - 1);
    for (auto _ : state) {
        for (const char* key : kKeys)
            benchmark::DoNotOptimize(Modulo1::ReadIni(section, QString::fromLatin1(key), file));
    }
}
BENCHMARK(BM_ReadEightOptionKeysCached);

void BM_WriteIniOneKey(benchmark::State& state)
{
    const QString& file = collection().file;
    const QString section = gameName(kGames / 3);
    int value = 0;
    for (auto _ : state)
        Modulo1::WriteIni(section, "Frame", QString::number(++value % 2), file);
}
BENCHMARK(BM_WriteIniOneKey)->Unit(benchmark::kMillisecond);

void BM_BatchOf40000Sections(benchmark::State& state)
{
    QTemporaryDir root;
    const QString file = root.path() + "/RAGE.INI";
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(file);
        IniCache::instance().clear();
        state.ResumeTiming();
        if (!writeCollection(file))
            state.SkipWithError("the batch was not written");
    }
}
BENCHMARK(BM_BatchOf40000Sections)->Unit(benchmark::kMillisecond);

} // namespace
