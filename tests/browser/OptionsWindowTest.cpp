// The options frame and the screenshot preview inside a real main window, on
// temporary folders with a settings file written by the test.
#include "browser/Form_Main.h"
#include "browser/GameOptions.h"
#include "browser/OptionsPanel.h"
#include "platform/FileNameResolver.h"
#include "platform/MessageBox.h"
#include "platform/PlatformLog.h"
#include "settings/IniFile.h"
#include "settings/IniSaver.h"
#include "settings/SettingsLog.h"
#include "support/LogLines.h"
#include "support/GameFolders.h"
#include "support/MessageRecorder.h"
#include "support/TempFolder.h"
#include "widgets/FolderList.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The tests drive a real Form_Main, or a bare OptionsPanel, by the object names of its controls
// and compare what it shows with what lies on disk. A Collection writes the folders and the
// settings file first, then the window is built on its state and loads the first game while it is
// constructed. For that reason pictures and the FirstRun flag are put in place before the window
// exists. The checks then look at the picture label, the panel's eight option values, and the
// settings file, read key by key or as raw bytes.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

// A one-pixel GIF of one colour (Qt reads GIF but does not write it).
QByteArray solidGif(const QColor& colour)
{
    // The length is given because the literal holds zero bytes; without it the array would end at
    // the first one, after seven bytes instead of thirteen.
    QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
    gif += char(colour.red());
    gif += char(colour.green());
    gif += char(colour.blue());
    // Adjacent literals are joined before the length applies, so 19 is the sum of the pieces, 3 +
    // 10 + 5 + 1. A piece that changes its size needs a new total.
    gif += QByteArray("\x00\x00\x00" "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00" "\x02\x02\x44\x01\x00" "\x3b", 19);
    return gif;
}

// The settings are written in the constructor so that a window built on the state right afterwards
// finds them.
struct Collection : GameFolders
{
    Collection(const QStringList& archives, const QByteArray& gameSections) : GameFolders(archives)
    {
        writeSettings(gameSections);
    }

    // A solid picture in the screenshots folder, in the format its extension names.
    void shot(const QString& name, const QColor& colour, QSize size = QSize(64, 48)) const
    {
        // Only the extension is compared without case; the file keeps the name as given, which
        // lets a test store "beta.GIF" for the game BETA. The size argument has no effect on a
        // GIF.
        if (name.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive)) {
            root.write("shots/" + name, solidGif(colour));
            return;
        }
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        // QImage picks the format from the extension. A failed ASSERT leaves only this function,
        // so the test that called it still runs on without the picture.
        ASSERT_TRUE(image.save(root.file("shots/" + name)));
    }

    // Reads the file anew at each call, so comparing two results byte for byte catches a rewrite
    // that changes only layout or order.
    QByteArray settings() const { return root.read("app/RAGE.INI"); }
};

