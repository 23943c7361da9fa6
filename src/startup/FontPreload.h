#pragma once
// Reads the font database on a worker thread while the main thread reads the
// settings and starts building the window. The database (every installed
// font, and the font configuration's rules) is about a third of the work
// before the first frame, and the window needs it only once it sets its
// first font; the database's own lock makes that wait for the reading.
// Start it once the application object exists (the locale is set then).

#include <thread>

class FontPreload
{
public:
    FontPreload();
    ~FontPreload();
    FontPreload(const FontPreload&) = delete;
    FontPreload& operator=(const FontPreload&) = delete;

private:
    std::thread reader_;
};
