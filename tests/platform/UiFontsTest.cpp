// The narrow family the windows draw with is the first of the same-width
// families that the font database has, by the database's own lookup (which
// also knows the font configuration's aliases and foundry-qualified names).
#include "platform/UiFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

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

TEST(UiFontsTest, PrefersTheFoundryWhoseFilesAreOpenTypeAndOfferEveryStyle)
{
    using UiFonts::FontFile;
    const QList<FontFile> typeOne = {{"urw", "Regular", "Type 1"}, {"urw", "Bold", "Type 1"}};
    struct Case
    {
        const char* what;
        QList<FontFile> files;
        QString expected;
    };
    const Case cases[] = {
        {"one foundry only", {{"urw", "Regular", "CFF"}, {"urw", "Bold", "CFF"}}, ""},
        {"Type 1 and CFF with the same styles", typeOne + QList<FontFile>{{"UKWN", "Bold", "CFF"}, {"UKWN", "Regular", "CFF"}},
         "UKWN"},
        {"Type 1 and TrueType", typeOne + QList<FontFile>{{"1ASC", "Regular", "TrueType"}, {"1ASC", "Bold", "TrueType"}},
         "1ASC"},
        {"the OpenType foundry lacks a style", typeOne + QList<FontFile>{{"UKWN", "Regular", "CFF"}}, ""},
        {"a foundry mixing Type 1 and CFF files",
         typeOne + QList<FontFile>{{"mix", "Regular", "CFF"}, {"mix", "Bold", "Type 1"}}, ""},
        {"no foundry named", typeOne + QList<FontFile>{{"", "Regular", "CFF"}, {"", "Bold", "CFF"}}, ""},
        {"two Type 1 foundries", typeOne + QList<FontFile>{{"adobe", "Regular", "Type 1"}, {"adobe", "Bold", "Type 1"}},
         ""},
        {"two OpenType foundries: the first by name",
         QList<FontFile>{{"zeta", "Regular", "CFF"}, {"alpha", "Regular", "TrueType"}}, "alpha"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiFonts::quickestFoundry(c.files), c.expected) << c.what;
}

TEST(UiFontsTest, DrawsFromTheChosenFoundrysOpenTypeFiles)
{
    const UiFonts::Choice choice = UiFonts::legacyChoice();
    if (choice.foundry.isEmpty())
        GTEST_SKIP() << "the narrow family comes from one foundry here";
    const QFont font = UiFonts::legacyFont(9.75, true, true);
    // An OpenType face has the font header table; a Type 1 face has no tables.
    EXPECT_FALSE(QRawFont::fromFont(font).fontTable("head").isEmpty());
    EXPECT_EQ(QFontInfo(font).family(), choice.family + " [" + choice.foundry + "]");
    EXPECT_TRUE(QFontInfo(font).bold());
    EXPECT_TRUE(QFontInfo(font).italic());
}

} // namespace
