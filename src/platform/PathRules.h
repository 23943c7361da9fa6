#pragma once
// Separator, hidden-file and root rules of the platform the program runs on.
// Folder paths in this program always end with the native separator.

#include "platform/Outcome.h"

#include <QChar>
#include <QString>

#include <functional>

namespace Modulo2 {

// True when the file name counts as hidden: a leading "." outside Windows.
// On Windows the hidden and system attributes of the file are checked.
bool isHiddenFile(const QString& fullPath);

// True when the entry `name` of `folder` is not shown in a file list: a
// leading "." hides it everywhere, and on Windows so do the hidden and system
// attributes (only then is the file looked at).
bool isHiddenEntry(const QString& folder, const QString& name);

// True when fullPath names an existing ordinary file that is not hidden
// (folders, hidden files and system files do not count).
bool isOrdinaryFile(const QString& fullPath);

// The path with "." and ".." steps and doubled separators removed, in native
// form; no trailing separator except for a root ("/" or "C:\").
QString cleanNativePath(const QString& path);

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

// Opens `path` through whichever of two calls takes this system's file names
// and returns what it returned: on Windows the wide one, given the path in
// UTF-16 with native separators (any name opens, whatever the code page);
// elsewhere the narrow one, given the path in the file-name encoding.
int openBySystemName(const QString& path, const std::function<int(const char*)>& openNarrow,
                     const std::function<int(const wchar_t*)>& openWide);

} // namespace Modulo2

// '\' on Windows, '/' elsewhere.
QChar nativeSeparator();

// The folder with one separator appended when its last character is not one.
QString withTrailingSeparator(const QString& folder);

// The root folder of the current drive: "\" on Windows, "/" elsewhere.
QString currentDriveRoot();
