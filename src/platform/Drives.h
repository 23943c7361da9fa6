#pragma once
// The machine's drives: drive letters on Windows, mounted volumes elsewhere.
// A drive is named by a short text. On Windows that is "C:"; elsewhere it is
// the volume's mount point ("/", "/home", "/media/usb"), and "C:" (any case)
// stands for the root volume "/".

#include <QString>
#include <QStringList>

namespace Modulo2 {

// Every drive of the machine, the default drive first.
QStringList driveNames();

// The drive of the machine that a full folder path lies on (driveHolding
// among driveNames()).
QString driveOfPath(const QString& folder);

// The drive meant by a drive text, with "C:" mapped to the root volume
// outside Windows; empty when there is no such drive.
QString normalisedDrive(const QString& driveText);

// True when the drive exists and its root can be listed (a drive without a
// medium fails here).
bool driveIsReadable(const QString& drive);

} // namespace Modulo2

// The name of the drive that a drive text means, whether or not it exists: on
// Windows its first two characters in upper case; elsewhere "C:" (any case)
// is the root volume "/", and a mount point loses its trailing separators.
QString driveNameOf(const QString& driveText);

// Which of `drives` a full folder path lies on: on Windows its first two
// characters; elsewhere the deepest drive whose root holds it, "/" when none
// does (and the first two characters when the path is not absolute).
QString driveHolding(const QString& folder, const QStringList& drives);

// The current folder of a drive. Windows keeps one per drive ("D:" alone
// names it); elsewhere there is one current folder, which counts for the
// drive of `drives` that holds it, and any other drive is at its root.
QString currentFolderOfDrive(const QString& drive, const QStringList& drives);

// The drive's root folder with a trailing separator ("C:\" or "/media/usb/").
QString driveRoot(const QString& drive);
