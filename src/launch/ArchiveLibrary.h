#pragma once
// What both readers built on libarchive need of it: a reader handle that
// frees itself, and the library's own words for its last failure.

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
