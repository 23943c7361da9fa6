// Two instances of the program on one program folder, as two processes: the
// second one says so and ends, and nothing a second process does touches
// the staging that the first one holds.
#include "FaultCollection.h"
#include "FaultProcess.h"
#include "launch/GameLauncher.h"
#include "launch/StagingCleanup.h"
#include "launch/StagingManifest.h"
#include "launch/StagingMessages.h"
#include "platform/ProcessProbe.h"
#include "startup/Main.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

TEST(TwoInstances, ASecondInstanceOnTheSameProgramFolderSaysSoAndEnds)
{
    FaultCollection c({{"A.ROM", "a"}, {"B.ROM", "b"}});
    FaultProcess first({"claim", c.state.AppDir});
    ASSERT_EQ(first.waitForLine("claimed", 30000), "claimed") << first.lines().join('\n').toStdString();

    FaultProcess second({"main", c.state.AppDir});
    const bool ended = second.waitForExit(30000);
    if (!ended)
        second.kill(SIGKILL); // it went on to show a window
    ASSERT_TRUE(ended) << "the second instance did not end: " << second.lines().join('\n').toStdString();
    EXPECT_EQ(second.lines(),
              (QStringList{"message " + Modulo1::kSecondInstanceMessage.arg(QDir::toNativeSeparators(c.state.AppDir)),
                           "exit 1"}));
    EXPECT_FALSE(QFile::exists(c.state.settingsFile())) << "the second instance ran the first-run setup";

    // The lock ends with its process, however it ends.
    first.kill(SIGKILL);
    FaultProcess third({"claim", c.state.AppDir});
    EXPECT_EQ(third.waitForLine("claimed", 30000), "claimed") << third.lines().join('\n').toStdString();
    third.kill(SIGKILL);
}

TEST(TwoInstances, AStagingThatAnotherProcessHoldsIsNeitherRecoveredNorDisturbed)
{
    FaultCollection c({{"A.ROM", "a"}, {"sub/B.ROM", "b"}, {"C.ROM", "c"}});
    c.controlEmulator({"MARQUEE_STANDIN_WAIT_FILE=" + c.releaseFile()});
    const QStringList before = c.stagingTree();
    FaultProcess first({"launch", c.state.AppDir, c.state.PathEmu, c.state.PathZipRom, "GAME"});
    ASSERT_FALSE(first.waitForLine("started").isEmpty()) << first.lines().join('\n').toStdString();
    const QStringList staged = c.stagingTree();
    const QByteArray record = [&] {
        QFile file(StagingManifest::pathFor(c.state));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(record.isEmpty());

    // This process is the second instance: its start-up recovery and its PLAY.
    EXPECT_EQ(Modulo1::recoverStaging(c.state), Modulo1::Recovery::HeldByAnother);
    QStringList shown;
    GameLauncher launcher(c.state, {[&](const QString& text) { shown << text; }, {}, {}});
    LaunchRequest request;
    request.selectedIndex = 0;
    request.listGame = "GAME";
    launcher.startGame(request);
    EXPECT_EQ(shown, QStringList{Modulo1::kStagingHeldMessage});
    EXPECT_EQ(c.stagingTree(), staged);
    QFile file(StagingManifest::pathFor(c.state));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), record);
    file.close();

    // The first ends its game as if nothing had happened.
    QFile release(c.releaseFile());
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    ASSERT_TRUE(first.waitForExit());
    EXPECT_EQ(first.lines().filter("message").join('\n'), QString());
    EXPECT_EQ(c.stagingTree(), before);
    EXPECT_FALSE(QFile::exists(c.listingFile()));
    EXPECT_FALSE(c.recordExists());
}
