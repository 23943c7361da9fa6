// Picture loading for the previews: BMP, GIF, JPEG and WMF, and files that
// are not pictures or not files at all.
#include "platform/PictureLoader.h"
#include "platform/WmfReader.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

void putWord(QByteArray& bytes, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

void putLong(QByteArray& bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

void putRecord(QByteArray& bytes, quint16 function, std::initializer_list<qint16> parameters)
{
    putLong(bytes, 3 + static_cast<quint32>(parameters.size()));
    putWord(bytes, function);
    for (const qint16 parameter : parameters)
        putWord(bytes, static_cast<quint16>(parameter));
}

// A metafile of a 1000 x 500 frame (1000 units an inch) holding a red
// rectangle from (250, 125) to (750, 375): a quarter margin on every side.
QByteArray metafile(bool placeable)
{
    QByteArray records;
    putRecord(records, 0x020B, {0, 0});              // window origin
    putRecord(records, 0x020C, {500, 1000});         // window extent
    putRecord(records, 0x02FC, {0, 0x00FF, 0, 0});   // solid red brush
    putRecord(records, 0x012D, {0});                 // select it
    putRecord(records, 0x041B, {375, 750, 125, 250}); // rectangle
    putRecord(records, 0x0000, {});                  // end

    QByteArray file;
    if (placeable) {
        QByteArray header;
        putLong(header, 0x9AC6CDD7u);
        for (const quint16 value : {quint16(0), quint16(0), quint16(0), quint16(1000), quint16(500), quint16(1000)})
            putWord(header, value);
        putLong(header, 0);
        quint16 checksum = 0;
        for (int i = 0; i < 10; ++i)
            checksum ^= qFromLittleEndian<quint16>(header.constData() + 2 * i);
        putWord(header, checksum);
        file += header;
    }
    putWord(file, 1);
    putWord(file, 9);
    putWord(file, 0x0300);
    putLong(file, 9 + static_cast<quint32>(records.size() / 2));
    putWord(file, 1);
    putLong(file, 7);
    putWord(file, 0);
    return file + records;
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

bool isWhite(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
}

// A 1 x 1 GIF (Qt reads GIF but does not write it).
const QByteArray kTinyGif = QByteArray::fromHex(
    "47494638396101000100800000ff000000000021f90401000000002c00000000010001000002024401003b");

TEST(PictureLoaderTest, RasterFormatsLoadStretchedToTheBox)
{
    TempFolder tmp;
    QImage source(40, 10, QImage::Format_RGB32);
    source.fill(Qt::blue);
    ASSERT_TRUE(source.save(tmp.file("a.bmp"), "BMP"));
    ASSERT_TRUE(source.save(tmp.file("a.jpg"), "JPG"));
    tmp.write("a.gif", kTinyGif);
    ASSERT_TRUE(source.save(tmp.file("a.png"), "PNG"));
    ASSERT_TRUE(source.save(tmp.file("jpeg-named.bmp"), "JPG")); // content decides, not the name
    ASSERT_TRUE(source.save(tmp.file("png-named.jpeg"), "PNG"));

    for (const char* name : {"a.bmp", "a.jpg", "a.gif", "a.png", "jpeg-named.bmp", "png-named.jpeg"}) {
        SCOPED_TRACE(name);
        const QImage natural = Modulo2::loadPicture(tmp.path() + name);
        EXPECT_FALSE(natural.isNull());
        const QImage boxed = Modulo2::loadPicture(tmp.path() + name, QSize(30, 30));
        EXPECT_EQ(boxed.size(), QSize(30, 30));
    }
}

TEST(PictureLoaderTest, MetafileKeepsItsFrameMarginsAndProportions)
{
    TempFolder tmp;
    const QString path = tmp.write("frame.wmf", metafile(true));
    const QImage natural = Modulo2::loadPicture(path);
    ASSERT_FALSE(natural.isNull());
    EXPECT_EQ(natural.width(), 2 * natural.height());

    const QImage image = Modulo2::loadPicture(path, QSize(200, 100));
    ASSERT_EQ(image.size(), QSize(200, 100));
    EXPECT_TRUE(isRed(image.pixel(100, 50)));
    EXPECT_TRUE(isWhite(image.pixel(20, 50)));  // left margin
    EXPECT_TRUE(isWhite(image.pixel(180, 50))); // right margin
    EXPECT_TRUE(isWhite(image.pixel(100, 10))); // top margin
    EXPECT_TRUE(isRed(image.pixel(60, 50)));
}

TEST(PictureLoaderTest, MetafileWithoutPlaceableHeaderLoads)
{
    TempFolder tmp;
    const QImage image = Modulo2::loadPicture(tmp.write("bare.wmf", metafile(false)), QSize(50, 50));
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(isRed(image.pixel(25, 25)));
}

// The bytes of a 4 x 4 picture in another format that Qt reads.
QByteArray encoded(const char* format)
{
    QImage source(4, 4, QImage::Format_RGB32);
    source.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    source.save(&buffer, format);
    return bytes;
}

const QByteArray kTinySvg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
                            "<rect width='4' height='4' fill='green'/></svg>";

TEST(PictureLoaderTest, FilesThatAreNotPicturesGiveAnEmptyImage)
{
    TempFolder tmp;
    const QByteArray wmf = metafile(true);
    QByteArray oversized = wmf;
    oversized.append(QByteArray(WmfReader::kMaxFileBytes, '\0'));
    // Sizes that the bytes cannot hold would make the metafile library allocate
    // gigabytes: the header's largest record, and one record's own size.
    QByteArray claimsHugeRecord = wmf;
    qToLittleEndian<quint32>(0x47000007u, claimsHugeRecord.data() + 22 + 12);
    QByteArray recordClaimsTooMuch = wmf;
    qToLittleEndian<quint32>(0x00FFFFFFu, recordClaimsTooMuch.data() + 22 + 18);
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"claims-huge-record.wmf", claimsHugeRecord},
        {"record-claims-too-much.wmf", recordClaimsTooMuch},
        {"empty.bmp", QByteArray()},
        {"text.jpg", QByteArray("just some text")},
        {"text.wmf", QByteArray("just some text")},
        {"header-only.wmf", wmf.left(40)},
        {"cut-in-a-record.wmf", wmf.left(wmf.size() - 10)},
        {"too-big.wmf", oversized},
        // Pictures of formats a screenshot may not have, whatever their name.
        {"ico-named.gif", encoded("ICO")},
        {"svg-named.jpg", kTinySvg},
        {"svg-named.bmp", "<?xml version='1.0'?>" + kTinySvg},
        {"svg-named.png", kTinySvg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tmp.write(c.name, c.bytes);
        const QImage image = Modulo2::loadPicture(path, QSize(20, 20));
        if (QByteArray(c.name).startsWith("cut")) {
            // A truncated drawing may still show what was read; it must not crash.
            continue;
        }
        EXPECT_TRUE(image.isNull());
    }
    EXPECT_TRUE(Modulo2::loadPicture(tmp.path() + "missing.bmp").isNull());
}

#ifdef Q_OS_UNIX
// Watches a FIFO while a picture loads: whoever opens it for reading would
// wait for a writer for ever, so the watcher opens the writing end whenever a
// reader waits (which releases it) and remembers that one did.
class FifoWatch
{
public:
    explicit FifoWatch(const QString& path) : path_(path.toLocal8Bit())
    {
        thread_ = std::thread([this] {
            while (!stop_) {
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    opened_ = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~FifoWatch() { finish(); }

    // Stops watching; true when anybody opened the FIFO meanwhile.
    bool finish()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return opened_;
    }

private:
    QByteArray path_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> opened_ = false;
    std::thread thread_;
};

TEST(PictureLoaderTest, NothingButThePictureFileItselfIsOpened)
{
    TempFolder tmp;
    const QString fifo = tmp.path() + "pipe";
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // A drawing that shows another file: decoding it would open the FIFO.
    const QByteArray svgShowingTheFifo = "<svg xmlns='http://www.w3.org/2000/svg' "
                                         "xmlns:xlink='http://www.w3.org/1999/xlink' width='4' height='4'>"
                                         "<image width='4' height='4' xlink:href='"
                                         + fifo.toUtf8() + "'/></svg>";
    const QString shot = tmp.write("GAME.bmp", svgShowingTheFifo);
    const QString fifoShot = tmp.path() + "FIFO.bmp";
    ASSERT_EQ(::mkfifo(fifoShot.toLocal8Bit().constData(), 0600), 0);

    struct Case
    {
        const char* what;
        QString path;
        QString watched;
    };
    const Case cases[] = {
        {"a drawing that refers to a FIFO", shot, fifo},
        {"a screenshot that is a FIFO", fifoShot, fifoShot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FifoWatch watch(c.watched);
        EXPECT_TRUE(Modulo2::loadPicture(c.path, QSize(20, 20)).isNull());
        EXPECT_FALSE(watch.finish());
    }
}
#endif

TEST(WmfReaderTest, RecognisesMetafileHeaders)
{
    const QByteArray placeable = metafile(true);
    const QByteArray bare = metafile(false);
    EXPECT_TRUE(WmfReader::looksLikeWmf(placeable));
    EXPECT_TRUE(WmfReader::looksLikeWmf(bare));
    EXPECT_FALSE(WmfReader::looksLikeWmf(placeable.left(30)));
    EXPECT_FALSE(WmfReader::looksLikeWmf(QByteArray("BM") + bare));
    EXPECT_FALSE(WmfReader::looksLikeWmf(QByteArray()));
}

} // namespace
