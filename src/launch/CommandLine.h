#pragma once
// The emulator's command line: the switches made from the eight option
// controls, the line "Rage.exe <game> <switches>", and the way a line is cut
// into arguments where the operating system takes an argument list.

#include "settings/OptionValues.h"

#include <QString>
#include <QStringList>

namespace Modulo1 {

// The switch text for the option values as the controls show them: switches
// separated by single blanks, no blank at either end, empty when none applies.
QString BuildOptions(const OptionValues& options);

} // namespace Modulo1

// The emulator program's file name inside the emulator folder.
inline const QString kEmulatorFileName = QStringLiteral("Rage.exe");

// "Rage.exe " + game in lower case + " " + switches. The blank after the game
// is always there, so an empty switch text leaves the line ending in a blank.
// A game whose name holds a blank, a tab or a quote stands in quotes (see
// quoteArgument), so that the emulator receives it as one argument; any
// other name, the empty one too, stands as it is.
QString emulatorCommandLine(const QString& game, const QString& switches);

// The argument as it must stand in a command line so that splitCommandLine
// (the Windows C runtime) gives it back exactly: unchanged when it holds no
// blank, tab or quote; otherwise in quotes, each quote preceded by a
// backslash, and the backslashes before a quote or the closing quote doubled.
QString quoteArgument(const QString& argument);

// Cuts a command line into arguments as the Windows C runtime does: blanks and
// tabs separate arguments outside quotes; 2n backslashes before a quote give n
// backslashes and the quote toggles quoting; 2n+1 give n and a literal quote;
// two quotes inside quotes give one literal quote; other backslashes are kept.
QStringList splitCommandLine(const QString& commandLine);
