#pragma once
// Reads the central directory of a zip archive: what zip readers trust for
// the entries' names, sizes and checksums.
//
// The directory is found from the end of the file, so an archive behind a
// prefix (a self-extracting program) is found as well; zip64 end records are
// followed. The prefix is the number of bytes before the archive proper, to
// which the directory's offsets are relative.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct ZipDirectoryEntry
{
    QByteArray rawName;            // the name's bytes as stored
    bool utf8Name = false;         // general-purpose flag bit 11
    std::optional<QByteArray> unicodePath; // UTF-8 name of the 0x7075 extra field, when it fits rawName
    std::uint64_t size = 0;        // uncompressed size
    std::uint64_t compressedSize = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t localHeaderOffset = 0; // relative to the archive proper
    std::uint16_t method = 0;      // compression method
    bool encrypted = false;        // general-purpose flag bit 0, or strong encryption (bit 6)
};

struct ZipDirectory
{
    bool isZip = false;    // an end record was found
    QString damage;        // plain words, when the directory cannot be read
    std::int64_t prefix = 0;
    bool split = false;    // one part of an archive spread over several files
    std::vector<ZipDirectoryEntry> entries; // in directory order

    // The sum of the declared uncompressed sizes.
    std::uint64_t declaredSize() const;
};

// Reads the directory of `path`. A file without an end record is no zip
// (isZip false); a zip whose records do not hold together has `damage` set.
ZipDirectory readZipDirectory(const QString& path);

// The CRC-32 of zip archives (polynomial 0xEDB88320).
std::uint32_t zipCrc32(const char* data, std::size_t size, std::uint32_t crc = 0);
