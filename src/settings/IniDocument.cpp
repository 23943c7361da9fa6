/*
 * Holds the bytes of an INI file and edits them in place, so that comments, blank lines and
 * untouched sections go back out as they came in. parse() settles the encoding, records where
 * section lines start and builds a hash index of section names; value() then scans just the one
 * section it needs. Edits do not touch the stored bytes: a changed section gets its own text in
 * `edits_`, and heldPieces() weaves these texts and the stored stretches together in file order.
 * Before output, prepareForWriting() makes sure an edited 8-bit file will not be mistaken for
 * UTF-8, and settle() folds the edits into a new block once they grow large.
 */
#include "settings/IniDocument.h"

#include <algorithm>
#include <array>

using IniText::Encoding;

namespace {

#if defined(Q_OS_WIN)
constexpr Encoding kNewFileEncoding = Encoding::EightBit;
#else
constexpr Encoding kNewFileEncoding = Encoding::Utf8;
#endif

// The index may take as much memory as the file itself, and this much for
// any small file.
constexpr qsizetype kMinIndexBudget = 256 * 1024;
// A slot of the index keeps the section number in its low 24 bits, below an 8-bit tag.
constexpr quint32 kMaxSections = (1U << 24) - 1;
// Edited sections are folded into a new block past either of these.
constexpr size_t kMaxEditedSections = 64;
constexpr qsizetype kMaxEditedBytes = 64 * 1024;

// kPlain has to stay 0, since makeKinds() leaves the bytes it does not name at zero.
enum ByteKind : quint8 { kPlain, kLineEnd, kHigh };
constexpr std::array<quint8, 256> makeKinds()
{
    std::array<quint8, 256> kinds{};
    for (int c = 0x80; c < 0x100; ++c)
        kinds[size_t(c)] = kHigh;
    kinds['\r'] = kLineEnd;
    kinds['\n'] = kLineEnd;
    return kinds;
}
constexpr std::array<quint8, 256> kKinds = makeKinds();

// Offsets into the text given to lineAt(). `end` equals `next` when the line has no line end,
// which happens just at the end of the text.
struct TextLine
{
    qsizetype begin = 0;
    qsizetype end = 0;  // end of the content, before the line end
    qsizetype next = 0; // start of the next line
};

// Takes "\r\n", a lone "\r" and a lone "\n" as one line end. In "a=1\r\nb" the line at 0 has end 3
// and next 5. At the end of the text it yields an empty line whose next is `pos`, so loops must
// test the position themselves.
TextLine lineAt(QByteArrayView text, qsizetype pos)
{
    TextLine line{pos, pos, pos};
    const qsizetype size = text.size();
    while (line.end < size && text[line.end] != '\r' && text[line.end] != '\n')
        ++line.end;
    line.next = line.end;
    if (line.next < size)
        line.next += (text[line.next] == '\r' && line.next + 1 < size && text[line.next + 1] == '\n') ? 2 : 1;
    return line;
}

QByteArrayView contentOf(QByteArrayView text, const TextLine& line)
{
    return text.sliced(line.begin, line.end - line.begin);
}

bool isBlankLine(QByteArrayView content) { return IniText::trimBlanks(content).isEmpty(); }

bool endsWithLineEnd(QByteArrayView text) { return text.endsWith('\n') || text.endsWith('\r'); }

// The name of a section line, cut and trimmed; nothing for other lines.
std::optional<QByteArrayView> headerName(QByteArrayView content)
{
    const QByteArrayView trimmed = IniText::trimBlanks(content);
    if (!trimmed.startsWith('['))
        return std::nullopt;
    // The last bracket closes the name, so "[a]b] x" is named "a]b". "[]" gives a name that is
    // present but empty; such a section is kept in the file and left out of the index.
    const qsizetype close = trimmed.lastIndexOf(']');
    if (close <= 0)
        return std::nullopt;
    return IniText::trimBlanks(IniText::cutAtZero(trimmed.sliced(1, close - 1)));
}

// A key line inside a section: a name (cut at a zero character, trimmed),
// then "=" and the value, or no "=" and an empty value. Blank lines, ";"
// comments, lines starting with '[' and lines with an empty name are no keys.
struct KeyLine
{
    QByteArrayView name;
    QByteArrayView rawValue; // after the "=", before trimming
};

std::optional<KeyLine> keyLine(QByteArrayView content)
{
    const QByteArrayView trimmed = IniText::trimBlanks(content);
    if (trimmed.isEmpty() || trimmed.front() == ';' || trimmed.front() == '[')
        return std::nullopt;
    // The first "=" splits the line: "a=b=c" has the name "a" and the value "b=c".
    const qsizetype equals = trimmed.indexOf('=');
    const QByteArrayView spelt = equals < 0 ? trimmed : trimmed.first(equals);
    const QByteArrayView name = IniText::trimBlanks(IniText::cutAtZero(spelt));
    if (name.isEmpty())
        return std::nullopt;
    return KeyLine{name, equals < 0 ? QByteArrayView() : trimmed.sliced(equals + 1)};
}

// The value of a key line as it reads: cut at a zero character, blanks and
// one pair of quotes removed.
QByteArrayView readValueBytes(const KeyLine& line)
{
    QByteArrayView raw = IniText::trimBlanks(IniText::cutAtZero(line.rawValue));
    // Both ends must carry the same quote, and a lone quote character stays as it is. One pair
    // goes: ""x"" with doubled quotes keeps its inner pair.
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front())
        raw = raw.sliced(1, raw.size() - 2);
    return raw;
}

