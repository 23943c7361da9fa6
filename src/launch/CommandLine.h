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
QString emulatorCommandLine(const QString& game, const QString& switches);

// Cuts a command line into arguments as the Windows C runtime does: blanks and
// tabs separate arguments outside quotes; 2n backslashes before a quote give n
// backslashes and the quote toggles quoting; 2n+1 give n and a literal quote;
// two quotes inside quotes give one literal quote; other backslashes are kept.
QStringList splitCommandLine(const QString& commandLine);