// The ASSERT macros need a function that returns void, so a missing control is reported with
// EXPECT and the null pointer still goes back to the caller.
template <typename T>
T* control(const QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QImage shownPicture(const Form_Main& window)
{
    // The fixed format matters for showsDefault, because two QImages of different formats never
    // compare equal. A label without a picture gives a null image.
    return control<QLabel>(window, "ImageRoms")->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

bool showsColour(const Form_Main& window, const QColor& colour)
{
    const QImage picture = shownPicture(window);
    if (picture.isNull())
        return false;
    // One pixel from the middle is enough for a solid picture. The tolerance of 15 per channel
    // stays far below the 255 that separates red, green and blue here, so (254, 0, 0) passes for
    // red but not for blue.
    const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    // JPEG changes a solid colour a little.
    return std::abs(centre.red() - colour.red()) < 16 && std::abs(centre.green() - colour.green()) < 16
        && std::abs(centre.blue() - colour.blue()) < 16;
}

// The comparison is exact in size as well as in pixels, so the default picture has to reach the
// label unscaled. When the resource is not built into the test program the loaded image is null,
// and the top left pixel of a plain picture is checked instead.
bool showsDefault(const Form_Main& window)
{
    QImage expected(QStringLiteral(":/assets/default_screenshot.jpg"));
    const QImage picture = shownPicture(window);
    if (expected.isNull()) // the window's plain stand-in
        return !picture.isNull() && picture.pixelColor(0, 0) == QColor(32, 32, 48);
    return picture == expected.convertToFormat(QImage::Format_RGB32);
}

// The eight controls as the settings file's values would show them.
OptionValues shownOptions(const Form_Main& window)
{
    return window.findChild<OptionsPanel*>("Frame2")->values();
}

// Works on the single controls, as a user would, and saves nothing. An index of -1 leaves a combo
// box with no entry chosen.
void setShownOptions(Form_Main& window, const OptionValues& v)
{
    control<QComboBox>(window, "ComboVideo")->setCurrentIndex(v.VideoMode);
    control<QComboBox>(window, "ComboFM")->setCurrentIndex(v.FM);
    // A box is ticked for the value 1 alone, so a 2, the greyed joystick state, cannot be set this
    // way.
    const std::pair<const char*, std::int16_t> boxes[] = {{"CheckLine", v.ScanLines}, {"CheckSound", v.NoSound},
                                                          {"CheckJoy", v.Joystick},   {"CheckSync", v.Sync},
                                                          {"CheckFrame", v.Frame},    {"CheckRotate", v.Rotate}};
    for (const auto& [name, value] : boxes)
        control<QCheckBox>(window, name)->setChecked(value == 1);
}

// The two games are opposites: a check box that is on for ALPHA is off for BETA and the reverse,
// and both combo values differ too. A control left over from the other game therefore shows up.
// Keys that a section lacks are expected to read as 0.
const QByteArray kTwoGames = "[ALPHA]\r\nVideoMode=3\r\nFM=1\r\nJoystick=1\r\nRotate=1\r\n"
                             "[BETA]\r\nScanLines=1\r\nNoSound=1\r\nSync=1\r\nFrame=1\r\n";
// The values follow the field order of OptionValues: VideoMode 3 and FM 1 lead, Sync is third,
// Joystick fourth and Rotate seventh.
const OptionValues kAlpha{3, 1, 0, 1, 0, 0, 1, 0};
const OptionValues kBeta{0, 0, 1, 0, 1, 1, 0, 1};
const OptionValues kNothing{0, 0, 0, 0, 0, 0, 0, 0};

} // namespace

TEST(OptionsFrame, CaptionsReadInFullWithTheirColours)
{
    OptionsPanel panel;
    // At 15 twips to the pixel, 2620 / 15 rounds to 175 and 2775 / 15 is 185.
    panel.setGeometry(0, 0, 175, 185); // 2620 x 2775 twips
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    for (QCheckBox* box : panel.findChildren<QCheckBox*>()) {
        SCOPED_TRACE(box->text().toStdString());
        // The size hint counts the indicator as well as the text, so a hint wider than the box
        // means a clipped caption. The font family is printed because the outcome depends on the
        // fonts installed.
        EXPECT_LE(box->sizeHint().width(), box->width()) << "in " << QFontInfo(box->font()).family().toStdString();
        EXPECT_LE(box->fontMetrics().height(), box->height());
    }
    for (const char* name : {"Label1", "Label2"}) {
        auto* label = control<QLabel>(panel, name);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << name;
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(64, 64, 64));
        EXPECT_FALSE(label->autoFillBackground());
    }
    EXPECT_EQ(control<QLabel>(panel, "Label1")->text(), "VIDEO MODE");
    EXPECT_EQ(control<QLabel>(panel, "Label2")->text(), "FM ADDRESS");
    EXPECT_EQ(panel.title(), "Rage Options");
    EXPECT_TRUE(panel.font().bold() && panel.font().italic());
    EXPECT_LE(panel.fontMetrics().horizontalAdvance(panel.title()) + 20, panel.width());

    // The caption is drawn blue; the check boxes' text is not.
    const auto bluePixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The condition counts as 0 or 1. Its limits are loose enough to take in the
                // softened edges of drawn letters, not just pure blue.
                count += c.blue() > 160 && c.red() < 90 && c.green() < 90;
            }
        return count;
    };
    // The top 16 rows hold the caption. The test asks for more than ten blue pixels, not an exact
    // number, because that number changes with the font.
    EXPECT_GT(bluePixels(panel.grab(QRect(0, 0, panel.width(), 16)).toImage()), 10);
    for (QCheckBox* box : panel.findChildren<QCheckBox*>())
        EXPECT_EQ(bluePixels(box->grab().toImage()), 0) << box->text().toStdString();
}

