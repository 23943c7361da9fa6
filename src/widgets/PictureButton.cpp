#include "widgets/PictureButton.h"

#include "platform/DrawingRender.h"
#include "widgets/Twips.h"

#include <QGuiApplication>
#include <QIcon>
#include <QToolButton>

namespace Modulo2 {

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

} // namespace Modulo2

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
    button->setIcon(QIcon(Modulo2::renderDrawing(pictureResource, iconSize)));
    button->setIconSize(iconSize);
    button->setGeometry(Twips::rect(leftTwips, topTwips, kSide, kSide));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}
