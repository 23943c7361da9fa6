// The launch's costs: extracting a 50 MB archive of 200 files into an empty
// staging folder (beside bsdtar and unzip on the same archive), the same for
// an archive of 20,000 tiny files (beside the same tools, in interleaved
// rounds), removing the files again after a sync (beside rm), and the program's processor time while an emulator runs for
// ten seconds.
#include "launch/ExtractionJob.h"
#include "launch/GameLauncher.h"
#include "launch/StagingCleanup.h"
#include "launch/StagingRecord.h"
#include "launch/UnZip.h"
#include "platform/FileNameResolver.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 200;
// The division leaves no remainder: 52428800 bytes over 200 files is 262144 bytes, or 256 KiB, for
// each file.
constexpr qsizetype kFileSize = 50 * 1024 * 1024 / kFiles;

// A ROM-like file: half noise, half repeated patterns, so deflate has work.
QByteArray romData(int seed)
{
    // The bytes start undefined, which is fine only because the loop below writes every one of
    // them.
    QByteArray data(kFileSize, Qt::Uninitialized);
    // This is a xorshift generator, which stays at zero once its state is zero, so the start value
    // must not be zero. Adding the file's number gives each file its own noise, while repeated
    // runs still build the same data.
    quint32 state = 2463534242u + static_cast<quint32>(seed);
    for (qsizetype i = 0; i < data.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Blocks of 4096 bytes alternate: even blocks hold the pattern, odd blocks the noise. The
        // pattern's characters move up by one with each 64 KiB, so at i = 65536, in block 16, 'R'
        // is stored as 'S'. A 256 KiB file therefore holds four variants of the pattern.
        data[i] = (i / 4096) % 2 ? char(state) : char("ROMDATA!"[i % 8] + (i / 65536));
    }
    return data;
}

// Writes a zip archive of `count` files named and filled by the two functions.
void writeZip(const QString& path, int count, const std::function<QString(int)>& nameOf,
              const std::function<QByteArray(int)>& dataOf)
{
    // The deleters free the writer, and below it each entry, at the end of their scopes.
    std::unique_ptr<struct archive, int (*)(struct archive*)> writer(archive_write_new(), archive_write_free);
    archive_write_set_format_zip(writer.get());
    archive_write_open_filename(writer.get(), QFile::encodeName(path).constData());
    for (int i = 0; i < count; ++i) {
        const QByteArray data = dataOf(i);
        std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)> entry(archive_entry_new(),
                                                                                     archive_entry_free);
        archive_entry_set_pathname(entry.get(), nameOf(i).toUtf8().constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        // The size belongs to the entry's header, so it is set before the header is written and
        // must match the number of bytes written after it.
        archive_entry_set_size(entry.get(), data.size());
        archive_write_header(writer.get(), entry.get());
        archive_write_data(writer.get(), data.constData(), static_cast<size_t>(data.size()));
    }
    // Closing writes the zip's central directory, the index by which readers find the entries, so
    // it has to follow the last entry.
    archive_write_close(writer.get());
}

struct Fixture
{
    QTemporaryDir dir;
    QString root = dir.path() + '/';
    QString archive = root + "BIG.zip";

    Fixture()
    {
        writeZip(
            archive, kFiles, [](int i) { return QStringLiteral("BIG%1.ROM").arg(i); }, romData);
    }

    // An empty staging folder.
    QString freshStaging()
    {
        const QString staging = root + "emu/BIG/";
        // The benchmarks on this fixture share one staging path, so files left by the previous
        // iteration or benchmark have to go first.
        QDir(staging).removeRecursively();
        QDir().mkpath(staging);
        // The resolver is shared by the whole process and outlives the folder just removed.
        // Clearing it here keeps one iteration's state out of the next.
        FileNameResolver::shared().clear();
        return staging;
    }

    // Extracts with our UnZip and returns the staging record.
    StagingRecord::Contents extract(const QString& staging)
    {
        StagingRecord stagingRecord;
        stagingRecord.begin(root + ".marquee-staging", staging, root + "emu/Tmp.txt");
        const UnZipResult result = Modulo2::UnZip(archive, staging, stagingRecord);
        if (!result.ok() || result.filesWritten != kFiles)
            qFatal("extraction failed: %s", qPrintable(result.message()));
        return *StagingRecord::read(stagingRecord.path());
    }
};

