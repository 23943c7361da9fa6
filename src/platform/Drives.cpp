#include "platform/Drives.h"

#include "platform/PathRules.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace Modulo2 {

QStringList driveNames()
{
    QStringList names;
#ifdef Q_OS_WIN
    for (const QFileInfo& drive : QDir::drives())
        names << drive.absolutePath().left(2).toUpper();
#else
    names << QStringLiteral("/");
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (!volume.isValid() || names.contains(root))
            continue;
        // Pseudo file systems are not places where games are kept.
        const QByteArray type = volume.fileSystemType();
        if (type == "proc" || type == "sysfs" || type == "devpts" || type == "cgroup" || type == "cgroup2"
            || type == "mqueue" || type == "securityfs" || type == "debugfs" || type == "tracefs"
            || type == "pstore" || type == "bpf" || type == "fusectl" || type == "configfs"
            || type == "hugetlbfs" || type == "binfmt_misc" || type == "autofs")
            continue;
        names << root;
    }
#endif
    return names;
}

QString driveOfPath(const QString& folder)
{
#ifdef Q_OS_WIN
    return folder.left(2);
#else
    if (!folder.startsWith(QLatin1Char('/')))
        return folder.left(2);
    QString best = QStringLiteral("/");
    for (const QString& drive : driveNames()) {
        const QString prefix = withTrailingSeparator(drive);
        if (drive.size() > best.size() && (folder == drive || folder.startsWith(prefix)))
            best = drive;
    }
    return best;
#endif
}

QString normalisedDrive(const QString& driveText)
{
#ifdef Q_OS_WIN
    const QString drive = driveText.left(2).toUpper();
    return driveNames().contains(drive) ? drive : QString();
#else
    if (driveText.compare(QLatin1String("C:"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("/");
    QString drive = driveText;
    while (drive.size() > 1 && drive.endsWith(QLatin1Char('/')))
        drive.chop(1);
    return driveNames().contains(drive) ? drive : QString();
#endif
}

QString driveRoot(const QString& drive)
{
    return withTrailingSeparator(drive);
}

bool driveIsReadable(const QString& drive)
{
    const QString normalised = normalisedDrive(drive);
    if (normalised.isEmpty())
        return false;
    const QFileInfo info(driveRoot(normalised));
    return info.isDir() && info.isReadable() && QDir(driveRoot(normalised)).exists();
}

} // namespace Modulo2
