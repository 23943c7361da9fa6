#pragma once
// The demo collection: an emulator folder holding the visible stand-in as
// "Rage.exe" and one staging folder per game, a folder of a dozen small game
// archives, a folder of screenshots in the three formats, and a settings file
// that points the front end at the three folders.
//
// create() is idempotent: what exists already is left as it is (apart from
// "Rage.exe", which follows the built stand-in), so a second run changes
// nothing and a user's own edits of the settings file survive.

#include <QList>
#include <QString>
#include <QStringList>

struct DemoGame
{
    QString archive;    // file name in the archives folder, e.g. "AstroMiner.zip"
    QStringList screenshots; // file names in the screenshots folder, the first one preferred; may be empty
    QString options;    // "VideoMode,FM,Sync,Joystick,Frame,NoSound,Rotate,ScanLines"; "" for no section

    // The name the front end lists: the archive's name up to its first ".", in upper case.
    QString listedName() const;
};

class DemoCollection
{
public:
    // programFolder: the folder of the front end's executable, where its
    // settings file lies; the collection goes into programFolder/demo/.
    explicit DemoCollection(QString programFolder);

    static const QList<DemoGame>& games();

    QString emulatorFolder() const;
    QString romsFolder() const;
    QString screenshotsFolder() const;
    QString settingsFile() const;

    // Builds whatever is missing. emulatorBinary is copied in as "Rage.exe".
    // Returns false and sets error when a folder or file cannot be made.
    bool create(const QString& emulatorBinary, QString* error);

    // What create() wrote in its last run, relative to the program folder.
    const QStringList& written() const { return written_; }

private:
    bool makeFolder(const QString& path, QString* error);
    bool installEmulator(const QString& emulatorBinary, QString* error);
    bool writeArchive(const DemoGame& game, QString* error);
    bool writeScreenshot(const DemoGame& game, const QString& fileName, bool marked, QString* error);
    bool writeSettings(QString* error);
    void noteWritten(const QString& path);

    QString programFolder_;
    QStringList written_;
};
