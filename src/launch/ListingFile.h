#pragma once
// The listing of extracted files: the 64000-character buffer that the
// extraction fills, and the file "Tmp.txt" in the emulator folder that holds
// it while the emulator runs.
//
// Buffer form: one line per extracted file, the file's name, a blank and its
// size, each line ended by a line feed; the rest of the buffer stays "*".

#include "platform/FileIdentity.h"
#include "platform/Outcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

inline constexpr qsizetype kListingBufferSize = 64000;
inline const QString kListingFileName = QStringLiteral("Tmp.txt");

// A buffer of kListingBufferSize "*" characters.
QByteArray emptyListingBuffer();

// The file's text: the buffer without leading and trailing blanks (code 32
// only), then a carriage return and a line feed.
QByteArray listingFileText(const QByteArray& buffer);

// Writes listingFileText(buffer) as a new listing file: whatever stood at
// the name before (an old listing, a link, a pipe) is removed first, never
// written through. Gives the new file's identity.
OutcomeOf<FileIdentity> writeListingFile(const QString& path, const QByteArray& buffer);

// The names that the listing file's text gives, read as the clean-up reads
// it: a "*" or the end of the text ends the reading; a line feed ends a line,
// whose name is the part before its first blank. A line without a blank or
// beginning with a blank gives no name; text after the last line feed forms
// no line. Any other character, a carriage return included, belongs to the
// line.
QStringList listedNames(const QByteArray& fileText);
