#include "platform/PictureButton.h"

#include "platform/Twips.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolButton>

namespace Modulo2 {

QPixmap renderDrawing(const QString& resource, const QSize& size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QSvgRenderer renderer(resource);
    if (!renderer.isValid()) {
        QPixmap picture(resource);
        if (picture.isNull())
            return picture;
        picture = picture.scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
        return picture;
    }
    const QSize fitted = renderer.defaultSize().scaled(size, Qt::KeepAspectRatio);
    QPixmap picture(fitted * ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer.render(&painter);
    painter.end();
    picture.setDevicePixelRatio(ratio);
    return picture;
}

QToolButton* makePictureButton(QWidget* parent, const QString& name, const QString& tooltip,
                               const QString& pictureResource, int leftTwips, int topTwips)
{
    constexpr int kSide = 615;
    // A small margin keeps the picture inside the button's frame.
    constexpr int kMarginPixels = 8;
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    // A picture says nothing to a screen reader: the tooltip names the button.
    button->setAccessibleName(tooltip);
    const QSize iconSize = Twips::size(kSide, kSide) - QSize(kMarginPixels, kMarginPixels);
    // Rendered once here: an icon made from the drawing's file parses it once
    // to check it and again for the first paint.
    button->setIcon(QIcon(renderDrawing(pictureResource, iconSize)));
    button->setIconSize(iconSize);
    button->setGeometry(Twips::rect(leftTwips, topTwips, kSide, kSide));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace Modulo2
