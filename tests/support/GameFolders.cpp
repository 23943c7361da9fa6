/*
 * Lays out the folders and archives on disk and writes the settings file from the paths held in
 * the state. Both steps end by clearing the shared resolver, which outlives a single test.
 */
#include "support/GameFolders.h"

#include "platform/FileNameResolver.h"

GameFolders::GameFolders(const QStringList& archives)
{
    state.AppDir = root.makeFolder("app");
    state.PathEmu = root.makeFolder("emu");
    state.PathZipRom = root.makeFolder("roms");
    state.PathScreenShot = root.makeFolder("shots");
    for (const QString& name : archives)
        root.write("roms/" + name, "PK");
    FileNameResolver::shared().clear();
}

void GameFolders::writeSettings(const QByteArray& gameSections) const
{
    // The values already end with a separator, because makeFolder added it.
    root.write("app/RAGE.INI", "[Path]\r\nRage=" + state.PathEmu.toUtf8() + "\r\nRoms=" + state.PathZipRom.toUtf8()
                                   + "\r\nBmp=" + state.PathScreenShot.toUtf8() + "\r\n" + gameSections);
    FileNameResolver::shared().clear();
}
