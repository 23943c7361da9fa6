#pragma once
// How a program is handed its command line. A Windows program receives one
// text and splits it itself, so the line goes to the system exactly as built,
// with the window style of the start; elsewhere a program receives a list of
// arguments.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Modulo2 {

// True where a program receives its command line as one text (Windows).
constexpr bool programsTakeWholeCommandLine()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

// Sets what the process starts with: on Windows `program` (named by its full
// path, since from a bare name the system would look in this program's folder
// first) with `commandLine` as it stands and the window style `windowStyle`
// (a SW_ value); elsewhere `program` with `arguments`.
void setProgramAndLine(QProcess& process, const QString& program, const QString& commandLine,
                       const QStringList& arguments, int windowStyle);

} // namespace Modulo2
