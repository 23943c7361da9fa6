// Fuzzes the settings file engine: any bytes as the file, then reads, key
// writes and whole-section writes, first on the in-memory document and then
// through the file operations. Checks:
//  - an unedited document serializes to exactly the bytes it was read from;
//  - a written value reads back (blanks, quotes and the 254 cut aside) and
//    every other key keeps its value;
//  - the serialized output, parsed again, gives the same values (round trip);
//  - the file operations agree with the document.
#include "FuzzScratch.h"
#include "settings/IniDocument.h"
#include "settings/IniFile.h"
#include "settings/IniText.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using FuzzScratch::require;

// A name or value from fuzz bytes: printable ASCII, with some Latin-1
// letters so that case folding beyond ASCII is exercised.
QString textFrom(const std::string& bytes)
{
    QString text;
    for (unsigned char b : bytes)
        text += b < 0x80 ? QChar(0x20 + b % 95) : QChar(0xC0 + b % 64);
    return text;
}

// The engine's blanks: space, tab, vertical tab, form feed, Ctrl-Z.
bool isBlankChar(QChar c) { return IniText::isBlank(c.unicode()); }

bool hasOuterBlanks(const QString& text)
{
    return !text.isEmpty() && (isBlankChar(text.front()) || isBlankChar(text.back()));
}

bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The value a reader must give back for a stored value, when that is
// plainly defined: no blanks around it, no quotes, and the 254 cut only on
// ASCII (where characters and bytes agree).
std::optional<QString> expectedReadBack(const QString& value)
{
    if (hasOuterBlanks(value) || value.startsWith('"') || value.startsWith('\''))
        return std::nullopt;
    if (value.size() > IniDocument::kMaxValueLength && !isAscii(value))
        return std::nullopt;
    return value.left(IniDocument::kMaxValueLength);
}

struct Probe
{
    QString section;
    QString key;
    QString expected;
};

// Names are the same when they are once cut at a zero, trimmed and folded.
QString fold(const QString& name) { return IniText::nameKey(name); }

bool sameName(const QString& a, const QString& b) { return fold(a) == fold(b); }

// Section and key names that appear in the file's text, as probes, read in
// the file's encoding.
void collectProbes(const QByteArray& bytes, IniText::Encoding encoding, QStringList& sections, QStringList& keys)
{
    const QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            const QString name = IniText::decode(line.mid(1, close < 0 ? -1 : close - 1), encoding).trimmed();
            if (!name.isEmpty() && sections.size() < 6 && !sections.contains(name))
                sections << name;
        } else if (const qsizetype eq = line.indexOf('='); eq > 0) {
            const QString name = IniText::decode(line.left(eq), encoding).trimmed();
            if (!name.isEmpty() && keys.size() < 6 && !keys.contains(name))
                keys << name;
        }
    }
    sections << "Path";
    keys << "Rage" << "JoyStick";
}

QString pickName(FuzzedDataProvider& fdp, const QStringList& known)
{
    if (!known.isEmpty() && fdp.ConsumeBool())
        return known.at(fdp.ConsumeIntegralInRange<qsizetype>(0, known.size() - 1));
    return textFrom(fdp.ConsumeRandomLengthString(12));
}

struct Edit
{
    bool wholeSection = false;
    QString section;
    std::vector<std::pair<QString, QString>> entries;
};

void applyToModel(const Edit& edit, std::vector<Probe>& probes, const IniDocument& doc)
{
    if (edit.wholeSection) {
        for (Probe& probe : probes)
            if (sameName(probe.section, edit.section))
                probe.expected.clear();
    }
    // In a whole section the first entry of a name is the one a reader finds.
    for (auto it = edit.entries.rbegin(); it != edit.entries.rend(); ++it) {
        bool tracked = false;
        for (Probe& probe : probes) {
            if (sameName(probe.section, edit.section) && sameName(probe.key, it->first)) {
                probe.expected = expectedReadBack(it->second).value_or(doc.value(probe.section, probe.key));
                tracked = true;
            }
        }
        if (!tracked)
            probes.push_back({edit.section, it->first,
                              expectedReadBack(it->second).value_or(doc.value(edit.section, it->first))});
    }
}

void checkAll(const std::vector<Probe>& probes, const char* where, auto&& read)
{
    for (const Probe& probe : probes) {
        const QString got = read(probe.section, probe.key);
        require(got == probe.expected, where,
                QString("[%1] %2: got \"%3\", expected \"%4\"").arg(probe.section, probe.key, got, probe.expected));
    }
}

QString iniFile()
{
    static const QString path = FuzzScratch::folder() + "RAGE.INI";
    return path;
}

