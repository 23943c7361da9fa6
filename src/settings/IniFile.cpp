#include "settings/IniFile.h"

#include "settings/IniCache.h"
#include "settings/IniDocument.h"
#include "settings/IniSaver.h"
#include "settings/SettingsLog.h"

#include <QDir>

#include <memory>
#include <mutex>

namespace {

// Calls come from one thread; the lock only keeps a stray second thread from
// editing a cached document while it is read.
std::mutex& engineMutex()
{
    // Created on first use, which C++ makes thread-safe. It is not recursive, so a function
    // holding it must not call another that locks: WriteIni and WriteFolders leave the locking to
    // commit().
    static std::mutex mutex;
    return mutex;
}

IniWriteResult failureOf(const Outcome& unusable, const QString& file)
{
    switch (unusable.cause()) {
    case Outcome::Cause::NotRegular:
    case Outcome::Cause::TooLarge:
        return failedSettingsWrite(unusable.cause(), file);
    default:
        break;
    }
    const int systemError = unusable.systemError();
    // Unreadable for want of rights: the same remedy as for a write.
    if (Outcome::causeOfSystemError(systemError) == Outcome::Cause::NotWritable)
        return failedSettingsWrite(Outcome::Cause::NotWritable, file, {}, systemError);
    return failedSettingsWrite(Outcome::Cause::Unreadable, file, Outcome::systemErrorText(systemError), systemError);
}

// The document to edit: an empty one for a missing file; none (with the
// reason) when the file must not be rewritten.
std::shared_ptr<IniDocument> documentForWriting(const QString& file, IniWriteResult& failure)
{
    const IniCache::Result result = IniCache::instance().acquire(file);
    if (!result) {
        failure = failureOf(result.outcome(), file);
        return nullptr;
    }
    return result->document ? result->document : std::make_shared<IniDocument>();
}

// Every write that reaches the caller leaves its line when it failed.
IniWriteResult logged(IniWriteResult result, const QString& file)
{
    if (!result)
        qCWarning(lcSettings).noquote() << "write of" << QDir::toNativeSeparators(file) << result.logText();
    return result;
}

// Writes an edited document. On failure the edited copy in memory no longer
// matches the file, so it is dropped and the file is parsed again next time.
IniWriteResult saveDocument(const QString& file, const std::shared_ptr<IniDocument>& document)
{
    IniCache& cache = IniCache::instance();
    document->prepareForWriting();
    if (document->serializedSize() > IniCache::kMaxFileSize) {
        cache.forget(file);
        return failedSettingsWrite(Outcome::Cause::TooLarge, file);
    }
    QByteArray scratch;
    const IniWriteResult result = IniSaver::save(file, document->pieces(scratch));
    if (!result) {
        cache.forget(file);
        return result;
    }
    document->settle();
    cache.update(file, document);
    return result;
}

// "key=value" items each ended by a zero character; an empty item ends the
// list, and an item without "=" is no entry.
std::vector<std::pair<QString, QString>> parseItems(const QString& items)
{
    // With "A=1", "B", "C=x=y", an empty item and "D=2", the result is (A, 1) and (C, x=y): B has
    // no "=", only the first "=" splits, and D lies past the end of the list. Empty input gives no
    // entries.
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
    return result && result->document ? result->document->value(section, key) : QString();
}

IniWriteResult WriteIni(const QString& section, const QString& key, const QString& value, const QString& file)
{
    IniBatch batch(file);
    batch.writeKey(section, key, value);
    return batch.commit();
}

IniWriteResult WriteIniSection(const QString& section, const QString& items, const QString& file)
{
    IniBatch batch(file);
    batch.writeSection(section, parseItems(items));
    return batch.commit();
}

} // namespace Modulo1

