// The system asks the whole program to end (SIGTERM at a logout, SIGHUP,
// Ctrl+C): it ends as EXIT does, with the emulator stopped and everything it
// staged removed, instead of dying with the game's files left behind.
#include "FaultCollection.h"
#include "FaultProcess.h"
#include "platform/ProcessProbe.h"
#include "settings/IniFile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <utility>
#include <vector>

// Each table row gets its own collection and its own child process. The child's output lines show
// when it has reached the state the row is about, and only then is the signal sent. Afterwards the
// child's last lines, the emulator process and the folders are checked against what was there
// before the start.
TEST(SystemEnd, TheProgramEndsAsByExitAndRemovesWhatItStaged)
{
    const struct
    {
        const char* what;
        int signal;
        const char* mode; // of the program under test (FaultChild.cpp)
        const char* emulator; // the stand-in's control line
        // Rows that leave this out get 0 and, unless the mode is plain "main", wait for a started
        // emulator instead.
        int manyFiles = 0;    // an archive whose extraction is under way at the signal
    } cases[] = {
        {"the window alone, terminated", SIGTERM, "main", ""},
        {"a game that ends at the terminate signal", SIGTERM, "main-play", ""},
        {"a game that ignores it, so is killed", SIGTERM, "main-play", "MARQUEE_STANDIN_IGNORE_TERM=1"},
        {"a game, and the terminal hangs up", SIGHUP, "main-play", ""},
        {"a game, and Ctrl+C", SIGINT, "main-play", ""},
        {"a game waited for without a window (Leave it running)", SIGTERM, "main-play-leave", ""},
        {"a game being extracted, terminated", SIGTERM, "main-play", "", 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<QString, QByteArray>> files{{"A.ROM", "a"}, {"sub/B.ROM", "b"}};
        // The files are spread over 50 folders, 400 in each for 20000 files: number 137 becomes
        // d37/F137.ROM with the content "137".
        for (int i = 0; i < c.manyFiles; ++i)
            files.emplace_back(QStringLiteral("d%1/F%2.ROM").arg(i % 50).arg(i), QByteArray::number(i));
        FaultCollection collection(files);
        const Modulo1::State& state = collection.state;
        ASSERT_TRUE(WriteInitialIni(state.settingsFile(), state.PathEmu, state.PathZipRom, state.PathScreenShot));
        // The test never creates this release file, so a game cannot end through it before the
        // signal arrives.
        QStringList control{"MARQUEE_STANDIN_WAIT_FILE=" + collection.releaseFile()};
        if (*c.emulator)
            control << c.emulator;
        collection.controlEmulator(control);
        // Taken before the child starts, so the comparison at the end finds files left behind as
        // well as files wrongly removed.
        const QStringList before = collection.stagingTree();

        // As a QString the mode is compared by its text below; two const char* would be compared
        // by address.
        const QString mode = c.mode;
        FaultProcess program({mode, state.AppDir});
        ASSERT_EQ(program.waitForLine("window", 30000), "window") << program.lines().join('\n').toStdString();
        // Stays 0 in the rows that see no emulator start, which skips the process check after the
        // exit.
        qint64 emulator = 0;
        if (c.manyFiles > 0) {
            ASSERT_EQ(program.waitForLine("extracting", 30000), "extracting");
        } else if (mode != "main") {
            const QString started = program.waitForLine("started", 30000);
            ASSERT_FALSE(started.isEmpty()) << program.lines().join('\n').toStdString();
            // A line such as "started 4321" yields 4321.
            emulator = started.section(' ', 1).toLongLong();
            ASSERT_TRUE(waitUntil([&] { return collection.emulatorPid() > 0; }));
            // Without this, an unchanged tree at the end could also mean that nothing was ever
            // staged.
            EXPECT_TRUE(collection.stagingTree().contains("A.ROM"));
            if (mode == "main-play-leave") {
                ASSERT_EQ(program.waitForLine("left", 30000), "left");
            }
        }
        ::kill(static_cast<pid_t>(program.pid()), c.signal);
        ASSERT_TRUE(program.waitForExit(30000)) << program.lines().join('\n').toStdString();
        EXPECT_EQ(program.lines().filter("message"), QStringList());
        // A process that the signal itself had killed could not have reported its own exit as its
        // last line.
        EXPECT_EQ(program.lines().last(), "exit 0") << program.lines().join('\n').toStdString();
        if (emulator > 0) {
            EXPECT_FALSE(Modulo2::processIsRunning(emulator)) << "the emulator was left running";
        }
        if (c.manyFiles > 0) {
            EXPECT_EQ(program.lines().filter("started"), QStringList()) << "the game started after the signal";
        }
        EXPECT_EQ(collection.stagingTree(), before);
        EXPECT_FALSE(QFile::exists(collection.listingFile())) << "Tmp.txt was left";
        EXPECT_FALSE(collection.recordExists()) << "the staging record was left";
    }
}
