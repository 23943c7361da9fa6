#pragma once
// A one-line label that shows a text too long for it with an ellipsis in the
// middle, so that both the start and the end of a folder path stay visible.
// text() keeps the whole text.

#include <QLabel>

class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};
