#pragma once
// Window and control geometry is given in twips (1/1440 inch); at 96 DPI a
// pixel is 15 twips. Qt scales the pixels for high-DPI screens.

#include <QRect>
#include <QSize>

namespace Twips {

constexpr int kTwipsPerPixel = 15;

constexpr int toPixels(int twips)
{
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

inline QRect rect(int left, int top, int width, int height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

inline QSize size(int width, int height)
{
    return QSize(toPixels(width), toPixels(height));
}

} // namespace Twips
