#pragma once
// Unpacks the data of one zip entry from the range that ZipDirectory found
// for it, and checks it against the directory: its length and its CRC-32.
//
// Stored and Deflate data, nearly every ROM archive's, are read and
// inflated here with zlib. For the other methods libarchive serves as the
// decompressor (bzip2, LZMA, xz, PPMd, Zstandard, as it was built): it is
// handed a local header that we write from the directory's record, the
// entry's bytes and an end mark, and never sees the archive's own headers,
// so nothing but the directory decides what an entry is.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

struct ZipDirectoryEntry;
struct z_stream_s;

class ZipEntryReader
{
public:
    enum class Fault {
        None,
        Checksum,   // the data does not match the CRC-32 of the directory
        TooLong,    // more data than the directory declares
        TooShort,   // less data than the directory declares
        Unpack,     // the compressed data cannot be unpacked (garbled, cut off)
        Stopped,    // the receiver of the data said stop
    };

    // What one entry's read gave: its fault, if any, and how much came.
    struct Unpacked
    {
        Fault fault = Fault::None;
        std::uint64_t length = 0; // bytes delivered
        QString detail;           // the decompressor's words or the numbers, for the log
    };

    // Receives the data in order: `size` bytes that belong at `offset`.
    // Returns false to stop.
    using Sink = std::function<bool(const void* data, std::size_t size, std::uint64_t offset)>;

    // `archive` is open for reading; `prefix` is where the archive proper starts in it.
    ZipEntryReader(QFile& archive, std::int64_t prefix);
    ~ZipEntryReader();
    ZipEntryReader(const ZipEntryReader&) = delete;
    ZipEntryReader& operator=(const ZipEntryReader&) = delete;

    Unpacked read(const ZipDirectoryEntry& entry, const Sink& sink);

    // Whether this build's decompressors unpack the zip compression `method`.
    static bool unpacks(std::uint16_t method);

private:
    class Delivery;
    static constexpr std::uint64_t kBlockSize = 256 * 1024;

    QByteArrayView readData(std::uint64_t& remaining);
    void readStored(const ZipDirectoryEntry& entry, Delivery& delivery);
    void inflate(const ZipDirectoryEntry& entry, Delivery& delivery);
    void unpackWithLibrary(const ZipDirectoryEntry& entry, Delivery& delivery);

    QFile& archive_;
    std::int64_t prefix_;
    // Kept from entry to entry, so that small entries cost no allocation.
    std::unique_ptr<z_stream_s> inflater_;
    QByteArray output_;
    // The part of the archive read last, and where the next entry's data is.
    QByteArray window_;
    std::int64_t windowStart_ = 0;
    std::int64_t position_ = 0;
};
