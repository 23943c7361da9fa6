#pragma once
// A staging folder with its record begun, and the archive to extract into
// it: what a test of the extraction starts from.

#include "LaunchFixtures.h"
#include "launch/StagingRecord.h"
#include "launch/UnZip.h"

#include <gtest/gtest.h>

struct Stage
{
    TempFolder root;
    QString staging = root.makeFolder("emu/PUZZLE");
    QString archive = root.file("roms/Puzzle.zip");
    StagingRecord stagingRecord;

    Stage() { EXPECT_TRUE(stagingRecord.begin(root.path() + ".marquee-staging", staging, root.path() + "emu/Tmp.txt")); }

    UnZipResult unzip() { return Modulo2::UnZip(archive, staging, stagingRecord); }
    StagingRecord::Contents record() const { return StagingRecord::read(root.path() + ".marquee-staging").value(); }
};

