/*
 * Stores in the process, ahead of its start, either a hook that swaps in the finished line or a
 * plain argument list.
 */
#include "platform/ProgramStart.h"

#ifdef Q_OS_WIN
#include <QDir>

#include <windows.h>

#include <memory>
#include <string>
#endif

namespace Modulo2 {

void setProgramAndLine(QProcess& process, const QString& program, const QString& commandLine,
                       const QStringList& arguments, int windowStyle)
{
    process.setProgram(program);
#ifdef Q_OS_WIN
    Q_UNUSED(arguments);
    // The hook runs only at the start, after this function has returned, so it shares ownership of
    // both texts; CreateProcessW may write into the line, hence a mutable buffer.
    auto line = std::make_shared<std::wstring>(commandLine.toStdWString());
    auto fullProgram = std::make_shared<std::wstring>(QDir::toNativeSeparators(program).toStdWString());
    process.setCreateProcessArgumentsModifier([line, fullProgram, windowStyle](QProcess::CreateProcessArguments* args) {
        args->applicationName = fullProgram->c_str();
        args->arguments = line->data();
        // Added to the flags already set; without it the system ignores wShowWindow.
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = static_cast<WORD>(windowStyle);
    });
#else
    Q_UNUSED(commandLine);
    Q_UNUSED(windowStyle);
    process.setArguments(arguments);
#endif
}

} // namespace Modulo2
