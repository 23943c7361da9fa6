#include "platform/ProcessProbe.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>

#include <vector>
#else
#include <cerrno>
#include <signal.h>
#endif

namespace Modulo2 {

bool processIsRunning(qint64 processId)
{
    if (processId <= 0)
        return false;
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
    if (!process)
        return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
#else
    if (::kill(static_cast<pid_t>(processId), 0) != 0 && errno != EPERM)
        return false;
#ifdef Q_OS_LINUX
    // A process that ended but was not yet reaped by its parent is a zombie.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        const qsizetype nameEnd = text.lastIndexOf(')');
        if (nameEnd >= 0 && nameEnd + 2 < text.size() && text[nameEnd + 2] == 'Z')
            return false;
    }
#endif
    return true;
#endif
}

QString processStartMark(qint64 processId)
{
#ifdef Q_OS_LINUX
    if (processId <= 0)
        return {};
    QFile bootFile(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    QFile statFile(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!bootFile.open(QIODevice::ReadOnly) || !statFile.open(QIODevice::ReadOnly))
        return {};
    const QByteArray boot = bootFile.readAll().trimmed();
    const QByteArray stat = statFile.readAll();
    // The fields after the command name, which may itself hold blanks; the
    // start time is the 22nd field of the line, the 20th after the name.
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    if (fields.size() < 20 || boot.isEmpty())
        return {};
    return QString::fromLatin1(boot + ':' + fields.at(19));
#elif defined(Q_OS_WIN)
    // The creation time is absolute, so no boot needs naming.
    HANDLE process = processId > 0 ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(processId)) : nullptr;
    if (!process)
        return {};
    FILETIME created{}, exited{}, kernel{}, user{};
    const bool known = GetProcessTimes(process, &created, &exited, &kernel, &user) != 0;
    CloseHandle(process);
    if (!known)
        return {};
    return QString::number((quint64(created.dwHighDateTime) << 32) | created.dwLowDateTime);
#else
    Q_UNUSED(processId);
    return {};
#endif
}

ProcessOrigin processOrigin(qint64 processId)
{
    ProcessOrigin origin;
#ifdef Q_OS_LINUX
    origin.known = true;
    if (processId <= 0)
        return origin;
    const QString base = QStringLiteral("/proc/%1/").arg(processId);
    origin.executable = QFile::symLinkTarget(base + QStringLiteral("exe"));
    origin.workingFolder = QFile::symLinkTarget(base + QStringLiteral("cwd"));
#elif defined(Q_OS_WIN)
    // The executable only: another process's working folder is not told here.
    origin.known = true;
    HANDLE process = processId > 0 ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(processId)) : nullptr;
    if (process) {
        std::vector<wchar_t> name(32768);
        DWORD size = DWORD(name.size());
        if (QueryFullProcessImageNameW(process, 0, name.data(), &size))
            origin.executable = QString::fromWCharArray(name.data(), int(size));
        CloseHandle(process);
    }
#else
    Q_UNUSED(processId);
#endif
    return origin;
}

} // namespace Modulo2
