#include "settings/IniFile.h"

#include "settings/IniCache.h"
#include "settings/IniDocument.h"
#include "settings/IniSaver.h"

#include <QStringEncoder>

#include <memory>
#include <mutex>

namespace {

// Calls come from one thread; the lock only keeps a stray second thread from
// editing a cached document while it is read.
std::mutex& engineMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The document to edit: an empty one for a missing file; none when the file
// must not be rewritten (a folder, too large, unreadable).
std::shared_ptr<IniDocument> documentForWriting(const QString& file)
{
    IniCache::Result result = IniCache::instance().acquire(file);
    switch (result.state) {
    case IniCache::State::Missing:
        return std::make_shared<IniDocument>();
    case IniCache::State::Unusable:
        return nullptr;
    case IniCache::State::Loaded:
        break;
    }
    return result.document;
}

// Writes an edited document. On failure the edited copy in memory no longer
// matches the file, so it is dropped and the file is parsed again next time.
bool saveDocument(const QString& file, const std::shared_ptr<IniDocument>& document)
{
    IniCache& cache = IniCache::instance();
    if (document->serializedSize() > IniCache::kMaxFileSize) {
        cache.forget(file);
        return false;
    }
    QByteArray bytes = document->serialized();
    if (!IniSaver::save(file, bytes)) {
        cache.forget(file);
        return false;
    }
    document->adoptSerialized(std::move(bytes));
    cache.update(file, document);
    return true;
}

// "key=value" items each ended by a zero character; an empty item ends the
// list, and an item without "=" is no entry.
std::vector<std::pair<QString, QString>> parseItems(const QString& items)
{
    std::vector<std::pair<QString, QString>> entries;
    for (const QString& item : items.split(QChar(u'\0'))) {
        if (item.isEmpty())
            break;
        const qsizetype equals = item.indexOf(u'=');
        if (equals >= 0)
            entries.emplace_back(item.left(equals), item.mid(equals + 1));
    }
    return entries;
}

} // namespace

namespace Modulo1 {

QString ReadIni(const QString& section, const QString& key, const QString& file)
{
    const std::lock_guard lock(engineMutex());
    const IniCache::Result result = IniCache::instance().acquire(file);
    return result.document ? result.document->value(section, key) : QString();
}

void WriteIni(const QString& section, const QString& key, const QString& value, const QString& file)
{
    const std::lock_guard lock(engineMutex());
    const std::shared_ptr<IniDocument> document = documentForWriting(file);
    if (document && document->setValue(section, key, value))
        saveDocument(file, document);
}

void WriteIniSection(const QString& section, const QString& items, const QString& file)
{
    const std::lock_guard lock(engineMutex());
    const std::shared_ptr<IniDocument> document = documentForWriting(file);
    if (document && document->replaceSection(section, parseItems(items)))
        saveDocument(file, document);
}

bool WriteInitialIni(const QString& file, const QString& pathEmu, const QString& pathZipRom,
                     const QString& pathScreenShot)
{
    const std::lock_guard lock(engineMutex());
    for (const QString* folder : {&pathEmu, &pathZipRom, &pathScreenShot}) {
        if (!IniDocument::isStorableValue(*folder))
            return false;
    }
    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    QByteArray bytes = "[Path]\r\nRage=" + encoder(pathEmu) + "\r\nRoms=" + encoder(pathZipRom) + "\r\nBmp="
        + encoder(pathScreenShot) + "\r\n";
    if (!IniSaver::save(file, bytes))
        return false;
    IniCache::instance().update(file, std::make_shared<IniDocument>(std::move(bytes)));
    return true;
}

} // namespace Modulo1

IniBatch::IniBatch(QString file) : file_(std::move(file)) {}

void IniBatch::writeKey(const QString& section, const QString& key, const QString& value)
{
    operations_.push_back({false, section, {{key, value}}});
}

void IniBatch::writeSection(const QString& section, const std::vector<std::pair<QString, QString>>& entries)
{
    operations_.push_back({true, section, entries});
}

bool IniBatch::commit()
{
    const std::lock_guard lock(engineMutex());
    const std::shared_ptr<IniDocument> document = documentForWriting(file_);
    if (!document)
        return false;
    bool changed = false;
    for (const Operation& operation : operations_) {
        if (operation.wholeSection)
            changed |= document->replaceSection(operation.section, operation.entries);
        else
            changed |= document->setValue(operation.section, operation.entries.front().first,
                                          operation.entries.front().second);
    }
    if (changed && !saveDocument(file_, document))
        return false;
    operations_.clear();
    return true;
}
