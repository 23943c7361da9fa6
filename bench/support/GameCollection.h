#pragma once
// A collection at scale for the benchmarks, in a temporary folder: the
// program folder holds the archives folder "roms/" with `games` empty
// archives "GameNNNNN.zip" and an empty screenshots folder "shots/"; the
// emulator folder is the program folder until a benchmark sets another.

#include "settings/Modulo1.h"

#include <QString>
#include <QTemporaryDir>

struct GameCollection
{
    explicit GameCollection(int games);

    // Creates empty files in `folder` named `pattern` with %1 the numbers
    // 0, step, 2 * step... below `count`, written with five digits.
    static void addNumberedFiles(const QString& folder, const char* pattern, int count, int step = 1);

    QTemporaryDir root;
    Modulo1::State state;
};