bool sameNames(QByteArrayView a, QByteArrayView b, Encoding encoding)
{
    if (a == b)
        return true;
    return IniText::nameKeyOfBytes(a, encoding) == IniText::nameKeyOfBytes(b, encoding);
}

// The first `limit` characters, counting a surrogate pair as one character.
QString cutToCharacters(const QString& text, qsizetype limit)
{
    // With a limit of 2, a surrogate pair followed by "ab" is cut at index 3: two units for the
    // pair and one for "a".
    qsizetype index = 0;
    for (qsizetype count = 0; count < limit && index < text.size(); ++count)
        index += (text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) ? 2 : 1;
    return index >= text.size() ? text : text.left(index);
}

bool hasLineBreakOrZero(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\0'; });
}

// Appends a line (with its end) to a section's text, giving the text before
// it a line end first if it had none.
void appendLine(QByteArray& text, QByteArrayView line)
{
    if (!text.isEmpty() && !endsWithLineEnd(text))
        text.append("\r\n", 2);
    text.append(line);
}

// The top byte of the hash with its lowest bit set, so a tag is not zero: 0x12345678 gives 0x13.
quint32 tagOf(quint32 hash) { return (hash >> 24) | 1U; }

} // namespace

// Entry 0 of `headers_` stands for the text before the first section, so real sections count from
// 1. The index stays empty until appendSection() makes it.
IniDocument::IniDocument() : encoding_(kNewFileEncoding) { headers_.assign(1, 0); }

IniDocument::IniDocument(QByteArray bytes) : encoding_(Encoding::Utf8)
{
    if (const std::optional<Encoding> wide = IniText::utf16ByMark(bytes)) {
        const QByteArrayView units = QByteArrayView(bytes).sliced(IniText::utf16Mark(*wide).size());
        // Of 7 bytes after the mark, 6 are converted and the last is kept aside; pieces() puts it
        // back at the end.
        if (units.size() % 2 != 0)
            oddByte_ = units.back();
        store_ = IniText::utf16ToHeld(units.first(units.size() / 2 * 2), *wide);
        parse(*wide);
        return;
    }
    store_ = std::move(bytes);
    parse(std::nullopt);
}

