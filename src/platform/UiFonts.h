#pragma once
// The program's fonts. Its windows were drawn for "MS Sans Serif", a narrow
// bitmap family. Where that family is missing, a narrow family of the same
// size stands in ("Nimbus Sans Narrow" from Debian's fonts-urw-base35, or a
// metric twin of Arial Narrow), so that captions fit the control sizes the
// windows were laid out for. When no narrow family is installed, the default
// sans family is used at a size reduced until its letters are as narrow.

#include <QFont>
#include <QString>
#include <QStringList>

namespace UiFonts {

// The family legacyFont() uses on this machine, and the factor applied to
// the point sizes the windows were drawn with (1 for the families above).
struct Choice
{
    QString family;
    double sizeFactor = 1.0;
};
Choice legacyChoice();

// The original family first, then narrow families whose letters are about
// as wide as the original's at the same point size: the first installed one
// is the choice.
const QStringList& sameWidthFamilies();

QFont legacyFont(double pointSize, bool bold = false, bool italic = false);

} // namespace UiFonts
