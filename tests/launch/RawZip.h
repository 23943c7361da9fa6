#pragma once
// Zip archives built byte by byte, for what a well-behaved writer never
// makes: checksums and sizes that lie, local headers that disagree with the
// directory, names in code page 437, Unicode path fields, a prefix in front
// of the archive, zip64 records, long comments.

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

struct RawZipEntry
{
    QByteArray name{};                       // stored as given
    QByteArray data{};                       // the data as it is meant to be
    bool deflate = false;                    // method 8, else stored
    bool utf8Flag = false;
    QByteArray extra{};                      // extra fields of both headers
    std::optional<std::uint32_t> crc{};      // declared CRC; default: the data's
    std::optional<std::uint64_t> size{};     // declared size; default: the data's
    std::optional<QByteArray> stored{};      // the bytes that follow the header; default: the (deflated) data
    bool zip64 = false;                      // sizes in a zip64 extra field
    std::optional<std::uint16_t> method{};   // the compression method; default: by `deflate`
    std::uint16_t madeBy = 0x031e;           // "version made by": Unix, 3.0
    std::uint32_t externalAttributes = std::uint32_t(0100644) << 16;
    bool descriptor = false;                 // sizes and CRC in a data descriptor, zero in the local header
    std::optional<std::uint64_t> localOffset{}; // where the directory says the local header is
    // What the local header says, where it differs from the directory.
    std::optional<QByteArray> localName{};
    std::optional<std::uint16_t> localMethod{};
    std::optional<std::uint64_t> localSize{};
    std::optional<std::uint32_t> localCrc{};
    std::optional<std::uint16_t> localFlags{};
};

struct RawZipLayout
{
    QByteArray prefix{};      // bytes before the archive; offsets leave them out
    bool zip64End = false;    // zip64 end record and locator
    QByteArray comment{};     // the archive's comment
};

// The bytes of a local header and data of `entry` alone, as rawZip writes them.
QByteArray rawLocalPart(const RawZipEntry& entry);

QByteArray rawZip(const std::vector<RawZipEntry>& entries, const RawZipLayout& layout = {});

// The raw deflate stream of `data`.
QByteArray deflated(const QByteArray& data);

// `data` as a whole bzip2 stream or Zstandard frame, which is what zip
// methods 12 and 93 store (packed by libarchive's writer).
enum class Packer { Bzip2, Zstd };
QByteArray packed(const QByteArray& data, Packer packer);
inline QByteArray bzip2(const QByteArray& data) { return packed(data, Packer::Bzip2); }

// A Unicode path extra field naming `utf8Name` for an entry stored as `storedName`.
QByteArray unicodePathField(const QByteArray& storedName, const QByteArray& utf8Name);