namespace {

IniWriteResult writeInitialFile(const QString& file, const QString& pathEmu, const QString& pathZipRom,
                                const QString& pathScreenShot)
{
    const std::lock_guard lock(engineMutex());
    IniDocument document;
    for (const QString* folder : {&pathEmu, &pathZipRom, &pathScreenShot}) {
        if (!IniDocument::isStorableValue(*folder))
            return failedSettingsWrite(Outcome::Cause::Other, file,
                                          QStringLiteral("a folder name holds a line break"));
        if (!document.canHold(*folder))
            return failedSettingsWrite(Outcome::Cause::CannotHold, file, *folder);
    }
    // Plain text, four lines, the file's old content gone.
    const auto text = [&](const QString& folder) { return *IniText::encode(folder, document.encoding()); };
    QByteArray bytes = "[Path]\r\nRage=" + text(pathEmu) + "\r\nRoms=" + text(pathZipRom) + "\r\nBmp="
        + text(pathScreenShot) + "\r\n";
    const IniWriteResult result = IniSaver::save(file, {QByteArrayView(bytes)});
    if (!result) {
        IniCache::instance().forget(file);
        return result;
    }
    IniCache::instance().update(file, std::make_shared<IniDocument>(std::move(bytes)));
    return result;
}

} // namespace

IniWriteResult WriteInitialIni(const QString& file, const QString& pathEmu, const QString& pathZipRom,
                               const QString& pathScreenShot)
{
    return logged(writeInitialFile(file, pathEmu, pathZipRom, pathScreenShot), file);
}

IniWriteResult WriteFolders(const QString& file, const QString& pathEmu, const QString& pathZipRom,
                            const QString& pathScreenShot)
{
    // One batch means one save for all three keys, and the file's other lines survive, unlike in
    // WriteInitialIni.
    IniBatch batch(file);
    const QString section = QStringLiteral("Path");
    batch.writeKey(section, QStringLiteral("Rage"), pathEmu);
    batch.writeKey(section, QStringLiteral("Roms"), pathZipRom);
    batch.writeKey(section, QStringLiteral("Bmp"), pathScreenShot);
    return batch.commit();
}

IniBatch::IniBatch(QString file) : file_(std::move(file)) {}

void IniBatch::writeKey(const QString& section, const QString& key, const QString& value)
{
    operations_.push_back({Kind::Key, section, {{key, value}}});
}

void IniBatch::writeSection(const QString& section, const std::vector<std::pair<QString, QString>>& entries)
{
    operations_.push_back({Kind::Section, section, entries});
}

void IniBatch::addSection(const QString& section, const std::vector<std::pair<QString, QString>>& entries)
{
    operations_.push_back({Kind::NewSection, section, entries});
}

IniWriteResult IniBatch::commit()
{
    return logged(apply(), file_);
}

IniWriteResult IniBatch::apply()
{
    const std::lock_guard lock(engineMutex());
    if (operations_.empty())
        return IniWriteResult::unchanged();
    IniWriteResult failure = IniWriteResult::unchanged();
    const std::shared_ptr<IniDocument> document = documentForWriting(file_, failure);
    if (!document)
        return failure;

    // The first text the file's code page cannot hold; its write is skipped.
    QString unheld;
    const auto holds = [&](const QString& text) {
        if (document->canHold(text))
            return true;
        if (unheld.isEmpty())
            unheld = text;
        return false;
    };
    bool changed = false;
    for (const Operation& operation : operations_) {
        if (!holds(operation.section))
            continue;
        if (operation.kind == Kind::NewSection && document->hasSection(operation.section))
            continue;
        if (operation.kind != Kind::Key) {
            std::vector<std::pair<QString, QString>> entries;
            for (const auto& entry : operation.entries) {
                if (holds(entry.first) && holds(entry.second))
                    entries.push_back(entry);
            }
            changed |= document->replaceSection(operation.section, entries);
        } else {
            const auto& [key, value] = operation.entries.front();
            if (holds(key) && holds(value))
                changed |= document->setValue(operation.section, key, value);
        }
    }
    IniWriteResult result = IniWriteResult::unchanged();
    if (changed) {
        result = saveDocument(file_, document);
        if (!result)
            return result;
    }
    operations_.clear();
    if (!unheld.isEmpty())
        return failedSettingsWrite(Outcome::Cause::CannotHold, file_, unheld);
    return result;
}
