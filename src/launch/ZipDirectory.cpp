#include "launch/ZipDirectory.h"

#include "launch/EntryName.h"
#include "launch/ZipBytes.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QStringList>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <numeric>

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kDirectorySignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kSpanningSignature = 0x08074b50;
constexpr std::uint32_t kSingleSegmentSignature = 0x30304b50; // "PK00", a split archive of one part
constexpr qint64 kEndSize = 22;
constexpr qint64 kZip64LocatorSize = 20;
constexpr qint64 kZip64EndSize = 56;
constexpr qint64 kDirectoryHeaderSize = 46;
constexpr qint64 kLocalHeaderSize = 30;
constexpr qint64 kLongestComment = 0xffff;
constexpr std::uint16_t kAesMethod = 99; // the AES encryption's marker method
constexpr std::uint16_t kDataDescriptorFlag = 0x0008;
constexpr std::uint16_t kEncryptedFlag = 0x0001;
constexpr std::uint64_t kUnset32 = 0xffffffffu;
// Deflate codes at most 258 bytes in 2 bits: 1032 to 1, plus a block's
// header. A claim beyond that is no deflate stream.
constexpr std::uint64_t kDeflateMostRatio = 1032;
constexpr std::uint64_t kDeflateSlack = 1024;
// No disk holds an exbibyte; a size beyond it is a damaged number.
constexpr std::uint64_t kLargestBelievable = 1ull << 60;

using ZipBytes::le16;
using ZipBytes::le32;
using ZipBytes::le64;

// Returns fewer bytes than asked when the file ends early, and none for a negative offset, so
// callers compare the result's size before they decode it.
QByteArray readAt(QFile& file, qint64 offset, qint64 size)
{
    if (offset < 0 || size < 0 || !file.seek(offset))
        return {};
    return file.read(size);
}

// Reads small records at rising offsets from a window of the file, so that
// the local headers of many small entries cost one read between them.
class HeaderWindow
{
public:
    explicit HeaderWindow(QFile& file) : file_(file) {}

    // `size` bytes at `offset`, or fewer where the file ends.
    QByteArray at(qint64 offset, qint64 size)
    {
        if (offset < start_ || offset + size > start_ + window_.size()) {
            start_ = offset;
            window_ = readAt(file_, offset, std::max(size, kWindow));
        }
        return window_.mid(offset - start_, size);
    }

private:
    static constexpr qint64 kWindow = 64 * 1024;
    QFile& file_;
    qint64 start_ = 0;
    QByteArray window_;
};

ZipDirectory damaged(const QString& why, const QString& detail = {})
{
    ZipDirectory directory;
    directory.isZip = true;
    directory.damage = why;
    directory.detail = detail;
    return directory;
}

// Fills in the sizes and offset that the entry marks as kept in the zip64
// extra field, the UTF-8 name of the Unicode path field and the time of
// the extended timestamp field.
bool readExtraFields(const char* p, qint64 length, ZipDirectoryEntry& entry)
{
    bool sound = true;
    const bool whole = ZipBytes::forEachExtraField(p, length, [&](std::uint16_t id, const char* data, std::uint16_t size) {
        if (id == 0x0001) {
            qint64 used = 0;
            auto take = [&](std::uint64_t& value) {
                if (value != kUnset32)
                    return true;
                if (used + 8 > size)
                    return false;
                value = le64(data + used);
                used += 8;
                return true;
            };
            sound = take(entry.size) && take(entry.compressedSize) && take(entry.localHeaderOffset);
            return sound;
        }
        if (id == 0x7075 && size >= 5 && data[0] == 1) {
            // Only a field made for this very name counts; a tool that renamed
            // the entry without knowing the field leaves a stale one behind.
            if (le32(data + 1) == zipCrc32(entry.rawName.constData(), std::size_t(entry.rawName.size())))
                entry.unicodePath = QByteArray(data + 5, size - 5);
        } else if (id == 0x5455 && size >= 5 && (data[0] & 1)) {
            entry.modified = std::int64_t(std::int32_t(le32(data + 1)));
        }
        return true;
    });
    return whole && sound;
}

// The sizes a local header gives, its zip64 field followed: in a local
// header that field holds both sizes, the uncompressed one first.
void localZip64Sizes(const char* extra, qint64 length, std::uint64_t& size, std::uint64_t& compressedSize)
{
    ZipBytes::forEachExtraField(extra, length, [&](std::uint16_t id, const char* data, std::uint16_t fieldSize) {
        if (id != 0x0001)
            return true;
        if (fieldSize >= 16) {
            if (size == kUnset32)
                size = le64(data);
            if (compressedSize == kUnset32)
                compressedSize = le64(data + 8);
        } else if (fieldSize >= 8) {
            (size == kUnset32 ? size : compressedSize) = le64(data);
        }
        return false;
    });
}

