#pragma once
// Writes a picture as a GIF file. Qt reads GIF but cannot write it; the demo
// collection needs screenshots in that format too.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace GifWriter {

// The picture reduced to at most 256 colours, as one GIF89a image.
QByteArray encode(const QImage& image);

// encode() written to path; false when the file cannot be written.
bool write(const QImage& image, const QString& path);

} // namespace GifWriter
