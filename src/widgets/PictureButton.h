#pragma once
// The windows' graphical buttons: 615 x 615 twips, a picture and a tooltip,
// which is also the button's accessible name.

#include <QPixmap>
#include <QSize>
#include <QString>

class QToolButton;
class QWidget;

namespace Modulo2 {

// A drawing (SVG) rendered once, keeping its proportions, to fit `size`
// device-independent pixels at the screens' pixel ratio. Another picture
// file is loaded and scaled the same way.
QPixmap renderDrawing(const QString& resource, const QSize& size);

} // namespace Modulo2

// A picture button placed at (left, top) twips inside `parent`, named `name`.
QToolButton* makePictureButton(QWidget* parent, const QString& name, const QString& tooltip,
                               const QString& pictureResource, int leftTwips, int topTwips);
