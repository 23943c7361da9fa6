#pragma once
// Zip archives built byte by byte, for what a well-behaved writer never
// makes: checksums and sizes that lie, names in code page 437, Unicode path
// fields, a prefix in front of the archive, zip64 records.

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
};

struct RawZipLayout
{
    QByteArray prefix{};      // bytes before the archive; offsets leave them out
    bool zip64End = false;    // zip64 end record and locator
};

QByteArray rawZip(const std::vector<RawZipEntry>& entries, const RawZipLayout& layout = {});

// The raw deflate stream of `data`.
QByteArray deflated(const QByteArray& data);

// A Unicode path extra field naming `utf8Name` for an entry stored as `storedName`.
QByteArray unicodePathField(const QByteArray& storedName, const QByteArray& utf8Name);