// The archive is built on the first call and kept until the program ends. Benchmarks call this
// before their loop, so building it is never part of a measured time.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Puts the files of `folder` on the disk and out of the page cache, as a
// clean-up after a sync or a long emulator run finds them: the file system
// synced once, then every file's cached pages given back. (Dropping the whole
// machine's caches would reach other programs' files; this reaches only ours.)
void settleOnDisk(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    const int folderFd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    ::syncfs(folderFd);
    if (DIR* dir = ::fdopendir(::dup(folderFd))) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_type != DT_REG)
                continue;
            const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd >= 0) {
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                ::close(fd);
            }
        }
        ::closedir(dir);
    }
    ::close(folderFd);
}

// execute() returns only when the tool has ended, so the tool's own process start counts in the
// measured time. A tool that crashes or cannot be started gives a negative code and is reported as
// failed too.
void runTool(benchmark::State& state, const QString& tool, const QStringList& arguments)
{
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        state.SkipWithError("tool not installed");
        return;
    }
    if (QProcess::execute(tool, arguments) != 0)
        state.SkipWithError("tool failed");
}

void BM_UnZip(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        const QString staging = f.freshStaging();
        state.ResumeTiming();
        benchmark::DoNotOptimize(f.extract(staging));
    }
}
// Wall-clock time is used because the tools compared with this work in child processes, whose
// processor time would not show up in this process's figure.
BENCHMARK(BM_UnZip)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The same extraction as the window runs it: on a thread of its own, with
// this thread's event loop reporting progress meanwhile.
void BM_UnZipOnItsOwnThread(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        const QString staging = f.freshStaging();
        StagingRecord stagingRecord;
        stagingRecord.begin(f.root + ".marquee-staging", staging, f.root + "emu/Tmp.txt");
        state.ResumeTiming();
        ExtractionJob job(f.archive, staging, stagingRecord);
        UnZipResult result;
        QEventLoop loop;
        QObject::connect(&job, &ExtractionJob::finished, &loop, [&](const UnZipResult& ended) {
            result = ended;
            loop.quit();
        });
        job.start();
        loop.exec();
        if (!result.ok() || result.filesWritten != kFiles)
            state.SkipWithError("extraction failed");
    }
}
BENCHMARK(BM_UnZipOnItsOwnThread)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// An archive of `files` tiny files for one folder.
struct TinyFiles
{
    QTemporaryDir dir;
    QString root = dir.path() + '/';
    QString archive = root + "MANY.zip";

    explicit TinyFiles(int files)
    {
        writeZip(
            archive, files, [](int i) { return QStringLiteral("T%1.ROM").arg(i); },
            [](int) { return QByteArray("data"); });
    }
    // The shared resolver is left alone here because only the bsdtar benchmark uses this method;
    // runs of our UnZip go through beginEmptyStaging().
    QString freshStaging() const
    {
        const QString staging = root + "emu/MANY/";
        QDir(staging).removeRecursively();
        QDir().mkpath(staging);
        return staging;
    }
    static void countPerFile(benchmark::State& state, int files)
    {
        // The two flags turn the count into time per file: elapsed time divided by files times
        // iterations. With 8000 files and 0.4 s an iteration, that is 0.00005 s, which the console
        // shows with a micro prefix as 50u.
        state.counters["us_per_file"] = benchmark::Counter(
            static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
};

// Makes root/emu/<game>/ an empty staging folder and begins `stagingRecord` on it.
QString beginEmptyStaging(const QString& root, const QString& game, StagingRecord& stagingRecord)
{
    const QString staging = root + "emu/" + game + '/';
    QDir(staging).removeRecursively();
    QDir().mkpath(staging);
    FileNameResolver::shared().clear();
    stagingRecord.begin(root + ".marquee-staging", staging, root + "emu/Tmp.txt");
    return staging;
}

// An outside extraction tool, for the baselines.
enum class Tool { Bsdtar, Unzip };

// Times `tool` extracting `source`'s archive, each time into a fresh staging
// folder made untimed (source: the Fixture or TinyFiles).
template <class Source>
void extractWithTool(benchmark::State& state, Source& source, Tool tool)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString staging = source.freshStaging();
        state.ResumeTiming();
        if (tool == Tool::Bsdtar)
            runTool(state, "bsdtar", {"-xf", source.archive, "-C", staging});
        else
            runTool(state, "unzip", {"-o", "-qq", source.archive, "-d", staging});
    }
}

