#include "platform/UiFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

#if MARQUEE_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace UiFonts {

namespace {

// Average advance of the narrow stand-ins, in ems, over the option captions.
constexpr double kNarrowAdvancePerEm = 0.44;

#if MARQUEE_HAVE_FONTCONFIG
// The font configuration's files of one family.
QList<FontFile> filesOfFamily(const QString& family)
{
    QList<FontFile> files;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return files;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FOUNDRY, FC_STYLE, FC_FONTFORMAT, nullptr);
    FcFontSet* fonts = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    const auto text = [](FcPattern* font, const char* object) {
        FcChar8* value = nullptr;
        if (FcPatternGetString(font, object, 0, &value) != FcResultMatch || !value)
            return QString();
        return QString::fromUtf8(reinterpret_cast<const char*>(value));
    };
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        files.append({text(font, FC_FOUNDRY), text(font, FC_STYLE), text(font, FC_FONTFORMAT)});
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    if (objects)
        FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return files;
}
#endif

Choice withFoundry(const QString& family)
{
#if MARQUEE_HAVE_FONTCONFIG
    return {family, 1.0, quickestFoundry(filesOfFamily(family))};
#else
    return {family, 1.0, {}};
#endif
}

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
            return withFoundry(family);
    }
    for (const QString& family : candidates) {
        if (QFontDatabase::hasFamily(family))
            return withFoundry(family);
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
    return {sans.family(), factor, {}};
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

QString quickestFoundry(const QList<FontFile>& files)
{
    struct Foundry
    {
        QSet<QString> styles;
        bool outlinesOnly = true;
    };
    QHash<QString, Foundry> foundries;
    for (const FontFile& file : files) {
        Foundry& foundry = foundries[file.foundry];
        foundry.styles.insert(file.style);
        if (file.format != QLatin1String("TrueType") && file.format != QLatin1String("CFF"))
            foundry.outlinesOnly = false;
    }
    if (foundries.size() < 2)
        return {};
    QStringList names = foundries.keys();
    names.sort(); // the same answer whatever the hash order
    for (const QString& name : names) {
        const Foundry& candidate = *foundries.constFind(name);
        if (name.isEmpty() || !candidate.outlinesOnly)
            continue;
        const bool offersAll = std::all_of(foundries.cbegin(), foundries.cend(),
                                           [&](const Foundry& other) { return candidate.styles.contains(other.styles); });
        if (offersAll)
            return name;
    }
    return {};
}

Choice legacyChoice()
{
    static const Choice choice = chooseFamily();
    return choice;
}

void readFontConfiguration()
{
#if MARQUEE_HAVE_FONTCONFIG
    FcInit();
#endif
}

QFont legacyFont(double pointSize, bool bold, bool italic)
{
    const Choice choice = legacyChoice();
    // "Family [Foundry]" is the font database's name for one foundry's files.
    QFont font(choice.foundry.isEmpty() ? choice.family
                                        : choice.family + QLatin1String(" [") + choice.foundry + QLatin1Char(']'));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize * choice.sizeFactor);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont namesFont(double pointSize, bool bold)
{
    QFont font = legacyFont(pointSize, bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace UiFonts
