#include "launch/CommandLine.h"

#include <algorithm>
#include <array>

namespace Modulo1 {

QString BuildOptions(const OptionValues& options)
{
    static const std::array<const char*, 7> videoSwitches = {
        nullptr, "-d384x256 ", "-d360x256 ", "-d320x400 ", "-d320x240 ", "-d256x256 ", "-d224x288 ",
    };

    QString switches;
    if (options.VideoMode >= 1 && options.VideoMode < static_cast<int>(videoSwitches.size()))
        switches += QLatin1String(videoSwitches[static_cast<std::size_t>(options.VideoMode)]);
    if (options.FM > 0)
        switches += QLatin1String("-a ");

    // Only a ticked box (1) counts; clear (0) and greyed (2) add nothing.
    const std::array<std::pair<std::int16_t, const char*>, 6> boxes = {{
        {options.ScanLines, "-n "},
        {options.Sync, "-v "},
        {options.Joystick, "-j "},
        {options.Frame, "-f "},
        {options.Rotate, "-r "},
        {options.NoSound, "-s "},
    }};
    for (const auto& [value, text] : boxes) {
        if (value == 1)
            switches += QLatin1String(text);
    }
    // Every switch carries its blank behind it: drop the last one.
    if (switches.endsWith(QLatin1Char(' ')))
        switches.chop(1);
    return switches;
}

} // namespace Modulo1

QString emulatorCommandLine(const QString& game, const QString& switches)
{
    return kEmulatorFileName + QLatin1Char(' ') + quoteArgument(game.toLower()) + QLatin1Char(' ') + switches;
}

QString quoteArgument(const QString& argument)
{
    const auto needsQuotes = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('"');
    };
    if (std::none_of(argument.begin(), argument.end(), needsQuotes))
        return argument;

    QString quoted(QLatin1Char('"'));
    qsizetype backslashes = 0; // the run of backslashes just copied
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
        } else if (c == QLatin1Char('"')) {
            // The run copied so far is doubled and one more added: 2n+1
            // backslashes give n and a literal quote.
            quoted += QString(backslashes + 1, QLatin1Char('\\'));
            backslashes = 0;
        } else {
            backslashes = 0;
        }
        quoted += c;
    }
    // The run before the closing quote is doubled: 2n backslashes give n,
    // and the quote ends the argument.
    quoted += QString(backslashes, QLatin1Char('\\'));
    quoted += QLatin1Char('"');
    return quoted;
}

QStringList splitCommandLine(const QString& commandLine)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    const qsizetype length = commandLine.size();

    for (qsizetype i = 0; i < length;) {
        const QChar c = commandLine[i];
        if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inArgument) {
                arguments << current;
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        inArgument = true;
        if (c == QLatin1Char('\\')) {
            qsizetype backslashes = 0;
            while (i < length && commandLine[i] == QLatin1Char('\\')) {
                ++backslashes;
                ++i;
            }
            if (i < length && commandLine[i] == QLatin1Char('"')) {
                current += QString(backslashes / 2, QLatin1Char('\\'));
                if (backslashes % 2 == 1) {
                    current += QLatin1Char('"');
                    ++i;
                }
                // An even count leaves the quote to the branch below.
            } else {
                current += QString(backslashes, QLatin1Char('\\'));
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < length && commandLine[i + 1] == QLatin1Char('"')) {
                current += QLatin1Char('"');
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArgument)
        arguments << current;
    return arguments;
}
