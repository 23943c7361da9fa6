/*
 * Measures the text against the room inside the margins at each paint and draws it whole through
 * QLabel when it fits, or with its middle cut out when it does not.
 */
#include "widgets/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    const QRect area = contentsRect().adjusted(margin() + 2, margin(), -margin() - 2, -margin());
    if (fontMetrics().horizontalAdvance(text()) <= area.width()) {
        QLabel::paintEvent(event);
        return;
    }
    // The frame and background as usual, then the shortened text.
    const QString full = text();
    // QFrame's painting is called, not QLabel's, which would draw the full text beneath the
    // shortened one.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QString shown = fontMetrics().elidedText(full, Qt::ElideMiddle, area.width());
    style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown,
                          foregroundRole());
}
