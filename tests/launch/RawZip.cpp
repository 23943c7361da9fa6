/*
 * Builds zip archives in memory from plain descriptions, writing each header field itself so that
 * any of them can be made to lie. For each entry the local header with its data goes into one
 * buffer and the matching directory record into another; the two are joined at the end, followed
 * by the end records. Offsets are taken from the buffer sizes as they grow, so the order of the
 * appends is part of the result. Compressed payloads come from zlib through Qt, or from
 * libarchive, and are passed in as ready-made bytes.
 */
#include "RawZip.h"

#include "launch/ZipBytes.h"
#include "launch/ZipDirectory.h"

#include <archive.h>
#include <archive_entry.h>

namespace {

using ZipBytes::put16;
using ZipBytes::put32;
using ZipBytes::put64;

} // namespace

QByteArray deflated(const QByteArray& data)
{
    // qCompress: a 4-byte length, a 2-byte zlib header, the stream, a 4-byte check.
    const QByteArray zlib = qCompress(data, 9);
    // The first 6 bytes and the last 4 are cut off, 10 in all, since zip stores the bare deflate
    // stream and keeps its own CRC.
    return zlib.mid(6, zlib.size() - 10);
}

QByteArray packed(const QByteArray& data, Packer packer)
{
    // Small or incompressible data grows when packed, so the buffer has 4096 bytes more than the
    // input.
    QByteArray out(data.size() + 4096, '\0');
    size_t used = 0;
    struct archive* writer = archive_write_new();
    if (packer == Packer::Bzip2)
        archive_write_add_filter_bzip2(writer);
    else
        archive_write_add_filter_zstd(writer);
    archive_write_set_format_raw(writer);
    // A last block size of 1 turns padding off; otherwise zero bytes could follow the stream and
    // be counted as payload.
    archive_write_set_bytes_in_last_block(writer, 1);
    archive_write_open_memory(writer, out.data(), size_t(out.size()), &used);
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "data");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_size(entry, data.size());
    archive_write_header(writer, entry);
    archive_write_data(writer, data.constData(), size_t(data.size()));
    archive_write_close(writer);
    archive_entry_free(entry);
    archive_write_free(writer);
    // The count in `used` is final once the writer is closed, so the cut comes after that.
    out.resize(qsizetype(used));
    return out;
}

QByteArray unicodePathField(const QByteArray& storedName, const QByteArray& utf8Name)
{
    QByteArray field;
    put16(field, 0x7075);
    // The length covers a version byte, a 4-byte CRC and the name: a 3-byte name gives 8.
    put16(field, 5 + utf8Name.size());
    field.append(char(1));
    // The CRC is that of the stored name, not of the UTF-8 one. A reader uses it to tell whether
    // the field still belongs to the name in the header.
    put32(field, zipCrc32(storedName.constData(), std::size_t(storedName.size())));
    field.append(utf8Name);
    return field;
}

