// The main window follows its archives and screenshots folders while it is
// open: files copied in or taken away show without a restart.
#include "MainWindowProbe.h"
#include "browser/CollectionWatcher.h"
#include "browser/Form_Main.h"
#include "support/GameFolders.h"
#include "widgets/FolderList.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The longest a single wait may last. The waits end as soon as their condition holds, so only a
// failure takes this long.
constexpr int kWaitMs = 5000;

QString selected(const Form_Main& window)
{
    const QListWidgetItem* item = window.findChild<QListWidget*>("ListGame")->currentItem();
    return item ? item->text() : QString();
}

// An invalid colour stands for "no picture", so a comparison with a real colour fails instead of
// reading a missing pixel. One pixel is enough because the pictures made here are of one flat
// colour.
QColor shownCentre(const Form_Main& window)
{
    const QImage picture = window.findChild<QLabel*>("ImageRoms")->pixmap().toImage();
    return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// A picture made outside the watched folders, to be copied in as another
// program would.
struct Elsewhere
{
    TempFolder folder;
    // QImage::save() takes the format from the name's ending, so "a.bmp" and "a.png" really differ
    // in format.
    QString picture(const char* name, const QColor& colour) const
    {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = folder.file(QLatin1String(name));
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // The file holds just the letters PK, so the tests rest on names and not on an archive's
    // contents.
    QString archive(const char* name) const { return folder.write(QLatin1String(name), "PK"); }
};

} // namespace

TEST(CollectionWatch, ArchivesCopiedInOrTakenAwayShowAndTheSelectionStays)
{
    GameFolders c({"beta.zip", "delta.zip"});
    Elsewhere source;
    Form_Main window(c.state);
    auto* list = window.findChild<QListWidget*>("ListGame");
    list->setCurrentRow(1); // DELTA
    auto* joystick = window.findChild<QCheckBox*>("CheckJoy");
    // Serves as a marker: loading the game's options again would clear the box, which tells a mere
    // re-listing from a reload.
    joystick->setChecked(true); // changed, not saved

    ASSERT_TRUE(QFile::copy(source.archive("Alpha.zip"), c.state.PathZipRom + "Alpha.zip"));
    ASSERT_TRUE(QFile::copy(source.archive("gamma.ZIP"), c.state.PathZipRom + "gamma.ZIP"));
    // Must not be listed: two archives at the start and two copied in make four entries.
    // "gamma.ZIP" counts although its ending is in capitals.
    c.root.write("roms/notes.txt", "not an archive");
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed(window).size() == 4; }, kWaitMs));
    EXPECT_EQ(listed(window), (QStringList{"ALPHA", "BETA", "DELTA", "GAMMA"}));
    // ALPHA moves DELTA from row 1 to row 2, and the removal of BETA below moves it back, so a
    // selection kept by row number would fail.
    EXPECT_EQ(selected(window), "DELTA");
    EXPECT_TRUE(joystick->isChecked()) << "the selected game's unsaved options were reloaded";

    ASSERT_TRUE(QFile::remove(c.state.PathZipRom + "beta.zip"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed(window).size() == 3; }, kWaitMs));
    EXPECT_EQ(listed(window), (QStringList{"ALPHA", "DELTA", "GAMMA"}));
    EXPECT_EQ(selected(window), "DELTA");
    EXPECT_TRUE(joystick->isChecked());

    // The selected game's own archive goes: its neighbour is selected and shown.
    ASSERT_TRUE(QFile::remove(c.state.PathZipRom + "delta.zip"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed(window).size() == 2; }, kWaitMs));
    // With ALPHA and GAMMA left, GAMMA has moved up into DELTA's row 1.
    EXPECT_EQ(selected(window), "GAMMA");
    EXPECT_FALSE(joystick->isChecked()) << "GAMMA's own options are shown";
}

TEST(CollectionWatch, AnEmptyFolderThatGetsItsFirstArchiveSelectsIt)
{
    GameFolders c;
    Elsewhere source;
    Form_Main window(c.state);
    ASSERT_TRUE(listed(window).isEmpty());
    ASSERT_TRUE(QFile::copy(source.archive("first.zip"), c.state.PathZipRom + "first.zip"));
    // The test never sets a current row, so the window itself has to select the new entry.
    EXPECT_TRUE(QTest::qWaitFor([&] { return selected(window) == "FIRST"; }, kWaitMs));
}

