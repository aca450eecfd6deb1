#pragma once
// Two pictures of the same chart compared pixel by pixel: how many pixels
// differ, and whether any of them lies away from the line in either picture
// (the line drawn in one colour).
#include <QImage>
#include <QtGlobal>

namespace velmora::test {

struct PixelDifference {
    int pixels = 0; // differing pixels
    int strays = 0; // of them, those with no line pixel within two pixels in one picture
};

inline bool inkAt(const QImage &image, int x, int y, QRgb color)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
           (image.pixel(x, y) & 0xffffff) == (color & 0xffffff);
}

inline bool inkBeside(const QImage &image, int x, int y, QRgb color)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if ((dx || dy) && inkAt(image, x + dx, y + dy, color))
                return true;
    return false;
}

inline PixelDifference comparePixels(const QImage &a, const QImage &b, QRgb color)
{
    PixelDifference d;
    if (a.size() != b.size()) {
        d.pixels = d.strays = -1;
        return d;
    }
    for (int x = 0; x < a.width(); ++x) {
        for (int y = 0; y < a.height(); ++y) {
            if ((a.pixel(x, y) & 0xffffff) == (b.pixel(x, y) & 0xffffff))
                continue;
            ++d.pixels;
            if (!inkBeside(a, x, y, color) || !inkBeside(b, x, y, color)) {
                ++d.strays;
                if (qEnvironmentVariableIsSet("VELMORA_DEBUG_PIXELS"))
                    qInfo("stray %d,%d", x, y);
            }
            if (qEnvironmentVariableIsSet("VELMORA_DEBUG_PIXELS"))
                qInfo("differs %d,%d: %08x vs %08x", x, y, a.pixel(x, y), b.pixel(x, y));
        }
    }
    return d;
}

inline int inkPixels(const QImage &image, QRgb color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (color & 0xffffff);
    return n;
}

} // namespace velmora::test
