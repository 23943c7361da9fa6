#pragma once
// Entry names as text: the decoding of the bytes an archive stores, and the
// form in which a name is shown in a message.
//
// How a zip entry's bytes are read is ZipDirectoryEntry::name()'s rule. A
// name that is no valid text in its encoding is kept as bytes and shown by
// them.

#include <QByteArray>
#include <QString>

struct EntryName
{
    QString text;     // the decoded name; empty when !valid
    QByteArray bytes; // the stored bytes
    bool valid = true;

    // The name as a message shows it: control characters escaped, the
    // bytes themselves for a name that is no valid text, and words for none.
    QString shown() const;
};

QString decodeCp437(const QByteArray& bytes);

// A name that should be UTF-8 (the UTF-8 flag, or another format's name).
EntryName utf8EntryName(const QByteArray& bytes);

// Control characters as \n, \r, \t or \xNN; everything else as it is.
QString escapeControlCharacters(const QString& text);
