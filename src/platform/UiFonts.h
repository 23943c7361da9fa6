#pragma once
// The program's fonts. Its windows were drawn for "MS Sans Serif"; where that
// family is missing a narrower family of similar size stands in, so that
// captions fit the sizes the windows were laid out for.

#include <QFont>

namespace UiFonts {

QFont legacyFont(double pointSize, bool bold = false, bool italic = false);

} // namespace UiFonts
