#include "settings/IniDocument.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {

bool isBlankByte(char c) { return c == ' ' || c == '\t'; }
bool isBlankChar(QChar c) { return c == u' ' || c == u'\t'; }

// Only spaces and tabs count as blanks around names and values.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankChar(text[begin]))
        ++begin;
    while (end > begin && isBlankChar(text[end - 1]))
        --end;
    return (begin == 0 && end == text.size()) ? text : text.mid(begin, end - begin);
}

QByteArrayView trimBlanks(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlankByte(bytes[begin]))
        ++begin;
    while (end > begin && isBlankByte(bytes[end - 1]))
        --end;
    return bytes.sliced(begin, end - begin);
}

// The file's text is in the system's 8-bit code page. A byte order mark is
// an ordinary character here; the one at the start of a file is skipped
// when the first line is classified.
QString decode(QByteArrayView bytes)
{
    // Plain ASCII reads the same in every 8-bit code page we meet; it skips the
    // converter, which dominates the parse of a large file otherwise.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringConverter::System,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

QByteArray encode(const QString& text)
{
    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    return encoder(text);
}

QString foldedName(const QString& name) { return trimBlanks(name).toCaseFolded(); }

// The first `limit` characters, counting a surrogate pair as one character.
QString cutToCharacters(const QString& text, qsizetype limit)
{
    qsizetype index = 0;
    for (qsizetype count = 0; count < limit && index < text.size(); ++count)
        index += (text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) ? 2 : 1;
    return index >= text.size() ? text : text.left(index);
}

bool hasLineBreakOrZero(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\0'; });
}

constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

} // namespace

IniDocument::IniDocument(QByteArray bytes) : store_(std::move(bytes)) { parse(); }

void IniDocument::parse()
{
    sections_.clear();
    sectionIndex_.clear();
    nameIds_.clear();
    rawNameIds_.clear();
    sections_.emplace_back(); // the lines before the first section

    const char* data = store_.constData();
    const qsizetype size = store_.size();
    qsizetype pos = 0;
    while (pos < size) {
        const char* found = std::find_if(data + pos, data + size, [](char c) { return c == '\r' || c == '\n'; });
        const qsizetype end = found - data;
        qint8 endLength = 0;
        if (end < size)
            endLength = (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') ? 2 : 1;
        Line line{pos, end - pos, endLength, -1};

        QByteArrayView content(data + pos, end - pos);
        if (pos == 0 && content.startsWith(kUtf8Bom))
            content = content.sliced(kUtf8Bom.size());
        const QByteArrayView trimmed = trimBlanks(content);
        pos = end + endLength;

        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.lastIndexOf(']');
            if (close > 0) {
                const QString name = foldedName(decode(trimmed.sliced(1, close - 1)));
                Section section;
                section.hasHeader = true;
                section.header = line;
                section.body.reserve(10); // a game section: eight keys and a blank line
                sections_.push_back(std::move(section));
                if (!sectionIndex_.contains(name))
                    sectionIndex_.insert(name, int(sections_.size() - 1));
                continue;
            }
            // A '[' line without ']' is neither a section nor a key.
        } else if (!trimmed.startsWith(';') && sections_.size() > 1) {
            const qsizetype equals = trimmed.indexOf('=');
            if (equals > 0) {
                const QByteArrayView name = trimBlanks(trimmed.first(equals));
                if (!name.isEmpty())
                    line.nameId = internRawName(name);
            }
        }
        sections_.back().body.push_back(line);
    }
}

int IniDocument::internName(const QString& folded)
{
    const auto found = nameIds_.constFind(folded);
    if (found != nameIds_.constEnd())
        return found.value();
    const int id = int(nameIds_.size());
    nameIds_.insert(folded, id);
    return id;
}

int IniDocument::internRawName(QByteArrayView name)
{
    // Most key names repeat in every section: look the bytes up without
    // copying them first, and decode and fold only a spelling not seen yet.
    const QByteArray probe = QByteArray::fromRawData(name.data(), name.size());
    const auto found = rawNameIds_.constFind(probe);
    if (found != rawNameIds_.constEnd())
        return found.value();
    const int id = internName(decode(name).toCaseFolded());
    rawNameIds_.insert(name.toByteArray(), id);
    return id;
}

