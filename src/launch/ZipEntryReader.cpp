#include "launch/ZipEntryReader.h"

#include "launch/ArchiveLibrary.h"
#include "launch/ZipBytes.h"
#include "launch/ZipDirectory.h"

#include <QByteArray>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

constexpr std::uint64_t kUnset32 = 0xffffffffu;
// The flag bits that tell the decompressor how the data was packed: the
// Deflate options, and whether an LZMA stream ends with its end mark.
constexpr std::uint16_t kPackingFlags = 0x0006;

using ZipBytes::put16;
using ZipBytes::put32;
using ZipBytes::put64;

// A one-entry archive around the entry's bytes, in the shape the
// decompressor reads: our local header, the data from the archive, an end
// mark.
class EntryStream
{
public:
    // `file` stands at the entry's data.
    EntryStream(QFile& file, const ZipDirectoryEntry& entry) : file_(file), remaining_(entry.compressedSize)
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
    std::uint64_t remaining_;
    Part part_ = Part::Header;
    QByteArray header_;
    QByteArray end_;
    QByteArray block_;
};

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

// Takes the unpacked data in order, checks its length against the
// directory as it comes, and its CRC-32 at the end.
class ZipEntryReader::Delivery
{
public:
    Delivery(const ZipDirectoryEntry& entry, const Sink& sink) : entry_(entry), sink_(sink) {}

    // False when the data must stop: more than declared, or the sink said so.
    bool take(const void* data, std::size_t size)
    {
        if (size == 0)
            return true;
        if (size > entry_.size - std::min(outcome_.length, entry_.size)) {
            outcome_.fault = Fault::TooLong;
            outcome_.detail = QStringLiteral("more than the %1 bytes declared").arg(entry_.size);
            return false;
        }
        crc_ = zipCrc32(static_cast<const char*>(data), size, crc_);
        if (!sink_(data, size, outcome_.length)) {
            outcome_.fault = Fault::Stopped;
            return false;
        }
        outcome_.length += size;
        return true;
    }
    void unpackFault(const QString& detail)
    {
        outcome_.fault = Fault::Unpack;
        outcome_.detail = detail;
    }
    bool failed() const { return outcome_.fault != Fault::None; }
    std::uint64_t length() const { return outcome_.length; }

    Unpacked finish()
    {
        if (failed())
            return outcome_;
        if (outcome_.length != entry_.size) {
            outcome_.fault = Fault::TooShort;
            outcome_.detail = QStringLiteral("%1 bytes where %2 are declared").arg(outcome_.length).arg(entry_.size);
        } else if (crc_ != entry_.crc32) {
            outcome_.fault = Fault::Checksum;
            outcome_.detail = QStringLiteral("CRC-32 %1 where the directory says %2").arg(hex(crc_), hex(entry_.crc32));
        }
        return outcome_;
    }

private:
    const ZipDirectoryEntry& entry_;
    const Sink& sink_;
    Unpacked outcome_;
    std::uint32_t crc_ = 0;
};

ZipEntryReader::ZipEntryReader(QFile& archive, std::int64_t prefix) : archive_(archive), prefix_(prefix) {}

ZipEntryReader::~ZipEntryReader()
{
    if (inflater_)
        inflateEnd(inflater_.get());
}

ZipEntryReader::Unpacked ZipEntryReader::read(const ZipDirectoryEntry& entry, const Sink& sink)
{
    Delivery delivery(entry, sink);
    position_ = prefix_ + std::int64_t(entry.dataOffset);
    if (entry.method == 0)
        readStored(entry, delivery);
    else if (entry.method == 8)
        inflate(entry, delivery);
    else if (!archive_.seek(position_))
        delivery.unpackFault(archive_.errorString());
    else
        unpackWithLibrary(entry, delivery);
    return delivery.finish();
}

