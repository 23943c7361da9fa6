// Messages that name many entries show the first few and count the rest.
#include "launch/ExtractionReport.h"
#include "launch/NameList.h"
#include "launch/UnZip.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The numbers start at 1, so the last name shown also tells how many were shown.
QStringList names(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("n%1").arg(i);
    return list;
}

} // namespace

TEST(NameList, TheRestIsCountedOnlyWhenNamesAreLeftOut)
{
    struct Case
    {
        int count;
        qsizetype shown;
        const char* commas;
    };
    // The third and fourth rows mark the boundary: three names of three need no count, a fourth
    // brings "and 1 more". With none shown, the text still begins with the separator, hence the
    // blank in " and 2 more".
    const Case cases[] = {
        {0, 3, ""},
        {1, 3, "n1"},
        {3, 3, "n1, n2, n3"},
        {4, 3, "n1, n2, n3 and 1 more"},
        {7, 3, "n1, n2, n3 and 4 more"},
        {2, 0, " and 2 more"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstNamesAndMore(names(c.count), c.shown, u", ", u" "), QString::fromUtf8(c.commas))
            << c.count << " names, " << c.shown << " shown";
}

TEST(NameList, ARefusedListPastTenEndsInItsCountOnALineOfItsOwn)
{
    UnZipResult result;
    result.outcome = Outcome::failed(Outcome::Cause::Other, QStringLiteral("The archive was refused."));
    // Twelve names are ten shown and two counted. The absence of n11, the first one left out,
    // proves the cut.
    result.refused = names(12);
    const QString text = extractionFailureText(result);
    EXPECT_TRUE(text.contains(QStringLiteral("\nn10\n… and 2 more"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("n11"))) << text.toStdString();

    // Exactly ten is the longest list that is shown without a count.
    result.refused = names(10);
    EXPECT_FALSE(extractionFailureText(result).contains(QStringLiteral("more"))) << extractionFailureText(result).toStdString();
}
