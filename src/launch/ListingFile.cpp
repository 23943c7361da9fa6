/*
 * Makes the star-filled listing buffer, writes it out trimmed, and reads the names back from the
 * file's text, where the first unused star ends the reading.
 */
#include "launch/ListingFile.h"

#include "platform/PrivateFile.h"

QByteArray emptyListingBuffer()
{
    return QByteArray(kListingBufferSize, '*');
}

QByteArray listingFileText(const QByteArray& buffer)
{
    qsizetype begin = 0;
    qsizetype end = buffer.size();
    // A buffer of blanks only ends with begin equal to end, leaving just the line end.
    while (begin < end && buffer[begin] == ' ')
        ++begin;
    while (end > begin && buffer[end - 1] == ' ')
        --end;
    return buffer.mid(begin, end - begin) + "\r\n";
}

OutcomeOf<FileIdentity> writeListingFile(const QString& path, const QByteArray& buffer)
{
    return Modulo2::writeNewFile(path, listingFileText(buffer));
}

QStringList listedNames(const QByteArray& fileText)
{
    QStringList names;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < fileText.size(); ++i) {
        const char c = fileText[i];
        if (c == '*')
            break;
        if (c != '\n')
            continue;
        const QByteArrayView line(fileText.constData() + lineStart, i - lineStart);
        const qsizetype blank = line.indexOf(' ');
        // For "A.ROM 120" blank is 5, giving "A.ROM"; -1 (no blank) and 0 (leading blank) are both
        // skipped.
        if (blank > 0)
            names << QString::fromLocal8Bit(line.first(blank));
        lineStart = i + 1;
    }
    return names;
}