class LocalHeaderCheck
{
public:
    LocalHeaderCheck(ZipDirectory& directory, HeaderWindow& window) : directory_(directory), window_(window) {}

    // Reads the entry's local header and sets its data offset; false, with
    // the directory's damage set, when the header is missing or disagrees.
    bool check(ZipDirectoryEntry& entry)
    {
        const std::uint64_t headerAt = entry.localHeaderOffset;
        const auto fail = [&](const QString& what, const QString& detail) {
            const QString shown = entry.name().shown();
            directory_.damage = what.arg(shown);
            directory_.damagedEntry = shown;
            directory_.detail = detail;
            return false;
        };
        if (headerAt > std::uint64_t(directory_.archiveSize) - std::min<std::uint64_t>(kLocalHeaderSize, directory_.archiveSize))
            return fail(QStringLiteral("it ends before the data of %1"),
                        QStringLiteral("local header offset %1 of an archive of %2 bytes").arg(headerAt).arg(directory_.archiveSize));
        const qint64 fileAt = directory_.prefix + qint64(headerAt);
        const QByteArray fixed = window_.at(fileAt, kLocalHeaderSize);
        if (fixed.size() != kLocalHeaderSize || le32(fixed.constData()) != kLocalSignature)
            return fail(QStringLiteral("%1 is not where the archive's table of contents says it is"),
                        QStringLiteral("no local header at offset %1").arg(headerAt));
        const char* h = fixed.constData();
        const qint64 nameLength = le16(h + 26);
        const qint64 extraLength = le16(h + 28);
        const QByteArray variable = window_.at(fileAt + kLocalHeaderSize, nameLength + extraLength);
        if (variable.size() != nameLength + extraLength)
            return fail(QStringLiteral("it ends before the data of %1"),
                        QStringLiteral("local header at offset %1 runs past the end").arg(headerAt));

        QStringList differs;
        QStringList details;
        const QByteArray localName = variable.left(nameLength);
        if (localName != entry.rawName) {
            differs << QStringLiteral("name");
            details << QStringLiteral("name \"%1\" beside the data").arg(EntryName{{}, localName, false}.shown());
        }
        const std::uint16_t method = le16(h + 8);
        if (method != entry.method) {
            differs << QStringLiteral("compression");
            details << QStringLiteral("method %1 beside the data, %2 in the directory").arg(method).arg(entry.method);
        }
        std::uint64_t size = le32(h + 22);
        std::uint64_t compressedSize = le32(h + 18);
        const std::uint32_t crc = le32(h + 14);
        localZip64Sizes(variable.constData() + nameLength, extraLength, size, compressedSize);
        // A writer that streams leaves what it does not know yet as zero
        // (or as a zip64 mark) and writes it in a descriptor behind the data.
        const bool descriptor = (le16(h + 6) & kDataDescriptorFlag) != 0;
        const auto agrees = [&](std::uint64_t local, std::uint64_t central) {
            return local == central || (descriptor && (local == 0 || local == kUnset32));
        };
        if (!agrees(size, entry.size) || !agrees(compressedSize, entry.compressedSize)) {
            differs << QStringLiteral("size");
            details << QStringLiteral("sizes %1/%2 beside the data, %3/%4 in the directory")
                           .arg(size).arg(compressedSize).arg(entry.size).arg(entry.compressedSize);
        }
        // A reader that trusts the local header would take the data for
        // encrypted, or for plain, where this one does not.
        if (((le16(h + 6) ^ entry.flags) & kEncryptedFlag) != 0) {
            differs << QStringLiteral("encryption");
            details << QStringLiteral("flags %1 beside the data, %2 in the directory").arg(le16(h + 6)).arg(entry.flags);
        }
        if (!agrees(crc, entry.crc32)) {
            differs << QStringLiteral("checksum");
            details << QStringLiteral("CRC %1 beside the data, %2 in the directory")
                           .arg(crc, 8, 16, QLatin1Char('0')).arg(entry.crc32, 8, 16, QLatin1Char('0'));
        }
        if (!differs.isEmpty())
            return fail(QStringLiteral("%1 is described one way in the archive's table of contents and another way "
                                       "beside its data (its %2)")
                            .arg(QStringLiteral("%1"), differs.join(QStringLiteral(", "))),
                        QStringLiteral("local header at offset %1: %2").arg(headerAt).arg(details.join(QStringLiteral("; "))));

        entry.dataOffset = headerAt + kLocalHeaderSize + std::uint64_t(nameLength + extraLength);
        if (entry.compressedSize > std::uint64_t(directory_.archiveSize)
            || entry.dataOffset > std::uint64_t(directory_.archiveSize) - entry.compressedSize)
            return fail(QStringLiteral("it ends inside the data of %1"),
                        QStringLiteral("%1 bytes of data at offset %2 of an archive of %3 bytes")
                            .arg(entry.compressedSize).arg(entry.dataOffset).arg(directory_.archiveSize));
        return true;
    }

private:
    ZipDirectory& directory_;
    HeaderWindow& window_;
};

