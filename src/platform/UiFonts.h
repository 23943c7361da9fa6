#pragma once
// The program's fonts. Its windows were drawn for "MS Sans Serif", a narrow
// bitmap family. Where that family is missing, a narrow family of the same
// size stands in ("Nimbus Sans Narrow" from Debian's fonts-urw-base35, or a
// metric twin of Arial Narrow), so that captions fit the control sizes the
// windows were laid out for. When no narrow family is installed, the default
// sans family is used at a size reduced until its letters are as narrow.

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

namespace UiFonts {

// The family legacyFont() uses on this machine, the factor applied to the
// point sizes the windows were drawn with (1 for the families above), and
// the foundry whose files are used where the family comes from several and
// one of them is quicker to load ("" lets the font database pick).
struct Choice
{
    QString family;
    double sizeFactor = 1.0;
    QString foundry;
};
Choice legacyChoice();

// The original family first, then narrow families whose letters are about
// as wide as the original's at the same point size: the first installed one
// is the choice.
const QStringList& sameWidthFamilies();

// One font file of a family, as the font configuration describes it
// (format: "TrueType", "CFF", "Type 1", ...).
struct FontFile
{
    QString foundry;
    QString style;
    QString format;
};

// Where a family comes from several foundries, the one whose files are all
// OpenType (TrueType or CFF outlines) and offer every style that another
// foundry offers; "" when there is no such foundry or nothing to choose.
// Debian installs the narrow family as Type 1 and as OpenType files: the same
// letters, but a Type 1 face takes several times longer to open and to draw
// from, and the main window opens three.
QString quickestFoundry(const QList<FontFile>& files);

QFont legacyFont(double pointSize, bool bold = false, bool italic = false);

// Reads the font configuration (its rules and its cache of the installed
// fonts) where the platform has one. It needs no application object, and the
// font database's first use is quicker once it has been read.
void readFontConfiguration();

// legacyFont() for lists of names that mix digits and capitals (games,
// files). It is drawn without hinting: at 13 pixels the narrow family's
// hinting lifts the capitals a pixel above the digits, so that "1943" stood
// shorter than "KAI" beside it.
QFont namesFont(double pointSize, bool bold = false);

} // namespace UiFonts
