#pragma once
// The system's 8-bit code page for text files. Windows programs write their
// text in the ANSI code page of the machine, so there the system converts;
// elsewhere there is no such code page and Windows-1252 stands in for it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace Modulo2 {

// Every byte reads as a character of the code page.
QString decodeEightBit(QByteArrayView bytes);

// The text in the code page; nullopt when a character has no byte there
// (rather than a stand-in that would store a changed text).
std::optional<QByteArray> encodeEightBit(QStringView text);

// True where a text file this program creates is written in the code page
// (Windows, where the other programs that read it expect that); elsewhere
// new text files are UTF-8.
constexpr bool newTextFilesAreEightBit()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

// True where the narrow (char) names that libraries hand out are UTF-8:
// everywhere but on Windows, where they are in the code page and cannot hold
// every character.
constexpr bool narrowNamesAreUtf8()
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

} // namespace Modulo2
