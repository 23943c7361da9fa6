#include "platform/DrawingRender.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

namespace Modulo2 {

QPixmap renderSvgDrawing(const QString& file, const QSize& size, qreal pixelRatio)
{
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return {};
    const QSize fitted = renderer.defaultSize().scaled(size, Qt::KeepAspectRatio);
    QPixmap picture(fitted * pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer.render(&painter);
    painter.end();
    picture.setDevicePixelRatio(pixelRatio);
    return picture;
}

QPixmap prerenderedDrawing(const QString& drawing, const QSize& size)
{
    const QString resource = QStringLiteral(":/assets/rendered/") + prerenderedName(drawing, size);
    // Only the program's own drawings have build pictures; a file elsewhere
    // may have changed since the build.
    if (!drawing.startsWith(QLatin1String(":/assets/")) || !QFile::exists(resource))
        return {};
    return QPixmap(resource, "PNG");
}

} // namespace Modulo2

QString prerenderedName(const QString& drawing, const QSize& size)
{
    return QStringLiteral("%1-%2x%3.png").arg(QFileInfo(drawing).completeBaseName()).arg(size.width()).arg(size.height());
}
