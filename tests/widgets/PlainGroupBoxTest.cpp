// The group box that draws its own frame looks as Fusion's own group box:
// the same caption, and a frame within a few levels of the style's picture.
#include "widgets/PlainGroupBox.h"

#include <QImage>
#include <QStyle>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QImage picture(QGroupBox& box)
{
    box.resize(180, 120);
    return box.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(PlainGroupBox, LooksAsTheFusionStylesGroupBox)
{
    PlainGroupBox plain(QStringLiteral("Rage Options"));
    if (plain.style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        GTEST_SKIP() << "the box is drawn by the style itself under " << plain.style()->name().toStdString();
    QGroupBox styled(QStringLiteral("Rage Options"));
    const QImage ours = picture(plain);
    const QImage theirs = picture(styled);
    ASSERT_EQ(ours.size(), theirs.size());

    int largest = 0;
    int differing = 0;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb p = ours.pixel(x, y);
            const QRgb q = theirs.pixel(x, y);
            int difference = 0;
            for (int shift : {0, 8, 16})
                difference = std::max(difference, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
            largest = std::max(largest, difference);
            differing += difference > 3;
        }
    }
    // The picture's rounded corners are a few pixels that differ most.
    EXPECT_LE(largest, 16);
    EXPECT_LE(differing, 16);
}

} // namespace
