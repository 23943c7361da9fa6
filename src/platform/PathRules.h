#pragma once
// Separator, hidden-file and root rules of the platform the program runs on.
// Folder paths in this program always end with the native separator.

#include "platform/Outcome.h"

#include <QChar>
#include <QString>

namespace Modulo2 {

// True when the file name counts as hidden: a leading "." outside Windows.
// On Windows the hidden and system attributes of the file are checked.
bool isHiddenFile(const QString& fullPath);

// True when fullPath names an existing ordinary file that is not hidden
// (folders, hidden files and system files do not count).
bool isOrdinaryFile(const QString& fullPath);

// Makes the folder the current folder; fails (Missing for an empty name,
// Unreadable otherwise) when it cannot be entered.
Outcome changeCurrentFolder(const QString& folder);

// The program's own folder, with a trailing separator.
QString executableFolder();

// True when a component of a relative path would name something else than
// a file or folder of that name: on Windows a colon names a drive or an
// alternate data stream; elsewhere a colon is an ordinary character.
bool componentNamesDriveOrStream(const QString& component);

// True when two paths name the same file by their text: Windows compares
// file names without regard to case, other systems byte for byte.
bool samePathText(const QString& a, const QString& b);

} // namespace Modulo2

// '\' on Windows, '/' elsewhere.
QChar nativeSeparator();

// The folder with one separator appended when its last character is not one.
QString withTrailingSeparator(const QString& folder);

// The root folder of the current drive: "\" on Windows, "/" elsewhere.
QString currentDriveRoot();
