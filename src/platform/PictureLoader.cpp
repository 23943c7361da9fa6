#include "platform/PictureLoader.h"

#include "platform/WmfReader.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace Modulo2 {

namespace {

// The raster formats a screenshot may have, told by the file's first bytes
// whatever its name; "" for anything else. Only these decoders are ever
// used: a decoder of another kind (a drawing that refers to further files,
// say) could open anything it is pointed at.
QByteArray rasterFormatOf(const QByteArray& head)
{
    if (head.startsWith("BM"))
        return QByteArrayLiteral("bmp");
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    if (head.startsWith("\xFF\xD8\xFF"))
        return QByteArrayLiteral("jpeg");
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return QByteArrayLiteral("png");
    return {};
}

} // namespace

QImage loadPicture(const QString& path, const QSize& boxSize)
{
    // Only an ordinary file (or a link to one): opening a FIFO or a device
    // could wait for ever or never end.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.peek(40);
    if (WmfReader::looksLikeWmf(head)) {
        file.close();
        return WmfReader::read(path, boxSize);
    }
    const QByteArray format = rasterFormatOf(head);
    if (format.isEmpty())
        return {};
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    if (boxSize.isValid() && !boxSize.isEmpty()) {
        // JPEG decodes straight at a reduced size, which is much faster for big photos.
        const QSize original = reader.size();
        if (original.isValid() && (original.width() > boxSize.width() || original.height() > boxSize.height()))
            reader.setScaledSize(boxSize);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (boxSize.isValid() && !boxSize.isEmpty() && image.size() != boxSize)
        image = image.scaled(boxSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace Modulo2
