#pragma once
// Two pictures of the same chart compared pixel by pixel: how many pixels
// differ, and whether any of them lies away from the line in either picture
// (the line drawn in one colour); and QPainter's own polyline through a
// series' points, what its line looks like drawn point by point.
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QtGlobal>

#include <cmath>
#include <vector>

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

// The pixels of `color` in a with none of that colour within `reach`
// pixels (either way, diagonals too) in b.  Where `cover` is given (the
// chart drawn without the line), its pixels other than `background` are
// the chart's own marks (axes drawn over the line, a legend's symbol): a's
// pixels there are passed over, and b may hide the colour there.
inline int unmatchedInk(const QImage &a, const QImage &b, QRgb color, int reach, const QImage *cover = nullptr,
                        QRgb background = 0)
{
    const auto covered = [&](int x, int y) {
        return cover && x >= 0 && y >= 0 && x < cover->width() && y < cover->height() &&
               (cover->pixel(x, y) & 0xffffff) != (background & 0xffffff);
    };
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!inkAt(a, x, y, color) || covered(x, y))
                continue;
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy)
                for (int dx = -reach; dx <= reach && !found; ++dx)
                    found = inkAt(b, x + dx, y + dy, color) || covered(x + dx, y + dy);
            if (!found && qEnvironmentVariableIsSet("VELMORA_DEBUG_PIXELS"))
                qInfo("unmatched %d,%d", x, y);
            n += !found;
        }
    }
    return n;
}

// Where a chart's points land: its plot rectangle and the axes' ranges.
struct PlotGeometry {
    QRect plot;
    double x0, x1, y0, y1;
};

// QPainter's polyline through `points` (chart coordinates, a NaN y breaks
// the line) with a pen of `width` pixels, on black, clipped as QCustomPlot
// clips its plottables (the plot rectangle one pixel up), grown by `grow`
// pixels on every side (so that a pixel by the plot's edge can be matched
// with the line just beyond it).
inline QImage polylinePicture(QSize size, const PlotGeometry &g, const std::vector<QPointF> &points, QColor color,
                              int width, int grow = 0)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setClipRect(g.plot.translated(0, -1).adjusted(-grow, -grow, grow, grow));
    painter.setPen(QPen(color, width));
    std::vector<QPointF> line;
    const auto flush = [&] {
        if (line.size() > 1)
            painter.drawPolyline(line.data(), int(line.size()));
        else if (line.size() == 1)
            painter.drawPoint(line.front());
        line.clear();
    };
    for (const QPointF &p : points) {
        if (std::isnan(p.y())) {
            flush();
            continue;
        }
        line.emplace_back(g.plot.left() + (p.x() - g.x0) / (g.x1 - g.x0) * g.plot.width(),
                          g.plot.bottom() - (p.y() - g.y0) / (g.y1 - g.y0) * g.plot.height());
    }
    flush();
    return image;
}

// Pixels whose whole value differs between a and b; -1 when their sizes do.
inline int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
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
