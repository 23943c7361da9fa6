/*
 * Turns option values into switch text, joins it with the game's name into one command line, and
 * cuts such a line back into arguments. quoteArgument and splitCommandLine are a pair: what one
 * escapes the other must undo, so a change to the backslash or quote rules belongs in both. The
 * functions share no state.
 */
#include "launch/CommandLine.h"

#include "settings/OptionTable.h"

#include <algorithm>

namespace Modulo1 {

QString BuildOptions(const OptionValues& options)
{
    QStringList switches;
    for (const OptionRow* row : optionsInSwitchOrder()) {
        const std::int16_t value = options.*row->value;
        switch (row->switchRule) {
        case SwitchRule::VideoModeRow:
            // "Default", no selection (-1) and an index past the list add nothing.
            if (value >= 0 && value < int(kVideoModes.size()) && kVideoModes[std::size_t(value)].switchText)
                switches << QLatin1String(kVideoModes[std::size_t(value)].switchText);
            break;
        case SwitchRule::ChosenEntry:
            // The text belongs to the row, not to the entry: values 1 and 3 add the same switch, 0
            // and below add none.
            if (value > 0)
                switches << QLatin1String(row->switchText);
            break;
        case SwitchRule::TickedBox:
            // Just 1 counts as ticked; -1 or 2 adds nothing.
            if (value == 1)
                switches << QLatin1String(row->switchText);
            break;
        }
    }
    return switches.join(QLatin1Char(' '));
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
    // With a blank elsewhere in the argument, a\"b becomes a\\\"b: the backslash is copied, then
    // two more are added before the quote. Reading three backslashes and a quote gives one
    // backslash and a literal quote again.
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
        // Set before the character is looked at, so that a pair of quotes alone counts: a "" b
        // gives three arguments, the middle one empty.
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
            // Quoting stays on after such a pair: "a""b" is the single argument a"b.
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
    // The last argument has no blank after it to end it, and an unclosed quote ends here too.
    // After a trailing blank nothing is pending, so no empty argument is added.
    if (inArgument)
        arguments << current;
    return arguments;
}
