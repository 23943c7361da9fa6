#pragma once
// A collection for the launch fault tests: program, emulator and archives
// folders in a temporary folder, the stand-in emulator as "Rage.exe", the
// staging folder "GAME" with a file of the user's, and the archive GAME.zip.

#include "settings/Modulo1.h"
#include "support/TempFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class FaultCollection
{
public:
    // `files`: the archive's entries (name, bytes).
    explicit FaultCollection(const std::vector<std::pair<QString, QByteArray>>& files);

    Modulo1::State state;

    QString root() const { return root_.path(); }
    QString staging() const { return state.PathEmu + "GAME/"; }
    QString archive() const { return state.PathZipRom + "GAME.zip"; }
    QString listingFile() const { return state.PathEmu + "Tmp.txt"; }
    QString releaseFile() const { return root_.path() + "release"; }
    QString reportFile() const { return state.PathEmu + "Rage.report"; }

    // The stand-in's settings (NAME=value lines of its control file).
    void controlEmulator(const QStringList& lines) const;
    // The emulator's process identifier from its report; 0 before it runs.
    qint64 emulatorPid() const;

    // Files and folders under the staging folder, sorted, '/'-separated.
    QStringList stagingTree() const;
    // Files of the emulator folder itself (not below it).
    QStringList emulatorFiles() const;
    QByteArray archiveBytes() const { return archiveBytes_; }
    QByteArray currentArchiveBytes() const;
    // The staging record of this collection exists.
    bool recordExists() const;

private:
    TempFolder root_;
    QByteArray archiveBytes_;
};

// Writes a zip archive of the files.
QByteArray makeZip(const std::vector<std::pair<QString, QByteArray>>& files);

// Waits up to `timeoutMs` for `condition`, processing events meanwhile.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000);
