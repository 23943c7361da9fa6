#pragma once
// A small emulator folder for the launch fuzz targets, rebuilt before each
// input: a staging folder with files the user or the emulator put there,
// files and a folder outside it, and a link from inside to outside. After the
// input, verify() checks that nothing outside the staging folder changed and
// that no file the staging did not write was deleted.

#include <QByteArray>
#include <QString>

#include <map>

class StagingScene
{
public:
    StagingScene();

    // Removes everything and builds the scene again.
    void reset();

    QString root() const { return root_; }              // the scratch folder
    QString emulatorFolder() const { return emulator_; } // root/emu/
    QString stagingFolder() const { return staging_; }   // root/emu/GAME/
    QString listingFile() const { return emulator_ + "Tmp.txt"; }
    QString stagingRecordFile() const { return root_ + "staging.txt"; }
    // The absolute folder that hostile inputs aim at; it must never appear.
    static QString escapeFolder();

    // Aborts with a message when a file outside the staging folder changed or
    // went, when a file the user had in the staging folder changed or went,
    // or when the escape folder exists.
    void verify(const char* target) const;

private:
    QString root_;
    QString emulator_;
    QString staging_;
    std::map<QString, QByteArray> guarded_; // path -> content
};
