#pragma once
// The windows' graphical buttons: 615 x 615 twips, a picture and a tooltip,
// which is also the button's accessible name.

#include <QString>

class QToolButton;
class QWidget;

// A picture button placed at (left, top) twips inside `parent`, named `name`.
QToolButton* makePictureButton(QWidget* parent, const QString& name, const QString& tooltip,
                               const QString& pictureResource, int leftTwips, int topTwips);
