// The switches made from the eight option values, the command line of both
// modes, and the way a line is cut into arguments off Windows.
#include "launch/CommandLine.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Starting point for the table rows: index 0 in both lists means that nothing is chosen there, and
// the boxes keep the defaults of OptionValues. The first row expects an empty string from these
// values, so a box that defaulted to 1 would fail it.
OptionValues none()
{
    OptionValues values;
    values.VideoMode = 0;
    values.FM = 0;
    return values;
}

struct SwitchCase
{
    const char* what;
    OptionValues values;
    const char* switches;
};

// Lets a row name only the fields that differ from none(). The change works on a local copy, so no
// row can affect another.
OptionValues with(std::function<void(OptionValues&)> change)
{
    OptionValues values = none();
    change(values);
    return values;
}

} // namespace

TEST(BuildOptions, SwitchesFollowTheFixedOrderWithSingleBlanks)
{
    // The rows fix three different rules: VideoMode adds a switch only for 1 to 6, FM adds -a for
    // an index above the list as well (5 here), and a box counts only when it is exactly 1, so 2
    // and -1 add nothing.
    const std::vector<SwitchCase> cases = {
        {"nothing chosen", none(), ""},
        {"no selection in either list", with([](auto& v) { v.VideoMode = -1; v.FM = -1; }), ""},
        {"video 1 alone has no blank behind it", with([](auto& v) { v.VideoMode = 1; }), "-d384x256"},
        {"video 2", with([](auto& v) { v.VideoMode = 2; }), "-d360x256"},
        {"video 3", with([](auto& v) { v.VideoMode = 3; }), "-d320x400"},
        {"video 4", with([](auto& v) { v.VideoMode = 4; }), "-d320x240"},
        {"video 5", with([](auto& v) { v.VideoMode = 5; }), "-d256x256"},
        {"video 6", with([](auto& v) { v.VideoMode = 6; }), "-d224x288"},
        {"an index past the list adds nothing", with([](auto& v) { v.VideoMode = 7; }), ""},
        {"FM 388h", with([](auto& v) { v.FM = 1; }), "-a"},
        {"FM beyond the list counts as chosen", with([](auto& v) { v.FM = 5; }), "-a"},
        {"greyed boxes add nothing",
         with([](auto& v) { v.ScanLines = v.Sync = v.Joystick = v.Frame = v.Rotate = v.NoSound = 2; }), ""},
        {"a value other than 1 adds nothing", with([](auto& v) { v.Sync = -1; }), ""},
        {"everything, video 6",
         with([](auto& v) {
             // Ticking everything shows the full order and the single blanks, but not which box
             // gives which switch. The rows with one or two boxes help with that, such as Rotate
             // alone giving -r.
             v.VideoMode = 6;
             v.FM = 1;
             v.ScanLines = v.Sync = v.Joystick = v.Frame = v.Rotate = v.NoSound = 1;
         }),
         "-d224x288 -a -n -v -j -f -r -s"},
        {"order is fixed, not the order of the fields",
         with([](auto& v) {
             v.VideoMode = 4;
             v.FM = 1;
             v.NoSound = 1;
             v.ScanLines = 1;
         }),
         "-d320x240 -a -n -s"},
        {"one box alone", with([](auto& v) { v.Rotate = 1; }), "-r"},
        {"boxes without video or FM", with([](auto& v) { v.Sync = 1; v.Frame = 1; }), "-v -f"},
    };
    for (const SwitchCase& c : cases)
        EXPECT_EQ(Modulo1::BuildOptions(c.values), QString::fromLatin1(c.switches)) << c.what;
}

TEST(CommandLine, TheGameIsLowerCaseAndAlwaysFollowedByOneBlank)
{
    struct Case
    {
        const char* game;
        const char* switches;
        const char* line;
    };
    // The line is the program, a blank, the game, a blank and then the switches. With both parts
    // empty the two blanks remain, hence "Rage.exe  " with two at its end.
    const Case cases[] = {
        {"PUZZLE", "", "Rage.exe puzzle "},                   // archive mode, no switches
        {"PUZZLE", "-d384x256 -a", "Rage.exe puzzle -d384x256 -a"},
        {"Street Fighter", "-n", "Rage.exe street fighter -n"}, // folder mode keeps inner blanks
        {"", "-n -v", "Rage.exe  -n -v"},                    // folder mode at a drive root
        {"", "", "Rage.exe  "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(emulatorCommandLine(QString::fromUtf8(c.game), QString::fromUtf8(c.switches)),
                  QString::fromUtf8(c.line))
            << c.game;
    }
    // Lower case follows Unicode, not only ASCII.
    EXPECT_EQ(emulatorCommandLine(QStringLiteral("ÉCLAIR"), QString()), QStringLiteral("Rage.exe éclair "));
}

TEST(CommandLine, SplitsAsTheWindowsRuntimeDoes)
{
    struct Case
    {
        const char* line;
        QStringList arguments;
    };
    // The rows are C++ literals, so each backslash is written twice. The row for 2n backslashes is
    // really a\\"b c": two backslashes become one, the quote opens quoting, the blank inside is
    // kept, and the result is the one argument a\b c.
    const std::vector<Case> cases = {
        {"Rage.exe puzzle ", {"Rage.exe", "puzzle"}},
        {"Rage.exe  -n", {"Rage.exe", "-n"}},
        {"Rage.exe puzzle -d384x256 -a", {"Rage.exe", "puzzle", "-d384x256", "-a"}},
        {"a\tb", {"a", "b"}},
        {"\"two words\" x", {"two words", "x"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"a\\b", {"a\\b"}},            // backslashes without a quote stay
        {"a\\\\\"b c\"", {"a\\b c"}},  // 2n backslashes + quote: n backslashes, quoting starts
        {"a\\\"b", {"a\"b"}},          // 2n+1: n backslashes and a literal quote
        {"\"a\"\"b\"", {"a\"b"}},      // a doubled quote inside quotes
        {"\"unclosed arg", {"unclosed arg"}},
        {"   ", {}},
        {"", {}},
    };
    // Comparing whole lists checks the number of arguments too: a pair of quotes must give one
    // empty argument, while blanks alone must give none.
    for (const Case& c : cases)
        EXPECT_EQ(splitCommandLine(QString::fromUtf8(c.line)), c.arguments) << c.line;
}
