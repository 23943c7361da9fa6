#pragma once
// A program folder, an emulator folder, an archives folder with the given
// archives and a screenshots folder, in a temporary folder, with the shared
// state pointing at them.

#include "settings/Modulo1.h"
#include "support/TempFolder.h"

#include <QByteArray>
#include <QStringList>

struct GameFolders
{
    TempFolder root;
    Modulo1::State state;

    explicit GameFolders(const QStringList& archives = {});

    // Writes RAGE.INI: the three folders, then `gameSections` as they stand.
    void writeSettings(const QByteArray& gameSections) const;
};
