#pragma once
// Entry names as text: the decoding of the bytes an archive stores, and the
// form in which a name is shown in a message.
//
// A zip entry's name is code page 437 (what older zip tools and most ROM
// sets write) unless its UTF-8 flag is set or a Unicode path field gives its
// UTF-8 form. A name that is no valid text in its encoding is kept as bytes
// and shown by them.

#include <QByteArray>
#include <QString>

struct ZipDirectoryEntry;

struct EntryName
{
    QString text;     // the decoded name; empty when !valid
    QByteArray bytes; // the stored bytes
    bool valid = true;

    // The name as a message shows it: control characters escaped, and the
    // bytes themselves for a name that is no valid text.
    QString shown() const;
};

QString decodeCp437(const QByteArray& bytes);

// The name of a zip entry from its central directory record.
EntryName zipEntryName(const ZipDirectoryEntry& entry);

// A name that should be UTF-8 (the UTF-8 flag, or another format's name).
EntryName utf8EntryName(const QByteArray& bytes);

// Control characters as \n, \r, \t or \xNN; everything else as it is.
QString escapeControlCharacters(const QString& text);
