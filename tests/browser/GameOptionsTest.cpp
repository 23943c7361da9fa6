// Option value text, the options loader, the three save operations and the
// screenshot lookup, on real settings files and folders.
#include "browser/GameOptions.h"
#include "platform/FileNameResolver.h"
#include "settings/IniFile.h"
#include "support/TempFolder.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The lines of a settings file, without their line ends.
QStringList linesOf(const QByteArray& bytes)
{
    // Only CRLF separates lines here, so a file saved with bare line feeds would come back as one
    // long line and the expected lists below would not match.
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    // Text that ends in CRLF splits into one extra empty piece: "a\r\nb\r\n" gives "a", "b" and
    // "". Just that last piece is dropped, so blank lines further up stay. Empty input ends as an
    // empty list, on which first() must not be called.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The lines of one section, its header and blank lines excluded, up to the next header.
QStringList sectionLines(const QByteArray& bytes, const QString& section)
{
    QStringList result;
    bool inside = false;
    for (const QString& line : linesOf(bytes)) {
        if (line.startsWith(QLatin1Char('['))) {
            // The whole header is compared, so "ALPHA" does not match "[ALPHABET]", while
            // "[puzzle]" matches "PUZZLE". If a section occurs twice, the lines of both are joined
            // in the result, so a duplicated section shows up as extra lines in a comparison.
            inside = line.compare(QLatin1Char('[') + section + QLatin1Char(']'), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inside && !line.isEmpty())
            result << line;
    }
    return result;
}

const QStringList kAllZero = {"0", "0", "0", "0", "0", "0", "0", "0"};
// Distinct values in the value order: ScanLines, NoSound, FM, Joystick, Sync, Frame, Rotate, VideoMode.
const QStringList kDistinct = {"1", "0", "1", "1", "0", "1", "0", "6"};

} // namespace

TEST(OptionValueText, ReadsTheNumberAtTheStartRoundingHalfToEven)
{
    struct Case
    {
        const char* text;
        std::int16_t expected;
    };
    // Reading stops at the first character that cannot continue the number: "7abc" gives 7, "0x10"
    // gives 0, and "1e" gives 1 because an exponent without digits is left out. Rounding comes
    // after the exponent is applied, so "25e-1" is 2.5 and goes to the even 2, while "3.5" goes to
    // 4. A result outside the 16-bit range becomes 0 instead of being clamped: "32767.4" still
    // rounds to 32767, but "32768" gives 0.
    const Case cases[] = {
        {"", 0},         {"0", 0},       {"1", 1},        {"-1", -1},     {"2", 2},
        {"2.5", 2},      {"3.5", 4},     {"-2.5", -2},    {"-3.5", -4},   {"0.5", 0},
        {"1.5", 2},      {"2.4999", 2},  {"2.51", 3},     {".5", 0},      {"5.", 5},
        {"abc", 0},      {"-", 0},       {".", 0},        {"+3", 3},      {"7abc", 7},
        {" 7", 7},       {"\t7", 7},     {"1 2", 1},      {"1e2", 100},   {"1E2", 100},
        {"1e", 1},       {"1e+", 1},     {"25e-1", 2},    {"1e9", 0},     {"-1e9", 0},
        {"32767", 32767}, {"-32768", -32768}, {"32768", 0}, {"-32769", 0}, {"32767.4", 32767},
        {"1e999999", 0}, {"99999999999999999999", 0}, {"0x10", 0}, {"6\x01", 6}, {"\xd9\xa3", 0},
        // One sign only, right before the number; no words for infinity or not-a-number.
        {"+-5", 0},      {"-+5", 0},     {"--5", 0},      {"- 5", 0},     {" \t-7", -7},
        {"+.5", 0},      {"-.6", -1},    {"inf", 0},      {"-inf", 0},    {"nan", 0},
        {"1e-400", 0},   {"5.e1", 50},   {"\xc2\xb2", 0},
    };
    // EXPECT lets the remaining rows run after a failure, and the quotes in the message make
    // leading blanks and the empty text visible.
    for (const Case& c : cases)
        EXPECT_EQ(optionValueFromText(QString::fromUtf8(c.text)), c.expected) << '"' << c.text << '"';
}

TEST(OptionValueText, WritesDecimalWithoutBlanksAndRoundTripsTheValueOrder)
{
    EXPECT_EQ(optionValueText(0), "0");
    EXPECT_EQ(optionValueText(-1), "-1");
    EXPECT_EQ(optionValueText(-32768), "-32768");

    OptionValues v;
    v.ScanLines = 1;
    v.NoSound = 2;
    v.FM = -1;
    v.Joystick = 1;
    v.Sync = 0;
    v.Frame = 1;
    v.Rotate = 2;
    v.VideoMode = 5;
    // The literal list pins the order itself. The round trip below could not do that alone, since
    // it would also pass if both functions used the same wrong order.
    EXPECT_EQ(valuesInValueOrder(v), (QStringList{"1", "2", "-1", "1", "0", "1", "2", "5"}));
    EXPECT_EQ(fromValueOrder(valuesInValueOrder(v)), v);
    // Missing texts count as 0.
    EXPECT_EQ(fromValueOrder({}), (OptionValues{0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(GameOptionsFile, ReadsAGamesKeysWhateverTheirCaseAndZeroForMissingOnes)
{
    TempFolder root;
    const QString ini = root.write("RAGE.INI", "[Path]\r\nRage=/e/\r\n[puzzle]\r\njoystick=1\r\nVIDEOMODE=4\r\n"
                                               "FM=-1\r\nSync=junk\r\nRotate=2\r\n");
    const OptionValues v = readGameOptions("PUZZLE", ini);
    // These braces follow the order in which the members of OptionValues are declared, which is
    // not the value order of the text lists: 4 is VideoMode, -1 is FM, the 1 is Joystick and the 2
    // is Rotate. Sync=junk reads as 0, just like the keys that are absent.
    EXPECT_EQ(v, (OptionValues{4, -1, 0, 1, 0, 0, 2, 0}));
    // A missing section and a missing file both read as all zeros, so a caller cannot tell them
    // from a game saved with zeros.
    EXPECT_EQ(readGameOptions("NOSECTION", ini), (OptionValues{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(readGameOptions("PUZZLE", root.path() + "missing.ini"), (OptionValues{0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(GameOptionsFile, SavingOneGameAddsItsKeysInTheSaveOrderAndKeepsOtherLines)
{
    TempFolder root;
    const QString ini = root.write("RAGE.INI", "[Path]\r\nRage=/e/\r\nRoms=/r/\r\nBmp=/b/\r\n"
                                               "[GAME]\r\n; a note\r\nFM=1\r\nCustom=x\r\n");
    // The values go in by value order but the lines come out in the save order: the last text,
    // "6", becomes the first line, VideoMode=6. Changing either order without the other would
    // store values under the wrong keys.
    Modulo1::SaveOptionsGame("NEW", kDistinct, ini);
    EXPECT_EQ(sectionLines(root.read("RAGE.INI"), "NEW"),
              (QStringList{"VideoMode=6", "Sync=0", "ScanLines=1", "Frame=1", "Joystick=1", "NoSound=0", "Rotate=0",
                           "FM=1"}));

    // The lower-case name must reach the existing [GAME] section instead of adding a second one.
    // FM is already there and is changed in its place between the note and Custom; the seven other
    // keys are appended after the last line.
    Modulo1::SaveOptionsGame("game", kAllZero, ini);
    const QStringList game = sectionLines(root.read("RAGE.INI"), "GAME");
    EXPECT_EQ(game, (QStringList{"; a note", "FM=0", "Custom=x", "VideoMode=0", "Sync=0", "ScanLines=0", "Frame=0",
                                 "Joystick=0", "NoSound=0", "Rotate=0"}));
    EXPECT_EQ(sectionLines(root.read("RAGE.INI"), "Path"), (QStringList{"Rage=/e/", "Roms=/r/", "Bmp=/b/"}));
    EXPECT_EQ(readGameOptions("GAME", ini), (OptionValues{0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(GameOptionsFile, SavingForAllGamesKeyByKeyKeepsEveryOtherLine)
{
    TempFolder root;
    const QString ini = root.write("RAGE.INI", "; settings\r\n[Path]\r\nRage=/e/\r\nRoms=/r/\r\nBmp=/b/\r\n"
                                               "[ALPHA]\r\nCustom=keep\r\n; note\r\nNoSound=1\r\n"
                                               "[OTHER]\r\nVideoMode=3\r\n");
    // With false as the third argument the sections are merged key by key. NoSound in ALPHA
    // changes from 1 to 0 where it stands, and the missing keys follow in value order, unlike the
    // save order that SaveOptionsGame uses. BETA has no section yet and gets a new one.
    Modulo1::SaveOptionsAllGames({"ALPHA", "BETA"}, kDistinct, false, ini);
    const QByteArray after = root.read("RAGE.INI");
    EXPECT_EQ(linesOf(after).first(), "; settings");
    EXPECT_EQ(sectionLines(after, "ALPHA"),
              (QStringList{"Custom=keep", "; note", "NoSound=0", "ScanLines=1", "FM=1", "Joystick=1", "Sync=0",
                           "Frame=1", "Rotate=0", "VideoMode=6"}));
    EXPECT_EQ(sectionLines(after, "BETA"),
              (QStringList{"ScanLines=1", "NoSound=0", "FM=1", "Joystick=1", "Sync=0", "Frame=1", "Rotate=0",
                           "VideoMode=6"}));
    // OTHER is not in the list of games, so its value must survive although every listed game gets
    // VideoMode=6.
    EXPECT_EQ(sectionLines(after, "OTHER"), QStringList{"VideoMode=3"});
    EXPECT_EQ(sectionLines(after, "Path"), (QStringList{"Rage=/e/", "Roms=/r/", "Bmp=/b/"}));
}

TEST(GameOptionsFile, SavingForAllGamesInAFirstRunReplacesEachListedSection)
{
    TempFolder root;
    const QString ini = root.write("RAGE.INI", "; settings\r\n[Path]\r\nRage=/e/\r\nRoms=/r/\r\nBmp=/b/\r\n"
                                               "[ALPHA]\r\nCustom=gone\r\nNoSound=1\r\n[OTHER]\r\nCustom=kept\r\n");
    // With true the old content of a listed section is discarded, so ALPHA loses its Custom line,
    // which the merge in the previous test would have kept. Sections outside the list and the
    // lines before the first header remain.
    Modulo1::SaveOptionsAllGames({"ALPHA", "BETA"}, kAllZero, true, ini);
    const QByteArray after = root.read("RAGE.INI");
    const QStringList eight = {"ScanLines=0", "NoSound=0", "FM=0", "Joystick=0", "Sync=0", "Frame=0", "Rotate=0",
                               "VideoMode=0"};
    EXPECT_EQ(sectionLines(after, "ALPHA"), eight);
    EXPECT_EQ(sectionLines(after, "BETA"), eight);
    EXPECT_EQ(sectionLines(after, "OTHER"), QStringList{"Custom=kept"});
    EXPECT_EQ(linesOf(after).first(), "; settings");
}

TEST(GameOptionsFile, AGameNamedPathNeverLosesTheFolderKeys)
{
    // Section names ignore letter case, so a game with this name shares its section with the
    // folder keys. Replacing that section whole, as a first run does with other games, would wipe
    // out Rage, Roms and Bmp. Both modes are therefore tried with each spelling.
    for (const bool firstRun : {true, false}) {
        for (const QString name : {"PATH", "Path", "pAtH"}) {
            TempFolder root;
            const QString ini = root.write("RAGE.INI", "[Path]\r\nRage=/e/\r\nRoms=/r/\r\nBmp=/b/\r\n");
            Modulo1::SaveOptionsAllGames({"ALPHA", name}, kDistinct, firstRun, ini);
            // The single-game save runs on the file the save for all has just written, so the
            // checks below cover the two operations in sequence.
            Modulo1::SaveOptionsGame(name, kDistinct, ini);
            SCOPED_TRACE(name.toStdString() + (firstRun ? " first run" : ""));
            EXPECT_EQ(Modulo1::ReadIni("Path", "Rage", ini), "/e/");
            EXPECT_EQ(Modulo1::ReadIni("Path", "Roms", ini), "/r/");
            EXPECT_EQ(Modulo1::ReadIni("Path", "Bmp", ini), "/b/");
            // Protecting the folder keys must not cost the game its options: they still have to be
            // stored where the reader finds them under the same name.
            EXPECT_EQ(readGameOptions(name, ini), fromValueOrder(kDistinct));
        }
    }
}

TEST(GameOptionsFile, FirstRunInitialisationAfterTheFirstLoadStepKeepsEverySectionThatIsThere)
{
    TempFolder root;
    const QString ini = root.write("RAGE.INI", "[Path]\r\nRage=/e/\r\nRoms=/r/\r\nBmp=/b/\r\n"
                                               "[beta]\r\nCustom=kept\r\nNoSound=1\r\n");
    const QStringList eight = {"ScanLines=0", "NoSound=0", "FM=0", "Joystick=0", "Sync=0", "Frame=0", "Rotate=0",
                               "VideoMode=0"};
    // A later load step: BETA (its section in another letter case) and the
    // game named Path keep what they have; GAMMA, listed twice, gets one
    // fresh section.
    ASSERT_TRUE(initialiseGameOptions({"BETA", "GAMMA", "PATH", "GAMMA"}, false, ini));
    QByteArray after = root.read("RAGE.INI");
    // An existing section is left exactly as it is. BETA has just one of the eight keys and the
    // others are not filled in; reading them gives 0 anyway.
    EXPECT_EQ(sectionLines(after, "BETA"), (QStringList{"Custom=kept", "NoSound=1"}));
    EXPECT_EQ(sectionLines(after, "GAMMA"), eight);
    // Here the game named Path gets no option keys at all, because its section already exists. The
    // first load step further down does add them.
    EXPECT_EQ(sectionLines(after, "Path"), (QStringList{"Rage=/e/", "Roms=/r/", "Bmp=/b/"}));
    EXPECT_EQ(after.count("[GAMMA]"), 1);

    // Nothing new to give: the file is not rewritten.
    EXPECT_EQ(initialiseGameOptions({"BETA", "GAMMA"}, false, ini).status(), IniWriteResult::Status::Unchanged);

    // The first load step of the run replaces the listed sections whole.
    ASSERT_TRUE(initialiseGameOptions({"BETA", "PATH"}, true, ini));
    // The bytes read earlier are a copy from before this write, so the file has to be read again.
    after = root.read("RAGE.INI");
    EXPECT_EQ(sectionLines(after, "BETA"), eight);
    // Path is the exception to replacing whole sections: its folder keys stay, and the option keys
    // are written beside them, as the VideoMode check shows.
    EXPECT_EQ(Modulo1::ReadIni("Path", "Roms", ini), "/r/");
    EXPECT_EQ(Modulo1::ReadIni("Path", "VideoMode", ini), "0");
}

TEST(GameOptionsFile, SavingForAnEmptyListWritesNothing)
{
    TempFolder root;
    // The file does not exist beforehand, so even an empty file left behind by the call would be
    // noticed.
    Modulo1::SaveOptionsAllGames({}, kAllZero, true, root.path() + "RAGE.INI");
    EXPECT_FALSE(QFileInfo::exists(root.path() + "RAGE.INI"));
}

TEST(Screenshot, TheFirstOrdinaryCandidateInBmpGifJpgPngJpegOrderWins)
{
    struct Case
    {
        const char* what;
        QStringList files;   // files to create in the screenshots folder
        QStringList folders; // folders to create there
        const char* game;
        const char* expected; // file name found, "" for none
    };
    // The files are listed in an order that does not decide the result: GAME.jpeg is created
    // before GAME.png, yet the png wins. A folder called GAME.bmp is passed over and the search
    // goes on to GAME.jpg. Names must match in full apart from letter case, so GAMEX.bmp and
    // GAM.bmp do not count for GAME. An empty game name finds nothing, even though a file called
    // ".bmp" exists.
    const Case cases[] = {
        {"bitmap first", {"GAME.bmp", "GAME.jpg"}, {}, "GAME", "GAME.bmp"},
        {"gif before jpeg", {"GAME.gif", "GAME.jpg"}, {}, "GAME", "GAME.gif"},
        {"jpeg alone", {"GAME.jpg"}, {}, "GAME", "GAME.jpg"},
        {"other letter case", {"puzzle.Bmp"}, {}, "PUZZLE", "puzzle.Bmp"},
        {"folder named like a candidate", {"GAME.jpg"}, {"GAME.bmp"}, "GAME", "GAME.jpg"},
        {"only a folder", {}, {"GAME.gif"}, "GAME", ""},
        {"the three classic names before png", {"GAME.png", "GAME.jpg"}, {}, "GAME", "GAME.jpg"},
        {"png before jpeg", {"GAME.jpeg", "GAME.png"}, {}, "GAME", "GAME.png"},
        {"png alone", {"Game.PNG"}, {}, "GAME", "Game.PNG"},
        {"jpeg alone", {"game.jpeg"}, {}, "GAME", "game.jpeg"},
        {"hidden png", {".GAME.png", "GAME.jpeg"}, {}, "GAME", "GAME.jpeg"},
        {"other games and kinds only", {"GAMEX.bmp", "GAM.bmp", "GAME.svg", "GAME.webp", "GAME.jpe"}, {}, "GAME", ""},
        {"folder game keeps its case", {"Bubble Trouble.gif"}, {}, "Bubble Trouble", "Bubble Trouble.gif"},
        {"empty game name: hidden names", {".bmp", ".jpg", ".png"}, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a folder of its own, so files from an earlier row cannot win in a later
        // one.
        TempFolder root;
        const QString shots = root.makeFolder("shots");
        for (const QString& file : c.files)
            root.write("shots/" + file, "x");
        for (const QString& folder : c.folders)
            root.makeFolder("shots/" + folder);
        // The resolver is one object shared by all cases, so it is cleared after the files are in
        // place and before the lookup, which keeps state from an earlier case out of this one.
        FileNameResolver::shared().clear();
        const QString found = findScreenshot(shots, QString::fromUtf8(c.game));
        // The path found carries the name as it is on disk, "puzzle.Bmp" for PUZZLE. An empty
        // expected text stands for no match, which is an empty string and not the bare folder
        // path.
        EXPECT_EQ(found, *c.expected ? shots + QString::fromUtf8(c.expected) : QString());
    }
}