// Many tiny files in one folder: extraction should grow with the number of
// files, not with its square.
void BM_UnZipManyTinyFiles(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    TinyFiles tiny(files);
    const QString& root = tiny.root;
    const QString& archive = tiny.archive;
    for (auto _ : state) {
        state.PauseTiming();
        StagingRecord stagingRecord;
        const QString staging = beginEmptyStaging(root, "MANY", stagingRecord);
        state.ResumeTiming();
        const UnZipResult result = Modulo2::UnZip(archive, staging, stagingRecord);
        if (!result.ok() || result.filesWritten != files)
            state.SkipWithError("extraction failed");
        state.PauseTiming();
        stagingRecord.discard();
        state.ResumeTiming();
    }
    tiny.countPerFile(state, files);
}
BENCHMARK(BM_UnZipManyTinyFiles)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_BsdtarManyTinyFiles(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    TinyFiles tiny(files);
    extractWithTool(state, tiny, Tool::Bsdtar);
    tiny.countPerFile(state, files);
}
BENCHMARK(BM_BsdtarManyTinyFiles)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

double millisecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs the contenders of one round in the order that round's number gives
// (each goes first, second and third equally often over the rounds), and
// adds each one's time to its list. A contender returns false on failure.
bool runRound(int round, const std::vector<std::function<bool()>>& contenders, std::vector<std::vector<double>>& times)
{
    const std::size_t count = contenders.size();
    for (std::size_t turn = 0; turn < count; ++turn) {
        const std::size_t which = (std::size_t(round) + turn) % count;
        bool ok = true;
        times[which].push_back(millisecondsOf([&] { ok = contenders[which](); }));
        if (!ok)
            return false;
    }
    return true;
}

// Each round's ratio of `figure` to `baseline`, then their median: a burst
// of load or a slow patch of the disk falls on both of one round alike.
double medianRatio(const std::vector<double>& figure, const std::vector<double>& baseline)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(figure.size(), baseline.size()); ++i)
        ratios.push_back(baseline[i] > 0 ? figure[i] / baseline[i] : 0);
    return median(ratios);
}

constexpr int kRoundsInTurns = 7;