TEST(OptionsFrame, FillCombosAppendsTheEntriesAndChoosesNothing)
{
    OptionsPanel panel;
    auto* video = control<QComboBox>(panel, "ComboVideo");
    auto* fm = control<QComboBox>(panel, "ComboFM");
    EXPECT_FALSE(video->isEditable());
    panel.FillCombos();
    QStringList videoEntries, fmEntries;
    for (int i = 0; i < video->count(); ++i)
        videoEntries << video->itemText(i);
    for (int i = 0; i < fm->count(); ++i)
        fmEntries << fm->itemText(i);
    EXPECT_EQ(videoEntries, (QStringList{"Default", "384x256", "360x256", "320x400", "320x240", "256x256", "224x288"}));
    EXPECT_EQ(fmEntries, (QStringList{"Default", "388h"}));
    // A combo box that is not editable selects its first entry when it is filled from empty, so -1
    // holds only if that selection is taken back.
    EXPECT_EQ(video->currentIndex(), -1);
    EXPECT_EQ(fm->currentIndex(), -1);

    fm->setCurrentIndex(1);
    // A second call appends again without clearing: 7 entries become 14 and 2 become 4, while the
    // choice made in between stays at 1.
    panel.FillCombos();
    EXPECT_EQ(video->count(), 14);
    EXPECT_EQ(fm->count(), 4);
    EXPECT_EQ(fm->currentIndex(), 1);
}

