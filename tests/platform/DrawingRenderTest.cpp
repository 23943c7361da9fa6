// The pictures the build renders of the drawings stand in for rendering the
// drawings at start-up: they must be what rendering gives, pixel for pixel,
// be found only where the build made them, and bytes that are not such a
// picture must give none.
#include "platform/DrawingRender.h"
#include "widgets/PictureButton.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// The loops take their bounds from `a`, so the caller has to make sure first that both pictures
// have the same size. Zero means that every pixel is equal, but also comes out when `a` has no
// pixels.
int largestChannelDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The shifts pick blue, green, red and alpha in turn. For 0xff102030 against
            // 0xff102530 only shift 8 differs, 0x20 against 0x25, giving 5. QRgb is unsigned, so
            // without the casts to int 0x20 - 0x25 would wrap instead of giving -5.
            for (int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
        }
    }
    return largest;
}

TEST(DrawingRenderTest, BuildPicturesMatchTheDrawingsRenderedNow)
{
    const QSize button(33, 33);
    const QSize logo(164, 36);
    const QList<std::pair<QString, QSize>> drawings = {
        {"play", button},     {"folders", button},  {"image", button},  {"exit", button},
        {"mode_zip", button}, {"mode_dir", button}, {"save_all", button}, {"save_one", button},
        {"browse", button},   {"accept", button},   {"cancel", button}, {"logo", logo},
    };
    for (const auto& [name, size] : drawings) {
        const QString drawing = QStringLiteral(":/assets/%1.svg").arg(name);
        const QImage ready = Modulo2::prerenderedDrawing(drawing, size).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage drawn = Modulo2::renderSvgDrawing(drawing, size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(ready.isNull()) << "no build picture of " << name.toStdString();
        // Must hold before the comparison, which would otherwise read outside `drawn` if that were
        // the smaller picture.
        ASSERT_EQ(ready.size(), drawn.size()) << name.toStdString();
        EXPECT_EQ(largestChannelDifference(ready, drawn), 0) << name.toStdString();
    }
}

TEST(DrawingRenderTest, NoBuildPictureForOtherSizesOrFiles)
{
    // Each request differs in one point from play.svg at 33 x 33, which has a build picture: the
    // size, the place of the file, or the name of the drawing.
    EXPECT_TRUE(Modulo2::prerenderedDrawing(QStringLiteral(":/assets/play.svg"), QSize(40, 40)).isNull());
    EXPECT_TRUE(Modulo2::prerenderedDrawing(QStringLiteral("/elsewhere/play.svg"), QSize(33, 33)).isNull());
    EXPECT_TRUE(Modulo2::prerenderedDrawing(QStringLiteral(":/assets/nothing.svg"), QSize(33, 33)).isNull());
    // Another size is rendered now, to that size.
    EXPECT_EQ(Modulo2::renderDrawing(QStringLiteral(":/assets/play.svg"), QSize(40, 40)).size(),
              Modulo2::renderSvgDrawing(QStringLiteral(":/assets/play.svg"), QSize(40, 40), 1.0).size());
}

TEST(DrawingRenderTest, PictureBytesGiveThePictureBackOrNothing)
{
    // Colour and alpha change with the position, so swapped or shifted rows and columns would
    // show. Alpha runs from 60 to 180, and the colours are premultiplied by hand because
    // setPixel() stores the value as given in this format.
    QImage picture(5, 3, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, qPremultiply(qRgba(40 * x, 80 * y, 200, 60 + 30 * x)));
    const QByteArray bytes = prerenderedBytes(picture);
    EXPECT_EQ(prerenderedPicture(bytes), picture);

    // The same bytes one place off a 4-byte boundary still give the picture.
    const QByteArray shifted = QByteArray(1, '\0') + bytes;
    // A view that starts one byte into the array cannot be counted on to be aligned for 32-bit
    // reads, so the reader must cope with any start address.
    EXPECT_EQ(prerenderedPicture(QByteArrayView(shifted).sliced(1)), picture);

    // The data begins with the width and the height, four bytes each in the machine's own byte
    // order. Only the copy is changed, so each damaged case starts from intact bytes.
    const auto withSides = [&](quint32 width, quint32 height) {
        QByteArray changed = bytes;
        std::memcpy(changed.data(), &width, 4);
        std::memcpy(changed.data() + 4, &height, 4);
        return changed;
    };
    // Every case breaks one rule. Five bytes hold the width but only one byte of the height; a row
    // is 5 pixels of 4 bytes, so 20 bytes are cut. 0x40000001 times 4 is 0x100000004, which in 32
    // bits is just 4 pixels, so the size check has to calculate in a wider type or it would take
    // the 60 bytes of pixels for enough.
    const std::pair<const char*, QByteArray> damaged[] = {
        {"nothing", QByteArray()},
        {"half a header", bytes.left(5)},
        {"a row short", bytes.chopped(5 * 4)},
        {"a byte too many", bytes + 'x'},
        {"no width", withSides(0, 3)},
        {"sides whose product wraps around", withSides(0x40000001u, 4)},
        {"sides too large", withSides(100000, 100000)},
    };
    for (const auto& [what, data] : damaged)
        EXPECT_TRUE(prerenderedPicture(data).isNull()) << what;
    // A null picture becomes empty bytes, and the "nothing" case above shows that those give a
    // null picture again.
    EXPECT_TRUE(prerenderedBytes(QImage()).isEmpty());
}

} // namespace
