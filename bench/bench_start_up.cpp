// Start-up to the first painted frame, measured from outside: the program is
// started as a process on a collection of a given size and stopped once it
// reports its first frame on the screen (MARQUEE_REPORT_FIRST_PAINT), beside
// a minimal Qt program of ours (support/minimal_start.cpp) that does the same
// work: reads the settings file, lists the same archives into a list widget
// of uniform item sizes, finds the first game's screenshot without regard to
// case and shows it. Both run on the window system of the environment:
// run-bench.sh starts an X server (Xvfb) for them where it can, the offscreen
// platform otherwise; the label says which. The two are
// started alternately in the same run; the figures are medians, and the time
// ratio is the median of the ratios of the two starts of each round, so that
// the load of a shared machine, which drifts, falls on both sides of a ratio.
//
// A collection of N games: N empty archives GameNNNNN.zip, a settings file of
// N sections of eight keys as the first-run initialisation writes them, and N
// lower-case screenshots gamennnnn.jpg (the first a real picture), so that the
// first game has no exact-case ".bmp" and its screenshot is found only by the
// case-insensitive lookup. The program's copy lies beside its settings file.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char* const kKeys[] = {"ScanLines", "NoSound", "FM", "Joystick", "Sync", "Frame", "Rotate", "VideoMode"};

QString number(int i, int games)
{
    const int width = std::max(5, int(QString::number(games - 1).size()));
    return QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'));
}

bool touch(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

struct Collection
{
    QTemporaryDir root;
    QString app = root.path() + "/app/";
    QString roms = root.path() + "/roms/";
    QString shots = root.path() + "/shots/";
    QString emu = root.path() + "/emu/";
    QString program = app + "marquee";
    QString firstShot;
    qint64 settingsBytes = 0;
    bool ok = false;

    explicit Collection(int games)
    {
        for (const QString& folder : {app, roms, shots, emu})
            QDir().mkpath(folder);
        // MARQUEE_START_UP_PROGRAM names another build of the program to measure.
        const QString source = qEnvironmentVariableIsSet("MARQUEE_START_UP_PROGRAM")
            ? qEnvironmentVariable("MARQUEE_START_UP_PROGRAM")
            : QStringLiteral(MARQUEE_PROGRAM_PATH);
        if (!QFile::copy(source, program))
            return;
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);

        QByteArray ini;
        ini.reserve(qsizetype(games) * 100 + 200);
        ini += "[Path]\r\nRage=" + QFile::encodeName(emu) + "\r\nRoms=" + QFile::encodeName(roms) + "\r\nBmp="
            + QFile::encodeName(shots) + "\r\n";
        for (int i = 0; i < games; ++i) {
            const QString n = number(i, games);
            if (!touch(roms + "Game" + n + ".zip") || !touch(shots + "game" + n + ".jpg"))
                return;
            ini += "\r\n[GAME" + n.toLatin1() + "]\r\n";
            for (const char* key : kKeys)
                ini += QByteArray(key) + "=0\r\n";
        }
        QFile settings(app + "RAGE.INI");
        if (!settings.open(QIODevice::WriteOnly) || settings.write(ini) != ini.size())
            return;
        settingsBytes = ini.size();

        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(QColor(20, 40, 90));
        QPainter painter(&picture);
        painter.fillRect(40, 40, 240, 160, QColor(220, 180, 40));
        painter.end();
        firstShot = shots + "game" + number(0, games) + ".jpg";
        ok = picture.save(firstShot, "JPEG", 85);
    }
};

struct Sample
{
    double ms = 0;
    double rssKb = 0;
};

double residentKb(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble();
    return 0;
}

