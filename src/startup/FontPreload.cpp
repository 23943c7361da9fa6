#include "startup/FontPreload.h"

#include <QFontDatabase>
#include <QStringList>

FontPreload::FontPreload()
    : reader_([] { QFontDatabase::families(); })
{
}

FontPreload::~FontPreload()
{
    reader_.join();
}