// Many tiny files staged by ours, bsdtar and unzip in interleaved rounds.
// Every run extracts the same archive into a fresh, empty folder of a name
// never used before, beside the others on the same file system; a round's
// folders are deleted together after it, so each round begins after the
// same deletions (ext4 passes over inodes freed in the last half minute
// when it allocates new ones: whoever came right after a mass deletion
// would pay for it), and the order within a round rotates.
void BM_ManyTinyFilesInTurns(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    TinyFiles tiny(files);
    const bool toolsThere = !QStandardPaths::findExecutable("bsdtar").isEmpty()
        && !QStandardPaths::findExecutable("unzip").isEmpty();
    if (!toolsThere) {
        state.SkipWithError("bsdtar or unzip not installed");
        for (auto _ : state) {
        }
        return;
    }
    std::vector<std::vector<double>> times(3);
    int folderNumber = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRoundsInTurns; ++round) {
            QStringList made;
            const auto freshFolder = [&] {
                const QString folder = tiny.root + QStringLiteral("emu/R%1/").arg(++folderNumber);
                QDir().mkpath(folder);
                made << folder;
                return folder;
            };
            const QString oursFolder = freshFolder();
            const QString bsdtarFolder = freshFolder();
            const QString unzipFolder = freshFolder();
            StagingRecord stagingRecord;
            FileNameResolver::shared().clear();
            stagingRecord.begin(tiny.root + ".marquee-staging", oursFolder, tiny.root + "emu/Tmp.txt");
            const bool ok = runRound(round,
                                     {[&] {
                                          const UnZipResult result = Modulo2::UnZip(tiny.archive, oursFolder, stagingRecord);
                                          return result.ok() && result.filesWritten == files;
                                      },
                                      [&] {
                                          return QProcess::execute("bsdtar", {"-xf", tiny.archive, "-C", bsdtarFolder}) == 0;
                                      },
                                      [&] {
                                          return QProcess::execute("unzip", {"-o", "-qq", tiny.archive, "-d", unzipFolder}) == 0;
                                      }},
                                     times);
            stagingRecord.discard();
            for (const QString& folder : made)
                QDir(folder).removeRecursively();
            if (!ok) {
                state.SkipWithError("an extraction failed");
                return;
            }
        }
        state.SetIterationTime(median(times[0]) / 1000.0);
    }
    state.counters["ours_ms"] = median(times[0]);
    state.counters["bsdtar_ms"] = median(times[1]);
    state.counters["unzip_ms"] = median(times[2]);
    state.counters["ratio_to_bsdtar"] = medianRatio(times[0], times[1]);
    state.counters["ratio_to_unzip"] = medianRatio(times[0], times[2]);
    state.counters["rounds"] = double(times[0].size());
}
BENCHMARK(BM_ManyTinyFilesInTurns)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Their clean-up from the staging record against `rm -rf` of a second copy,
// after a sync, in interleaved rounds. Both copies are staged by ours into
// fresh folders, put on the disk and out of the cache the same way, and
// deleted in turns (which goes first alternates).
void BM_CleanUpManyTinyFilesInTurns(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    TinyFiles tiny(files);
    std::vector<std::vector<double>> times(2);
    int folderNumber = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRoundsInTurns; ++round) {
            const QString rmFolder = tiny.root + QStringLiteral("emu/C%1/").arg(++folderNumber);
            const QString oursFolder = tiny.root + QStringLiteral("emu/C%1/").arg(++folderNumber);
            bool staged = true;
            {
                StagingRecord forRm;
                QDir().mkpath(rmFolder);
                forRm.begin(tiny.root + ".marquee-staging", rmFolder, tiny.root + "emu/Tmp.txt");
                staged = Modulo2::UnZip(tiny.archive, rmFolder, forRm).ok();
                forRm.discard();
            }
            StagingRecord stagingRecord;
            QDir().mkpath(oursFolder);
            FileNameResolver::shared().clear();
            stagingRecord.begin(tiny.root + ".marquee-staging", oursFolder, tiny.root + "emu/Tmp.txt");
            staged = staged && Modulo2::UnZip(tiny.archive, oursFolder, stagingRecord).ok();
            settleOnDisk(rmFolder);
            settleOnDisk(oursFolder);
            const bool ok = staged
                && runRound(round,
                            {[&] {
                                 return Modulo1::DeleteExtractedFiles(stagingRecord.contents(),
                                                                      stagingRecord.stagingHandle())
                                            .filesDeleted
                                     == files;
                             },
                             [&] { return QProcess::execute("rm", {"-rf", rmFolder}) == 0; }},
                            times);
            stagingRecord.discard();
            QDir(oursFolder).removeRecursively();
            QDir(rmFolder).removeRecursively();
            if (!ok) {
                state.SkipWithError("staging or clean-up failed");
                return;
            }
        }
        state.SetIterationTime(median(times[0]) / 1000.0);
    }
    state.counters["ours_ms"] = median(times[0]);
    state.counters["rm_ms"] = median(times[1]);
    state.counters["ratio_to_rm"] = medianRatio(times[0], times[1]);
    state.counters["rounds"] = double(times[0].size());
}
BENCHMARK(BM_CleanUpManyTinyFilesInTurns)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Files at every level of a folder chain as deep as entries may go: staging
// and clean-up should grow with the depth, not with its square or cube.
void BM_StageAndCleanNested(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString root = dir.path() + '/';
    const QString archive = root + "DEEP.zip";
    writeZip(
        archive, depth,
        [](int level) {
            QString name;
            for (int i = 0; i < level; ++i)
                name += QStringLiteral("folder%1/").arg(i);
            return name + QStringLiteral("F.ROM");
        },
        [](int) { return QByteArray("data"); });
    for (auto _ : state) {
        state.PauseTiming();
        StagingRecord stagingRecord;
        const QString staging = beginEmptyStaging(root, "DEEP", stagingRecord);
        state.ResumeTiming();
        const UnZipResult result = Modulo2::UnZip(archive, staging, stagingRecord);
        const CleanupResult cleaned = Modulo1::DeleteExtractedFiles(stagingRecord.contents(), stagingRecord.stagingHandle());
        if (!result.ok() || result.filesWritten != depth || cleaned.filesDeleted != depth)
            state.SkipWithError("staging or clean-up failed");
        state.PauseTiming();
        stagingRecord.discard();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StageAndCleanNested)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_BsdtarBaseline(benchmark::State& state)
{
    extractWithTool(state, fixture(), Tool::Bsdtar);
}
BENCHMARK(BM_BsdtarBaseline)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_UnzipBaseline(benchmark::State& state)
{
    extractWithTool(state, fixture(), Tool::Unzip);
}
BENCHMARK(BM_UnzipBaseline)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_DeleteExtractedFiles(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        const QString staging = f.freshStaging();
        const StagingRecord::Contents record = f.extract(staging);
        settleOnDisk(staging);
        state.ResumeTiming();
        const CleanupResult result = Modulo1::DeleteExtractedFiles(record);
        if (result.filesDeleted != kFiles)
            state.SkipWithError("clean-up missed files");
    }
}
BENCHMARK(BM_DeleteExtractedFiles)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The start-up recovery of a tampered record: a valid header for the
// emulator folder, then 4.2 million "folder" lines (63 MiB). It is refused
// at the line cap instead of being parsed and acted on in full.
void BM_RecoverTamperedRecord(benchmark::State& state)
{
    QTemporaryDir root;
    Modulo1::State folders;
    folders.AppDir = root.filePath("app/");
    folders.PathEmu = root.filePath("emu/");
    QDir().mkpath(folders.AppDir);
    QDir().mkpath(folders.PathEmu + "GAME");
    QByteArray record = "marquee-staging 2\nstaging " + QUrl::toPercentEncoding(folders.PathEmu + "GAME/")
        + "\nlisting " + QUrl::toPercentEncoding(folders.PathEmu + "Tmp.txt") + '\n';
    record.reserve(63 << 20);
    for (int i = 0; i < 4200000; ++i)
        record += "folder a" + QByteArray::number(i) + '\n';
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(StagingRecord::pathFor(folders));
        file.open(QIODevice::WriteOnly);
        file.write(record);
        file.close();
        state.ResumeTiming();
        recoverInterruptedStaging(folders);
    }
}
BENCHMARK(BM_RecoverTamperedRecord)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RmBaseline(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        const QString staging = f.freshStaging();
        f.extract(staging);
        QStringList arguments{"-f"};
        for (int i = 0; i < kFiles; ++i)
            arguments << staging + QStringLiteral("BIG%1.ROM").arg(i);
        settleOnDisk(staging);
        state.ResumeTiming();
        runTool(state, "rm", arguments);
    }
}
BENCHMARK(BM_RmBaseline)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

