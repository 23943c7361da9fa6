// The settings file at scale: a file of 40,000 game sections of eight keys.
// A read of one key from the unchanged (cached) file is compared with a read
// that parses the file in full; the parse alone, in the three encodings,
// against one plain scan of the bytes; one game's save against the floor of
// any durable replacement of the same bytes; the eight option reads that
// showing a game needs, and the first-run batch of 40,000 sections.
#include "browser/GameOptions.h"
#include "settings/IniCache.h"
#include "settings/IniDocument.h"
#include "settings/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
    if (!WriteInitialIni(file, "/emu/", "/roms/", "/shots/"))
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

QByteArray fileBytes()
{
    QFile in(collection().file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Heap bytes in use, where the C library tells.
qint64 heapInUse()
{
#if defined(__GLIBC__)
    return qint64(mallinfo2().uordblks);
#else
    return 0;
#endif
}

// The parse of the file's bytes already in memory, and what the parsed file
// holds: the document's own count and the heap's growth, per file byte.
void parseBench(benchmark::State& state, const QByteArray& bytes)
{
    for (auto _ : state) {
        // A block of the file's own size, as a file read from the disk is.
        QByteArray copy(bytes.constData(), bytes.size());
        IniDocument document(std::move(copy));
        benchmark::DoNotOptimize(document.isUsable());
    }
    const qint64 before = heapInUse();
    auto document = std::make_unique<IniDocument>(QByteArray(bytes.constData(), bytes.size()));
    const qint64 grown = heapInUse() - before;
    state.counters["file_bytes"] = double(bytes.size());
    state.counters["held_per_file_byte"] = double(document->memoryUsage()) / double(bytes.size());
    state.counters["heap_per_file_byte"] = double(grown) / double(bytes.size());
    state.counters["usable"] = document->isUsable() ? 1 : 0;
}

void BM_Parse40000Sections(benchmark::State& state) { parseBench(state, fileBytes()); }
BENCHMARK(BM_Parse40000Sections)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same file with an accented letter in every section name: valid UTF-8
// that is not ASCII, so the UTF-8 check runs on every section line.
void BM_Parse40000SectionsUtf8(benchmark::State& state)
{
    QByteArray bytes = fileBytes();
    bytes.replace("[GAME", "[G\xC3\x89ME");
    parseBench(state, bytes);
}
BENCHMARK(BM_Parse40000SectionsUtf8)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same in the 8-bit code page (0xC9 alone is no UTF-8).
void BM_Parse40000SectionsAnsi(benchmark::State& state)
{
    QByteArray bytes = fileBytes();
    bytes.replace("[GAME", "[G\xC9ME");
    parseBench(state, bytes);
}
BENCHMARK(BM_Parse40000SectionsAnsi)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Baseline: one pass over the bytes that counts the line feeds.
void BM_ScanLineEndsBaseline(benchmark::State& state)
{
    const QByteArray bytes = fileBytes();
    for (auto _ : state) {
        qsizetype lines = 0;
        for (const char* p = bytes.constData(), *end = p + bytes.size();
             (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) != nullptr; ++p)
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ScanLineEndsBaseline)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One game's save: its eight keys, a changed value every time, in a
// 40,000-section file of these bytes (synced and renamed over the old file).
void saveOneGameBench(benchmark::State& state, const QByteArray& bytes)
{
    QTemporaryDir root;
    const QString file = root.path() + "/RAGE.INI";
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        state.SkipWithError("the file was not written");
    out.close();
    int i = 0;
    for (auto _ : state) {
        const QString v = QString::number(++i % 2);
        const auto saved = Modulo1::SaveOptionsGame(gameName(kGames / 2), {v, v, v, v, v, v, v, v}, file);
        if (saved.status() != IniWriteResult::Status::Done)
            state.SkipWithError("the save did not write");
    }
    state.counters["file_bytes"] = double(QFile(file).size());
}

void BM_SaveOneGameIn40000(benchmark::State& state) { saveOneGameBench(state, fileBytes()); }
BENCHMARK(BM_SaveOneGameIn40000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same in a file written on Windows: the last game's name in its 8-bit
// code page, so the file is no UTF-8 and stays 8-bit when saved.
void BM_SaveOneGameIn40000Ansi(benchmark::State& state)
{
    QByteArray bytes = fileBytes();
    bytes.replace("[" + gameName(kGames - 1).toLatin1() + "]", "[G\xC9ME]");
    saveOneGameBench(state, bytes);
}
BENCHMARK(BM_SaveOneGameIn40000Ansi)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

#if defined(Q_OS_UNIX)
// Baseline: the floor of any durable replacement of the same bytes: one
// write to a new temporary file, a sync, a rename.
void BM_DurableReplaceBaseline(benchmark::State& state)
{
    QTemporaryDir root;
    const QByteArray file = QFile::encodeName(root.path() + "/RAGE.INI");
    const QByteArray temporary = QFile::encodeName(root.path() + "/RAGE.INI.tmp");
    QByteArray bytes = fileBytes();
    int i = 0;
    for (auto _ : state) {
        bytes[bytes.size() - 3] = char('0' + (++i % 2));
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool ok = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size()
            && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!ok || ::rename(temporary.constData(), file.constData()) != 0)
            state.SkipWithError("the replacement failed");
    }
}
BENCHMARK(BM_DurableReplaceBaseline)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
#endif

} // namespace
