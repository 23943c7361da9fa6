#pragma once
// Drawings (SVG) as pictures: rendered when asked, or taken ready-made from
// the pictures the build rendered of them (":/assets/rendered/"), which
// spares the start-up the parsing and painting of every drawing.

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace Modulo2 {

// A drawing (SVG) rendered once, keeping its proportions, to fit `size`
// device-independent pixels at the screens' pixel ratio. Another picture
// file is loaded and scaled the same way.
QPixmap renderDrawing(const QString& resource, const QSize& size);

// The drawing rendered now, keeping its proportions, to fit `size` pixels at
// `pixelRatio` device pixels each; a null picture for no readable drawing.
// A build without Qt Svg scales the build's picture for `size` instead.
QPixmap renderSvgDrawing(const QString& file, const QSize& size, qreal pixelRatio);

#ifndef MARQUEE_WITHOUT_QT_SVG
// The drawing (SVG) that `drawing` holds, rendered whole over `background`
// into `box` pixels, or into the size it asks for where `box` is empty, at
// most `maxSide` pixels a side; a null picture for no readable drawing.
QImage renderSvg(const QByteArray& drawing, const QSize& box, int maxSide, const QColor& background);
#endif

// The build's picture of the drawing for `size` at a pixel ratio of 1, or
// a null picture where the build rendered none.
QPixmap prerenderedDrawing(const QString& drawing, const QSize& size);

} // namespace Modulo2

// The name the build gives the picture of a drawing rendered to fit `size`
// at a pixel ratio of 1: "play.svg" in 33 x 33 becomes "play-33x33.argb".
QString prerenderedName(const QString& drawing, const QSize& size);

// A build picture's bytes: its width and its height (32-bit, in the byte
// order of the machine that builds and runs it, as the build's pictures are
// made for the program built with them), then its pixels as premultiplied
// ARGB, row by row. Empty for a null picture.
QByteArray prerenderedBytes(const QImage& picture);

// The picture held in such bytes; a null picture where they are not one.
QImage prerenderedPicture(QByteArrayView bytes);
