#include "widgets/PictureButton.h"

#include "platform/DrawingRender.h"
#include "widgets/Twips.h"

#include <QIcon>
#include <QToolButton>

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
