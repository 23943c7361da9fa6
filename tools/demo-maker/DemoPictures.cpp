/*
 * Paints a title picture whose colours and shapes follow from the game's name. The name is hashed
 * into a seed, and a small generator draws hue, stars, skyline and ship from it, one after
 * another. Each draw changes the seed, so adding, removing or moving a next() call alters what is
 * drawn after it. Layers go from back to front, with the text last.
 */
#include "DemoPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace DemoPictures {

QImage titleScreen(const QString& gameName)
{
    // A small deterministic hash of the name picks the hue and the scenery.
    quint32 seed = 2166136261u;
    for (QChar c : gameName) {
        seed ^= c.unicode();
        seed *= 16777619u;
    }
    // Yields 0 to range - 1; range must be above zero. The low eight bits are dropped because in
    // this kind of generator they repeat in short cycles.
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<quint32>(range));
    };

    const int hue = next(360);
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, QColor::fromHsv(hue, 200, 40));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 220, 150));
    // A new QImage holds undefined pixels; this fill covers them all.
    painter.fillRect(image.rect(), sky);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 250, 220));
    for (int i = 0; i < 40; ++i)
        painter.drawEllipse(QPointF(next(320), next(150)), 1.0, 1.0);

    // Hills or towers along the bottom.
    QPainterPath ground;
    ground.moveTo(0, 240);
    // Nine points with heights from 170 to 209, closed through both bottom corners.
    for (int x = 0; x <= 320; x += 40)
        ground.lineTo(x, 170 + next(40));
    ground.lineTo(320, 240);
    ground.closeSubpath();
    painter.setBrush(QColor::fromHsv((hue + 180) % 360, 180, 90));
    painter.drawPath(ground);

    // The player's ship: a bright triangle.
    const QPointF ship(60 + next(200), 140 + next(20));
    // The ship's lowest point is 159 + 8 = 167, just above the highest ground at 170.
    painter.setBrush(QColor(255, 210, 63));
    painter.drawPolygon(QPolygonF({ship + QPointF(0, -14), ship + QPointF(10, 8), ship + QPointF(-10, 8)}));

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    // "BOLT_BRIGADE" has 12 characters and gets 26 pixels; "ASTROMINER" has 10 and keeps 34.
    title.setPixelSize(gameName.size() > 10 ? 26 : 34);
    painter.setFont(title);
    const QRect titleBox(0, 40, 320, 60);
    painter.setPen(QColor(120, 10, 30));
    // The dark copy, shifted by two pixels, goes first so that the bright text covers it and
    // leaves a shadow.
    painter.drawText(titleBox.translated(2, 2), Qt::AlignCenter, gameName);
    painter.setPen(QColor(255, 230, 90));
    painter.drawText(titleBox, Qt::AlignCenter, gameName);

    QFont small(QStringLiteral("DejaVu Sans"));
    small.setBold(true);
    small.setPixelSize(12);
    painter.setFont(small);
    painter.setPen(QColor(140, 252, 242));
    painter.drawText(QRect(0, 100, 320, 20), Qt::AlignCenter, QStringLiteral("PRESS START"));
    painter.end();
    return image;
}

} // namespace DemoPictures