// Rebuilds everything from `store_` and drops the edits, so a caller must have folded them into
// `store_` first. With `known` set, the encoding is taken over and not guessed.
void IniDocument::parse(std::optional<Encoding> known)
{
    headers_.assign(1, 0);
    slots_.clear();
    edits_.clear();
    editSlots_.clear();
    usable_ = true;

    const uchar* data = reinterpret_cast<const uchar*>(store_.constData());
    const qsizetype size = store_.size();
    const bool bom = QByteArrayView(store_).startsWith(IniText::kUtf8Bom);
    const qsizetype budget = std::max(size, kMinIndexBudget);
    // The UTF-8 check rides along the search for line ends: one pass over the
    // bytes, and plain ASCII never reaches the checker.
    IniText::Utf8Check check;
    // A mark or a known encoding settles the question, except for a known 8-bit one: there
    // prepareForWriting() still needs a fresh `firstNonUtf8_`.
    bool checking = !bom && (!known || *known == Encoding::EightBit);
    firstNonUtf8_ = -1;

    qsizetype pos = 0;
    while (pos < size) {
        const qsizetype begin = pos;
        qsizetype end = pos;
        if (checking) {
            while (end < size) {
                const quint8 kind = kKinds[data[end]];
                if (kind == kPlain) {
                    ++end;
                    continue;
                }
                if (kind == kLineEnd)
                    break;
                check.feed(data[end++]);
                // Follows one multi-byte sequence to its end. A byte below 0x80 is fed, so that
                // the checker sees the sequence break, but not stepped over, because it may be the
                // line end.
                while (check.inSequence() && end < size) {
                    const uchar c = data[end];
                    check.feed(c);
                    if (c < 0x80)
                        break;
                    ++end;
                }
                if (!check.valid()) {
                    firstNonUtf8_ = end - 1;
                    checking = false;
                    break;
                }
            }
        }
        // Finds the line end when no check is running or when the check has just failed in the
        // middle of the line.
        while (end < size && kKinds[data[end]] != kLineEnd)
            ++end;
        pos = end;
        if (pos < size)
            pos += (data[pos] == '\r' && pos + 1 < size && data[pos + 1] == '\n') ? 2 : 1;

        qsizetype first = begin;
        if (begin == 0 && bom)
            first = IniText::kUtf8Bom.size();
        while (first < end && IniText::isBlank(data[first]))
            ++first;
        if (first == end || data[first] != '[')
            continue;
        // Searches backwards for the last "]"; `close` ends just after it. This test must accept
        // the same lines as headerName(), since sectionName() reads the name again from the
        // recorded offset.
        qsizetype close = end;
        while (close > first + 1 && data[close - 1] != ']')
            --close;
        if (close <= first + 1)
            continue;
        // The offset is that of the whole line, with leading blanks and a byte order mark, so that
        // a section's text holds its header line unchanged.
        headers_.push_back(quint32(begin));
        // Four bytes an entry: with the smallest budget of 262144 bytes, the entry that makes the
        // count 65537 ends the parse.
        if (qsizetype(headers_.size()) * qsizetype(sizeof(quint32)) > budget || headers_.size() > kMaxSections) {
            usable_ = false;
            break;
        }
    }
    if (checking && !check.validAtEnd())
        firstNonUtf8_ = size - 1; // a sequence cut by the end of the file
    if (known)
        encoding_ = *known;
    else
        encoding_ = (bom || (checking && check.validAtEnd())) ? Encoding::Utf8 : Encoding::EightBit;

    if (usable_) {
        // The budget below counts capacity, not size, so spare room is given back first. For 1000
        // entries in room for 2048, the limit is 1000 + 250 + 16 = 1266, and the vector shrinks.
        if (headers_.capacity() > headers_.size() + headers_.size() / 4 + 16)
            headers_.shrink_to_fit();
        buildIndex();
        usable_ = qsizetype((headers_.capacity() + slots_.capacity()) * sizeof(quint32)) <= budget;
    }
    if (!usable_) {
        // An unusable document finds no sections and refuses edits, but `store_` is kept, so it
        // still serializes to its content.
        headers_.assign(1, 0);
        headers_.shrink_to_fit();
        slots_ = {};
    }
}

