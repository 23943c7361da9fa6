#pragma once
// The little-endian numbers of zip records, read from bytes and written to
// them, and the walk over a record's extra fields.

#include <QByteArray>

#include <cstdint>

namespace ZipBytes {

inline std::uint16_t le16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}
inline std::uint32_t le32(const char* p)
{
    return le16(p) | (std::uint32_t(le16(p + 2)) << 16);
}
inline std::uint64_t le64(const char* p)
{
    return le32(p) | (std::uint64_t(le32(p + 4)) << 32);
}

inline void put16(QByteArray& out, std::uint64_t value)
{
    out.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
}
inline void put32(QByteArray& out, std::uint64_t value)
{
    put16(out, value & 0xffff);
    put16(out, (value >> 16) & 0xffff);
}
inline void put64(QByteArray& out, std::uint64_t value)
{
    put32(out, value & 0xffffffffu);
    put32(out, value >> 32);
}

// Calls field(id, data, size) for each extra field of the `length` bytes at
// `extra`, until it returns false. False when a field runs past the end; a
// few bytes that form no field (a writer's padding) are passed over.
template <typename Field>
bool forEachExtraField(const char* extra, qint64 length, Field field)
{
    qint64 at = 0;
    while (at + 4 <= length) {
        const std::uint16_t id = le16(extra + at);
        const std::uint16_t size = le16(extra + at + 2);
        const char* data = extra + at + 4;
        at += 4 + size;
        if (at > length)
            return false;
        if (!field(id, data, size))
            return true;
    }
    return true;
}

} // namespace ZipBytes