// The next block of the `remaining` bytes of the entry's data, from the
// window of the archive read last: small entries lie side by side, so one
// read serves many of them. Empty at the file's end or on a failure of the read.
QByteArrayView ZipEntryReader::readData(std::uint64_t& remaining)
{
    if (remaining == 0)
        return {};
    const bool inWindow = position_ >= windowStart_ && position_ < windowStart_ + window_.size();
    if (!inWindow) {
        window_.resize(qsizetype(kBlockSize));
        const qint64 got = archive_.seek(position_) ? archive_.read(window_.data(), qint64(kBlockSize)) : -1;
        window_.resize(std::max<qint64>(got, 0));
        windowStart_ = position_;
        if (got <= 0)
            return {};
    }
    const std::int64_t offset = position_ - windowStart_;
    const qint64 size = qint64(std::min<std::uint64_t>(remaining, std::uint64_t(window_.size() - offset)));
    position_ += size;
    remaining -= std::uint64_t(size);
    return QByteArrayView(window_.constData() + offset, size);
}

void ZipEntryReader::readStored(const ZipDirectoryEntry& entry, Delivery& delivery)
{
    std::uint64_t remaining = entry.compressedSize;
    while (remaining > 0) {
        const QByteArrayView block = readData(remaining);
        if (block.isEmpty() || !delivery.take(block.data(), std::size_t(block.size())))
            return;
    }
    // Less than the directory says is found by its length.
}

void ZipEntryReader::inflate(const ZipDirectoryEntry& entry, Delivery& delivery)
{
    if (!inflater_) {
        inflater_ = std::make_unique<z_stream>();
        if (inflateInit2(inflater_.get(), -MAX_WBITS) != Z_OK) {
            inflater_.reset();
            delivery.unpackFault(QStringLiteral("the inflater cannot start"));
            return;
        }
    } else if (inflateReset(inflater_.get()) != Z_OK) {
        delivery.unpackFault(QStringLiteral("the inflater cannot start again"));
        return;
    }
    z_stream& stream = *inflater_;
    output_.resize(qsizetype(kBlockSize));
    std::uint64_t remaining = entry.compressedSize;
    stream.avail_in = 0;
    for (;;) {
        if (stream.avail_in == 0) {
            const QByteArrayView block = readData(remaining);
            if (block.isEmpty()) {
                delivery.unpackFault(QStringLiteral("the Deflate stream ends before its end mark"));
                return;
            }
            // zlib never writes through next_in.
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
            stream.avail_in = uInt(block.size());
        }
        stream.next_out = reinterpret_cast<Bytef*>(output_.data());
        stream.avail_out = uInt(output_.size());
        const int status = ::inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = std::size_t(output_.size()) - stream.avail_out;
        if (!delivery.take(output_.constData(), produced))
            return;
        if (status == Z_STREAM_END)
            return; // bytes behind the end mark are not the entry's
        if (status != Z_OK && status != Z_BUF_ERROR) {
            delivery.unpackFault(QStringLiteral("Deflate data error: %1")
                                     .arg(QString::fromLatin1(stream.msg ? stream.msg : "no reason given")));
            return;
        }
    }
}

void ZipEntryReader::unpackWithLibrary(const ZipDirectoryEntry& entry, Delivery& delivery)
{
    EntryStream stream(archive_, entry);
    ArchiveReader reader(archive_read_new());
    if (!reader) {
        delivery.unpackFault(ArchiveLibrary::noReaderReason());
        return;
    }
    archive_read_support_format_zip_streamable(reader.get());
    // The checksum is ours to check, once.
    archive_read_set_format_option(reader.get(), "zip", "ignorecrc32", "1");
    archive_read_set_read_callback(reader.get(), &EntryStream::read);
    archive_read_set_callback_data(reader.get(), &stream);
    struct archive_entry* header = nullptr;
    if (archive_read_open1(reader.get()) != ARCHIVE_OK || archive_read_next_header(reader.get(), &header) < ARCHIVE_WARN) {
        delivery.unpackFault(libraryError(reader.get()));
        return;
    }
    for (;;) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader.get(), &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return;
        if (status != ARCHIVE_OK) {
            // Some decoders cannot start on an empty stream (an LZMA entry
            // of no bytes): an entry declared empty that delivered nothing
            // is the empty file it says it is.
            if (entry.size == 0 && delivery.length() == 0 && !(block && size > 0))
                return;
            delivery.unpackFault(libraryError(reader.get()));
            return;
        }
        if (size > 0 && (offset < 0 || std::uint64_t(offset) != delivery.length())) {
            delivery.unpackFault(QStringLiteral("data out of order at byte %1").arg(offset));
            return;
        }
        if (!delivery.take(block, size))
            return;
    }
}