void IniDocument::buildIndex()
{
    // A power of two lets a mask replace the modulo, and the spare quarter leaves free slots for a
    // probe to stop at. 100 headers ask for 125 slots and get 128.
    size_t capacity = 16;
    while (capacity < headers_.size() + headers_.size() / 4)
        capacity *= 2;
    slots_.assign(capacity, 0);
    for (quint32 index = 1; index < headers_.size(); ++index)
        insertIntoIndex(index);
}

void IniDocument::growIndex()
{
    // Slots depend on the mask, so the sections are inserted anew, in file order, which keeps the
    // first of several equal names as the one found.
    slots_.assign(slots_.size() * 2, 0);
    for (quint32 index = 1; index < headers_.size(); ++index)
        insertIntoIndex(index);
}

bool IniDocument::insertIntoIndex(quint32 index)
{
    const std::optional<QByteArrayView> name = sectionName(index);
    if (!name || name->isEmpty())
        return false;
    const quint32 hash = IniText::nameBytesHash(*name, encoding_);
    const quint32 tag = tagOf(hash);
    const size_t mask = slots_.size() - 1;
    // Linear probing from the low bits of the hash. Section 5 with hash 0x12345678 is stored as
    // 0x13000005; names are compared just where the tags agree.
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const quint32 slot = slots_[at];
        if (slot == 0) {
            slots_[at] = (tag << 24) | index;
            return true;
        }
        // Of sections with one name the first counts; later ones stay unindexed.
        if ((slot >> 24) == tag && sameNames(*sectionName(slot & kMaxSections), *name, encoding_))
            return false;
    }
}

// Returns the number of the section, 1 or more, or -1. The probe must start and step as in
// insertIntoIndex(), and it ends because a free slot is left.
int IniDocument::findSection(const QString& section) const
{
    // Without this check, the mask of an empty index would lead outside it.
    if (slots_.empty())
        return -1;
    const QString key = IniText::nameKey(section);
    if (key.isEmpty())
        return -1;
    const quint32 hash = IniText::nameKeyHash(key);
    const quint32 tag = tagOf(hash);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const quint32 slot = slots_[at];
        if (slot == 0)
            return -1;
        if ((slot >> 24) == tag) {
            const quint32 index = slot & kMaxSections;
            if (IniText::nameBytesHaveKey(*sectionName(index), encoding_, key))
                return int(index);
        }
    }
}

qsizetype IniDocument::sectionEnd(quint32 index) const
{
    // The last section runs to the end of the store. An appended section starts there as well, so
    // its stored stretch is empty and its text lies in `edits_`.
    return index + 1 < headers_.size() ? qsizetype(headers_[index + 1]) : store_.size();
}

QByteArrayView IniDocument::sectionText(quint32 index) const
{
    // `editSlots_` holds the position in `edits_` plus one, with 0 for an untouched section, and
    // may be shorter than `headers_`. The view returned is good until this section's text changes
    // or parse() runs.
    if (index < editSlots_.size() && editSlots_[index] != 0)
        return edits_[editSlots_[index] - 1].second;
    const qsizetype begin = headers_[index];
    return QByteArrayView(store_).sliced(begin, sectionEnd(index) - begin);
}

std::optional<QByteArrayView> IniDocument::sectionName(quint32 index) const
{
    QByteArrayView text = sectionText(index);
    // A byte order mark in front of the first section line belongs to that section's text and
    // would hide its "[".
    if (index == 1 && headers_[1] == 0 && text.startsWith(IniText::kUtf8Bom))
        text = text.sliced(IniText::kUtf8Bom.size());
    return headerName(contentOf(text, lineAt(text, 0)));
}