#ifdef MARQUEE_STANDIN_PATH
double processCpuMilliseconds()
{
    // std::clock() is the processor time of the whole process.
    return static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// One archive-mode start of a game whose emulator runs for ten seconds.
void BM_CpuDuringTenSecondRun(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString root = dir.path() + '/';
    Modulo1::State shared;
    shared.AppDir = root;
    shared.PathEmu = root + "emu/";
    shared.PathZipRom = root + "roms/";
    QDir().mkpath(shared.PathEmu + "TINY");
    QDir().mkpath(shared.PathZipRom);
    QFile::copy(QStringLiteral(MARQUEE_STANDIN_PATH), shared.PathEmu + "Rage.exe");
    {
        QFile control(shared.PathEmu + "Rage.control");
        control.open(QIODevice::WriteOnly);
        control.write("MARQUEE_STANDIN_SLEEP_MS=10000\n");
    }
    writeZip(
        shared.PathZipRom + "TINY.zip", 1, [](int) { return QStringLiteral("TINY.ROM"); },
        [](int) { return QByteArray("ROM!"); });

    GameLauncher launcher(shared, LaunchPrompts{});
    double cpuWhileWaiting = 0;
    double startedAt = 0;
    QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] { startedAt = processCpuMilliseconds(); });
    QObject::connect(&launcher, &GameLauncher::stagingCleaned,
                     [&] { cpuWhileWaiting = processCpuMilliseconds() - startedAt; });
    LaunchRequest request;
    request.selectedIndex = 0;
    request.listGame = "TINY";
    double total = 0;
    for (auto _ : state) {
        const double before = processCpuMilliseconds();
        QEventLoop loop;
        QObject::connect(&launcher, &GameLauncher::startOver, &loop, &QEventLoop::quit);
        launcher.startGame(request);
        if (!launcher.isIdle())
            loop.exec();
        total = processCpuMilliseconds() - before;
    }
    state.counters["cpu_ms_whole_start"] = total;
    state.counters["cpu_ms_during_run"] = cpuWhileWaiting;
}
BENCHMARK(BM_CpuDuringTenSecondRun)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
#endif

} // namespace
