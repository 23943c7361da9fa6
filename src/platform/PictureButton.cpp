#include "platform/PictureButton.h"

#include "platform/Twips.h"

#include <QIcon>
#include <QToolButton>

namespace Modulo2 {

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
    button->setIcon(QIcon(pictureResource));
    button->setIconSize(Twips::size(kSide, kSide) - QSize(kMarginPixels, kMarginPixels));
    button->setGeometry(Twips::rect(leftTwips, topTwips, kSide, kSide));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace Modulo2