void IniDocument::setEdited(quint32 index, QByteArray text)
{
    // At least doubling the table spares a resize at each appended section.
    if (editSlots_.size() < headers_.size())
        editSlots_.resize(std::max(headers_.size(), editSlots_.size() * 2), 0);
    if (editSlots_[index] == 0) {
        edits_.emplace_back(index, QByteArray());
        editSlots_[index] = quint32(edits_.size());
    }
    edits_[editSlots_[index] - 1].second = std::move(text);
}

// A missing section or key gives a null string. Of several lines with the same key, the first one
// counts.
QString IniDocument::value(const QString& section, const QString& key) const
{
    const int index = findSection(section);
    if (index < 0)
        return {};
    const QString wanted = IniText::nameKey(key);
    if (wanted.isEmpty())
        return {};
    const QByteArrayView text = sectionText(quint32(index));
    for (qsizetype pos = lineAt(text, 0).next; pos < text.size();) {
        const TextLine line = lineAt(text, pos);
        pos = line.next;
        const std::optional<KeyLine> found = keyLine(contentOf(text, line));
        if (!found || !IniText::nameBytesHaveKey(found->name, encoding_, wanted))
            continue;
        return cutToCharacters(IniText::decode(readValueBytes(*found), encoding_), kMaxValueLength);
    }
    return {};
}

quint32 IniDocument::appendSection(const QByteArray& header)
{
    // The new section line follows the old end of the file directly, as the
    // Windows profile functions write it; a last line without its end gets
    // one, so that the section line starts a line of its own.
    const quint32 last = quint32(headers_.size() - 1);
    const QByteArrayView lastText = sectionText(last);
    if (!lastText.isEmpty() && !endsWithLineEnd(lastText))
        setEdited(last, lastText.toByteArray() + "\r\n");
    // Its offset is the old end of the store, so the stretch of the section before it stays as it
    // was. The header text must be set before the index is touched, because insertIntoIndex()
    // reads the name from it.
    const quint32 index = quint32(headers_.size());
    headers_.push_back(quint32(store_.size()));
    setEdited(index, header);
    if (slots_.empty())
        slots_.assign(16, 0);
    else if (headers_.size() + headers_.size() / 4 > slots_.size())
        growIndex();
    // After growIndex() the section is already in, and this call stops at its own name without
    // adding it twice.
    insertIntoIndex(index);
    return index;
}

bool IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    // Returns true when the text changed, so false covers a refusal as well as a value that was
    // already there. The tests come before the first change, so a refused call leaves no empty
    // section behind.
    if (!usable_ || !isStorableSectionName(section) || !isStorableKeyName(key) || !isStorableValue(value))
        return false;
    const std::optional<QByteArray> valueBytes = IniText::encode(value, encoding_);
    if (!valueBytes || !canHold(key) || !canHold(section))
        return false;

    int index = findSection(section);
    // A new section holds just its header at first; the code below then adds the key as it would
    // to an existing one.
    if (index < 0)
        index = int(appendSection('[' + *IniText::encode(IniText::trimBlanks(section), encoding_) + "]\r\n"));
    const QByteArrayView text = sectionText(quint32(index));
    const QString wanted = IniText::nameKey(key);

    // A new key goes here, ahead of trailing blank lines. In "[a]\r\nx=1\r\n\r\n" the header ends
    // at 5 and the key line at 10, so the key is inserted at 10, not at 12.
    qsizetype lastFilled = lineAt(text, 0).next; // just after the last line that is not blank
    for (qsizetype pos = lastFilled; pos < text.size();) {
        const TextLine line = lineAt(text, pos);
        pos = line.next;
        const QByteArrayView content = contentOf(text, line);
        if (!isBlankLine(content))
            lastFilled = line.next;
        const std::optional<KeyLine> found = keyLine(content);
        if (!found || !IniText::nameBytesHaveKey(found->name, encoding_, wanted))
            continue;
        // The key keeps the spelling it has in the file.
        const QByteArray written = found->name.toByteArray() + '=' + *valueBytes + "\r\n";
        // A line that already reads as the value (blanks or quotes around it,
        // or no "=" for an empty one) stays as the file's writer spelt it.
        if (content == QByteArrayView(written).chopped(2) || IniText::decode(readValueBytes(*found), encoding_) == value)
            return false;
        // The offsets measured in `text` fit the copy too, as it has the same bytes. `text` itself
        // must not be used after this, since the edit may replace what it points to.
        editableText(quint32(index)).replace(line.begin, line.next - line.begin, written);
        return true;
    }

    QByteArray added = *IniText::encode(IniText::trimBlanks(key), encoding_) + '=' + *valueBytes + "\r\n";
    if (lastFilled > 0 && !endsWithLineEnd(text.first(lastFilled)))
        added.prepend("\r\n", 2);
    editableText(quint32(index)).insert(lastFilled, added);
    return true;
}

