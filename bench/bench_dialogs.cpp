// The browse dialog at scale: opening it in screenshot mode on a folder of
// 40,000 pictures, against listing that folder into a list widget alone; and
// the preview of a metafile against that of a BMP of the same size.
#include "dialogs/FormDir.h"
#include "platform/PictureLoader.h"
#include "settings/Modulo1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPictures = 40000;

struct Scene
{
    Scene()
    {
        shots = root.path() + QStringLiteral("/shots/");
        QDir().mkpath(shots);
        for (int i = 0; i < kPictures; ++i) {
            QFile file(shots + QStringLiteral("GAME%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(i % 2 ? "jpg" : "bmp"));
            file.open(QIODevice::WriteOnly);
        }
        QImage picture(318, 228, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter(&picture).fillRect(80, 57, 159, 114, Qt::red);
        bmp = root.path() + QStringLiteral("/preview.bmp");
        picture.save(bmp, "BMP");
        wmf = root.path() + QStringLiteral("/preview.wmf");
        writeMetafile(wmf);
    }

    static void put(QByteArray& bytes, quint32 value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    }

    // A placeable metafile with one filled rectangle inside a margin.
    static void writeMetafile(const QString& path)
    {
        QByteArray records;
        const auto record = [&](quint16 function, std::initializer_list<quint16> parameters) {
            put(records, 3 + quint32(parameters.size()), 4);
            put(records, function, 2);
            for (const quint16 p : parameters)
                put(records, p, 2);
        };
        record(0x020B, {0, 0});
        record(0x020C, {500, 1000});
        record(0x02FC, {0, 0x00FF, 0, 0});
        record(0x012D, {0});
        record(0x041B, {375, 750, 125, 250});
        record(0x0000, {});
        QByteArray file;
        put(file, 0x9AC6CDD7u, 4);
        for (const quint16 v : {0, 0, 0, 1000, 500, 1000})
            put(file, v, 2);
        put(file, 0, 4);
        quint16 checksum = 0;
        for (int i = 0; i < 10; ++i)
            checksum ^= qFromLittleEndian<quint16>(file.constData() + 2 * i);
        put(file, checksum, 2);
        put(file, 1, 2);
        put(file, 9, 2);
        put(file, 0x0300, 2);
        put(file, 9 + quint32(records.size() / 2), 4);
        put(file, 1, 2);
        put(file, 7, 4);
        put(file, 0, 2);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(file + records);
    }

    QTemporaryDir root;
    QString shots;
    QString bmp;
    QString wmf;
};

Scene& scene()
{
    static Scene instance;
    return instance;
}

// Baseline: the folder listed and put into a list widget, nothing else.
void BM_ListFolderIntoListWidget(benchmark::State& state)
{
    const QString folder = scene().shots;
    for (auto _ : state) {
        QListWidget list;
        list.setUniformItemSizes(true);
        list.addItems(QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
        benchmark::DoNotOptimize(list.count());
    }
}
BENCHMARK(BM_ListFolderIntoListWidget)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The browse dialog created in screenshot mode on the folder: drive, folder
// and file lists filled, the file list filtered by the picture pattern.
void BM_OpenScreenshotDialog(benchmark::State& state)
{
    Modulo1::State shared;
    shared.PathScreenShot = scene().shots;
    shared.DirCaption = QStringLiteral("FIND SCREENSHOT");
    shared.FilePattern = QStringLiteral("*.bmp;*.wmf;*.jpg;*.gif");
    shared.DirMode = 1;
    for (auto _ : state) {
        FormDir dialog(shared, QStringLiteral("GAME00001"));
        dialog.setWidthTwips(FormDir::kWideWidth);
        benchmark::DoNotOptimize(dialog.width());
    }
}
BENCHMARK(BM_OpenScreenshotDialog)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PreviewBmp(benchmark::State& state)
{
    // The fixture (40,000 pictures) is made before the timing: run first,
    // this benchmark would otherwise time its creation.
    benchmark::DoNotOptimize(scene().bmp.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(Modulo2::loadPicture(scene().bmp, QSize(318, 228)));
}
BENCHMARK(BM_PreviewBmp)->Unit(benchmark::kMicrosecond);

void BM_PreviewWmf(benchmark::State& state)
{
    // The first metafile of a process loads libwmf's fonts (about a second):
    // once, outside the timing, so that the figure is the per-preview cost
    // however the benchmarks are ordered.
    // The fixture is made then too.
    Modulo2::loadPicture(scene().wmf, QSize(318, 228));
    for (auto _ : state)
        benchmark::DoNotOptimize(Modulo2::loadPicture(scene().wmf, QSize(318, 228)));
}
BENCHMARK(BM_PreviewWmf)->Unit(benchmark::kMicrosecond);

} // namespace