// A size no data of the entry could unpack to.
bool unbelievableSize(const ZipDirectoryEntry& entry)
{
    if (entry.size > kLargestBelievable)
        return true;
    if (entry.encrypted)
        return false;
    if (entry.method == 0)
        return entry.size != entry.compressedSize;
    if (entry.method == 8)
        return entry.size > entry.compressedSize * kDeflateMostRatio + kDeflateSlack;
    return false;
}

QString sizeWords(std::uint64_t bytes)
{
    if (bytes < 1024)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    return QLocale::system().formattedDataSize(qint64(std::min<std::uint64_t>(bytes, INT64_MAX)));
}

} // namespace

std::uint32_t zipCrc32(const char* data, std::size_t size, std::uint32_t crc)
{
    const auto* bytes = reinterpret_cast<const Bytef*>(data);
    while (size > 0) {
        const uInt part = uInt(std::min<std::size_t>(size, UINT_MAX));
        crc = std::uint32_t(::crc32(crc, bytes, part));
        bytes += part;
        size -= part;
    }
    return crc;
}

EntryName ZipDirectoryEntry::name() const
{
    if (utf8Name)
        return utf8EntryName(rawName);
    if (unicodePath) {
        EntryName fromField = utf8EntryName(*unicodePath);
        if (fromField.valid) {
            fromField.bytes = rawName;
            return fromField;
        }
    }
    // Zip tools of Unix and macOS write the locale's UTF-8 without saying
    // so; bytes that are no valid UTF-8 are taken for code page 437, as
    // from any other system.
    if (madeOnUnix()) {
        EntryName asUtf8 = utf8EntryName(rawName);
        if (asUtf8.valid)
            return asUtf8;
    }
    EntryName decoded;
    decoded.bytes = rawName;
    decoded.text = decodeCp437(rawName);
    return decoded;
}

ZipDirectoryEntry::Kind ZipDirectoryEntry::kind() const
{
    const std::uint32_t unixMode = externalAttributes >> 16;
    if (madeOnUnix()) {
        // A file that Info-ZIP read from a pipe is marked as one (a file
        // "-"); like every other reader, take it for the data it holds.
        if ((unixMode & 0170000) == 0120000)
            return Kind::Link;
        if ((unixMode & 0170000) == 0040000)
            return Kind::Folder;
    }
    if (rawName.endsWith('/') || rawName.endsWith('\\'))
        return Kind::Folder;
    // The MS-DOS folder attribute, which Windows tools set on folders alone.
    if ((externalAttributes & 0x10) != 0 && size == 0 && !madeOnUnix())
        return Kind::Folder;
    return Kind::File;
}

int ZipDirectoryEntry::permissions() const
{
    const std::uint32_t unixMode = externalAttributes >> 16;
    if (madeOnUnix() && (unixMode & 0777) != 0)
        return int(unixMode & 0777);
    // The MS-DOS read-only attribute.
    return (externalAttributes & 0x01) ? 0444 : 0644;
}

std::int64_t ZipDirectoryEntry::modifiedSeconds() const
{
    if (modified)
        return *modified;
    const std::uint32_t time = dosDateTime & 0xffff;
    const std::uint32_t date = dosDateTime >> 16;
    const QDate day(int(1980 + (date >> 9)), int((date >> 5) & 15), int(date & 31));
    const QTime clock(int(time >> 11), int((time >> 5) & 63), int((time & 31) * 2));
    if (!day.isValid() || !clock.isValid())
        return -1;
    // MS-DOS times are the local time of the machine that made the archive.
    return QDateTime(day, clock).toSecsSinceEpoch();
}

