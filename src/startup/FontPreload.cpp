/*
 * Reads fonts on a worker thread in two stages, the second held back by a promise until the main
 * thread answers.
 */
#include "startup/FontPreload.h"

#include "platform/UiFonts.h"
#include "platform/ThreadPlacement.h"

#include <QFontDatabase>
#include <QStringList>

#include <system_error>

FontPreload::FontPreload()
{
    try {
        reader_ = std::thread([applicationReady = applicationReady_.get_future()]() mutable {
            UiFonts::readFontConfiguration();
            if (applicationReady.get())
                QFontDatabase::families();
        });
        Modulo2::keepOffThisProcessor(reader_);
    } catch (const std::system_error&) {
        // No thread to be had: the window reads the fonts itself.
    }
}

FontPreload::~FontPreload()
{
    // An unanswered worker would block in get() and join() would never return; false makes it skip
    // the database.
    if (!answered_)
        applicationReady_.set_value(false);
    if (reader_.joinable())
        reader_.join();
}

void FontPreload::databaseMayBeRead()
{
    // A promise takes one value; a second set_value() would throw.
    if (answered_)
        return;
    answered_ = true;
    applicationReady_.set_value(true);
}
