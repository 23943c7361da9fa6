// The switches made from the eight option values, the command line of both
// modes, and the way a line is cut into arguments off Windows.
#include "launch/CommandLine.h"
#include "settings/OptionTable.h"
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
    const std::vector<SwitchCase> cases = {
        {"nothing chosen", none(), ""},
        {"no selection in either list", with([](auto& v) { v.VideoMode = -1; v.FM = -1; }), ""},
        {"video 1 alone has no blank behind it", with([](auto& v) { v.VideoMode = 1; }), "-d384x256"},
        {"an index past the list adds nothing", with([](auto& v) { v.VideoMode = 7; }), ""},
        {"FM 388h", with([](auto& v) { v.FM = 1; }), "-a"},
        {"FM beyond the list counts as chosen", with([](auto& v) { v.FM = 5; }), "-a"},
        {"greyed boxes add nothing",
         with([](auto& v) { v.ScanLines = v.Sync = v.Joystick = v.Frame = v.Rotate = v.NoSound = 2; }), ""},
        {"a value other than 1 adds nothing", with([](auto& v) { v.Sync = -1; }), ""},
        {"everything, video 6",
         with([](auto& v) {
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

TEST(BuildOptions, EachVideoModeAsksTheEmulatorForTheSizeItsEntryShows)
{
    // The list's entry and the switch come from one row; a row whose switch
    // named another size would start the game in a mode the user did not pick.
    for (std::size_t index = 1; index < kVideoModes.size(); ++index) {
        OptionValues values = none();
        values.VideoMode = static_cast<std::int16_t>(index);
        EXPECT_EQ(Modulo1::BuildOptions(values), QStringLiteral("-d") + QLatin1String(kVideoModes[index].entry));
    }
}

TEST(CommandLine, TheGameIsLowerCaseAndAlwaysFollowedByOneBlank)
{
    struct Case
    {
        const char* game;
        const char* switches;
        const char* line;
    };
    const Case cases[] = {
        {"PUZZLE", "", "Rage.exe puzzle "}, // archive mode, no switches
        {"PUZZLE", "-d384x256 -a", "Rage.exe puzzle -d384x256 -a"},
        {"Street Fighter", "-n", "Rage.exe \"street fighter\" -n"}, // one argument, in quotes
        {"C:\\ROMS\\", "", "Rage.exe c:\\roms\\ "},           // backslashes alone need no quotes
        {"", "-n -v", "Rage.exe  -n -v"},                  // folder mode at a drive root: no argument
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

TEST(CommandLine, AGameNameComesBackFromTheSplitAsOneArgumentExactly)
{
    struct Case
    {
        const char* name;
        const char* quoted; // as it stands in the line
    };
    // In the raw literals R"(...)" backslashes and quotes stand as themselves.
    const Case cases[] = {
        {R"(astro blaster)", R"("astro blaster")"},
        {R"(two  blanks )", R"("two  blanks ")"},
        {R"( leading)", R"(" leading")"},
        {"tab\there", "\"tab\there\""},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(quote"alone)", R"("quote\"alone")"},
        {R"(")", R"("\"")"},
        {R"(back\slash x)", R"("back\slash x")"},  // a backslash before no quote stays single
        {R"(ends in \)", R"("ends in \\")"},       // doubled before the closing quote
        {R"(ends in \\)", R"("ends in \\\\")"},
        {R"(a\"b c)", R"("a\\\"b c")"},           // one backslash before a quote: three
        {R"(a\\"b)", R"("a\\\\\"b")"},          // two: five
        {R"(plain)", R"(plain)"},
        {R"(back\slash\)", R"(back\slash\)"},     // no blank or quote: as it is
        {"été à", "\"été à\""},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quoteArgument(name), QString::fromUtf8(c.quoted));
        const QString line = emulatorCommandLine(name, QStringLiteral("-n -s"));
        EXPECT_EQ(splitCommandLine(line), (QStringList{"Rage.exe", name, "-n", "-s"})) << line.toStdString();
        EXPECT_EQ(splitCommandLine(emulatorCommandLine(name, QString())), (QStringList{"Rage.exe", name}));
    }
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
