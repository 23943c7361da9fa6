#pragma once
// Loads a picture file (BMP, GIF, JPEG, PNG, WMF) into an image. The format
// is told by the file's content, among these five only; a file of any other
// format, or anything but an ordinary file, gives a null image, as does a
// file that cannot be read as a picture (never a crash).

#include <QImage>
#include <QSize>
#include <QString>

namespace Modulo2 {

// Decodes the file. When `boxSize` is valid the image is decoded (where the
// format allows it) or scaled straight to that size, ignoring the picture's
// proportions, as a stretched picture box shows it.
QImage loadPicture(const QString& path, const QSize& boxSize = QSize());

} // namespace Modulo2
