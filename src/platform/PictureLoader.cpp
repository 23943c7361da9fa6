#include "platform/PictureLoader.h"

#include "platform/WmfReader.h"

#include <QFile>
#include <QImageReader>

namespace Modulo2 {

namespace {
// Metafiles are told by their first bytes, whatever the file's extension.
bool isMetafile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return WmfReader::looksLikeWmf(file.read(40));
}
} // namespace

QImage loadPicture(const QString& path, const QSize& boxSize)
{
    if (isMetafile(path))
        return WmfReader::read(path, boxSize);
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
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