// Another program's edit of the file: bytes replaced in place, with a
// modification time that differs from every earlier one.
void replaceFileAsAnotherProgram(const QByteArray& bytes)
{
    static qint64 generation = 0;
    QFile file(iniFile());
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the scratch file");
    file.write(bytes);
    file.setFileTime(QDateTime::fromSecsSinceEpoch(946684800 + ++generation), QFileDevice::FileModificationTime);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider fdp(data, size);
    // The file operations are slower (each reload of the file reserves its
    // largest size); they run on one input in eight.
    const bool throughFile = fdp.ConsumeIntegralInRange(0, 7) == 0;
    const std::string content = fdp.ConsumeRandomLengthString(8192);
    const QByteArray bytes(content.data(), qsizetype(content.size()));

    IniDocument doc(bytes);
    require(doc.serialized() == bytes, "an unedited document does not serialize to its own bytes");
    require(doc.serializedSize() == bytes.size(), "serializedSize() disagrees with serialized()");

    QStringList sections, keys;
    collectProbes(bytes, doc.encoding(), sections, keys);
    std::vector<Probe> probes;
    for (const QString& section : sections)
        for (const QString& key : keys) {
            const QString value = doc.value(section, key);
            // The cut counts characters: one outside the basic plane takes
            // two UTF-16 units of a QString.
            require(value.toUcs4().size() <= IniDocument::kMaxValueLength, "a value longer than the cut");
            // A zero character ends a value after its blanks were removed, and
            // quotes around a value keep the blanks inside them, as the
            // profile functions do; only then may a blank start or end it.
            const bool blanksMayStay = bytes.contains('\0') || bytes.contains('"') || bytes.contains('\'');
            require(!hasOuterBlanks(value) || blanksMayStay, "a value with blanks around it", value);
            probes.push_back({section, key, value});
        }
    const std::vector<Probe> before = probes;

    std::vector<Edit> edits;
    for (int n = 0; n < 6 && fdp.remaining_bytes() > 0; ++n) {
        Edit edit;
        edit.wholeSection = fdp.ConsumeIntegralInRange(0, 3) == 0;
        edit.section = pickName(fdp, sections);
        const int count = edit.wholeSection ? fdp.ConsumeIntegralInRange(0, 4) : 1;
        for (int i = 0; i < count; ++i) {
            QString key = pickName(fdp, keys);
            QString value = textFrom(fdp.ConsumeRandomLengthString(300));
            // Text the file's code page cannot hold is skipped (and reported) by the engine.
            if (IniDocument::isStorableKeyName(key) && !hasOuterBlanks(key) && IniDocument::isStorableValue(value)
                && doc.canHold(key) && doc.canHold(value))
                edit.entries.emplace_back(std::move(key), std::move(value));
        }
        if (!IniDocument::isStorableSectionName(edit.section) || hasOuterBlanks(edit.section) || !doc.canHold(edit.section)
            || (!edit.wholeSection && edit.entries.empty()))
            continue;
        if (edit.wholeSection)
            doc.replaceSection(edit.section, edit.entries);
        else
            doc.setValue(edit.section, edit.entries.front().first, edit.entries.front().second);
        applyToModel(edit, probes, doc);
        edits.push_back(std::move(edit));
    }

    auto readDoc = [&](const IniDocument& d) {
        return [&d](const QString& s, const QString& k) { return d.value(s, k); };
    };
    checkAll(probes, "edited document:", readDoc(doc));
    doc.prepareForWriting(); // as a save does
    checkAll(probes, "edited document prepared for writing:", readDoc(doc));
    const QByteArray written = doc.serialized();
    require(doc.serializedSize() == written.size(), "serializedSize() disagrees after edits");
    const IniDocument reread(written);
    checkAll(probes, "written document read again:", readDoc(reread));
    require(reread.serialized() == written, "a written document does not serialize to itself");
    doc.settle();
    checkAll(probes, "document after settle:", readDoc(doc));
    require(doc.serialized() == written, "a settled document does not serialize to the same bytes");

    if (!throughFile)
        return 0;
    // The same through the file operations, on a file another program wrote.
    replaceFileAsAnotherProgram(bytes);
    const QString file = iniFile();
    checkAll(before, "ReadIni of the file:", [&](const QString& s, const QString& k) { return Modulo1::ReadIni(s, k, file); });
    for (const Edit& edit : edits) {
        if (edit.wholeSection) {
            QString items;
            for (const auto& [key, value] : edit.entries)
                items += key + '=' + value + QChar(0);
            Modulo1::WriteIniSection(edit.section, items, file);
        } else {
            Modulo1::WriteIni(edit.section, edit.entries.front().first, edit.entries.front().second, file);
        }
    }
    checkAll(probes, "ReadIni after the file writes:", [&](const QString& s, const QString& k) { return Modulo1::ReadIni(s, k, file); });

    // The same edits as one batch give the same values.
    replaceFileAsAnotherProgram(bytes);
    IniBatch batch(file);
    for (const Edit& edit : edits) {
        if (edit.wholeSection)
            batch.writeSection(edit.section, edit.entries);
        else
            batch.writeKey(edit.section, edit.entries.front().first, edit.entries.front().second);
    }
    const IniWriteResult committed = batch.commit();
    // A text the file's code page cannot hold is skipped and reported; the
    // fuzz texts are all Latin-1, which Windows-1252 holds.
    require(committed.ok(), "a batch on a writable file failed", committed.message());
    checkAll(probes, "ReadIni after a batch:", [&](const QString& s, const QString& k) { return Modulo1::ReadIni(s, k, file); });
    return 0;
}
