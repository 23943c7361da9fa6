// Settings writes that cannot reach the disk: a full disk (a file size limit
// in a child process) and a program folder or settings file that may not be
// written (permissions, with the child dropped to the user nobody when the
// test runs as root). Every write must fail as a value with a message for the
// user, leave the old file byte for byte and leave no temporary file behind.
#include "FaultProcess.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

QByteArray settingsOfTwentyGames()
{
    QByteArray bytes = "[Path]\r\nRage=/emu/\r\nRoms=/roms/\r\nBmp=/shots/\r\n";
    for (int game = 0; game < 20; ++game)
        bytes += QStringLiteral("\r\n[GAME%1]\r\nSync=0\r\nFrame=0\r\nRotate=0\r\n").arg(game, 5, 10, QChar('0')).toLatin1();
    return bytes;
}

enum class Condition { FullDisk, ReadOnlyFolder, ReadOnlyFile };

struct SaveFault
{
    const char* name;
    Condition condition;
    const char* operation;
    const char* expectedText;
};

void PrintTo(const SaveFault& c, std::ostream* out) { *out << c.name; }

class SettingsSaveFault : public ::testing::TestWithParam<SaveFault>
{
};

TEST_P(SettingsSaveFault, FailsWithAMessageAndKeepsTheOldFile)
{
    const SaveFault& c = GetParam();
    TempFolder root;
    const QString folder = root.makeFolder("app");
    const QString file = folder + "RAGE.INI";
    const QByteArray before = settingsOfTwentyGames();
    root.write("app/RAGE.INI", before);

    const bool asRoot = ::geteuid() == 0;
    QString limit = "-";
    QString user = "self";
    const QByteArray folderName = QFile::encodeName(folder);
    const QByteArray fileName = QFile::encodeName(file);
    switch (c.condition) {
    case Condition::FullDisk:
        limit = "16";
        break;
    case Condition::ReadOnlyFolder:
        // Root may write anywhere: the child drops to nobody, for whom the
        // root-owned folder is read-only.
        ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(folderName.constData(), 0555), 0);
        ASSERT_EQ(::chmod(fileName.constData(), 0644), 0);
        user = asRoot ? "nobody" : "self";
        break;
    case Condition::ReadOnlyFile:
        ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(fileName.constData(), 0444), 0);
        if (asRoot) {
            ASSERT_EQ(::chown(folderName.constData(), kNobody, kNobody), 0);
            ASSERT_EQ(::chown(fileName.constData(), kNobody, kNobody), 0);
            user = "nobody";
        }
        break;
    }

    FaultProcess child({"ini-save", file, c.operation, limit, user});
    ASSERT_TRUE(child.waitForExit());
    const QStringList lines = child.lines();
    ::chmod(folderName.constData(), 0755); // so that the temporary folder can be removed
    if (!lines.isEmpty() && lines.front().startsWith("cannot"))
        GTEST_SKIP() << "the child " << lines.front().toStdString()
                     << " (the parents of the temporary folder must be open to the user nobody)";
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.front().startsWith("result failed ")) << lines.front().toStdString();
    EXPECT_TRUE(lines.front().contains(QLatin1String(c.expectedText))) << lines.front().toStdString();
    EXPECT_EQ(root.read("app/RAGE.INI"), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"RAGE.INI"});
}

constexpr const char* kNoRoom = "no room left";
constexpr const char* kNoRights = "you may not write";

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsSaveFault,
    ::testing::Values(SaveFault{"FullDiskKey", Condition::FullDisk, "key", kNoRoom},
                      SaveFault{"FullDiskSection", Condition::FullDisk, "section", kNoRoom},
                      SaveFault{"FullDiskBatch", Condition::FullDisk, "batch", kNoRoom},
                      SaveFault{"FullDiskFolders", Condition::FullDisk, "folders", kNoRoom},
                      SaveFault{"FullDiskInitialFile", Condition::FullDisk, "initial", kNoRoom},
                      SaveFault{"ReadOnlyFolderKey", Condition::ReadOnlyFolder, "key", kNoRights},
                      SaveFault{"ReadOnlyFolderBatch", Condition::ReadOnlyFolder, "batch", kNoRights},
                      SaveFault{"ReadOnlyFolderFolders", Condition::ReadOnlyFolder, "folders", kNoRights},
                      SaveFault{"ReadOnlyFolderInitialFile", Condition::ReadOnlyFolder, "initial", kNoRights},
                      SaveFault{"ReadOnlyFileKey", Condition::ReadOnlyFile, "key", kNoRights},
                      SaveFault{"ReadOnlyFileFolders", Condition::ReadOnlyFile, "folders", kNoRights},
                      SaveFault{"ReadOnlyFileInitialFile", Condition::ReadOnlyFile, "initial", kNoRights}),
    [](const ::testing::TestParamInfo<SaveFault>& info) { return std::string(info.param.name); });

} // namespace
