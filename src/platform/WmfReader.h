#pragma once
// Reads a Windows metafile (WMF, with or without the placeable header) into an
// image, inside the file's own frame so that margins and proportions are kept.
// On Windows the system plays the drawing; elsewhere libwmf turns it into SVG,
// rendered with Qt Svg.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class WmfReader
{
public:
    // Files above this size are refused before a player sees them: a preview
    // never needs more, and the parser is old code best fed small input.
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
    // No rendering above this many pixels a side, whatever the file says.
    static constexpr int kMaxSide = 4096;

    // True when the bytes start like a metafile (placeable key, or a standard
    // header of a memory or disk metafile).
    static bool looksLikeWmf(const QByteArray& head);

    // The picture at its own size (or at `boxSize`, stretched, when valid);
    // a null image when the file cannot be read as a metafile.
    static QImage read(const QString& path, const QSize& boxSize = QSize());
    static QImage fromData(const QByteArray& data, const QSize& boxSize = QSize());

#ifndef Q_OS_WIN
    // The metafile as SVG text; empty when libwmf cannot play it.
    static QByteArray toSvg(const QByteArray& data);
#endif
};