QByteArray rawZip(const std::vector<RawZipEntry>& entries, const RawZipLayout& layout)
{
    QByteArray body;
    QByteArray directory;
    for (const RawZipEntry& e : entries) {
        const QByteArray payload = e.stored ? *e.stored : e.deflate ? deflated(e.data) : e.data;
        const std::uint32_t crc = e.crc ? *e.crc : zipCrc32(e.data.constData(), std::size_t(e.data.size()));
        const std::uint64_t size = e.size ? *e.size : std::uint64_t(e.data.size());
        // A false size on a plain stored entry is repeated as its compressed size, so the two
        // agree: 4 bytes declared as 100 give 100 and 100. Deflated or explicitly stored payloads
        // state their real length.
        const std::uint64_t compressed = e.deflate || e.stored || !e.size ? std::uint64_t(payload.size()) : size;
        const std::uint16_t flags = (e.utf8Flag ? 0x0800 : 0) | (e.descriptor ? 0x0008 : 0);
        const std::uint16_t method = e.method ? *e.method : e.deflate ? 8 : 0;
        // This must be read before the local header is appended, while the body's size is still
        // the place where that header will begin.
        const std::uint64_t offset = e.localOffset ? *e.localOffset : std::uint64_t(body.size());

        // The field holds the uncompressed size first, while the headers below put the compressed
        // size first. Its length of 16 is the two 8-byte numbers.
        const auto zip64Field = [](std::uint64_t usize, std::uint64_t csize) {
            QByteArray field;
            put16(field, 0x0001);
            put16(field, 16);
            put64(field, usize);
            put64(field, csize);
            return field;
        };
        const std::uint64_t localSize = e.localSize ? *e.localSize : e.descriptor ? 0 : size;
        const std::uint64_t localCompressed = e.descriptor ? 0 : compressed;
        const QByteArray zip64Local = e.zip64 ? zip64Field(localSize, localCompressed) : QByteArray();
        const QByteArray zip64Central = e.zip64 ? zip64Field(size, compressed) : QByteArray();
        const QByteArray localName = e.localName ? *e.localName : e.name;

        put32(body, 0x04034b50);
        put16(body, e.zip64 ? 45 : 20);
        put16(body, e.localFlags ? *e.localFlags : flags);
        put16(body, e.localMethod ? *e.localMethod : method);
        put32(body, 0x5a210000); // a fixed time and date
        put32(body, e.localCrc ? *e.localCrc : e.descriptor ? 0 : crc);
        // All ones in a 32-bit size sends the reader to the zip64 field for the real number.
        put32(body, e.zip64 ? 0xffffffffu : localCompressed);
        put32(body, e.zip64 ? 0xffffffffu : localSize);
        put16(body, localName.size());
        put16(body, zip64Local.size() + e.extra.size());
        body += localName + zip64Local + e.extra + payload;
        if (e.descriptor) {
            put32(body, 0x08074b50);
            put32(body, crc);
            put32(body, compressed);
            put32(body, size);
        }

        // The directory takes the entry's main values and ignores the local overrides, which is
        // how the two headers come to disagree.
        put32(directory, 0x02014b50);
        put16(directory, e.madeBy);
        put16(directory, e.zip64 ? 45 : 20);
        put16(directory, flags);
        put16(directory, method);
        put32(directory, 0x5a210000);
        put32(directory, crc);
        put32(directory, e.zip64 ? 0xffffffffu : compressed);
        put32(directory, e.zip64 ? 0xffffffffu : size);
        put16(directory, e.name.size());
        put16(directory, zip64Central.size() + e.extra.size());
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, e.externalAttributes);
        put32(directory, offset);
        directory += e.name + zip64Central + e.extra;
    }

    QByteArray zip = body;
    const std::uint64_t directoryOffset = std::uint64_t(zip.size());
    zip += directory;
    const std::uint64_t count = entries.size();
    if (layout.zip64End) {
        const std::uint64_t recordOffset = std::uint64_t(zip.size());
        put32(zip, 0x06064b50);
        // The length leaves out the signature and itself: 2 + 2 + 4 + 4 bytes and four 8-byte
        // numbers make 44.
        put64(zip, 44);
        put16(zip, 45);
        put16(zip, 45);
        put32(zip, 0);
        put32(zip, 0);
        put64(zip, count);
        put64(zip, count);
        put64(zip, directory.size());
        put64(zip, directoryOffset);
        put32(zip, 0x07064b50);
        put32(zip, 0);
        put64(zip, recordOffset);
        put32(zip, 1);
    }
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, layout.zip64End ? 0xffff : count);
    put16(zip, layout.zip64End ? 0xffff : count);
    put32(zip, layout.zip64End ? 0xffffffffu : std::uint64_t(directory.size()));
    put32(zip, layout.zip64End ? 0xffffffffu : directoryOffset);
    put16(zip, layout.comment.size());
    zip += layout.comment;
    // The prefix is added last, after all offsets are fixed, so none of them counts it.
    return layout.prefix + zip;
}

QByteArray rawLocalPart(const RawZipEntry& entry)
{
    const QByteArray zip = rawZip({entry});
    // The cut falls at the first directory signature, so the entry's name, extra fields and data
    // must not contain those four bytes.
    return zip.left(zip.indexOf(QByteArray("PK\x01\x02", 4)));
}
