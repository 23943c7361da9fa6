#pragma once
// Game names: one per archive in archive mode, the opened folder's name in
// folder mode.

#include <QString>
#include <QStringList>

namespace Modulo1 {

// The text between the last separator and the first zero character of
// `pathWithZero` (a folder path followed by one zero character). Empty for a
// root folder or a path that ends with a separator.
QString LastPathPart(const QString& pathWithZero);

} // namespace Modulo1

// The list entry of an archive: its file name before the first ".", in
// upper case.
QString listEntryName(const QString& archiveFileName);

// The archive file names of `folder` that match "*.ZIP" without regard to
// case, ordinary files only, in name order ignoring case.
QStringList listArchiveFiles(const QString& folder);
