#include "startup/FontPreload.h"

#include <QFontDatabase>
#include <QStringList>

#include <system_error>

FontPreload::FontPreload()
{
    try {
        reader_ = std::thread([] { QFontDatabase::families(); });
    } catch (const std::system_error&) {
        // No thread to be had: the window reads the database itself.
    }
}

FontPreload::~FontPreload()
{
    if (reader_.joinable())
        reader_.join();
}