int IniDocument::nameIdOf(const QString& folded) const { return nameIds_.value(folded, -1); }

int IniDocument::sectionIndexOf(const QString& section) const
{
    const QString folded = foldedName(section);
    return folded.isEmpty() ? -1 : sectionIndex_.value(folded, -1);
}

QByteArrayView IniDocument::bytesOf(const Line& line) const
{
    return QByteArrayView(store_.constData() + line.offset, line.length);
}

bool IniDocument::isBlank(const Line& line) const { return trimBlanks(bytesOf(line)).isEmpty(); }

QString IniDocument::value(const QString& section, const QString& key) const
{
    const int index = sectionIndexOf(section);
    if (index < 0)
        return {};
    const int id = nameIdOf(foldedName(key));
    if (id < 0)
        return {};
    for (const Line& line : sections_[size_t(index)].body) {
        if (line.nameId != id)
            continue;
        const QByteArrayView bytes = bytesOf(line);
        QByteArrayView raw = trimBlanks(bytes.sliced(bytes.indexOf('=') + 1));
        if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front())
            raw = raw.sliced(1, raw.size() - 2);
        QString text = decode(raw);
        const qsizetype zero = text.indexOf(QChar(u'\0'));
        if (zero >= 0)
            text.truncate(zero);
        return cutToCharacters(text, kMaxValueLength);
    }
    return {};
}

IniDocument::Line IniDocument::appendLine(const QByteArray& content, qint32 nameId)
{
    Line line{store_.size(), content.size(), 2, nameId};
    store_.append(content);
    store_.append("\r\n", 2);
    return line;
}

void IniDocument::giveLineEnd(Line& line)
{
    if (line.endLength != 0)
        return;
    const QByteArray content = store_.mid(line.offset, line.length);
    line = appendLine(content, line.nameId);
}

IniDocument::Line* IniDocument::lastLine()
{
    for (auto section = sections_.rbegin(); section != sections_.rend(); ++section) {
        if (!section->body.empty())
            return &section->body.back();
        if (section->hasHeader)
            return &section->header;
    }
    return nullptr;
}

qsizetype IniDocument::insertionPoint(const Section& section) const
{
    qsizetype at = qsizetype(section.body.size());
    while (at > 0 && isBlank(section.body[size_t(at - 1)]))
        --at;
    return at;
}

IniDocument::Section& IniDocument::appendSection(const QString& name)
{
    // One blank line between the old end of the file and the new section.
    if (Line* last = lastLine()) {
        giveLineEnd(*last);
        if (!isBlank(*last))
            sections_.back().body.push_back(appendLine({}, -1));
    }
    Section section;
    section.hasHeader = true;
    section.header = appendLine('[' + encode(trimBlanks(name)) + ']', -1);
    sections_.push_back(std::move(section));
    sectionIndex_.insert(foldedName(name), int(sections_.size() - 1));
    return sections_.back();
}

QByteArray IniDocument::keyLineBytes(const QString& key, const QString& value)
{
    return encode(trimBlanks(key)) + '=' + encode(value);
}

bool IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    if (!isStorableSectionName(section) || !isStorableKeyName(key) || !isStorableValue(value))
        return false;
    const int id = internName(foldedName(key));
    const int index = sectionIndexOf(section);
    if (index < 0) {
        appendSection(section).body.push_back(appendLine(keyLineBytes(key, value), id));
        return true;
    }

    Section& target = sections_[size_t(index)];
    for (Line& line : target.body) {
        if (line.nameId != id)
            continue;
        // The key keeps the spelling it has in the file.
        const QByteArrayView bytes = bytesOf(line);
        const QByteArray written = trimBlanks(bytes.first(bytes.indexOf('='))).toByteArray() + '=' + encode(value);
        if (bytes == written)
            return false;
        line = appendLine(written, id);
        return true;
    }

    const qsizetype at = insertionPoint(target);
    giveLineEnd(at == 0 ? target.header : target.body[size_t(at - 1)]);
    target.body.insert(target.body.begin() + at, appendLine(keyLineBytes(key, value), id));
    return true;
}

