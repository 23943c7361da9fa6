#include "platform/UiFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

namespace UiFonts {

namespace {

// The original family first, then narrow families whose letters are about
// as wide as the original's at the same point size.
const QStringList kSameWidthFamilies = {
    QStringLiteral("MS Sans Serif"),          QStringLiteral("Microsoft Sans Serif"),
    QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Nimbus Sans Narrow"),
    QStringLiteral("Arial Narrow"),
};

// Average advance of the narrow stand-ins, in ems, over the option captions.
constexpr double kNarrowAdvancePerEm = 0.44;

Choice chooseFamily()
{
    for (const QString& family : kSameWidthFamilies) {
        if (QFontDatabase::hasFamily(family))
            return {family, 1.0};
    }
    // No narrow family: shrink the default sans family until the sample text
    // is as wide as in a narrow one.
    QFont sans;
    sans.setStyleHint(QFont::SansSerif);
    sans.setPixelSize(100);
    const QString sample = QStringLiteral("No Scanlines Rotate Screen Sync Vertical");
    const double advance = QFontMetricsF(sans).horizontalAdvance(sample);
    const double target = kNarrowAdvancePerEm * 100.0 * double(sample.size());
    const double factor = advance > 0 ? std::clamp(target / advance, 0.6, 1.0) : 1.0;
    return {sans.family(), factor};
}

} // namespace

Choice legacyChoice()
{
    static const Choice choice = chooseFamily();
    return choice;
}

QFont legacyFont(double pointSize, bool bold, bool italic)
{
    const Choice choice = legacyChoice();
    QFont font(choice.family);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize * choice.sizeFactor);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace UiFonts
