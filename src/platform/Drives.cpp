/*
 * Turns drive texts and folder paths into the machine's drives. The functions in Modulo2 ask
 * driveNames() for the list anew at each call, so a volume mounted since the last one counts; the
 * functions after them take a list as a parameter where they need one. Names are compared as plain
 * text, so a drive text must pass through driveNameOf() before it is looked up.
 */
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
    // The root is already in the list, so the check for known names drops it when it turns up here
    // again, as it does a second volume on the same mount point.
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
    return driveHolding(folder, driveNames());
}

QString normalisedDrive(const QString& driveText)
{
    // This step only rewrites the text and the lookup decides whether the drive exists: outside
    // Windows "c:" becomes "/", and "/media/usb/" is looked up as "/media/usb".
    const QString drive = driveNameOf(driveText);
    return driveNames().contains(drive) ? drive : QString();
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

QString driveNameOf(const QString& driveText)
{
#ifdef Q_OS_WIN
    return driveText.left(2).toUpper();
#else
    if (driveText.compare(QLatin1String("C:"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("/");
    QString drive = driveText;
    // Stopping at one character keeps the root: "//" ends as "/", not as an empty text.
    while (drive.size() > 1 && drive.endsWith(QLatin1Char('/')))
        drive.chop(1);
    return drive;
#endif
}

QString driveHolding(const QString& folder, const QStringList& drives)
{
#ifdef Q_OS_WIN
    Q_UNUSED(drives);
    return folder.left(2);
#else
    if (!folder.startsWith(QLatin1Char('/')))
        return folder.left(2);
    QString best = QStringLiteral("/");
    for (const QString& drive : drives) {
        // The longest match wins, whatever the order of the list: with "/" and "/home",
        // "/home/ann" lies on "/home". The separator keeps "/homework" off "/home".
        if (drive.size() > best.size() && (folder == drive || folder.startsWith(withTrailingSeparator(drive))))
            best = drive;
    }
    return best;
#endif
}

QString driveRoot(const QString& drive)
{
    return withTrailingSeparator(drive);
}

QString currentFolderOfDrive(const QString& drive, const QStringList& drives)
{
#ifdef Q_OS_WIN
    Q_UNUSED(drives);
    return QDir::toNativeSeparators(QFileInfo(drive).absoluteFilePath());
#else
    const QString current = QDir::toNativeSeparators(QDir::currentPath());
    if (driveHolding(current, drives) == drive)
        return current;
    return driveRoot(drive);
#endif
}
