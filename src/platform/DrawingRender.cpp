#include "platform/DrawingRender.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QResource>
#include <QBuffer>
#include <QImageReader>

#include <cstring>

namespace Modulo2 {

namespace {

#ifndef MARQUEE_WITHOUT_QT_SVG
// The drawing that `reader` (of format "svg") holds, rendered whole into
// `size` pixels over `background`; a null picture for no readable drawing or
// an empty size.
QImage renderSvg(QImageReader& reader, const QSize& size, const QColor& background)
{
    // Qt's SVG image plugin renders the whole drawing into the size asked,
    // over the background, as QSvgRenderer would into such a picture; going
    // through it opens Qt Svg when a drawing is first rendered rather than
    // at every start.
    if (size.isEmpty() || !reader.canRead())
        return {};
    reader.setScaledSize(size);
    reader.setBackgroundColor(background);
    QImage picture = reader.read();
    if (picture.size() != size)
        return {};
    return picture;
}
#endif

} // namespace

QPixmap renderDrawing(const QString& resource, const QSize& size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    if (ratio == 1.0) {
        const QPixmap ready = prerenderedDrawing(resource, size);
        if (!ready.isNull())
            return ready;
    }
    QPixmap drawn = renderSvgDrawing(resource, size, ratio);
    if (!drawn.isNull())
        return drawn;
    QPixmap picture(resource);
    if (picture.isNull())
        return picture;
    picture = picture.scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

QPixmap renderSvgDrawing(const QString& file, const QSize& size, qreal pixelRatio)
{
#ifdef MARQUEE_WITHOUT_QT_SVG
    // No SVG renderer in this build: the build's picture for this size,
    // scaled to the pixel ratio.
    QPixmap picture = prerenderedDrawing(file, size);
    if (picture.isNull() || pixelRatio == 1.0)
        return picture;
    picture = picture.scaled(picture.size() * pixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(pixelRatio);
    return picture;
#else
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&source, "svg");
    const QSize fitted = reader.size().scaled(size, Qt::KeepAspectRatio);
    QPixmap picture = QPixmap::fromImage(renderSvg(reader, fitted * pixelRatio, Qt::transparent));
    if (!picture.isNull())
        picture.setDevicePixelRatio(pixelRatio);
    return picture;
#endif
}


#ifndef MARQUEE_WITHOUT_QT_SVG
QImage renderSvg(const QByteArray& drawing, const QSize& box, int maxSide, const QColor& background)
{
    QBuffer buffer;
    buffer.setData(drawing);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    // One reader for the size and the picture: the drawing is parsed once.
    QImageReader reader(&buffer, "svg");
    const QSize size = box.isValid() && !box.isEmpty() ? box : reader.canRead() ? reader.size() : QSize();
    if (!size.isValid() || size.isEmpty())
        return {};
    return renderSvg(reader, size.boundedTo(QSize(maxSide, maxSide)), background);
}
#endif

QPixmap prerenderedDrawing(const QString& drawing, const QSize& size)
{
    // Only the program's own drawings have build pictures; a file elsewhere
    // may have changed since the build.
    if (!drawing.startsWith(QLatin1String(":/assets/")))
        return {};
    const QResource resource(QStringLiteral(":/assets/rendered/") + prerenderedName(drawing, size));
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    const auto* data = reinterpret_cast<const char*>(resource.data());
    return QPixmap::fromImage(prerenderedPicture(QByteArrayView(data, resource.size())));
}

} // namespace Modulo2

QString prerenderedName(const QString& drawing, const QSize& size)
{
    return QStringLiteral("%1-%2x%3.argb").arg(QFileInfo(drawing).completeBaseName()).arg(size.width()).arg(size.height());
}

namespace {

constexpr qsizetype kHeaderBytes = 2 * sizeof(quint32);
// Far above any drawing the windows show; keeps the size arithmetic small.
constexpr quint32 kLargestSide = 4096;

} // namespace

QByteArray prerenderedBytes(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const quint32 side[2] = {quint32(pixels.width()), quint32(pixels.height())};
    QByteArray bytes(reinterpret_cast<const char*>(side), kHeaderBytes);
    const qsizetype rowBytes = qsizetype(pixels.width()) * 4;
    for (int y = 0; y < pixels.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), rowBytes);
    return bytes;
}

QImage prerenderedPicture(QByteArrayView bytes)
{
    if (bytes.size() < kHeaderBytes)
        return {};
    quint32 side[2];
    std::memcpy(side, bytes.data(), kHeaderBytes);
    const auto [width, height] = side;
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide
        || bytes.size() != kHeaderBytes + qsizetype(width) * height * 4)
        return {};
    const auto* pixels = reinterpret_cast<const uchar*>(bytes.data() + kHeaderBytes);
    const QImage shared(pixels, int(width), int(height), int(width) * 4, QImage::Format_ARGB32_Premultiplied);
    // The pixels stay where they are (the program's own read-only data) until
    // something would change them; a picture must start on a 4-byte boundary.
    return reinterpret_cast<quintptr>(pixels) % alignof(quint32) == 0 ? shared : shared.copy();
}
