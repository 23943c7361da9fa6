#pragma once
// Fixtures of the launch tests: archives made with libarchive's writer, and a
// collection (program, emulator, archives folders) whose "Rage.exe" is the
// stand-in emulator.

#include "launch/GameLauncher.h"
#include "settings/Modulo1.h"
#include "support/TempFolder.h"

#include <QByteArray>
#include <QMap>
#include <QtGlobal>
#include <QString>
#include <QStringList>

#include <vector>

struct ArchiveEntry
{
    enum class Kind { File, Folder, SymbolicLink, HardLink };
    ArchiveEntry(QString entryName, QByteArray entryData = {}, Kind entryKind = Kind::File, QString target = {})
        : name(std::move(entryName)), data(std::move(entryData)), kind(entryKind), linkTarget(std::move(target))
    {
    }
    QString name;
    QByteArray data;
    Kind kind = Kind::File;
    QString linkTarget;
};

enum class ArchiveFormat { Zip, Tar };

// Writes an archive of the entries to `path`.
void makeArchive(const QString& path, const std::vector<ArchiveEntry>& entries,
                 ArchiveFormat format = ArchiveFormat::Zip);

// What the stand-in recorded.
struct StandinReport
{
    bool found = false;
    qint64 pid = 0;
    QString cwd;
    QStringList arguments;
    QStringList entries; // relative to its working folder, '/'-separated
    // Windows only: the command line as received, and the window style asked for.
    QString commandLine;
    QString showWindow;
};

struct Collection
{
    TempFolder root;
    Modulo1::State state;

    // Folders app/, emu/, roms/, shots/; emu/Rage.exe is the stand-in unless
    // withEmulator is false.
    explicit Collection(bool withEmulator = true);

    QString emu(const QString& relative = QString()) const { return state.PathEmu + relative; }
    QString roms(const QString& relative = QString()) const { return state.PathZipRom + relative; }
    QString reportPath() const { return emu("Rage.report"); }
    StandinReport report() const;

    // Writes the stand-in's control file (NAME=value lines).
    void control(const QMap<QString, QString>& values) const;
};

// A collection with one game, PUZZLE: its staging folder emu/PUZZLE/ and its
// archive roms/Puzzle.zip of two files, one in a subfolder.
struct Game : Collection
{
    QString staging;
    QByteArray archiveBytes;

    explicit Game(bool withEmulator = true);

    // A start of the game with two switches, in the given mode.
    LaunchRequest request(std::int16_t mode = Modulo1::kArchiveMode) const;

    // Nothing of the staging is left, and the user's archive is untouched.
    void expectClean(const char* what) const;
};

// Collects the launch log's lines for the length of a test, with the log on.
struct LaunchLogLines
{
    QStringList collected;

    LaunchLogLines();
    ~LaunchLogLines();
    LaunchLogLines(const LaunchLogLines&) = delete;
    LaunchLogLines& operator=(const LaunchLogLines&) = delete;

private:
    QtMessageHandler previous_ = nullptr;
    bool wasOn_ = false;
};

// The names of all files and folders under `folder`, '/'-separated, sorted.
QStringList treeOf(const QString& folder);

// The folder without its trailing separator.
QString withoutSeparator(QString folder);