// Starts the program, waits for its "first-paint" line on the standard error
// stream, notes the time and the resident memory at that moment, and ends it.
std::optional<Sample> startUntilFirstPaint(const std::vector<std::string>& arguments)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }

    std::optional<Sample> sample;
    std::string seen;
    pollfd readable{pipeFds[0], POLLIN, 0};
    while (::poll(&readable, 1, 60000) > 0) {
        char buffer[4096];
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break; // ended without a first paint
        seen.append(buffer, size_t(got));
        if (seen.find("first-paint\n") != std::string::npos) {
            const auto painted = std::chrono::steady_clock::now();
            sample = Sample{std::chrono::duration<double, std::milli>(painted - start).count(), residentKb(pid)};
            break;
        }
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(pipeFds[0]);
    if (!sample)
        std::fprintf(stderr, "%s: no first paint; it wrote:\n%s\n", argv[0], seen.c_str());
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

void BM_StartUpToFirstPaint(benchmark::State& state)
{
    const int games = int(state.range(0));
    const Collection collection(games);
    if (!collection.ok) {
        state.SkipWithError("could not build the collection");
        return;
    }
    ::setenv("MARQUEE_REPORT_FIRST_PAINT", "1", 1);
    const std::vector<std::string> marquee{QFile::encodeName(collection.program).toStdString()};
    const std::vector<std::string> minimal{MARQUEE_MINIMAL_START_PATH,
                                           QFile::encodeName(collection.app + "RAGE.INI").toStdString()};
    // A small collection starts in about 40 ms, where the machine's own noise is
    // a large share of each start: more rounds steady its median.
    const int rounds = games >= 100000 ? 5 : games >= 10000 ? 11 : 61;

    std::vector<double> marqueeMs, minimalMs, ratios, marqueeKb, minimalKb;
    for (auto _ : state) {
        // One start of each first, to bring both programs and the folders into the page cache.
        if (!startUntilFirstPaint(marquee) || !startUntilFirstPaint(minimal)) {
            state.SkipWithError("a program did not paint");
            return;
        }
        for (int round = 0; round < rounds; ++round) {
            // Alternate which one starts first, so that neither always follows the other.
            const bool marqueeFirst = round % 2 == 0;
            std::optional<Sample> a = startUntilFirstPaint(marqueeFirst ? marquee : minimal);
            std::optional<Sample> b = startUntilFirstPaint(marqueeFirst ? minimal : marquee);
            if (!a || !b) {
                state.SkipWithError("a program did not paint");
                return;
            }
            const Sample& ours = marqueeFirst ? *a : *b;
            const Sample& theirs = marqueeFirst ? *b : *a;
            marqueeMs.push_back(ours.ms);
            minimalMs.push_back(theirs.ms);
            ratios.push_back(ours.ms / theirs.ms);
            marqueeKb.push_back(ours.rssKb);
            minimalKb.push_back(theirs.rssKb);
        }
        state.SetIterationTime(median(marqueeMs) / 1000);
    }
    const double ours = median(marqueeMs);
    const double theirs = median(minimalMs);
    const double oursMb = median(marqueeKb) / 1024;
    const double theirsMb = median(minimalKb) / 1024;
    const double settingsMb = double(collection.settingsBytes) / (1024 * 1024);
    state.counters["marquee_ms"] = ours;
    state.counters["minimal_ms"] = theirs;
    state.counters["time_ratio"] = median(ratios);
    state.counters["ratio_of_medians"] = ours / theirs;
    state.counters["marquee_min_ms"] = *std::min_element(marqueeMs.begin(), marqueeMs.end());
    state.counters["marquee_max_ms"] = *std::max_element(marqueeMs.begin(), marqueeMs.end());
    state.counters["minimal_min_ms"] = *std::min_element(minimalMs.begin(), minimalMs.end());
    state.counters["minimal_max_ms"] = *std::max_element(minimalMs.begin(), minimalMs.end());
    state.counters["marquee_rss_mb"] = oursMb;
    state.counters["minimal_rss_mb"] = theirsMb;
    state.counters["settings_mb"] = settingsMb;
    // Held to: at most 1.5 times the minimal program's memory plus the settings file's size.
    state.counters["memory_ratio"] = oursMb / (1.5 * theirsMb + settingsMb);
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    state.SetLabel(platform.startsWith("xcb") && qEnvironmentVariableIsSet("DISPLAY") ? "X server"
                   : platform.isEmpty()                                            ? "default platform"
                                                                                   : platform.toStdString());
}
BENCHMARK(BM_StartUpToFirstPaint)
    ->Arg(100)
    ->Arg(40000)
    ->Arg(160000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
