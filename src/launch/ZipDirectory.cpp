/*
 * Finds a zip's central directory from the end of the file and turns it into a list of entries.
 * readZipDirectory locates the end record, lets a zip64 record replace its numbers, works out
 * where the directory starts and how many bytes precede the archive, then walks the headers.
 * readExtraFields completes each entry from its extra data, using zipCrc32 to match a Unicode name
 * to the stored one. Records that contradict each other end the walk through damaged(), which
 * hands back no entries, so a caller gets the whole directory or none of it.
 */
#include "launch/ZipDirectory.h"

#include <QFile>

#include <array>

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kDirectorySignature = 0x02014b50;
constexpr std::uint32_t kSpanningSignature = 0x08074b50;
constexpr qint64 kEndSize = 22;
constexpr qint64 kZip64LocatorSize = 20;
constexpr qint64 kZip64EndSize = 56;
constexpr qint64 kDirectoryHeaderSize = 46;
constexpr qint64 kLongestComment = 0xffff;
constexpr std::uint16_t kAesMethod = 99; // the AES encryption's marker method

// Going through unsigned char keeps bytes of 0x80 and above from being sign-extended. Reading byte
// by byte works at unaligned addresses and on either byte order: 34 12 gives 0x1234.
std::uint16_t le16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}
std::uint32_t le32(const char* p)
{
    return le16(p) | (std::uint32_t(le16(p + 2)) << 16);
}
std::uint64_t le64(const char* p)
{
    return le32(p) | (std::uint64_t(le32(p + 4)) << 32);
}

// Returns fewer bytes than asked when the file ends early, and none for a negative offset, so
// callers compare the result's size before they decode it.
QByteArray readAt(QFile& file, qint64 offset, qint64 size)
{
    if (offset < 0 || size < 0 || !file.seek(offset))
        return {};
    return file.read(size);
}

// isZip stays true so that a broken zip can be told from a file that is no zip at all.
ZipDirectory damaged(const QString& why)
{
    ZipDirectory directory;
    directory.isZip = true;
    directory.damage = why;
    return directory;
}

// Each entry is what eight shifts make of one byte, lowest bit first. For n = 128, seven plain
// shifts leave 1 and the eighth yields 0xedb88320.
constexpr std::array<std::uint32_t, 256> crcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// Fills in the sizes and offset that the entry marks as kept in the zip64
// extra field, and the UTF-8 name of the Unicode path field.
bool readExtraFields(const char* p, qint64 length, ZipDirectoryEntry& entry)
{
    qint64 at = 0;
    while (at + 4 <= length) {
        const std::uint16_t id = le16(p + at);
        const std::uint16_t size = le16(p + at + 2);
        const char* data = p + at + 4;
        // Moving past the field first makes one comparison enough to catch data that overruns the
        // block. Fewer than 4 bytes left at the end are ignored.
        at += 4 + size;
        if (at > length)
            return false;
        if (id == 0x0001) {
            qint64 used = 0;
            // The field holds only the values whose 32-bit slot is 0xffffffff, packed without
            // gaps, so the order of the calls below matters. With size and offset marked but
            // compressedSize 100, size takes bytes 0 to 7 and the offset bytes 8 to 15.
            auto take = [&](std::uint64_t& value) {
                if (value != 0xffffffffu)
                    return true;
                if (used + 8 > size)
                    return false;
                value = le64(data + used);
                used += 8;
                return true;
            };
            if (!take(entry.size) || !take(entry.compressedSize) || !take(entry.localHeaderOffset))
                return false;
        } else if (id == 0x7075 && size >= 5 && data[0] == 1) {
            // Only a field made for this very name counts; a tool that renamed
            // the entry without knowing the field leaves a stale one behind.
            if (le32(data + 1) == zipCrc32(entry.rawName.constData(), std::size_t(entry.rawName.size())))
                entry.unicodePath = QByteArray(data + 5, size - 5);
        }
    }
    return true;
}

} // namespace

