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

// The drive that a full folder path lies on: on Windows its first two
// characters; elsewhere the mount point of the deepest volume that holds it.
QString driveOfPath(const QString& folder);

// The drive meant by a drive text, with "C:" mapped to the root volume
// outside Windows; empty when there is no such drive.
QString normalisedDrive(const QString& driveText);

// The drive's root folder with a trailing separator ("C:\" or "/media/usb/").
QString driveRoot(const QString& drive);

// True when the drive exists and its root can be listed (a drive without a
// medium fails here).
bool driveIsReadable(const QString& drive);

} // namespace Modulo2
