#include "platform/UiFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

namespace UiFonts {

namespace {

// Average advance of the narrow stand-ins, in ems, over the option captions.
constexpr double kNarrowAdvancePerEm = 0.44;

Choice chooseFamily()
{
    const QStringList& candidates = sameWidthFamilies();
    // Installed families first, by name: QFontDatabase::hasFamily() also runs
    // each name through the font configuration's alias rules, a millisecond
    // per missing family. The aliases are asked only when no name is
    // installed. The database lists a family offered by several foundries
    // as "Family [Foundry]".
    QStringList installed = QFontDatabase::families();
    for (QString& name : installed) {
        const qsizetype foundry = name.indexOf(QLatin1String(" ["));
        if (foundry > 0 && name.endsWith(QLatin1Char(']')))
            name.truncate(foundry);
    }
    for (const QString& family : candidates) {
        if (installed.contains(family, Qt::CaseInsensitive))
            return {family, 1.0};
    }
    for (const QString& family : candidates) {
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

const QStringList& sameWidthFamilies()
{
    static const QStringList families = {
        QStringLiteral("MS Sans Serif"),          QStringLiteral("Microsoft Sans Serif"),
        QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Nimbus Sans Narrow"),
        QStringLiteral("Arial Narrow"),
    };
    return families;
}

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