// Copies the section out of the store at its first edit. The reference is good until another
// section gets its first edit, which may move `edits_`.
QByteArray& IniDocument::editableText(quint32 index)
{
    if (index >= editSlots_.size() || editSlots_[index] == 0)
        setEdited(index, sectionText(index).toByteArray());
    return edits_[editSlots_[index] - 1].second;
}

// Makes the keys of a section exactly the storable ones among `entries`; others are skipped
// without a failure. False means that nothing changed.
bool IniDocument::replaceSection(const QString& section, const std::vector<std::pair<QString, QString>>& entries)
{
    if (!usable_ || !isStorableSectionName(section))
        return false;
    const std::optional<QByteArray> sectionBytes = IniText::encode(IniText::trimBlanks(section), encoding_);
    if (!sectionBytes)
        return false;
    std::vector<QByteArray> lines;
    // Runs parallel to `lines` and points into `entries`: an entry skipped below is added to
    // neither, so that lines[k] and written[k] belong together.
    std::vector<const std::pair<QString, QString>*> written; // the entry of each line
    for (const auto& entry : entries) {
        const auto& [key, value] = entry;
        if (!isStorableKeyName(key) || !isStorableValue(value))
            continue;
        const std::optional<QByteArray> keyBytes = IniText::encode(IniText::trimBlanks(key), encoding_);
        const std::optional<QByteArray> valueBytes = IniText::encode(value, encoding_);
        if (keyBytes && valueBytes) {
            lines.push_back(*keyBytes + '=' + *valueBytes);
            written.push_back(&entry);
        }
    }

    int index = findSection(section);
    if (index < 0) {
        QByteArray added = '[' + *sectionBytes + "]\r\n";
        // The section is registered with its header alone, then gets its full text. The index
        // stays right because the name does not change.
        index = int(appendSection(added));
        for (const QByteArray& line : lines)
            added.append(line).append("\r\n", 2);
        setEdited(quint32(index), std::move(added));
        return true;
    }

    const QByteArrayView text = sectionText(quint32(index));
    const TextLine header = lineAt(text, 0);
    std::vector<TextLine> body;
    std::vector<bool> isKey;
    // Counts lines, unlike the byte offset of the same name in setValue().
    qsizetype lastFilled = 0; // lines in `body` up to the last one that is not blank
    for (qsizetype pos = header.next; pos < text.size();) {
        const TextLine line = lineAt(text, pos);
        pos = line.next;
        body.push_back(line);
        isKey.push_back(keyLine(contentOf(text, line)).has_value());
        if (!isBlankLine(contentOf(text, line)))
            lastFilled = qsizetype(body.size());
    }

    // Unchanged when the old keys already are the entries, together, in order,
    // each spelt as written or read as its name and value.
    std::vector<size_t> keys;
    for (size_t i = 0; i < body.size(); ++i) {
        if (isKey[i])
            keys.push_back(i);
    }
    // Accepts the exact spelling first, because a value with its own quotes or outer blanks loses
    // them when read back and would fail the second test.
    const auto readsAs = [&](QByteArrayView content, size_t k) {
        if (content == lines[k])
            return true;
        const std::optional<KeyLine> line = keyLine(content);
        return line && IniText::nameBytesHaveKey(line->name, encoding_, IniText::nameKey(written[k]->first))
            && IniText::decode(readValueBytes(*line), encoding_) == written[k]->second;
    };
    if (keys.size() == lines.size()) {
        bool same = true;
        // The old keys must stand on neighbouring lines: positions 2, 3, 4 pass, but 2, 4 means a
        // comment or blank line between them, and the section is rewritten. With no keys on both
        // sides, the loop does not run and nothing changes.
        for (size_t k = 0; same && k < keys.size(); ++k)
            same = keys[k] == keys.front() + k && readsAs(contentOf(text, body[keys[k]]), k);
        if (same)
            return false;
    }

    // The new keys take the place of the first old key, or go to the end of
    // the section (before its trailing blank lines) when it had none.
    const size_t at = keys.empty() ? size_t(lastFilled) : keys.front();
    QByteArray edited = text.first(header.next).toByteArray();
    // One round more than there are lines, so that keys meant for the very end are still written.
    // The lines ";c", "a=1", "" and "b=2" with the one entry x=9 become ";c", "x=9" and "".
    for (size_t i = 0; i <= body.size(); ++i) {
        if (i == at) {
            for (const QByteArray& line : lines)
                appendLine(edited, line + "\r\n");
        }
        if (i < body.size() && !isKey[i])
            appendLine(edited, text.sliced(body[i].begin, body[i].next - body[i].begin));
    }
    setEdited(quint32(index), std::move(edited));
    return true;
}