bool IniDocument::replaceSection(const QString& section, const std::vector<std::pair<QString, QString>>& entries)
{
    if (!isStorableSectionName(section))
        return false;
    std::vector<std::pair<QByteArray, int>> newEntries; // line bytes and name id
    for (const auto& [key, value] : entries) {
        if (isStorableKeyName(key) && isStorableValue(value))
            newEntries.emplace_back(keyLineBytes(key, value), internName(foldedName(key)));
    }

    const int index = sectionIndexOf(section);
    if (index < 0) {
        Section& added = appendSection(section);
        for (const auto& [bytes, id] : newEntries)
            added.body.push_back(appendLine(bytes, id));
        return true;
    }

    Section& target = sections_[size_t(index)];
    std::vector<size_t> keyLines;
    for (size_t i = 0; i < target.body.size(); ++i) {
        if (target.body[i].nameId >= 0)
            keyLines.push_back(i);
    }

    // Unchanged when the old keys already are the entries, together, in order.
    if (keyLines.size() == newEntries.size()) {
        bool same = true;
        for (size_t i = 0; same && i < keyLines.size(); ++i)
            same = keyLines[i] == keyLines.front() + i && bytesOf(target.body[keyLines[i]]) == newEntries[i].first;
        if (same)
            return false;
    }

    std::vector<Line> newKeys;
    for (const auto& [bytes, id] : newEntries)
        newKeys.push_back(appendLine(bytes, id));

    // The new keys take the place of the first old key, or go to the end of
    // the section (before its trailing blank lines) when it had none.
    const size_t at = keyLines.empty() ? size_t(insertionPoint(target)) : keyLines.front();
    if (at == 0 && !newKeys.empty())
        giveLineEnd(target.header);
    std::vector<Line> body;
    body.reserve(target.body.size() - keyLines.size() + newKeys.size());
    for (size_t i = 0; i <= target.body.size(); ++i) {
        if (i == at)
            body.insert(body.end(), newKeys.begin(), newKeys.end());
        if (i < target.body.size() && target.body[i].nameId < 0)
            body.push_back(target.body[i]);
    }
    // Only the file's last line may lack a line end.
    for (size_t i = 0; i + 1 < body.size(); ++i)
        giveLineEnd(body[i]);
    target.body = std::move(body);
    return true;
}

qsizetype IniDocument::serializedSize() const
{
    qsizetype size = 0;
    for (const Section& section : sections_) {
        if (section.hasHeader)
            size += section.header.length + section.header.endLength;
        for (const Line& line : section.body)
            size += line.length + line.endLength;
    }
    return size;
}

QByteArray IniDocument::serialized() const
{
    QByteArray out;
    out.reserve(serializedSize());
    const auto put = [&](const Line& line) { out.append(store_.constData() + line.offset, line.length + line.endLength); };
    for (const Section& section : sections_) {
        if (section.hasHeader)
            put(section.header);
        for (const Line& line : section.body)
            put(line);
    }
    return out;
}

void IniDocument::adoptSerialized(QByteArray bytes)
{
    qsizetype offset = 0;
    const auto move = [&](Line& line) {
        line.offset = offset;
        offset += line.length + line.endLength;
    };
    for (Section& section : sections_) {
        if (section.hasHeader)
            move(section.header);
        for (Line& line : section.body)
            move(line);
    }
    store_ = std::move(bytes);
}

bool IniDocument::isStorableSectionName(const QString& name)
{
    return !trimBlanks(name).isEmpty() && !hasLineBreakOrZero(name);
}

bool IniDocument::isStorableKeyName(const QString& name)
{
    const QString trimmed = trimBlanks(name);
    return !trimmed.isEmpty() && !hasLineBreakOrZero(name) && !trimmed.contains(u'=') && !trimmed.startsWith(u'[')
        && !trimmed.startsWith(u';');
}

bool IniDocument::isStorableValue(const QString& value) { return !hasLineBreakOrZero(value); }
