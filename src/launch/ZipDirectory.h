#pragma once
// Reads the structure of a zip archive: its central directory, which says
// what the archive holds, and each entry's local header, which stands in
// front of its data. This is the one reader of a zip archive's structure;
// the data itself is unpacked by ZipEntryReader from the ranges found here.
//
// The directory is found from the end of the file (behind a comment of up to
// 65,535 bytes), so an archive behind a prefix (a self-extracting program)
// is found as well; zip64 end records are followed. The prefix is the number
// of bytes before the archive proper, to which the directory's offsets are
// relative. A local header that tells another story than the directory (its
// name, method or sizes) makes the archive damaged: two readings of one
// archive are how archive-confusion attacks work.

#include "launch/EntryName.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct ZipDirectoryEntry
{
    enum class Kind { File, Folder, Link, Other }; // Other: devices and pipes of other formats

    QByteArray rawName;            // the name's bytes as stored
    bool utf8Name = false;         // general-purpose flag bit 11
    std::optional<QByteArray> unicodePath; // UTF-8 name of the 0x7075 extra field, when it fits rawName
    std::uint8_t madeByHost = 0;   // the "version made by" high byte: 0 MS-DOS, 3 Unix, 19 OS X, ...
    std::uint32_t externalAttributes = 0;
    std::uint16_t flags = 0;       // general-purpose flags
    std::uint64_t size = 0;        // uncompressed size
    std::uint64_t compressedSize = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t localHeaderOffset = 0; // relative to the archive proper
    std::uint64_t dataOffset = 0;  // where the data starts, relative to the archive proper
    std::uint16_t method = 0;      // compression method
    bool encrypted = false;        // general-purpose flag bit 0, or strong encryption (bit 6)
    std::uint32_t dosDateTime = 0; // MS-DOS time in the low half, date in the high half
    std::optional<std::int64_t> modified; // seconds since 1970 of the extended timestamp field

    // The name as text: UTF-8 when the UTF-8 flag is set; else the UTF-8
    // form of a Unicode path field made for this very name; else, from a
    // Unix or macOS zip tool, the bytes as UTF-8 when they are valid UTF-8;
    // else code page 437 (what older zip tools and most ROM sets write).
    EntryName name() const;
    Kind kind() const;
    // Permission bits for the file made from this entry (rwx of owner, group, others).
    int permissions() const;
    // The modification time in seconds since 1970, or -1 when none is kept.
    std::int64_t modifiedSeconds() const;
    // Made on a system whose names are bytes, normally UTF-8 (Unix, OS X).
    bool madeOnUnix() const { return madeByHost == 3 || madeByHost == 19; }
};

struct ZipDirectory
{
    bool isZip = false;    // an end record was found, or the file starts as a zip does
    QString damage;        // plain words, when the archive's structure does not hold together
    QString damagedEntry;  // the shown name of the entry that `damage` is about, if any
    QString detail;        // numbers and offsets of the damage, for the log
    std::int64_t prefix = 0;
    std::int64_t archiveSize = 0; // bytes from the archive proper's start to the file's end
    bool split = false;    // one part of an archive spread over several files
    std::vector<ZipDirectoryEntry> entries; // in directory order
    // The indices of `entries` in the order of their data in the file (of
    // their local headers), for reading the archive front to back; filled
    // once the local headers are read.
    std::vector<std::size_t> inDataOrder;

    // The sum of the declared uncompressed sizes.
    std::uint64_t declaredSize() const;
};

// Reads the directory of `path`, and the local header of every entry that
// has data. A file that neither ends nor starts as a zip archive does is no
// zip (isZip false); a zip whose records do not hold together has `damage`
// set.
ZipDirectory readZipDirectory(const QString& path);

// The CRC-32 of zip archives (polynomial 0xEDB88320).
std::uint32_t zipCrc32(const char* data, std::size_t size, std::uint32_t crc = 0);
