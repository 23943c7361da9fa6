#pragma once
// One settings file held in memory: its lines as they were read (so that
// untouched lines are written back byte for byte), an index of its sections
// and keys by case-folded name, and the edits of the three settings
// operations. The text is kept in the system's 8-bit code page; names and
// values are decoded only where they are matched or read.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <utility>
#include <vector>

class IniDocument
{
public:
    // Values are cut to this many characters on reading.
    static constexpr qsizetype kMaxValueLength = 254;

    IniDocument() = default;
    // Parses the bytes of a file. Any bytes are accepted: lines that are
    // neither a section nor a key are kept as they are.
    explicit IniDocument(QByteArray bytes);

    // The value of `key` in the first section named `section` (names
    // matched by case folding), blanks and one pair of quotes removed, cut
    // at a zero character and to kMaxValueLength; "" when missing.
    QString value(const QString& section, const QString& key) const;

    // Sets `key` in the first section named `section`, adding the section at
    // the end of the document or the key at the end of its section when
    // missing. Returns whether the document changed.
    bool setValue(const QString& section, const QString& key, const QString& value);

    // Replaces every key of the first section named `section` by `entries`,
    // in their order, adding the section when missing. Comment and other
    // lines inside the section stay where they are; the new keys take the
    // place of the first old key. Returns whether the document changed.
    bool replaceSection(const QString& section, const std::vector<std::pair<QString, QString>>& entries);

    // The whole document as bytes: untouched lines exactly as read, written
    // lines ended by CR LF.
    QByteArray serialized() const;
    // Size in bytes of serialized().
    qsizetype serializedSize() const;
    // Takes `bytes` (the output of serialized()) as the new backing store,
    // so that edits do not pile up copies of old lines.
    void adoptSerialized(QByteArray bytes);

    // Whether a text can be stored as a name or value without changing the
    // file's structure (no line break or zero character; names also no '='
    // in keys, and no leading '[' or ';' that would read as another line kind).
    static bool isStorableSectionName(const QString& name);
    static bool isStorableKeyName(const QString& name);
    static bool isStorableValue(const QString& value);

private:
    struct Line
    {
        qsizetype offset = 0; // into store_
        qsizetype length = 0; // without the line end
        qint8 endLength = 0;  // 0 (last line without end), 1 (LF or CR) or 2 (CR LF)
        qint32 nameId = -1;   // interned folded key name; -1 for lines that are no key
    };
    struct Section
    {
        bool hasHeader = false; // false only for the lines before the first section
        Line header;
        std::vector<Line> body;
    };

    void parse();
    int internName(const QString& foldedName);
    int internRawName(QByteArrayView name);
    int nameIdOf(const QString& foldedName) const;
    int sectionIndexOf(const QString& section) const;
    QByteArrayView bytesOf(const Line& line) const;
    bool isBlank(const Line& line) const;
    Line appendLine(const QByteArray& content, qint32 nameId);
    void giveLineEnd(Line& line);
    Line* lastLine();
    // Index in `body` just after its last line that is not blank.
    qsizetype insertionPoint(const Section& section) const;
    Section& appendSection(const QString& name);
    static QByteArray keyLineBytes(const QString& key, const QString& value);

    QByteArray store_;
    std::vector<Section> sections_;
    QHash<QString, int> sectionIndex_; // folded name -> first section of that name
    QHash<QString, int> nameIds_;      // folded key name -> id
    QHash<QByteArray, int> rawNameIds_; // key name as spelt in the file -> id, for parsing
};
