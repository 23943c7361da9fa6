#pragma once
// The program keeps two modules by name. Modulo1 is the program's own shared
// part: the named procedures that several windows call (Main, FirstSetup,
// CheckPaths, ReadIni, WriteIni, WriteIniSection, LastPathPart,
// SaveOptionsGame, SaveOptionsAllGames, BuildOptions, DeleteExtractedFiles)
// and the variables that the windows hand to each other, gathered here in one
// State with the constants of its values. Modulo2 declares what the program
// takes from outside itself: the extraction library's UnZip and the small
// functions of platform/ that call the system for files, drives, processes,
// pictures and message boxes. Every other helper, whatever its folder, has an
// ordinary name outside both modules: in the global namespace beside the
// program's classes, or in a small namespace of its own such as IniText.
//
// The shared state: every value that the windows and procedures hand to each
// other. Main owns one instance and passes it to the windows, so that a test
// can build its own.

#include "platform/FileNameResolver.h"
#include "platform/PathRules.h"

#include <QString>

#include <array>
#include <cstdint>

namespace Modulo1 {

// The settings file's name inside the program folder.
inline const QString kSettingsFileName = QStringLiteral("RAGE.INI");

// The values of the three two-valued variables below.
inline constexpr std::int16_t kArchiveMode = 0;      // RomMode: one game per archive
inline constexpr std::int16_t kFolderMode = 1;       // RomMode: the opened folder is the game
inline constexpr std::int16_t kPickFolder = 0;       // DirMode: the browse dialog picks a folder
inline constexpr std::int16_t kAssignScreenshot = 1; // DirMode: it renames a picture
inline constexpr std::int16_t kSetupCancelled = 0;   // SetupResult
inline constexpr std::int16_t kSetupAccepted = 1;    // SetupResult

struct State
{
    QString AppDir;          // program folder, trailing separator
    QString PathEmu;         // emulator folder (key "Rage")
    QString PathZipRom;      // archives folder (key "Roms")
    QString PathScreenShot;  // screenshots folder (key "Bmp")
    bool FirstRun = false;   // the settings file was missing at start; never cleared
    std::int16_t RomMode = kArchiveMode; // archive or folder mode
    QString DirCaption;      // browse dialog title
    QString FilePattern;     // browse dialog file pattern
    std::int16_t DirMode = kPickFolder; // browse dialog: pick a folder or assign a screenshot
    QString PickedPath;      // folder accepted in the browse dialog, "" after cancel
    std::array<QString, 3> ShotNames; // game + ".bmp", ".gif", ".jpg"
    std::int16_t SetupResult = kSetupCancelled; // folder setup dialog: accepted or cancelled

    // Start-up's way in for the program folder and the three folders read
    // from the settings file: each gets a trailing separator unless its last
    // character is one already (a root, or a doubled separator that the folder
    // check must still see). Folders that come in later, from the setup dialog
    // or the browse dialog, are taken as they are.
    void setProgramFolder(const QString& folder) { AppDir = withTrailingSeparator(folder); }
    void setStoredFolders(const QString& emulator, const QString& archives, const QString& screenshots)
    {
        PathEmu = withTrailingSeparator(emulator);
        PathZipRom = withTrailingSeparator(archives);
        PathScreenShot = withTrailingSeparator(screenshots);
    }

    // AppDir + "RAGE.INI" (an existing "rage.ini" serves on a file system
    // that tells letter cases apart).
    QString settingsFile() const { return Modulo2::resolvePath(AppDir, kSettingsFileName); }
};

} // namespace Modulo1