TEST(CollectionWatch, TheSelectedGamesScreenshotShowsWhenItArrivesOrIsReplaced)
{
    GameFolders c({"alpha.zip", "beta.zip"});
    Elsewhere source;
    Form_Main window(c.state);
    // Taken while no screenshot exists, for comparison once both pictures are gone again.
    const QColor defaultCentre = shownCentre(window);
    auto* joystick = window.findChild<QCheckBox*>("CheckJoy");
    joystick->setChecked(true);

    // Another game's picture changes nothing that is shown.
    ASSERT_TRUE(QFile::copy(source.picture("b.png", Qt::green), c.state.PathScreenShot + "BETA.png"));
    // The picture is "alpha.png" here and "ALPHA.bmp" further on; both must be found for the same
    // game, whatever the case of the name.
    ASSERT_TRUE(QFile::copy(source.picture("a.png", Qt::red), c.state.PathScreenShot + "alpha.png"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownCentre(window) == QColor(Qt::red); }, kWaitMs));
    EXPECT_TRUE(joystick->isChecked()) << "the options were reloaded with the picture";

    // A .bmp comes before the .png; then it is written over in place of the old one.
    const QString bitmap = c.state.PathScreenShot + "ALPHA.bmp";
    ASSERT_TRUE(QFile::copy(source.picture("a.bmp", Qt::blue), bitmap));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownCentre(window) == QColor(Qt::blue); }, kWaitMs));
    // QFile::copy() and QFile::rename() do not overwrite an existing file. The new picture is
    // therefore copied beside the old one, which is removed before the rename.
    ASSERT_TRUE(QFile::copy(source.picture("new.bmp", Qt::yellow), bitmap + ".part"));
    ASSERT_TRUE(QFile::remove(bitmap) && QFile::rename(bitmap + ".part", bitmap));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownCentre(window) == QColor(Qt::yellow); }, kWaitMs));

    // Both go: the default picture again.
    ASSERT_TRUE(QFile::remove(bitmap) && QFile::remove(c.state.PathScreenShot + "alpha.png"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownCentre(window) == defaultCentre; }, kWaitMs));
    EXPECT_TRUE(joystick->isChecked());
}

TEST(CollectionWatch, InFolderModeANewArchiveLeavesTheOpenedFoldersGameShown)
{
    GameFolders c({"alpha.zip"});
    Elsewhere source;
    c.root.makeFolder("games/Plain");
    // The picture bears the name of the folder "Plain", by which the window finds it in folder
    // mode.
    ASSERT_TRUE(QFile::copy(source.picture("p.png", Qt::green), c.root.path() + "shots/Plain.png"));
    Form_Main window(c.state);
    window.Option_Zip_Click(1);
    ASSERT_TRUE(window.findChild<FolderList*>("DirGame")->setPath(c.root.path() + "games/Plain"));
    ASSERT_EQ(shownCentre(window), QColor(Qt::green));

    ASSERT_TRUE(QFile::remove(c.state.PathZipRom + "alpha.zip"));
    ASSERT_TRUE(QFile::copy(source.archive("zeta.zip"), c.state.PathZipRom + "zeta.zip"));
    // The list must first show both changes, alpha gone and zeta there. Only then does the check
    // of the picture prove that the update left it alone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed(window) == QStringList{"ZETA"}; }, kWaitMs));
    EXPECT_EQ(shownCentre(window), QColor(Qt::green));
}

TEST(CollectionWatch, ABurstOfFilesIsToldOnceItIsOverNotPerFile)
{
    TempFolder root;
    const QString archives = root.makeFolder("roms");
    const QString shots = root.makeFolder("shots");
    CollectionWatcher watcher;
    QSignalSpy archivesSpy(&watcher, &CollectionWatcher::archivesChanged);
    QSignalSpy shotsSpy(&watcher, &CollectionWatcher::screenshotsChanged);
    watcher.follow(archives, shots);
    QCoreApplication::processEvents(); // the watch begins

    const int files = 300;
    for (int i = 0; i < files; ++i)
        root.write(QStringLiteral("roms/game%1.zip").arg(i), "PK");
    // Returns at the first signal. The pause of two quiet periods after it lets any further
    // signals arrive before they are counted.
    EXPECT_TRUE(archivesSpy.wait(kWaitMs));
    QTest::qWait(2 * CollectionWatcher::kQuietMs);
    // The limit is 300 / 10 = 30 signals and not exactly one, since slow writing may split the
    // burst into several.
    EXPECT_LT(archivesSpy.count(), files / 10) << "re-listed per event";
    EXPECT_EQ(shotsSpy.count(), 0);

    // Another pair of folders: the old ones are watched no more.
    const QString otherShots = root.makeFolder("other");
    watcher.follow(QString(), otherShots);
    QCoreApplication::processEvents();
    // Drops the signals of the burst, so that the final count covers only what follows the change
    // of folders.
    archivesSpy.clear();
    // Written before the screenshot: once that one has been signalled and two more quiet periods
    // have passed, a signal for this archive would have come too.
    root.write("roms/late.zip", "PK");
    root.write("other/late.png", "x");
    EXPECT_TRUE(shotsSpy.wait(kWaitMs));
    QTest::qWait(2 * CollectionWatcher::kQuietMs);
    EXPECT_EQ(archivesSpy.count(), 0);
}
