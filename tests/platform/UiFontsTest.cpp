// The narrow family the windows draw with is the first of the same-width
// families that the font database has, by the database's own lookup (which
// also knows the font configuration's aliases and foundry-qualified names).
#include "platform/UiFonts.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

TEST(UiFontsTest, ChoosesTheFirstSameWidthFamilyTheDatabaseHas)
{
    QString expected;
    for (const QString& family : UiFonts::sameWidthFamilies()) {
        if (QFontDatabase::hasFamily(family)) {
            expected = family;
            break;
        }
    }
    if (expected.isEmpty())
        GTEST_SKIP() << "no narrow family installed here";
    const UiFonts::Choice choice = UiFonts::legacyChoice();
    EXPECT_EQ(choice.family, expected);
    EXPECT_EQ(choice.sizeFactor, 1.0);
    // Drawn with that family, whichever foundry's files ("Family [Foundry]").
    const QString drawn = QFontInfo(UiFonts::legacyFont(9.75, true)).family();
    EXPECT_TRUE(drawn == expected || drawn.startsWith(expected + QLatin1String(" ["))) << drawn.toStdString();
}

} // namespace
