#pragma once
// A group box that draws its own frame, as Fusion's frame looks, and its
// caption as the style draws it. Fusion draws a
// group box's frame by stretching a picture across it, which before the
// first frame loads every image reader and starts the picture-scaling
// threads, for a frame that is one line wide. Under another style the box
// is drawn as the style draws it.

#include <QGroupBox>

class PlainGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};
