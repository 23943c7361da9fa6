#pragma once
// One settings file held in memory. The text stays one block of bytes as it
// was read, in the file's own encoding (see IniText.h), so that untouched
// lines go back byte for byte; only the start of each section is indexed,
// and the lines of a section are looked at when it is read or written. An
// edited section gets its own text, which replaces its range of the block
// when the file is written; many edits are folded into a new block.
//
// Memory: the block, four bytes per section line and a hash table of four
// bytes per slot. A file whose index would take more than its own size
// (hundreds of thousands of tiny section lines) is not usable: it reads as
// empty and is never rewritten, as a file over the size limit.

#include "settings/IniText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class IniDocument
{
public:
    // Values are cut to this many characters on reading.
    static constexpr qsizetype kMaxValueLength = 254;

    // An empty document, in the encoding new files are written in.
    IniDocument();
    // Parses the bytes of a file. Any bytes are accepted: lines that are
    // neither a section nor a key are kept as they are.
    explicit IniDocument(QByteArray bytes);

    // False when the file's index would pass the memory bound (see above).
    bool isUsable() const { return usable_; }
    IniText::Encoding encoding() const { return encoding_; }

    // The value of `key` in the first section named `section` (names
    // matched by case folding), cut at a zero character, blanks and one pair
    // of quotes removed, cut to kMaxValueLength characters; "" when missing.
    QString value(const QString& section, const QString& key) const;

    // Whether the document has a section named `section`.
    bool hasSection(const QString& section) const { return findSection(section) >= 0; }

    // Sets `key` in the first section named `section`, adding the section at
    // the end of the document or the key at the end of its section when
    // missing. A key whose line reads as `value` already is left as it is.
    // Returns whether the document changed.
    bool setValue(const QString& section, const QString& key, const QString& value);

    // Replaces every key of the first section named `section` by `entries`,
    // in their order, adding the section when missing. Comment and other
    // lines inside the section stay where they are; the new keys take the
    // place of the first old key. Returns whether the document changed.
    bool replaceSection(const QString& section, const std::vector<std::pair<QString, QString>>& entries);

    // The whole file as bytes: untouched lines exactly as read, written lines
    // ended by CR LF.
    QByteArray serialized() const;
    qsizetype serializedSize() const;
    // The same bytes as a few ranges in order, valid until the next edit;
    // `scratch` holds the converted text of a UTF-16 file.
    std::vector<QByteArrayView> pieces(QByteArray& scratch) const;
    // Called before the document is written. An 8-bit file whose edits took
    // away every byte that is no UTF-8, while others remain, would read as
    // UTF-8 next time and change its names and values: its text is then
    // turned into UTF-8, so that it reads as it did.
    void prepareForWriting();
    // Called once the document's bytes are the file's: folds the edited
    // sections into a new block when they have grown many.
    void settle();

    // Heap bytes held by the document.
    qsizetype memoryUsage() const;

    // Whether a text can be stored as a name or value without changing the
    // file's structure (no line break or zero character; names also no '='
    // in keys, and no leading '[' or ';' that would read as another line kind).
    static bool isStorableSectionName(const QString& name);
    static bool isStorableKeyName(const QString& name);
    static bool isStorableValue(const QString& value);
    // Whether this file's encoding can hold every character of `text`.
    bool canHold(const QString& text) const;

private:
    void parse(std::optional<IniText::Encoding> known);
    void buildIndex();
    bool insertIntoIndex(quint32 index);
    void growIndex();
    int findSection(const QString& section) const;
    QByteArrayView sectionText(quint32 index) const;
    std::optional<QByteArrayView> sectionName(quint32 index) const;
    qsizetype sectionEnd(quint32 index) const;
    // The text in order, in the held form (before any conversion back).
    std::vector<QByteArrayView> heldPieces() const;
    void setEdited(quint32 index, QByteArray text);
    // The section's own text, to edit in place (a copy on its first edit).
    QByteArray& editableText(quint32 index);
    quint32 appendSection(const QByteArray& header);

    QByteArray store_;
    IniText::Encoding encoding_;
    bool usable_ = true;
    std::optional<char> oddByte_;  // a UTF-16 file's last, unpaired byte
    qsizetype firstNonUtf8_ = -1;  // an 8-bit file: a byte of its first line that is no UTF-8
    std::vector<quint32> headers_; // start of each section line; [0] = 0: the lines before the first
    std::vector<quint32> slots_;   // hash table: 8-bit hash tag << 24 | section index; 0 free
    // Edited sections: their texts, and for each section 1 + its place in
    // edits_ (0: not edited); empty while nothing is edited.
    std::vector<std::pair<quint32, QByteArray>> edits_;
    std::vector<quint32> editSlots_;
};
