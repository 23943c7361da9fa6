#pragma once
// Reads the fonts on a worker thread while the main thread opens the window
// system, reads the settings and starts building the window. The font
// configuration (its rules and the cache of every installed font) is read
// at once, beside the connection to the window system; Qt's font database,
// which can only be read once the application object exists, follows when
// databaseMayBeRead() says so. Together they are about a third of the work
// before the first frame, and the window needs them only once it sets its
// first font; the database's own lock makes that wait for the reading.
// The object must end before the application object does.

#include <future>
#include <thread>

class FontPreload
{
public:
    FontPreload();
    ~FontPreload();
    FontPreload(const FontPreload&) = delete;
    FontPreload& operator=(const FontPreload&) = delete;

    // The application object exists: the thread goes on to Qt's database.
    void databaseMayBeRead();

private:
    std::promise<bool> applicationReady_;
    bool answered_ = false;
    std::thread reader_;
};
