// The program killed with SIGKILL at random moments while it rewrites its
// settings file: the file must always be a whole old or a whole new one.
#include "FaultProcess.h"
#include "settings/IniDocument.h"
#include "settings/IniFile.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

namespace {

constexpr int kSections = 300;
const char* const kKeys[] = {"ScanLines", "NoSound", "FM", "Joystick", "Sync", "Frame", "Rotate", "VideoMode"};

struct FileState
{
    bool whole = false;
    QString problem;
    qint64 sectionsGeneration = -1;
    qint64 pathGeneration = -1;
};

// Every game section present with every key at one generation, and the
// folder section at that generation or the one before.
FileState inspect(const QByteArray& bytes)
{
    FileState state;
    if (!bytes.endsWith("\r\n")) {
        state.problem = "the file does not end with a line end";
        return state;
    }
    const IniDocument doc(bytes);
    state.pathGeneration = doc.value("Path", "Generation").toLongLong();
    for (int s = 0; s < kSections; ++s) {
        const QString section = QStringLiteral("GAME%1").arg(s, 5, 10, QChar('0'));
        for (const char* key : kKeys) {
            const QString value = doc.value(section, key);
            if (value.isEmpty()) {
                state.problem = QStringLiteral("[%1] %2 is missing").arg(section, key);
                return state;
            }
            if (state.sectionsGeneration < 0)
                state.sectionsGeneration = value.toLongLong();
            if (value.toLongLong() != state.sectionsGeneration) {
                state.problem = QStringLiteral("[%1] %2 is %3 while other keys are %4")
                                    .arg(section, key, value).arg(state.sectionsGeneration);
                return state;
            }
        }
    }
    const qint64 behind = state.sectionsGeneration - state.pathGeneration;
    if (behind != 0 && behind != 1) {
        state.problem = QStringLiteral("sections at %1, folder section at %2")
                            .arg(state.sectionsGeneration).arg(state.pathGeneration);
        return state;
    }
    state.whole = true;
    return state;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SettingsKill, FileIsAlwaysWholeAfterSigkillDuringWrites)
{
    TempFolder folder;
    const QString file = folder.path() + "RAGE.INI";
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    SCOPED_TRACE(testing::Message() << "random seed " << seed);

    qint64 lastGeneration = 0;
    constexpr int kTrials = 40;
    for (int trial = 0; trial < kTrials; ++trial) {
        FaultProcess child({"ini-writer", file, QString::number(kSections)});
        ASSERT_EQ(child.waitForLine("ready"), "ready") << "trial " << trial;
        // The first trials strike at once, the others at a random moment.
        if (trial >= 4)
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        child.kill(SIGKILL);

        const FileState state = inspect(readAll(file));
        ASSERT_TRUE(state.whole) << "trial " << trial << ": " << state.problem.toStdString();
        EXPECT_GE(state.sectionsGeneration, lastGeneration) << "trial " << trial << ": an older file came back";
        lastGeneration = state.sectionsGeneration;
        // The engine of this process sees the other program's latest file.
        EXPECT_EQ(Modulo1::ReadIni("path", "generation", file).toLongLong(), state.pathGeneration)
            << "trial " << trial;
    }
    // Every writer finished at least its first write and went on from the
    // generation the file held.
    EXPECT_GE(lastGeneration, kTrials);

    // Temporary files of killed writes beside the settings file.
    const QStringList others = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    RecordProperty("files_beside_settings", int(others.size()));
    std::printf("files in the settings folder after %d kills: %lld\n", kTrials, qlonglong(others.size()));
}
