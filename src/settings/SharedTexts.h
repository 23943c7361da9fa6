#pragma once
// Texts that one place sets and another compares to decide what to do, or
// that several places show alike: each has its one home here, so that the
// setter and the reader cannot drift apart.

#include <QString>

namespace SharedTexts {

// The browse dialog's captions (DirCaption). FormDir locks its drive and
// folder lists while it assigns a screenshot.
inline const QString kFindDirectory = QStringLiteral("FIND DIRECTORY");
inline const QString kFindScreenshot = QStringLiteral("FIND SCREENSHOT");

// The browse dialog's file patterns (FilePattern), one per folder of the
// setup dialog. FormDir opens the folder that the pattern belongs to.
inline const QString kEmulatorPattern = QStringLiteral("Rage.exe");
inline const QString kArchivePattern = QStringLiteral("*.zip");
inline const QString kPicturePattern = QStringLiteral("*.bmp;*.wmf;*.jpg;*.gif");

// The warning of a start or a screenshot assignment without a chosen game.
inline const QString kSelectTheGame = QStringLiteral("Select the game from the list");

} // namespace SharedTexts
