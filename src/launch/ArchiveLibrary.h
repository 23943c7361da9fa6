#pragma once
// What both readers built on libarchive need of it: a reader handle that
// frees itself, and the library's own words for its last failure. Outside
// Windows the library is opened on first use (ArchiveLibrary.cpp); a reader
// that cannot be made then says why.

#include <QString>

#include <archive.h>

#include <memory>

struct ArchiveReadDeleter
{
    void operator()(struct archive* handle) const { archive_read_free(handle); }
};
using ArchiveReader = std::unique_ptr<struct archive, ArchiveReadDeleter>;

inline QString libraryError(struct archive* handle)
{
    const char* text = archive_error_string(handle);
    // Some of its texts end with a line break.
    return text ? QString::fromLocal8Bit(text).trimmed() : QStringLiteral("no reason given");
}

namespace ArchiveLibrary {

#ifdef _WIN32
// Linked: always there.
inline QString unavailableReason() { return {}; }
#else
// Why the library could not be opened ("libarchive.so.13: cannot open shared
// object file: ..."); empty once it is open.
QString unavailableReason();
#endif

// Why archive_read_new() gave no reader: the missing library, else memory.
inline QString noReaderReason()
{
    const QString missing = unavailableReason();
    return missing.isEmpty() ? QStringLiteral("out of memory")
                             : QStringLiteral("the archive library could not be loaded (%1)").arg(missing);
}

} // namespace ArchiveLibrary
