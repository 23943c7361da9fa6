/*
 * Sorts the command line into a plain start, an answer on the terminal or a refusal, before the
 * toolkit sees it. The reader only fills an ArgumentsReply and leaves argv unchanged; printReply
 * does the output, so the decision can be tested without a terminal. The first argument that is
 * not accepted ends the reading.
 */
#include "startup/ProgramArguments.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace {

// Options that QGuiApplication, QApplication or the X11 platform read from
// the command line. A desktop session restores the program with -session, so
// these must keep working. Each may be written with one or two dashes.
using namespace std::string_view_literals;
// Names stand here without dashes, because the reader strips them first. These options take a
// value, either attached with '=' or as the next argument.
constexpr std::array kToolkitOptionsWithValue = {
    "platform"sv, "platformpluginpath"sv, "platformtheme"sv, "plugin"sv, "qwindowgeometry"sv, "geometry"sv,
    "qwindowtitle"sv, "title"sv, "qwindowicon"sv, "icon"sv, "display"sv, "name"sv,
    "session"sv, "style"sv, "stylesheet"sv, "visual"sv, "ncols"sv, "cmap"sv,
};
constexpr std::array kToolkitOptionsAlone = {"reverse"sv, "nograb"sv, "dograb"sv, "sync"sv, "widgetcount"sv};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string programName(int argc, const char* const* argv)
{
    // A caller may start a process with no argv[0] or an empty one; the messages still need a
    // name.
    if (argc < 1 || !argv[0] || !*argv[0])
        return "marquee";
    const std::string_view path(argv[0]);
    // Both kinds of slash end the folder part: "/usr/bin/marquee" gives "marquee". Without a slash
    // the whole text is the name.
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string helpText(const std::string& program)
{
    return "Usage: " + program + " [--help | --version]\n"
           "\n"
           "MARQUEE " MARQUEE_VERSION ", a front end for the RAGE arcade emulator. Started without\n"
           "options it opens its window. It keeps its settings file RAGE.INI in its own\n"
           "folder, which must therefore be writable for you.\n"
           "\n"
           "  -h, --help     show this text and exit\n"
           "  -V, --version  show the version and exit\n"
           "\n"
           "Qt's own options (-platform, -style, -session, ...) are passed on to Qt.\n";
}

ArgumentsReply refusal(const std::string& program, const std::string& what)
{
    ArgumentsReply reply;
    reply.startWindow = false;
    // Exit code 2 sets a wrong command line apart from a start that failed, which ends with 1.
    reply.exitCode = 2;
    reply.err = program + ": " + what + "\nTry '" + program + " --help' for more information.\n";
    return reply;
}

} // namespace

ArgumentsReply readProgramArguments(int argc, const char* const* argv)
{
    const std::string program = programName(argc, argv);
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "-h" || argument == "--help") {
            help = true;
            continue;
        }
        if (argument == "-V" || argument == "--version") {
            version = true;
            continue;
        }
        // The length test also guards the look at argument[1] below. An empty argument and a lone
        // "-" are refused here.
        if (argument.size() < 2 || argument[0] != '-')
            return refusal(program, "unexpected argument '" + std::string(argument) + "'");

        // "--style=fusion" becomes "style=fusion" and then "style"; "-style" becomes "style" as
        // well.
        std::string_view name = argument.substr(argument[1] == '-' ? 2 : 1);
        const std::size_t equals = name.find('=');
        const bool valueAttached = equals != std::string_view::npos;
        if (valueAttached)
            name = name.substr(0, equals);
        if (listed(kToolkitOptionsWithValue, name)) {
            // The increment steps over the value, so it is not read as an option: in "-title
            // --help" the second word is a title. With nothing left to step to, the option is
            // refused.
            if (!valueAttached && ++i >= argc)
                return refusal(program, "option '" + std::string(argument) + "' needs a value");
            continue;
        }
        // An attached value rules these out: "-sync" passes, "-sync=1" is refused as unknown.
        if (listed(kToolkitOptionsAlone, name) && !valueAttached)
            continue;
        return refusal(program, "unknown option '" + std::string(argument) + "'");
    }

    ArgumentsReply reply;
    // Answered only after the whole line has been read, so "--help extra" is refused rather than
    // answered. With both options given, help wins.
    if (help || version) {
        reply.startWindow = false;
        reply.out = help ? helpText(program) : "MARQUEE " MARQUEE_VERSION "\n";
    }
    return reply;
}

int printReply(const ArgumentsReply& reply)
{
    std::fputs(reply.out.c_str(), stdout);
    std::fputs(reply.err.c_str(), stderr);
    std::fflush(stdout);
    return reply.exitCode;
}
