#pragma once
// A collection with one archived game, PUZZLE, for tests of the start
// operation, and a recorder of the message boxes shown meanwhile.

#include "LaunchFixtures.h"
#include "launch/GameLauncher.h"
#include "launch/StagingManifest.h"
#include "platform/FileNameResolver.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

// Records message boxes for the length of a test.
struct MessageRecorder
{
    std::vector<Modulo2::ShownMessage> shown;
    MessageRecorder()
    {
        Modulo2::setMessageHook([this](const Modulo2::ShownMessage& m) { shown.push_back(m); });
    }
    ~MessageRecorder() { Modulo2::setMessageHook({}); }
    QString texts() const
    {
        QStringList all;
        for (const auto& m : shown)
            all << m.text;
        return all.join(" | ");
    }
};

struct Game : Collection
{
    QString staging;
    QByteArray archiveBytes;

    explicit Game(bool withEmulator = true) : Collection(withEmulator)
    {
        staging = root.makeFolder("emu/PUZZLE");
        makeArchive(roms("Puzzle.zip"), {{"PUZZLE.ROM", "rom"}, {"sub/B.ROM", "b"}});
        archiveBytes = root.read("roms/Puzzle.zip");
        FileNameResolver::shared().clear();
    }

    LaunchRequest request(std::int16_t mode = 0) const
    {
        LaunchRequest r;
        r.romMode = mode;
        r.selectedIndex = 0;
        r.listGame = "PUZZLE";
        r.folderGame = "Folder Game";
        r.options.VideoMode = 1;
        r.options.FM = 1;
        return r;
    }

    // Nothing of the staging is left, and the user's archive is untouched.
    void expectClean(const char* what) const
    {
        EXPECT_FALSE(QFileInfo::exists(emu("Tmp.txt"))) << what;
        EXPECT_FALSE(QFileInfo::exists(StagingManifest::pathFor(state))) << what;
        EXPECT_EQ(root.read("roms/Puzzle.zip"), archiveBytes) << what;
    }
};

// The folder without its trailing separator (the name a link takes).
inline QString withoutSeparator(QString folder)
{
    if (folder.endsWith(QDir::separator()))
        folder.chop(1);
    return folder;
}