// The output as views into `store_` and `edits_`, good until the document changes. If section
// bytes 40 to 60 of 100 are edited, the pieces are 0 to 40, the edited text, and 60 to 100.
std::vector<QByteArrayView> IniDocument::heldPieces() const
{
    std::vector<QByteArrayView> out;
    // At most one stored stretch and one edited text for each edit, plus the rest of the store.
    out.reserve(2 * edits_.size() + 1);
    qsizetype cursor = 0;
    const QByteArrayView store(store_);
    std::vector<quint32> order; // edited sections in file order
    order.reserve(edits_.size());
    for (const auto& edit : edits_)
        order.push_back(edit.first);
    // `edits_` is in the order of first edits; the cursor below needs the order of the file.
    std::sort(order.begin(), order.end());
    for (quint32 index : order) {
        const QByteArray& text = edits_[editSlots_[index] - 1].second;
        const qsizetype begin = headers_[index];
        if (begin > cursor)
            out.push_back(store.sliced(cursor, begin - cursor));
        if (!text.isEmpty())
            out.push_back(text);
        cursor = std::max(cursor, sectionEnd(index));
    }
    if (cursor < store.size())
        out.push_back(store.sliced(cursor));
    return out;
}

namespace {

QByteArray joined(const std::vector<QByteArrayView>& parts)
{
    qsizetype size = 0;
    for (QByteArrayView piece : parts)
        size += piece.size();
    QByteArray out;
    out.reserve(size);
    for (QByteArrayView piece : parts)
        out.append(piece);
    return out;
}

} // namespace

// For UTF-16 the one view points into `scratch`, which the caller must keep alive and unchanged;
// otherwise the views point into the document and `scratch` is not touched.
std::vector<QByteArrayView> IniDocument::pieces(QByteArray& scratch) const
{
    if (!IniText::isUtf16(encoding_))
        return heldPieces();
    scratch = IniText::utf16Mark(encoding_).toByteArray() + IniText::heldToUtf16(joined(heldPieces()), encoding_);
    if (oddByte_)
        scratch.append(*oddByte_);
    return {QByteArrayView(scratch)};
}

QByteArray IniDocument::serialized() const
{
    QByteArray scratch;
    const std::vector<QByteArrayView> parts = pieces(scratch);
    return IniText::isUtf16(encoding_) ? scratch : joined(parts);
}

