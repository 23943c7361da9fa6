#pragma once
// A staging folder with its record begun, and the archive to extract into
// it: what a test of the extraction starts from.

#include "LaunchFixtures.h"
#include "launch/StagingManifest.h"
#include "launch/UnZip.h"

#include <gtest/gtest.h>

struct Stage
{
    TempFolder root;
    QString staging = root.makeFolder("emu/PUZZLE");
    QString archive = root.file("roms/Puzzle.zip");
    StagingManifest manifest;

    Stage() { EXPECT_TRUE(manifest.begin(root.path() + ".marquee-staging", staging, root.path() + "emu/Tmp.txt", nullptr)); }

    UnZipResult unzip() { return Modulo2::UnZip(archive, staging, manifest); }
    StagingManifest::Contents record() const { return StagingManifest::read(root.path() + ".marquee-staging").value(); }
};

