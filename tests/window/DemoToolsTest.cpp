// The demo's own tools: the GIF encoder, the demo collection maker and what
// the visible stand-in emulator reports.

#include "DemoCollection.h"
#include "GifWriter.h"
#include "StandInWindow.h"

#include "support/TempFolder.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Decodes with Qt's own GIF reader, so the encoder is checked against an independent decoder. The
// reader opens the buffer itself. Bytes it cannot decode give a null image, which the caller's
// size check then catches.
QImage decodeGif(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "gif");
    return reader.read();
}

// The three channels step at different rates, so neighbouring pixels differ and a shifted or lost
// pixel shows. The values wrap at 256: pixel (40, 0) gets red 280 % 256 = 24, green 0 and blue
// 200.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, ((x + y) * 5) % 256));
    return image;
}

} // namespace

// Every pixel comes back as the colour the encoder's palette gave it; sizes are
// chosen around the encoder's clear-code interval (250 literals) and the
// 255-byte sub-blocks, where an off-by-one shows as a garbled tail.
TEST(GifWriterTest, DecodesBackToTheSamePixels)
{
    struct Case
    {
        const char* name;
        QImage image;
    };
    QImage solid(17, 9, QImage::Format_RGB32);
    solid.fill(qRgb(255, 210, 63));
    // The pixel count decides where the intervals end. 250 pixels fill one exactly and 251 leave a
    // single pixel for the next, while 253 x 37 = 9361 pixels make 37 full intervals and a rest of
    // 111. The 320 x 240 gradient has more colours than the 256 a GIF palette can hold.
    const std::vector<Case> cases = {
        {"one pixel", gradient(1, 1)},
        {"solid", solid},
        {"exactly one clear interval", gradient(250, 1)},
        {"one past a clear interval", gradient(251, 1)},
        {"many intervals, odd width", gradient(253, 37)},
        {"many colours, quantised", gradient(320, 240)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected colours come from Qt's own reduction to 256 colours. The comparison
        // therefore relies on the encoder choosing the same palette as this conversion; an encoder
        // with another palette would fail here even if its stream were valid.
        const QImage indexed = c.image.convertToFormat(QImage::Format_Indexed8);
        const QByteArray bytes = GifWriter::encode(c.image);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_TRUE(bytes.startsWith("GIF89a"));
        // A semicolon is the trailer byte that closes a GIF stream.
        EXPECT_TRUE(bytes.endsWith(";"));
        const QImage decoded = decodeGif(bytes);
        // Has to stop the test on a mismatch, since the loop below reads the indexed image at the
        // decoded image's coordinates.
        ASSERT_EQ(decoded.size(), c.image.size());
        int wrong = 0;
        // Mismatches are counted and checked once, because a garbled image could otherwise report
        // up to 76800 failures. The mask leaves the alpha byte out of the comparison.
        for (int y = 0; y < decoded.height(); ++y)
            for (int x = 0; x < decoded.width(); ++x)
                wrong += (decoded.pixel(x, y) & 0xFFFFFF) != (indexed.pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(GifWriterTest, RefusesWhatItCannotEncode)
{
    EXPECT_TRUE(GifWriter::encode(QImage()).isEmpty());
    TempFolder temp;
    // The path is put together from path(), as file() would create the missing parent folders and
    // let the write succeed.
    EXPECT_FALSE(GifWriter::write(gradient(4, 4), temp.path() + QStringLiteral("missing/folder/a.gif")));
}

// Gives each test a fresh program folder and a small file that plays the emulator binary. The
// members are initialised in the order declared, so temp has to come first and program before
// demo.
class DemoCollectionTest : public ::testing::Test
{
protected:
    TempFolder temp;
    QString program = temp.makeFolder(QStringLiteral("program"));
    QString emulatorBinary = temp.write(QStringLiteral("standin"), QByteArray("first build of the stand-in"));
    DemoCollection demo{QDir(program).absolutePath()};

    void createOrFail()
    {
        QString error;
        // The assertion ends this helper and not the test that called it, which goes on with the
        // failure recorded.
        ASSERT_TRUE(demo.create(emulatorBinary, &error)) << error.toStdString();
    }
};

TEST_F(DemoCollectionTest, BuildsTheThreeFoldersAndTheSettingsFile)
{
    createOrFail();

    const QStringList archives = QDir(demo.romsFolder()).entryList(QDir::Files);
    EXPECT_EQ(archives.size(), 12);
    // A set drops duplicates, so its size of 12 at the end shows that the listed names are
    // distinct as well as complete.
    QSet<QString> listed;
    for (const DemoGame& game : DemoCollection::games()) {
        SCOPED_TRACE(game.archive.toStdString());
        listed.insert(game.listedName());
        // Each archive is a real archive with the game's ROM files.
        const QFileInfo archive(demo.romsFolder() + QLatin1Char('/') + game.archive);
        ASSERT_TRUE(archive.isFile());
        EXPECT_GT(archive.size(), 1000);
        EXPECT_TRUE(QFileInfo(demo.emulatorFolder() + QLatin1Char('/') + game.listedName()).isDir());
        for (const QString& shot : game.screenshots) {
            const QImage picture(demo.screenshotsFolder() + QLatin1Char('/') + shot);
            EXPECT_FALSE(picture.isNull()) << shot.toStdString();
            EXPECT_EQ(picture.size(), QSize(320, 240));
        }
    }
    EXPECT_EQ(listed.size(), 12);
    EXPECT_TRUE(listed.contains(QStringLiteral("EMBER"))) << "the archive with two dots";

    // The three screenshot formats, and names that differ from the game's in case.
    QSet<QString> suffixes;
    // suffix() keeps the case of the name, so the comparison below also rejects an upper-case
    // ending such as BMP.
    for (const QFileInfo& shot : QDir(demo.screenshotsFolder()).entryInfoList(QDir::Files))
        suffixes.insert(shot.suffix());
    EXPECT_EQ(suffixes, (QSet<QString>{QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpg")}));

    const QFileInfo rage(demo.emulatorFolder() + QStringLiteral("/Rage.exe"));
    ASSERT_TRUE(rage.isFile());
    EXPECT_TRUE(rage.isExecutable());

    QFile settings(demo.settingsFile());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(settings.readAll());
    const QString sep = QDir::separator();
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Path]\r\nRage=")));
    // The separator is expected before the line break: folder values in the settings file end with
    // one.
    EXPECT_TRUE(text.contains(QStringLiteral("Roms=") + QDir::toNativeSeparators(demo.romsFolder()) + sep + "\r\n"));
    EXPECT_TRUE(text.contains(QStringLiteral("Bmp=") + QDir::toNativeSeparators(demo.screenshotsFolder()) + sep + "\r\n"));
    EXPECT_TRUE(text.contains(QStringLiteral("[ASTROMINER]\r\nVideoMode=4\r\nFM=1\r\nSync=1\r\n")));
    EXPECT_EQ(text.count(QStringLiteral("[KITEKNIGHTS]")), 1);
}

TEST_F(DemoCollectionTest, SecondRunChangesNothingAndKeepsTheUsersSettings)
{
    createOrFail();
    QFile settings(demo.settingsFile());
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Append));
    settings.write("[USER]\r\nEdited=1\r\n");
    // Closing flushes the added section to disk before the second run looks at the file.
    settings.close();
    const QString archive = demo.romsFolder() + QStringLiteral("/AstroMiner.zip");
    // Taken between the two runs, so that an archive written again with identical bytes would
    // still be noticed by its time.
    const QDateTime archiveTime = QFileInfo(archive).lastModified();

    createOrFail();
    EXPECT_TRUE(demo.written().isEmpty()) << demo.written().join(' ').toStdString();
    EXPECT_EQ(QFileInfo(archive).lastModified(), archiveTime);
    EXPECT_TRUE(temp.read(QStringLiteral("program/RAGE.INI")).contains("[USER]"));
}

TEST_F(DemoCollectionTest, FollowsANewBuildOfTheStandIn)
{
    createOrFail();
    // Overwrites the binary at the same path, so the second run can tell the new build by the file
    // itself and not by its name.
    temp.write(QStringLiteral("standin"), QByteArray("second build"));
    createOrFail();
    // The exact list shows two things: the other demo files were left alone, and written() covers
    // the latest run without the files of the first.
    EXPECT_EQ(demo.written(), QStringList{QStringLiteral("demo/emulator/Rage.exe")});
    EXPECT_EQ(temp.read(QStringLiteral("program/demo/emulator/Rage.exe")), QByteArray("second build"));
}

TEST_F(DemoCollectionTest, ReportsAMissingStandIn)
{
    QString error;
    EXPECT_FALSE(demo.create(temp.path() + QStringLiteral("no-such-binary"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no-such-binary"))) << error.toStdString();
}

TEST(StandInReportTest, FindsTheStagingFolderWithoutRegardToCase)
{
    TempFolder temp;
    temp.write(QStringLiteral("AstroMiner/astrominer.p1"), "x");
    temp.write(QStringLiteral("AstroMiner/readme.txt"), "x");
    // A subfolder inside the staging folder, which must not turn up among the staged files.
    temp.makeFolder(QStringLiteral("AstroMiner/sub"));

    const StandInReport report =
        StandInReport::collect({QStringLiteral("astrominer"), QStringLiteral("-n"), QStringLiteral("-s")}, temp.path());
    EXPECT_EQ(report.game, QStringLiteral("astrominer"));
    EXPECT_EQ(report.switches, (QStringList{QStringLiteral("-n"), QStringLiteral("-s")}));
    // The folder is reported with the spelling it has on disk, although the game was given in
    // lower case.
    EXPECT_TRUE(report.stagingFolder.endsWith(QStringLiteral("AstroMiner")));
    EXPECT_EQ(report.stagedFiles, (QStringList{QStringLiteral("astrominer.p1"), QStringLiteral("readme.txt")}));

    // A game without a folder still gives a report, with the staging parts left empty, and so does
    // an empty command line.
    const StandInReport none = StandInReport::collect({QStringLiteral("lavaloop")}, temp.path());
    EXPECT_TRUE(none.stagingFolder.isEmpty());
    EXPECT_TRUE(none.stagedFiles.isEmpty());
    EXPECT_TRUE(StandInReport::collect({}, temp.path()).game.isEmpty());

    ASSERT_TRUE(report.writeTo(temp.path() + QStringLiteral("record.txt")));
    const QByteArray record = temp.read(QStringLiteral("record.txt"));
    EXPECT_TRUE(record.contains("switches=-n -s\n"));
    // The two lines are matched as one piece, which fixes their order too.
    EXPECT_TRUE(record.contains("file=astrominer.p1\nfile=readme.txt\n"));
}

TEST(StandInReportTest, NamesEverySwitchOfTheCommandLine)
{
    // The last two cases are the refusals: a letter that is not known, and -d without the size
    // that has to follow it.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"-d320x240", "Video mode 320x240"}, {"-a", "FM address 388h"}, {"-n", "No Scanlines"},
        {"-v", "Sync Vertical"},             {"-j", "Joystick"},        {"-f", "Frame Skip"},
        {"-r", "Rotate Screen"},             {"-s", "No Sound"},        {"-x", "unknown switch"},
        {"-d", "unknown switch"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(describeSwitch(QString::fromLatin1(given)), QString::fromLatin1(expected)) << given;
}