ZipDirectory readZipDirectory(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 fileSize = file.size();
    const std::uint32_t firstWord = le32(readAt(file, 0, 4).leftJustified(4, '\0').constData());
    const bool startsAsZip = firstWord == kLocalSignature || firstWord == kSpanningSignature
        || firstWord == kSingleSegmentSignature || firstWord == kEndSignature;
    if (fileSize < kEndSize) {
        if (startsAsZip)
            return damaged(QStringLiteral("it is cut off"), QStringLiteral("%1 bytes").arg(fileSize));
        return {};
    }

    // The end record is the last one whose comment ends where the file
    // does (a comment may hold the bytes of an end record); failing that,
    // the last one whose comment reaches no further, for archives with
    // bytes appended behind them.
    const qint64 tailStart = std::max<qint64>(0, fileSize - kEndSize - kLongestComment);
    const QByteArray tail = readAt(file, tailStart, fileSize - tailStart);
    qint64 endAt = -1;
    for (const bool exactEnd : {true, false}) {
        for (qint64 i = tail.size() - kEndSize; i >= 0 && endAt < 0; --i) {
            if (le32(tail.constData() + i) != kEndSignature)
                continue;
            const qint64 recordEnd = i + kEndSize + le16(tail.constData() + i + 20);
            if (exactEnd ? recordEnd == tail.size() : recordEnd <= tail.size())
                endAt = tailStart + i;
        }
        if (endAt >= 0)
            break;
    }
    if (endAt < 0) {
        // The first part of a split archive starts with the spanning mark.
        if (firstWord == kSpanningSignature) {
            ZipDirectory firstPart;
            firstPart.isZip = firstPart.split = true;
            return firstPart;
        }
        if (startsAsZip)
            return damaged(QStringLiteral("it is cut off, and the table of contents at its end is missing"),
                           QStringLiteral("no end of central directory record in %1 bytes").arg(fileSize));
        return {};
    }
    const char* end = tail.constData() + (endAt - tailStart);
    std::uint64_t count = le16(end + 10);
    std::uint64_t directorySize = le32(end + 12);
    std::uint64_t directoryOffset = le32(end + 16);
    qint64 directoryEnd = endAt;
    // The numbers of this part and of the part where the directory starts;
    // 0xffff defers to the zip64 record.
    const auto laterPart = [](std::uint16_t disk) { return disk != 0 && disk != 0xffff; };
    bool split = laterPart(le16(end + 4)) || laterPart(le16(end + 6));

    if (endAt >= kZip64LocatorSize) {
        const QByteArray locator = readAt(file, endAt - kZip64LocatorSize, kZip64LocatorSize);
        if (locator.size() == kZip64LocatorSize && le32(locator.constData()) == kZip64LocatorSignature) {
            const qint64 declared = qint64(std::min<std::uint64_t>(le64(locator.constData() + 8), INT64_MAX));
            // Where the record says, or right before the locator when the
            // archive sits behind a prefix that its offsets leave out.
            qint64 zip64At = declared;
            QByteArray record = readAt(file, zip64At, kZip64EndSize);
            if (record.size() != kZip64EndSize || le32(record.constData()) != kZip64EndSignature) {
                zip64At = endAt - kZip64LocatorSize - kZip64EndSize;
                record = readAt(file, zip64At, kZip64EndSize);
            }
            if (record.size() != kZip64EndSize || le32(record.constData()) != kZip64EndSignature)
                return damaged(QStringLiteral("the end of its table of contents is missing"),
                               QStringLiteral("no zip64 end record at offset %1").arg(declared));
            split = split || le32(record.constData() + 16) != 0 || le32(record.constData() + 20) != 0
                || le32(locator.constData() + 16) > 1;
            count = le64(record.constData() + 32);
            directorySize = le64(record.constData() + 40);
            directoryOffset = le64(record.constData() + 48);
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
    const QString outside = QStringLiteral("its table of contents lies outside the file");
    const QString numbers = QStringLiteral("central directory of %1 bytes at offset %2, end record at %3")
                                .arg(directorySize).arg(directoryOffset).arg(endAt);
    if (directorySize > std::uint64_t(directoryEnd) || directoryOffset > std::uint64_t(directoryEnd))
        return damaged(outside, numbers);
    const qint64 directoryStart = directoryEnd - qint64(directorySize);
    ZipDirectory directory;
    directory.isZip = true;
    directory.prefix = directoryStart - qint64(directoryOffset);
    if (directory.prefix < 0)
        return damaged(outside, numbers);
    directory.archiveSize = fileSize - directory.prefix;

    const QByteArray records = readAt(file, directoryStart, qint64(directorySize));
    if (records.size() != qint64(directorySize))
        return damaged(QStringLiteral("its table of contents is cut off"), numbers);
    directory.entries.reserve(std::size_t(std::min<std::uint64_t>(count, std::uint64_t(records.size()) / kDirectoryHeaderSize)));
    qint64 at = 0;
    while (at + kDirectoryHeaderSize <= records.size()) {
        const char* p = records.constData() + at;
        if (le32(p) != kDirectorySignature)
            return damaged(QStringLiteral("its table of contents is damaged"),
                           QStringLiteral("no central directory record at offset %1").arg(directoryOffset + std::uint64_t(at)));
        const qint64 nameLength = le16(p + 28);
        const qint64 extraLength = le16(p + 30);
        const qint64 commentLength = le16(p + 32);
        const qint64 next = at + kDirectoryHeaderSize + nameLength + extraLength + commentLength;
        if (next > records.size())
            return damaged(QStringLiteral("its table of contents is cut off"),
                           QStringLiteral("central directory record at offset %1 runs past the directory's end")
                               .arg(directoryOffset + std::uint64_t(at)));
        ZipDirectoryEntry entry;
        entry.madeByHost = std::uint8_t(le16(p + 4) >> 8);
        entry.flags = le16(p + 8);
        entry.utf8Name = (entry.flags & 0x0800) != 0;
        entry.method = le16(p + 10);
        entry.encrypted = (entry.flags & 0x0041) != 0 || entry.method == kAesMethod;
        entry.dosDateTime = le32(p + 12);
        entry.crc32 = le32(p + 16);
        entry.compressedSize = le32(p + 20);
        entry.size = le32(p + 24);
        entry.externalAttributes = le32(p + 38);
        entry.localHeaderOffset = le32(p + 42);
        entry.rawName = QByteArray(p + kDirectoryHeaderSize, nameLength);
        if (!readExtraFields(p + kDirectoryHeaderSize + nameLength, extraLength, entry))
            return damaged(QStringLiteral("its table of contents is damaged"),
                           QStringLiteral("extra data of \"%1\" runs past its record").arg(entry.name().shown()));
        directory.entries.push_back(std::move(entry));
        at = next;
    }
    // A writer without zip64 records may count past 65,535 in 16 bits.
    if (directory.entries.size() != count && (directory.entries.size() & 0xffff) != count)
        return damaged(QStringLiteral("its table of contents does not hold the entries it declares"),
                       QStringLiteral("%1 records where %2 are declared").arg(directory.entries.size()).arg(count));

    // The local headers are read front to back, whatever the directory's
    // order, so that the window moves one way.
    std::vector<std::size_t>& inFileOrder = directory.inDataOrder;
    inFileOrder.resize(directory.entries.size());
    std::iota(inFileOrder.begin(), inFileOrder.end(), std::size_t(0));
    std::stable_sort(inFileOrder.begin(), inFileOrder.end(), [&](std::size_t a, std::size_t b) {
        return directory.entries[a].localHeaderOffset < directory.entries[b].localHeaderOffset;
    });
    HeaderWindow window(file);
    LocalHeaderCheck local(directory, window);
    for (const std::size_t index : inFileOrder) {
        if (!local.check(directory.entries[index]))
            return directory;
    }

    for (ZipDirectoryEntry& entry : directory.entries) {
        if (unbelievableSize(entry)) {
            const QString shown = entry.name().shown();
            directory.damage = QStringLiteral("%1 claims to unpack to %2, which its %3 of data in the archive cannot hold")
                                   .arg(shown, sizeWords(entry.size), sizeWords(entry.compressedSize));
            directory.damagedEntry = shown;
            directory.detail = QStringLiteral("method %1, %2 bytes compressed, %3 declared")
                                   .arg(entry.method).arg(entry.compressedSize).arg(entry.size);
            return directory;
        }
    }
    // Entries whose bytes overlap are how zip bombs make a small file unpack
    // to much: no writer makes them.
    for (std::size_t i = 1; i < inFileOrder.size(); ++i) {
        const ZipDirectoryEntry& before = directory.entries[inFileOrder[i - 1]];
        const ZipDirectoryEntry& after = directory.entries[inFileOrder[i]];
        if (after.localHeaderOffset < before.dataOffset + before.compressedSize) {
            const QString shown = after.name().shown();
            directory.damage = QStringLiteral("%1 and %2 claim the same bytes of the archive")
                                   .arg(before.name().shown(), shown);
            directory.damagedEntry = shown;
            directory.detail = QStringLiteral("the entry at offset %1 starts inside the data of the entry at offset %2")
                                   .arg(after.localHeaderOffset).arg(before.localHeaderOffset);
            return directory;
        }
    }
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