TEST(OptionsFrame, ValuesTheProgramNeverWritesLeaveEveryControlDefined)
{
    struct Case
    {
        const char* section; // the game's keys
        OptionValues shown;
        bool joystickGreyed;
    };
    // The video list has entries 0 to 6 and the FM list 0 and 1, so 7 and 2 fall back to 0, while
    // -1 is kept as "nothing chosen". Fractions are rounded: 1.4 gives 1, 0.5 gives 0 and 1.5
    // gives 2. Text, and numbers beyond 16 bits such as 40000, count as 0. A check box value other
    // than 0 or 1 also becomes 0, except a joystick value of 2, which shows the box greyed.
    const Case cases[] = {
        {"VideoMode=7\r\nFM=2\r\n", {0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"VideoMode=-2\r\nFM=-32768\r\n", {0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"VideoMode=-1\r\nFM=-1\r\n", {-1, -1, 0, 0, 0, 0, 0, 0}, false},
        {"VideoMode=6\r\nFM=1.4\r\n", {6, 1, 0, 0, 0, 0, 0, 0}, false},
        {"Joystick=2\r\n", {0, 0, 0, 2, 0, 0, 0, 0}, true},
        {"Joystick=3\r\nSync=-1\r\nFrame=40000\r\nNoSound=1e9\r\nRotate=junk\r\nScanLines=0.5\r\n", kNothing, false},
        {"VideoMode=70000\r\nJoystick=1.5\r\n", {0, 0, 0, 2, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        Collection col({"game.zip"}, QByteArray("[GAME]\r\n") + c.section);
        Form_Main window(col.state);
        EXPECT_EQ(shownOptions(window), c.shown);
        auto* joy = control<QCheckBox>(window, "CheckJoy");
        // The third state is switched on only while the value is 2; otherwise a user's click could
        // reach it.
        EXPECT_EQ(joy->isTristate(), c.joystickGreyed);
    }
}

TEST(OptionsFrame, EachOptionReachesTheControlOfItsName)
{
    // A row that names a control the frame lacks, or two rows on one control,
    // would show and save an option through the wrong box.
    OptionsPanel panel;
    // The entries have to be there first, since an empty combo box has no index 1 to take.
    panel.FillCombos();
    for (const OptionRow& row : kOptionRows) {
        SCOPED_TRACE(row.key);
        OptionValues values;
        values.VideoMode = 0;
        values.FM = 0;
        // The member pointer raises just this row's field. For a combo box, 1 is the second entry,
        // which even the short FM list has.
        values.*row.value = 1;
        panel.setValues(values);
        EXPECT_EQ(panel.values(), values);
        QWidget* control = panel.findChild<QWidget*>(QLatin1String(row.control));
        ASSERT_NE(control, nullptr);
        if (auto* combo = qobject_cast<QComboBox*>(control))
            EXPECT_EQ(combo->currentIndex(), 1);
        else
            EXPECT_EQ(qobject_cast<QCheckBox*>(control)->checkState(), Qt::Checked);
        const auto ticked = panel.findChildren<QCheckBox*>();
        // A check box row must tick exactly one box and a combo row none, so a value that lands on
        // a second box is noticed.
        EXPECT_EQ(std::count_if(ticked.begin(), ticked.end(), [](QCheckBox* box) { return box->isChecked(); }),
                  qobject_cast<QCheckBox*>(control) ? 1 : 0);
    }
}

TEST(Preview, SelectingGamesShowsTheirPictureAndOptionsInArchiveMode)
{
    // The archives are given out of order; the list sorts them, which puts DELTA at row 2 ahead of
    // GAMMA. The row numbers below rely on that.
    Collection c({"alpha.zip", "beta.zip", "gamma.zip", "delta.zip"}, kTwoGames);
    c.shot("ALPHA.bmp", kRed);
    // ALPHA and BETA both have a blue .jpg beside another picture, so seeing red or green proves
    // that .bmp and .gif are preferred to it.
    c.shot("ALPHA.jpg", kBlue);
    c.shot("beta.GIF", kGreen);
    c.shot("beta.jpg", kBlue);
    c.shot("gamma.jpg", kBlue);
    Form_Main window(c.state);
    auto* list = control<QListWidget>(window, "ListGame");
    ASSERT_EQ(list->count(), 4);
    ASSERT_EQ(list->item(2)->text(), "DELTA");

    // Nothing has been selected by the test yet: the window opens on the first game.
    EXPECT_TRUE(showsColour(window, kRed));
    EXPECT_EQ(shownOptions(window), kAlpha);

    list->setCurrentRow(1); // BETA
    EXPECT_TRUE(showsColour(window, kGreen));
    EXPECT_EQ(shownOptions(window), kBeta);

    list->setCurrentRow(2); // DELTA: no picture, no section
    EXPECT_TRUE(showsDefault(window));
    EXPECT_EQ(shownOptions(window), kNothing);

    list->setCurrentRow(3); // GAMMA: jpeg only, no section
    EXPECT_TRUE(showsColour(window, kBlue));
    EXPECT_EQ(shownOptions(window), kNothing);

    // The picture fills the box, whatever its own proportions.
    auto* box = control<QLabel>(window, "ImageRoms");
    EXPECT_TRUE(box->hasScaledContents());
}

TEST(Preview, PngAndJpegScreenshotsShowWhenNoneOfTheClassicThreeIsThere)
{
    Collection c({"alpha.zip", "beta.zip", "gamma.zip"}, kTwoGames);
    // File names and list names differ in case on purpose, so the lookup has to ignore it.
    c.shot("Alpha.png", kRed);
    c.shot("beta.jpeg", kGreen);
    c.shot("GAMMA.png", kRed);
    c.shot("gamma.jpg", kBlue);
    Form_Main window(c.state);
    auto* list = control<QListWidget>(window, "ListGame");
    EXPECT_TRUE(showsColour(window, kRed));
    EXPECT_EQ(shownOptions(window), kAlpha);
    list->setCurrentRow(1);
    EXPECT_TRUE(showsColour(window, kGreen));
    list->setCurrentRow(2);
    EXPECT_TRUE(showsColour(window, kBlue)) << "a .jpg comes before a .png";
}

TEST(Preview, FolderModeShowsTheOpenedFolderInItsOwnCase)
{
    // The section has a space and mixed case, while the picture's name is all lower case; both
    // must be found from the one folder name.
    Collection c({"alpha.zip"}, "[Bubble Trouble]\r\nVideoMode=2\r\nSync=1\r\n");
    c.root.makeFolder("games/Bubble Trouble");
    c.root.makeFolder("games/Plain");
    c.shot("bubble trouble.gif", kGreen);
    Form_Main window(c.state);
    window.Option_Zip_Click(1);
    auto* tree = control<FolderList>(window, "DirGame");

    // Stops the test if the folder does not open, because the checks after it would otherwise
    // describe the previous selection.
    ASSERT_TRUE(tree->setPath(c.root.path() + "games/Bubble Trouble"));
    EXPECT_TRUE(showsColour(window, kGreen));
    EXPECT_EQ(shownOptions(window), (OptionValues{2, 0, 1, 0, 0, 0, 0, 0}));

    // This folder has neither picture nor section, so whatever remained of Bubble Trouble would be
    // seen here.
    ASSERT_TRUE(tree->setPath(c.root.path() + "games/Plain"));
    EXPECT_TRUE(showsDefault(window));
    EXPECT_EQ(shownOptions(window), kNothing);
}

TEST(Preview, ACandidateThatIsNoPictureShowsTheDefault)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    // The damaged files are given with explicit lengths because they contain zero bytes, which
    // would otherwise cut them short.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("not a picture at all")},
        {"damaged bitmap", QByteArray("BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00", 14)},
        {"damaged jpeg", QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Collection c({"alpha.zip", "beta.zip"}, kTwoGames);
        // A valid picture for the neighbouring game makes sure that a bad file leads to the
        // default and not to somebody else's screenshot.
        c.shot("BETA.jpg", kBlue);
        c.root.write("shots/ALPHA.bmp", k.bytes);
        Form_Main window(c.state);
        EXPECT_TRUE(showsDefault(window));
        // The options do not depend on the picture: they appear even when it cannot be read.
        EXPECT_EQ(shownOptions(window), kAlpha);
    }

    // A file that vanishes after the folder was indexed.
    Collection c({"alpha.zip", "beta.zip"}, kTwoGames);
    c.shot("ALPHA.gif", kGreen);
    c.shot("BETA.gif", kRed);
    Form_Main window(c.state);
    EXPECT_TRUE(showsColour(window, kGreen));
    // The file goes only after the window was built and before BETA is first selected, so the name
    // is known but opening it fails.
    QFile::remove(c.root.path() + "shots/BETA.gif");
    control<QListWidget>(window, "ListGame")->setCurrentRow(1);
    EXPECT_TRUE(showsDefault(window));
}

TEST(Preview, ALargePictureIsDecodedAtTheBoxSize)
{
    Collection c({"alpha.zip"}, {});
    c.shot("ALPHA.jpg", kBlue, QSize(2000, 1500));
    Form_Main window(c.state);
    auto* box = control<QLabel>(window, "ImageRoms");
    EXPECT_TRUE(showsColour(window, kBlue));
    // The pixmap is measured in device pixels: a box of 200 x 150 on a screen with ratio 2 would
    // need 400 x 300. Equality also rules out keeping the full 2000 x 1500.
    EXPECT_EQ(box->pixmap().size(), box->contentsRect().size() * box->devicePixelRatioF());
}

TEST(SaveOptions, UnsavedChangesAreLostWhenAnotherGameIsShown)
{
    Collection c({"alpha.zip", "beta.zip"}, kTwoGames);
    Form_Main window(c.state);
    auto* list = control<QListWidget>(window, "ListGame");
    // Taken after the window is built, so that anything written while loading does not count as a
    // change.
    const QByteArray before = c.settings();

    // ALPHA's controls now show BETA's values. Moving to BETA cannot tell these from BETA's own,
    // so the proof is the return to row 0, where kAlpha has to be read from the file again.
    setShownOptions(window, kBeta);
    list->setCurrentRow(1);
    EXPECT_EQ(shownOptions(window), kBeta);
    list->setCurrentRow(0);
    EXPECT_EQ(shownOptions(window), kAlpha);
    EXPECT_EQ(c.settings(), before);
}

TEST(SaveOptions, SaveForTheSelectedGameWritesItsSectionInBothModes)
{
    Collection c({"alpha.zip", "beta.zip"}, kTwoGames);
    c.root.makeFolder("games/Bubble");
    Form_Main window(c.state);
    auto* list = control<QListWidget>(window, "ListGame");

    list->setCurrentRow(1);
    const OptionValues chosen{5, 1, 1, 1, 0, 0, 1, 1};
    setShownOptions(window, chosen);
    QTest::mouseClick(control<QAbstractButton>(window, "Command1"), Qt::LeftButton);
    // Going to another game and back forces the values to be loaded again; without it the check
    // would only see what was typed into the controls.
    list->setCurrentRow(0);
    list->setCurrentRow(1);
    EXPECT_EQ(shownOptions(window), chosen);
    EXPECT_EQ(Modulo1::ReadIni("ALPHA", "VideoMode", c.state.settingsFile()), "3");

    // Folder mode writes under the opened folder's name; the list's game keeps its values.
    window.Option_Zip_Click(1);
    ASSERT_TRUE(control<FolderList>(window, "DirGame")->setPath(c.root.path() + "games/Bubble"));
    setShownOptions(window, kAlpha);
    window.Command1_Click();
    EXPECT_EQ(readGameOptions("Bubble", c.state.settingsFile()), kAlpha);
    // BETA is still the current row of the list behind the tree, so a save that went by the list
    // in folder mode would have overwritten it.
    EXPECT_EQ(readGameOptions("BETA", c.state.settingsFile()), chosen);
}

TEST(SaveOptions, SaveForTheSelectedGameWithoutASelectionWarnsAndWritesNothing)
{
    Collection c({"alpha.zip"}, kTwoGames);
    Form_Main window(c.state);
    // Row -1 clears the selection that the window made on opening.
    control<QListWidget>(window, "ListGame")->setCurrentRow(-1);
    const QByteArray before = c.settings();

    MessageRecorder messages;
    QTest::mouseClick(control<QAbstractButton>(window, "Command1"), Qt::LeftButton);
    // Has to be an ASSERT, as the lines after it index the first message.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "!!WARNING!!");
    EXPECT_EQ(messages.shown[0].text, "Select the game from the list");
    EXPECT_EQ(messages.shown[0].icon, Modulo2::MessageIcon::Information);
    EXPECT_EQ(c.settings(), before);
}

TEST(SaveOptions, SaveForAllGamesWritesEveryListedGameAndIsOffInFolderMode)
{
    // OTHER has a section but no archive, so it is not listed and must come through the save
    // untouched. GAMMA is the reverse: its section has to be created.
    Collection c({"alpha.zip", "beta.zip", "gamma.zip"}, kTwoGames + "[OTHER]\r\nVideoMode=4\r\n");
    Form_Main window(c.state);
    auto* saveAll = control<QAbstractButton>(window, "Button_SaveAll");
    // The FM value of -1 checks that "nothing chosen" is written and read back as such, not turned
    // into 0.
    const OptionValues chosen{2, -1, 0, 1, 1, 0, 1, 0};
    setShownOptions(window, chosen);
    QTest::mouseClick(saveAll, Qt::LeftButton);
    for (const char* game : {"ALPHA", "BETA", "GAMMA"})
        EXPECT_EQ(readGameOptions(game, c.state.settingsFile()), chosen) << game;
    EXPECT_EQ(Modulo1::ReadIni("OTHER", "VideoMode", c.state.settingsFile()), "4");
    EXPECT_EQ(Modulo1::ReadIni("Path", "Roms", c.state.settingsFile()), c.state.PathZipRom);

    window.Option_Zip_Click(1);
    EXPECT_FALSE(saveAll->isEnabled());
    const QByteArray before = c.settings();
    // These values differ from the saved ones, so a save that slipped through the disabled button
    // would change the file.
    setShownOptions(window, kNothing);
    QTest::mouseClick(saveAll, Qt::LeftButton);
    EXPECT_EQ(c.settings(), before);
}

TEST(SaveOptions, AFirstRunGivesEveryListedGameAFreshSection)
{
    Collection c({"alpha.zip", "path.zip"}, "[ALPHA]\r\nVideoMode=3\r\nCustom=gone\r\n");
    // Set before the window is constructed, because the load in its constructor acts on the flag.
    c.state.FirstRun = true;
    Form_Main window(c.state);
    const QString ini = c.state.settingsFile();
    EXPECT_EQ(shownOptions(window), kNothing);
    // The section is replaced as a whole: an unknown key disappears, and VideoMode drops from 3 to
    // a written "0".
    EXPECT_EQ(Modulo1::ReadIni("ALPHA", "Custom", ini), "");
    EXPECT_EQ(Modulo1::ReadIni("ALPHA", "VideoMode", ini), "0");
    EXPECT_EQ(Modulo1::ReadIni("PATH", "ScanLines", ini), "0");
    // The game named PATH shares the folder section: the folders stay.
    EXPECT_EQ(Modulo1::ReadIni("Path", "Rage", ini), c.state.PathEmu);
    EXPECT_EQ(Modulo1::ReadIni("Path", "Roms", ini), c.state.PathZipRom);
    EXPECT_EQ(Modulo1::ReadIni("Path", "Bmp", ini), c.state.PathScreenShot);

    // Save for all keeps taking whole sections for the rest of the run.
    setShownOptions(window, kAlpha);
    window.Button_SaveAll_Click();
    EXPECT_EQ(shownOptions(window), kAlpha);
    EXPECT_EQ(readGameOptions("ALPHA", ini), kAlpha);
    EXPECT_EQ(Modulo1::ReadIni("Path", "Bmp", ini), c.state.PathScreenShot);
}

TEST(SaveOptions, AnotherArchivesFolderInAFirstRunKeepsTheOptionsSavedMeanwhile)
{
    // A run that began without a settings file: the first load step gives
    // ALPHA and BETA fresh sections; the user saves options for BETA, then
    // changes to another archives folder that holds BETA too.
    Collection c({"alpha.zip", "beta.zip"}, "");
    c.state.FirstRun = true;
    const QString ini = c.state.settingsFile();
    c.root.write("roms2/Beta.zip", "not read");
    c.root.write("roms2/gamma.zip", "not read");
    Form_Main window(c.state);
    EXPECT_EQ(readGameOptions("BETA", ini), kNothing);
    auto* list = control<QListWidget>(window, "ListGame");
    list->setCurrentRow(1);
    setShownOptions(window, kBeta);
    QTest::mouseClick(control<QAbstractButton>(window, "Command1"), Qt::LeftButton);
    // The rest of the test is about keeping this save, so it stops here if the save did not
    // happen.
    ASSERT_EQ(readGameOptions("BETA", ini), kBeta);

    c.state.PathZipRom = c.root.path() + "roms2/";
    window.Form_Load(); // what CHANGE DIRECTORY runs once the archives folder changed
    ASSERT_EQ(list->count(), 2);
    // FirstRun is still set during this load. BETA already has a section and keeps it; only GAMMA,
    // which has none, gets a fresh one.
    EXPECT_EQ(readGameOptions("BETA", ini), kBeta);
    EXPECT_EQ(readGameOptions("GAMMA", ini), kNothing);
    // readGameOptions gives zeros for a missing section too, so the raw key is read to prove that
    // the section was really written.
    EXPECT_EQ(Modulo1::ReadIni("GAMMA", "VideoMode", ini), "0");
    EXPECT_EQ(readGameOptions("ALPHA", ini), kNothing);
    EXPECT_EQ(shownOptions(window), kBeta); // BETA is the new folder's first game

    // Back to the first folder: still nothing lost.
    c.state.PathZipRom = c.root.path() + "roms/";
    window.Form_Load();
    list->setCurrentRow(1);
    EXPECT_EQ(shownOptions(window), kBeta);
    EXPECT_EQ(readGameOptions("BETA", ini), kBeta);
}

TEST(SaveOptions, ASaveThatDoesNotReachTheDiskWarnsOncePerActionAndKeepsTheFile)
{
    // GAMMA has no section, so a later first-run load step has one to write.
    Collection c({"alpha.zip", "beta.zip", "gamma.zip"}, kTwoGames);
    Form_Main window(c.state);
    const QByteArray before = c.settings();
    setShownOptions(window, kBeta);

    struct Action
    {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Action> actions = {
        {"save for the selected game", [&] { QTest::mouseClick(control<QAbstractButton>(window, "Command1"), Qt::LeftButton); }},
        {"save for all games", [&] { QTest::mouseClick(control<QAbstractButton>(window, "Button_SaveAll"), Qt::LeftButton); }},
        {"first-run initialisation", [&] {
             // The flag is on for this one load only, so the other actions run as in an ordinary
             // session.
             c.state.FirstRun = true;
             window.Form_Load();
             c.state.FirstRun = false;
         }},
    };
    for (const Action& action : actions) {
        SCOPED_TRACE(action.name);
        MessageRecorder messages;
        LogLines log({&lcSettings(), &lcPlatform()});
        // With a limit of 0 bytes the write fails at once. The recorder and the log are set up
        // before this so that they catch the box and both lines.
        IniSaver::setFailureAfterBytes(0);
        action.run();
        // The setting belongs to no object and would outlast the test. It is reset before the
        // first ASSERT, because a failing ASSERT returns from the test immediately.
        IniSaver::setFailureAfterBytes(-1);
        // One box per action, even where the save covers three games.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, "!!WARNING!!");
        EXPECT_EQ(messages.shown[0].icon, Modulo2::MessageIcon::Error);
        EXPECT_TRUE(messages.shown[0].text.contains("no room left")) << messages.shown[0].text.toStdString();
        // The old file must survive byte for byte, not be left empty or half written.
        EXPECT_EQ(c.settings(), before);
        // The failed write and its box each leave a line, the write's first.
        ASSERT_EQ(log.lines.size(), 2u);
        EXPECT_EQ(log.lines[0].category, "marquee.settings");
        EXPECT_TRUE(log.lines[0].text.contains(messages.shown[0].text)) << log.lines[0].text.toStdString();
        EXPECT_EQ(log.lines[1].category, "marquee.platform");
        EXPECT_EQ(log.lines[1].type, QtWarningMsg);
        EXPECT_EQ(log.lines[1].text, "box \"!!WARNING!!\": " + messages.shown[0].text);
    }
}

TEST(SaveOptions, AGameWhoseNameIsPathOnceTrimmedNeverReplacesTheFolderSection)
{
    // A trailing space, a trailing tab and a leading vertical tab: these names equal "path" only
    // once trimmed, so comparing the untrimmed name would miss them.
    for (const QString& archive : {QStringLiteral("Path .zip"), QStringLiteral("path\t.zip"), QStringLiteral("\vPATH.zip")}) {
        SCOPED_TRACE(archive.toStdString());
        Collection c({archive}, "");
        c.state.FirstRun = true;
        Form_Main window(c.state);
        const QString ini = c.state.settingsFile();
        EXPECT_EQ(Modulo1::ReadIni("Path", "Rage", ini), c.state.PathEmu);
        EXPECT_EQ(Modulo1::ReadIni("Path", "Roms", ini), c.state.PathZipRom);
        EXPECT_EQ(Modulo1::ReadIni("Path", "Bmp", ini), c.state.PathScreenShot);
        // The game's own options still arrive, written next to the folders in the shared section.
        EXPECT_EQ(Modulo1::ReadIni("Path", "Sync", ini), "0");
    }
}
