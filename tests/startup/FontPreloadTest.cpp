// The font database read on a worker thread while the main thread already
// asks for fonts: the main thread waits for the reading and gets the same
// fonts as without it.
#include "platform/UiFonts.h"
#include "startup/FontPreload.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

TEST(FontPreload, FontsAskedForDuringTheReadingAreTheUsualOnes)
{
    QString family;
    int width = 0;
    {
        const FontPreload preload;
        const QFont font = UiFonts::legacyFont(9.75, true);
        family = QFontInfo(font).family();
        width = QFontMetrics(font).horizontalAdvance(QStringLiteral("ROTATE SCREEN"));
    }
    const QFont again = UiFonts::legacyFont(9.75, true);
    EXPECT_EQ(QFontInfo(again).family(), family);
    EXPECT_EQ(QFontMetrics(again).horizontalAdvance(QStringLiteral("ROTATE SCREEN")), width);
    EXPECT_GT(width, 0);
}

} // namespace