// Inverting on the way in and out lets a checksum be continued: passing the result for one block
// as `crc` with the next block gives the CRC of both joined. Empty data returns `crc` unchanged.
std::uint32_t zipCrc32(const char* data, std::size_t size, std::uint32_t crc)
{
    static constexpr std::array<std::uint32_t, 256> table = crcTable();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xff] ^ (crc >> 8);
    return ~crc;
}

ZipDirectory readZipDirectory(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 fileSize = file.size();
    if (fileSize < kEndSize)
        return {};

    // The end record is the last one whose comment reaches no further than
    // the file's end.
    const qint64 tailStart = std::max<qint64>(0, fileSize - kEndSize - kLongestComment);
    // At most 22 + 65,535 bytes are read, the furthest back an end record can begin. For a file of
    // 100,000 bytes the tail starts at 34,443.
    const QByteArray tail = readAt(file, tailStart, fileSize - tailStart);
    qint64 endAt = -1;
    for (qint64 i = tail.size() - kEndSize; i >= 0; --i) {
        // The comment may end before the file does, so stray bytes after the archive are
        // tolerated.
        if (le32(tail.constData() + i) == kEndSignature
            && i + kEndSize + le16(tail.constData() + i + 20) <= tail.size()) {
            endAt = tailStart + i;
            break;
        }
    }
    if (endAt < 0) {
        // The first part of a split archive starts with the spanning mark.
        ZipDirectory firstPart;
        // Sets both flags from one test. The padding gives le32 its four bytes even if the read
        // fails.
        firstPart.isZip = firstPart.split = le32(readAt(file, 0, 4).leftJustified(4, '\0').constData()) == kSpanningSignature;
        return firstPart;
    }
    const char* end = tail.constData() + (endAt - tailStart);
    std::uint64_t count = le16(end + 10);
    std::uint64_t directorySize = le32(end + 12);
    std::uint64_t directoryOffset = le32(end + 16);
    // The directory is measured back from the record that follows it, not from its declared
    // offset, which is wrong by the length of any prefix.
    qint64 directoryEnd = endAt;
    // The numbers of this part and of the part where the directory starts;
    // 0xffff defers to the zip64 record.
    const auto laterPart = [](std::uint16_t disk) { return disk != 0 && disk != 0xffff; };
    bool split = laterPart(le16(end + 4)) || laterPart(le16(end + 6));

    if (endAt >= kZip64LocatorSize) {
        const QByteArray locator = readAt(file, endAt - kZip64LocatorSize, kZip64LocatorSize);
        if (locator.size() == kZip64LocatorSize && le32(locator.constData()) == kZip64LocatorSignature) {
            // The cap keeps the cast from turning negative. An offset past the end of the file
            // just reads short and leads to the second try below.
            const qint64 declared = qint64(std::min<std::uint64_t>(le64(locator.constData() + 8), INT64_MAX));
            // Where the record says, or right before the locator when the
            // archive sits behind a prefix that its offsets leave out.
            qint64 zip64At = declared;
            QByteArray record = readAt(file, zip64At, kZip64EndSize);
            if (record.size() != kZip64EndSize || le32(record.constData()) != kZip64EndSignature) {
                // Fits a record of exactly 56 bytes. In a short file this may be negative, which
                // readAt answers with no bytes.
                zip64At = endAt - kZip64LocatorSize - kZip64EndSize;
                record = readAt(file, zip64At, kZip64EndSize);
            }
            if (record.size() != kZip64EndSize || le32(record.constData()) != kZip64EndSignature)
                return damaged(QStringLiteral("its zip64 end record is missing"));
            split = split || le32(record.constData() + 16) != 0 || le32(record.constData() + 20) != 0
                || le32(locator.constData() + 16) > 1;
            count = le64(record.constData() + 32);
            directorySize = le64(record.constData() + 40);
            directoryOffset = le64(record.constData() + 48);
            // The directory now ends where the zip64 record starts, as that record lies between it
            // and the end record.
            directoryEnd = zip64At;
        }
    }

    if (split) {
        // Its offsets point into the other parts.
        ZipDirectory directory;
        directory.isZip = true;
        directory.split = true;
        return directory;
    }
    // Compared while still unsigned, so the casts below cannot overflow and directoryStart cannot
    // be negative.
    if (directorySize > std::uint64_t(directoryEnd) || directoryOffset > std::uint64_t(directoryEnd))
        return damaged(QStringLiteral("its central directory lies outside the file"));
    const qint64 directoryStart = directoryEnd - qint64(directorySize);
    ZipDirectory directory;
    directory.isZip = true;
    // With the following record at 5,000, a size of 400 and a declared offset of 3,600, the
    // directory starts at 4,600 and the prefix is 1,000. A negative result means that offset and
    // size together overrun the record.
    directory.prefix = directoryStart - qint64(directoryOffset);
    if (directory.prefix < 0)
        return damaged(QStringLiteral("its central directory lies outside the file"));

    const QByteArray records = readAt(file, directoryStart, qint64(directorySize));
    if (records.size() != qint64(directorySize))
        return damaged(QStringLiteral("its central directory is cut off"));
    // The declared count is only a hint, capped by how many 46-byte headers the bytes can hold, so
    // a false count cannot reserve excessive memory: 460 bytes allow for 10 entries.
    directory.entries.reserve(std::size_t(std::min<std::uint64_t>(count, std::uint64_t(records.size()) / kDirectoryHeaderSize)));
    qint64 at = 0;
    // Driven by the bytes, not by the declared count, which is compared only after the walk.
    while (at + kDirectoryHeaderSize <= records.size()) {
        const char* p = records.constData() + at;
        if (le32(p) != kDirectorySignature)
            return damaged(QStringLiteral("its central directory is damaged"));
        const qint64 nameLength = le16(p + 28);
        const qint64 extraLength = le16(p + 30);
        const qint64 commentLength = le16(p + 32);
        const qint64 next = at + kDirectoryHeaderSize + nameLength + extraLength + commentLength;
        // Must come before the name and extra field are touched, since their lengths are taken
        // from the archive.
        if (next > records.size())
            return damaged(QStringLiteral("its central directory is cut off"));
        ZipDirectoryEntry entry;
        const std::uint16_t flags = le16(p + 8);
        entry.utf8Name = (flags & 0x0800) != 0;
        entry.method = le16(p + 10);
        entry.encrypted = (flags & 0x0041) != 0 || entry.method == kAesMethod;
        entry.crc32 = le32(p + 16);
        entry.compressedSize = le32(p + 20);
        entry.size = le32(p + 24);
        entry.localHeaderOffset = le32(p + 42);
        entry.rawName = QByteArray(p + kDirectoryHeaderSize, nameLength);
        // Needs the sizes, the offset and rawName already set: it looks for the 0xffffffff marks
        // in the former and checksums the latter.
        if (!readExtraFields(p + kDirectoryHeaderSize + nameLength, extraLength, entry))
            return damaged(QStringLiteral("its central directory is damaged"));
        directory.entries.push_back(std::move(entry));
        at = next;
    }
    // A writer without zip64 records may count past 65,535 in 16 bits.
    if (directory.entries.size() != count && (directory.entries.size() & 0xffff) != count)
        return damaged(QStringLiteral("its central directory does not hold the entries it declares"));
    return directory;
}

// Stops at UINT64_MAX instead of wrapping round, so absurd declared sizes cannot add up to a small
// total.
std::uint64_t ZipDirectory::declaredSize() const
{
    std::uint64_t total = 0;
    for (const ZipDirectoryEntry& entry : entries)
        total = entry.size > UINT64_MAX - total ? UINT64_MAX : total + entry.size;
    return total;
}