qsizetype IniDocument::serializedSize() const
{
    // The size in UTF-16 is known only after the conversion, so this case does the full work.
    if (IniText::isUtf16(encoding_))
        return serialized().size();
    qsizetype size = 0;
    for (QByteArrayView piece : heldPieces())
        size += piece.size();
    return size;
}

// Call it after the edits and before the output. If an edit removes the last bytes that were not
// UTF-8, the next parse() would take the rest for UTF-8: in Latin-1 the bytes C3 A9 are two
// characters, but as UTF-8 they are one. The text is then converted to real UTF-8, here C3 83 C2
// A9.
void IniDocument::prepareForWriting()
{
    if (encoding_ != Encoding::EightBit || edits_.empty())
        return;
    // Quick answer: the section that held the first byte that is no UTF-8 is
    // untouched, so that byte is still there.
    if (firstNonUtf8_ >= 0) {
        // The entry before the first larger offset is the section that holds the byte: with
        // offsets 0, 40 and 90, byte 55 belongs to section 1.
        const auto after = std::upper_bound(headers_.begin(), headers_.end(), quint32(firstNonUtf8_));
        const size_t index = size_t(after - headers_.begin()) - 1;
        if (index >= editSlots_.size() || editSlots_[index] == 0)
            return;
    }
    IniText::Utf8Check check;
    bool high = false;
    for (QByteArrayView piece : heldPieces()) {
        for (char c : piece) {
            const uchar b = uchar(c);
            // Plain bytes matter just inside an open sequence, which they break.
            if (b >= 0x80 || check.inSequence()) {
                high = true;
                check.feed(b);
                if (!check.valid())
                    return;
            }
        }
    }
    // Without high bytes both readings agree, so there is nothing to convert.
    if (!high || !check.validAtEnd())
        return;
    store_ = IniText::decode(joined(heldPieces()), Encoding::EightBit).toUtf8();
    parse(Encoding::Utf8);
}

void IniDocument::settle()
{
    qsizetype editedBytes = 0;
    for (const auto& edit : edits_)
        editedBytes += edit.second.size();
    // Both limits must hold: 65 tiny edits are folded just like a single one of more than 65536
    // bytes.
    if (edits_.size() <= kMaxEditedSections && editedBytes <= kMaxEditedBytes)
        return;
    // Joined into a buffer of its own first, because the pieces point into `store_`.
    QByteArray held = joined(heldPieces());
    store_ = std::move(held);
    parse(encoding_);
}

qsizetype IniDocument::memoryUsage() const
{
    qsizetype bytes = store_.capacity()
        + qsizetype((headers_.capacity() + slots_.capacity() + editSlots_.capacity()) * sizeof(quint32))
        + qsizetype(edits_.capacity() * sizeof(edits_[0]));
    for (const auto& edit : edits_)
        bytes += edit.second.capacity();
    return bytes;
}

bool IniDocument::canHold(const QString& text) const { return IniText::canEncode(text, encoding_); }

// A "]" in the name is fine, since the last bracket of the line closes it: "a]b" is written as
// "[a]b]" and read back whole.
bool IniDocument::isStorableSectionName(const QString& name)
{
    return !IniText::trimBlanks(name).isEmpty() && !hasLineBreakOrZero(name);
}

// A "=" would end the name early, and a leading "[" or ";" would keep keyLine() from seeing a key.
// The trimmed name is tested for these, as that is what gets written.
bool IniDocument::isStorableKeyName(const QString& name)
{
    const QStringView trimmed = IniText::trimBlanks(name);
    return !trimmed.isEmpty() && !hasLineBreakOrZero(name) && !trimmed.contains(u'=') && !trimmed.startsWith(u'[')
        && !trimmed.startsWith(u';');
}

// A line break would split the value over two lines, and a zero character would cut it when read.
bool IniDocument::isStorableValue(const QString& value) { return !hasLineBreakOrZero(value); }
