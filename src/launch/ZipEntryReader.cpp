#include "launch/ZipEntryReader.h"

#include "launch/ZipDirectory.h"

#include <QByteArray>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace {

struct ReadDeleter
{
    void operator()(struct archive* handle) const { archive_read_free(handle); }
};
using ArchiveReader = std::unique_ptr<struct archive, ReadDeleter>;

constexpr std::uint64_t kUnset32 = 0xffffffffu;
// The flag bits that tell the decompressor how the data was packed: the
// Deflate options, and whether an LZMA stream ends with its end mark.
constexpr std::uint16_t kPackingFlags = 0x0006;

void put16(QByteArray& out, std::uint64_t value)
{
    out.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
}
void put32(QByteArray& out, std::uint64_t value)
{
    put16(out, value & 0xffff);
    put16(out, (value >> 16) & 0xffff);
}
void put64(QByteArray& out, std::uint64_t value)
{
    put32(out, value & 0xffffffffu);
    put32(out, value >> 32);
}

// A one-entry archive around the entry's bytes, in the shape the
// decompressor reads: our local header, the data from the archive, an end
// mark.
class EntryStream
{
public:
    EntryStream(QFile& file, std::int64_t dataStart, const ZipDirectoryEntry& entry)
        : file_(file), dataStart_(dataStart), remaining_(entry.compressedSize)
    {
        const bool zip64 = entry.size >= kUnset32 || entry.compressedSize >= kUnset32;
        put32(header_, 0x04034b50);
        put16(header_, zip64 ? 45 : 20);
        put16(header_, entry.flags & kPackingFlags);
        put16(header_, entry.method);
        put32(header_, 0x00210000); // 1 January 1980: the time comes from the directory
        put32(header_, entry.crc32);
        put32(header_, zip64 ? kUnset32 : entry.compressedSize);
        put32(header_, zip64 ? kUnset32 : entry.size);
        put16(header_, 1);
        put16(header_, zip64 ? 20 : 0);
        header_.append('d');
        if (zip64) {
            put16(header_, 0x0001);
            put16(header_, 16);
            put64(header_, entry.size);
            put64(header_, entry.compressedSize);
        }
        put32(end_, 0x06054b50);
        end_.append(QByteArray(18, '\0'));
    }

    bool seekToData() { return file_.seek(dataStart_); }

    static la_ssize_t read(struct archive*, void* self, const void** buffer)
    {
        auto* stream = static_cast<EntryStream*>(self);
        switch (stream->part_) {
        case Part::Header:
            stream->part_ = Part::Data;
            *buffer = stream->header_.constData();
            return la_ssize_t(stream->header_.size());
        case Part::Data:
            if (stream->remaining_ > 0) {
                const qint64 want = qint64(std::min<std::uint64_t>(stream->remaining_, kBlockSize));
                stream->block_.resize(want);
                const qint64 got = stream->file_.read(stream->block_.data(), want);
                if (got < 0)
                    return ARCHIVE_FATAL;
                if (got > 0) {
                    stream->remaining_ -= std::uint64_t(got);
                    *buffer = stream->block_.constData();
                    return la_ssize_t(got);
                }
                // The file ended early (it shrank since its directory was read).
            }
            stream->part_ = Part::End;
            *buffer = stream->end_.constData();
            return la_ssize_t(stream->end_.size());
        case Part::End:
            break;
        }
        *buffer = nullptr;
        return 0;
    }

private:
    static constexpr std::uint64_t kBlockSize = 1 << 20;
    enum class Part { Header, Data, End };
    QFile& file_;
    std::int64_t dataStart_;
    std::uint64_t remaining_;
    Part part_ = Part::Header;
    QByteArray header_;
    QByteArray end_;
    QByteArray block_;
};

QString libraryError(struct archive* handle)
{
    const char* text = archive_error_string(handle);
    // Some of its texts end with a line break.
    return text ? QString::fromLocal8Bit(text).trimmed() : QStringLiteral("no reason given");
}

QString hex(std::uint32_t value)
{
    return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
}

} // namespace

bool ZipEntryReader::unpacks(std::uint16_t method)
{
    switch (method) {
    case 0: case 8:
        return true;
    case 98: // PPMd, built into the library
        return true;
    case 12:
        return archive_bzlib_version() != nullptr;
    case 14: case 95: // LZMA and xz
        return archive_liblzma_version() != nullptr;
    case 93:
        return archive_libzstd_version() != nullptr;
    default:
        return false;
    }
}

ZipEntryReader::Outcome ZipEntryReader::read(const ZipDirectoryEntry& entry, const Sink& sink)
{
    Outcome outcome;
    const auto unpackFault = [&](const QString& detail) {
        outcome.fault = Fault::Unpack;
        outcome.detail = detail;
        return outcome;
    };
    EntryStream stream(archive_, prefix_ + std::int64_t(entry.dataOffset), entry);
    if (!stream.seekToData())
        return unpackFault(archive_.errorString());
    ArchiveReader reader(archive_read_new());
    if (!reader)
        return unpackFault(QStringLiteral("out of memory"));
    archive_read_support_format_zip_streamable(reader.get());
    // The checksum is ours to check, once, below.
    archive_read_set_format_option(reader.get(), "zip", "ignorecrc32", "1");
    archive_read_set_read_callback(reader.get(), &EntryStream::read);
    archive_read_set_callback_data(reader.get(), &stream);
    if (archive_read_open1(reader.get()) != ARCHIVE_OK)
        return unpackFault(libraryError(reader.get()));
    struct archive_entry* header = nullptr;
    if (archive_read_next_header(reader.get(), &header) < ARCHIVE_WARN)
        return unpackFault(libraryError(reader.get()));

    std::uint32_t crc = 0;
    for (;;) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader.get(), &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK) {
            // Some decoders cannot start on an empty stream (an LZMA entry
            // of no bytes): an entry declared empty that delivered nothing
            // is the empty file it says it is.
            if (entry.size == 0 && outcome.length == 0 && !(block && size > 0))
                break;
            return unpackFault(libraryError(reader.get()));
        }
        if (size == 0)
            continue;
        if (offset < 0 || std::uint64_t(offset) != outcome.length)
            return unpackFault(QStringLiteral("data out of order at byte %1").arg(offset));
        if (size > entry.size - std::min(outcome.length, entry.size)) {
            outcome.fault = Fault::TooLong;
            outcome.detail = QStringLiteral("more than the %1 bytes declared").arg(entry.size);
            return outcome;
        }
        crc = zipCrc32(static_cast<const char*>(block), size, crc);
        if (!sink(block, size, outcome.length)) {
            outcome.fault = Fault::Stopped;
            return outcome;
        }
        outcome.length += size;
    }
    if (outcome.length != entry.size) {
        outcome.fault = Fault::TooShort;
        outcome.detail = QStringLiteral("%1 bytes where %2 are declared").arg(outcome.length).arg(entry.size);
    } else if (crc != entry.crc32) {
        outcome.fault = Fault::Checksum;
        outcome.detail = QStringLiteral("CRC-32 %1 where the directory says %2").arg(hex(crc), hex(entry.crc32));
    }
    return outcome;
}
