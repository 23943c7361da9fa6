#include "widgets/PlainGroupBox.h"

#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <algorithm>

void PlainGroupBox::paintEvent(QPaintEvent* event)
{
    // Other styles draw their own frames their own way.
    if (style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        QGroupBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    if (option.subControls & QStyle::SC_GroupBoxFrame) {
        // Fusion's frame picture, drawn as lines: a grey outline with its
        // corners left out, a faint shadow inside it and a fainter shade
        // over the inside. Fusion sets the picture below the caption's line
        // (3 pixels under the taller of the caption and a radio button);
        // the picture leaves its first row and column empty.
        constexpr int kFusionTopMargin = 3;
        const QRect frame = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
        const int captionLine =
            std::max(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &option, this), option.fontMetrics.height());
        const QRect outline = frame.adjusted(1, captionLine + kFusionTopMargin + 1, 0, 0);
        if (outline.width() > 4 && outline.height() > 4) {
            // The picture's translucent colours over the window's own, worked
            // out here: a translucent fill this large is blended on several
            // threads, which the first frame would wait for.
            const QColor ground = palette().color(backgroundRole());
            const auto over = [&ground](const QColor& colour, int alpha) {
                const auto mix = [alpha](int top, int bottom) { return (top * alpha + bottom * (255 - alpha) + 127) / 255; };
                return QColor(mix(colour.red(), ground.red()), mix(colour.green(), ground.green()),
                              mix(colour.blue(), ground.blue()));
            };
            const QRect inner = outline.adjusted(1, 1, -1, -1);
            painter.fillRect(inner.adjusted(1, 1, -1, -1), over(Qt::black, 3));
            painter.setPen(over(Qt::black, 7));
            painter.drawRect(inner.adjusted(0, 0, -1, -1));
            painter.setPen(over(QColor(117, 117, 117), 50));
            painter.drawLine(outline.left() + 1, outline.top(), outline.right() - 1, outline.top());
            painter.drawLine(outline.left() + 1, outline.bottom(), outline.right() - 1, outline.bottom());
            painter.drawLine(outline.left(), outline.top() + 1, outline.left(), outline.bottom() - 1);
            painter.drawLine(outline.right(), outline.top() + 1, outline.right(), outline.bottom() - 1);
        }
        option.subControls &= ~QStyle::SC_GroupBoxFrame;
    }
    // The caption (and a check box, were there one) as the style draws them.
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}
