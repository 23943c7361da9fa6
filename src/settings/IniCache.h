#pragma once
// Parsed settings files kept in memory between calls, keyed by path. Before
// each use the file's size, modification and change times and identity
// (inode and device where the system has them) are compared with those seen
// when it was parsed, so an edit made by another program is seen at the next
// read while an unchanged file is never parsed twice.

#include "platform/Outcome.h"
#include "settings/IniDocument.h"

#include <QString>

#include <memory>
#include <vector>

class IniCache
{
public:
    // Files larger than this are neither parsed nor rewritten.
    static constexpr qint64 kMaxFileSize = 32 * 1024 * 1024;

    // The parsed file; no document when nothing stands at the path. A file
    // that cannot be used (a folder or device, too large, unreadable) is a
    // failure with the cause NotRegular, TooLarge or Unreadable (and the
    // system's error number); its message is left to the caller.
    struct Document
    {
        std::shared_ptr<IniDocument> document;
    };
    using Result = OutcomeOf<Document>;

    static IniCache& instance();

    // The document of `path`, parsed again only when the file changed.
    Result acquire(const QString& path);
    // Records `document` as the content of `path` after our own write.
    void update(const QString& path, std::shared_ptr<IniDocument> document);
    // Drops what is held for `path` (its next use parses the file again).
    void forget(const QString& path);
    // Drops everything.
    void clear();

private:
    struct Signature
    {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const Signature&) const = default;
    };
    struct Entry
    {
        QString path;
        Signature signature;
        std::shared_ptr<IniDocument> document;
        quint64 lastUse = 0;
    };
    // True when a usable file stands at the path, false when nothing does.
    static OutcomeOf<bool> inspect(const QString& path, Signature& signature);
    static Result load(const QString& path, Signature& signature);
    Entry* find(const QString& path);
    void store(const QString& path, const Signature& signature, std::shared_ptr<IniDocument> document);

    static constexpr size_t kMaxEntries = 4;
    std::vector<Entry> entries_;
    quint64 clock_ = 0;
};
