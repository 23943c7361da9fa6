#include "GifWriter.h"

#include <QSaveFile>

namespace {

// LZW codes of 9 bits only: every code is a literal, and a clear code is sent
// before the decoder's table would grow to 10-bit codes. The file is larger
// than a fully compressed one, which is fine for demo pictures, and the
// encoder stays small and easy to check.
constexpr int kMinimumCodeSize = 8;
constexpr unsigned kClearCode = 1u << kMinimumCodeSize;
constexpr unsigned kEndCode = kClearCode + 1;
constexpr int kCodeWidth = kMinimumCodeSize + 1;
// After a clear code the decoder adds one table entry per code after the first;
// it widens its codes when the next free entry reaches 512. 250 literals keep
// the next free entry at 258 + 249 = 507.
constexpr int kLiteralsPerClear = 250;

class BitPacker
{
public:
    void put(unsigned code)
    {
        buffer_ |= code << bits_;
        bits_ += kCodeWidth;
        while (bits_ >= 8) {
            bytes_.append(static_cast<char>(buffer_ & 0xFF));
            buffer_ >>= 8;
            bits_ -= 8;
        }
    }
    QByteArray finish()
    {
        if (bits_ > 0)
            bytes_.append(static_cast<char>(buffer_ & 0xFF));
        buffer_ = 0;
        bits_ = 0;
        return bytes_;
    }

private:
    QByteArray bytes_;
    unsigned buffer_ = 0;
    int bits_ = 0;
};

void appendWord(QByteArray& out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

} // namespace

namespace GifWriter {

QByteArray encode(const QImage& image)
{
    if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF)
        return {};

    QImage indexed = image.format() == QImage::Format_Indexed8
                         ? image
                         : image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
    QList<QRgb> colours = indexed.colorTable();
    if (colours.isEmpty() || colours.size() > 256)
        return {};
    while (colours.size() < 256)
        colours.append(qRgb(0, 0, 0));

    QByteArray out("GIF89a");
    appendWord(out, indexed.width());
    appendWord(out, indexed.height());
    out.append(static_cast<char>(0xF7)); // global colour table of 256 entries, 8 bits per primary
    out.append('\0');                    // background colour index
    out.append('\0');                    // no aspect ratio
    for (QRgb colour : colours) {
        out.append(static_cast<char>(qRed(colour)));
        out.append(static_cast<char>(qGreen(colour)));
        out.append(static_cast<char>(qBlue(colour)));
    }

    out.append(',');
    appendWord(out, 0);
    appendWord(out, 0);
    appendWord(out, indexed.width());
    appendWord(out, indexed.height());
    out.append('\0'); // no local colour table, not interlaced
    out.append(static_cast<char>(kMinimumCodeSize));

    BitPacker packer;
    packer.put(kClearCode);
    int sinceClear = 0;
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            if (sinceClear == kLiteralsPerClear) {
                packer.put(kClearCode);
                sinceClear = 0;
            }
            packer.put(line[x]);
            ++sinceClear;
        }
    }
    packer.put(kEndCode);
    const QByteArray data = packer.finish();
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const qsizetype chunk = std::min<qsizetype>(255, data.size() - at);
        out.append(static_cast<char>(chunk));
        out.append(data.constData() + at, chunk);
    }
    out.append('\0'); // end of the image data
    out.append(';');  // end of the file
    return out;
}

bool write(const QImage& image, const QString& path)
{
    const QByteArray data = encode(image);
    if (data.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data);
    return file.commit();
}

} // namespace GifWriter
