// Showing a game and saving options at scale (a settings file of 40,000 game
// sections, a screenshots folder of 40,000 files), and decoding a large
// screenshot at the box size against decoding it whole and against libjpeg's
// own decode at an eighth of the size.
#include "browser/GameOptions.h"
#include "platform/FileNameResolver.h"
#include "platform/PathRules.h"
#include "platform/PictureLoader.h"
#include "settings/IniFile.h"
#include "widgets/Twips.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace {

constexpr int kGames = 40000;

QString gameName(int i)
{
    return QStringLiteral("GAME%1").arg(i, 5, 10, QLatin1Char('0'));
}

const QStringList kZeros = {"0", "0", "0", "0", "0", "0", "0", "0"};

// The settings text of `games` game sections after the folder section.
QByteArray settingsWithGames(int games)
{
    QByteArray text = "[Path]\r\nRage=/emu/\r\nRoms=/roms/\r\nBmp=/shots/\r\n";
    text.reserve(games * 120);
    for (int i = 0; i < games; ++i) {
        text += "\r\n[" + gameName(i).toLatin1() + "]\r\nScanLines=0\r\nNoSound=1\r\nFM=0\r\nJoystick=1\r\n"
                "Sync=0\r\nFrame=0\r\nRotate=0\r\nVideoMode=" + QByteArray::number(i % 7) + "\r\n";
    }
    return text;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

struct Collection
{
    QTemporaryDir root;
    QString folder;
    QString shots;
    QString settings;

    Collection()
    {
        folder = withTrailingSeparator(root.path());
        shots = folder + "shots/";
        settings = folder + "RAGE.INI";
        QDir().mkpath(shots);
        // Every other game has a screenshot, in lower case and as the last candidate.
        for (int i = 0; i < kGames; ++i) {
            const QString name = i % 2 == 0 ? gameName(i).toLower() + ".jpg" : QStringLiteral("other%1.png").arg(i);
            QFile(shots + name).open(QIODevice::WriteOnly);
        }
        writeFile(settings, settingsWithGames(kGames));
    }
};

Collection& collection()
{
    static Collection shared;
    return shared;
}

// What showing a game costs besides the picture: the three candidate lookups
// and the eight option reads.
void BM_ShowGameWithoutPicture(benchmark::State& state)
{
    Collection& c = collection();
    int i = 0;
    for (auto _ : state) {
        const QString game = gameName((i++ * 7919) % kGames);
        benchmark::DoNotOptimize(findScreenshot(c.shots, game));
        benchmark::DoNotOptimize(readGameOptions(game, c.settings));
    }
}
BENCHMARK(BM_ShowGameWithoutPicture)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A 4000 x 3000 photograph-like JPEG.
const QString& largeJpeg()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb((x * 255) / 4000, (y * 255) / 3000, ((x ^ y) * 37) & 0xff);
        }
        const QString file = withTrailingSeparator(dir.path()) + "large.jpg";
        image.save(file, "JPEG", 90);
        return file;
    }();
    return path;
}

const QSize kBox = Twips::size(4740, 3420);

// Baseline: decode the whole picture, then scale it to the box.
void BM_DecodeJpegFullThenScale(benchmark::State& state)
{
    const QString& file = largeJpeg();
    for (auto _ : state) {
        QImage image = QImageReader(file).read();
        benchmark::DoNotOptimize(image.scaled(kBox, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}
BENCHMARK(BM_DecodeJpegFullThenScale)->Unit(benchmark::kMillisecond);

// Baseline: libjpeg itself decoding the file at 1/8 scale (500 x 375), the
// least a decoder does for a picture much larger than the box.
void BM_LibjpegEighthScaleDecode(benchmark::State& state)
{
    const QByteArray file = QFile::encodeName(largeJpeg());
    for (auto _ : state) {
        std::FILE* input = std::fopen(file.constData(), "rb");
        if (!input) {
            state.SkipWithError("cannot open the picture");
            return;
        }
        jpeg_decompress_struct decoder{};
        jpeg_error_mgr errors{};
        decoder.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&decoder);
        jpeg_stdio_src(&decoder, input);
        jpeg_read_header(&decoder, TRUE);
        decoder.scale_num = 1;
        decoder.scale_denom = 8;
        jpeg_start_decompress(&decoder);
        std::vector<JSAMPLE> pixels(std::size_t(decoder.output_width) * decoder.output_components
                                    * decoder.output_height);
        while (decoder.output_scanline < decoder.output_height) {
            JSAMPROW row = pixels.data()
                + std::size_t(decoder.output_scanline) * decoder.output_width * decoder.output_components;
            jpeg_read_scanlines(&decoder, &row, 1);
        }
        jpeg_finish_decompress(&decoder);
        jpeg_destroy_decompress(&decoder);
        std::fclose(input);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LibjpegEighthScaleDecode)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The preview's way: decode at the box size.
void BM_DecodeJpegForTheBox(benchmark::State& state)
{
    const QString& file = largeJpeg();
    for (auto _ : state)
        benchmark::DoNotOptimize(Modulo2::loadPicture(file, kBox));
}
BENCHMARK(BM_DecodeJpegForTheBox)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

QStringList allGames()
{
    QStringList games;
    games.reserve(kGames);
    for (int i = 0; i < kGames; ++i)
        games << gameName(i);
    return games;
}

// First-run save for all 40,000 listed games into the initial file.
void BM_FirstRunSaveAll40000(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString settings = withTrailingSeparator(dir.path()) + "RAGE.INI";
    const QStringList games = allGames();
    for (auto _ : state) {
        state.PauseTiming();
        WriteInitialIni(settings, "/emu/", "/roms/", "/shots/");
        state.ResumeTiming();
        Modulo1::SaveOptionsAllGames(games, kZeros, true, settings);
    }
}
BENCHMARK(BM_FirstRunSaveAll40000)->Unit(benchmark::kMillisecond);

// A later first-run load step (another archives folder) over 40,000 listed
// games of which half have a section: the other half get theirs, in one write.
void BM_FirstRunLaterLoadStep40000(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString settings = withTrailingSeparator(dir.path()) + "RAGE.INI";
    const QByteArray half = settingsWithGames(kGames / 2);
    const QStringList games = allGames();
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(settings, half);
        state.ResumeTiming();
        initialiseGameOptions(games, false, settings);
    }
}
BENCHMARK(BM_FirstRunLaterLoadStep40000)->Unit(benchmark::kMillisecond);

// Save for all, key by key, over 40,000 existing sections.
void BM_KeyByKeySaveAll40000(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString settings = withTrailingSeparator(dir.path()) + "RAGE.INI";
    writeFile(settings, settingsWithGames(kGames));
    const QStringList games = allGames();
    int round = 0;
    for (auto _ : state) {
        const QString v = QString::number(round++ % 2);
        Modulo1::SaveOptionsAllGames(games, {v, v, v, v, v, v, v, v}, false, settings);
    }
}
BENCHMARK(BM_KeyByKeySaveAll40000)->Unit(benchmark::kMillisecond);

// Saving one game's eight options in a file of 1,000 sections.
void BM_SaveOneGameIn1000(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString settings = withTrailingSeparator(dir.path()) + "RAGE.INI";
    writeFile(settings, settingsWithGames(1000));
    int i = 0;
    for (auto _ : state) {
        // Each pass over the games writes the other value: every save changes the file.
        const QString v = QString::number((i / 1000 + i) % 2);
        Modulo1::SaveOptionsGame(gameName(i++ % 1000), {v, v, v, v, v, v, v, v}, settings);
    }
}
BENCHMARK(BM_SaveOneGameIn1000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
