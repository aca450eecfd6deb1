#pragma once
// PortraitCurve: the plottable of a portrait.  Points stay in the order they
// were added (a trajectory, not a function of x) and all of them are kept;
// a paint draws only what the pixels can show:
//  - runs of consecutive points inside one pixel become one vertex (the
//    point where the run leaves the pixel is kept, so the path stays exact
//    to the pixel);
//  - blocks of consecutive points whose bounding box lies outside the plot,
//    or inside one pixel, are passed over as their first and last point;
//  - segments are clipped to the plot, so deep zooms stay exact.
// Many vertices (thousands of loops lying over one another) are drawn into
// a pixel mask of the plot instead of as QPainter lines: the same pixels,
// at a fraction of the cost.  Vector painters (pictures, printers) always
// get lines.
// The result of a paint is cached: a redraw with the same view and only new
// points appended (an animation) handles just the new points.
#include <qcustomplot.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace velmora {

class PortraitCurve : public QCPAbstractPlottable {
    Q_OBJECT
public:
    PortraitCurve(QCPAxis *keyAxis, QCPAxis *valueAxis);
    ~PortraitCurve() override;

    void addPoint(double x, double y)
    {
        const std::size_t k = m_x.size();
        m_x.push_back(x);
        m_y.push_back(y);
        growBox(k, x, y);
    }
    void addPoints(const double *xs, const double *ys, std::size_t n);
    void clear();
    void reserve(std::size_t n);

    std::size_t size() const { return m_x.size(); }
    double x(std::size_t k) const { return m_x[k]; }
    double y(std::size_t k) const { return m_y[k]; }

    // Vertices drawn by the last paint.
    std::size_t lastVertexCount() const { return m_lastVertexCount; }

    double selectTest(const QPointF &pos, bool onlySelectable, QVariant *details = nullptr) const override;
    QCPRange getKeyRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange &inKeyRange = QCPRange()) const override;

    // Block sizes of the bounding-box levels (points per block).
    static constexpr std::size_t blockShift = 6; // 64 points
    static constexpr int levels = 3;             // 64, 4096, 262144
    // Above this many vertices a raster painter gets the pixel mask.
    static constexpr std::size_t rasterThreshold = 8192;

protected:
    void draw(QCPPainter *painter) override;
    void drawLegendIcon(QCPPainter *painter, const QRectF &rect) const override;

private:
    struct Box {
        double x0, x1, y0, y1;
        bool hasNaN;
    };
    struct View {
        double ax = 0, bx = 0, ay = 0, by = 0;           // pixel = a + b * coord
        QRectF bounds;                                   // plot rectangle grown by a margin
        double left = 0, right = 0, top = 0, bottom = 0; // of bounds
        QRgb color = 0;
        int width = 1;
        bool raster = false; // the painter takes the pixel mask
        bool operator==(const View &o) const
        {
            return ax == o.ax && bx == o.bx && ay == o.ay && by == o.by && bounds == o.bounds && color == o.color &&
                   width == o.width && raster == o.raster;
        }
    };
    // The pixel mask: the curve's pixels in the pen's colour.
    struct Mask {
        quint32 *bits = nullptr;
        std::size_t stride = 0;
        int w = 0, h = 0, ox = 0, oy = 0;
        quint32 color = 0;
        int pen = 1;
        void plot(int x, int y)
        {
            x -= ox;
            y -= oy;
            if (pen == 1) {
                if (unsigned(x) < unsigned(w) && unsigned(y) < unsigned(h))
                    bits[std::size_t(y) * stride + std::size_t(x)] = color;
                return;
            }
            for (int yy = y - (pen - 1) / 2; yy <= y + pen / 2; ++yy)
                for (int xx = x - (pen - 1) / 2; xx <= x + pen / 2; ++xx)
                    if (unsigned(xx) < unsigned(w) && unsigned(yy) < unsigned(h))
                        bits[std::size_t(yy) * stride + std::size_t(xx)] = color;
        }
        void line(QPointF a, QPointF b);
    };
    // Turns points (in pixels) into clipped polylines, or into the mask.
    struct Emitter {
        View view;
        std::vector<QPointF> *verts = nullptr;
        std::vector<std::size_t> *starts = nullptr;
        Mask *mask = nullptr;
        bool hasCur = false;
        QPointF cur;
        bool hasCell = false;
        std::int64_t cellX = 0, cellY = 0;
        bool hasPending = false;
        QPointF pending;
        std::size_t emitted = 0;

        void feed(double px, double py)
        {
            if (mask)
                feedMask(px, py);
            else
                feedLines(px, py);
        }
        void feedLines(double px, double py);
        void feedMask(double px, double py);
        void breakLine();
        void segmentTo(const QPointF &p);
        bool inside(const QPointF &p) const
        {
            return p.x() >= view.left && p.x() <= view.right && p.y() >= view.top && p.y() <= view.bottom;
        }
    };

    void growBox(std::size_t k, double x, double y)
    {
        if ((k & (fanOut - 1)) == 0)
            m_boxes[0].push_back(Box{inf, -inf, inf, -inf, false});
        Box &b = m_boxes[0].back();
        if (x != x || y != y) {
            b.hasNaN = true;
        } else {
            b.x0 = x < b.x0 ? x : b.x0;
            b.x1 = x > b.x1 ? x : b.x1;
            b.y0 = y < b.y0 ? y : b.y0;
            b.y1 = y > b.y1 ? y : b.y1;
        }
        if (m_dirtyFrom > k)
            m_dirtyFrom = k;
    }
    void updateUpperBoxes() const;
    View currentView(const QCPPainter *painter) const;
    // Moves the vertices so far into a new mask; the rest of the paint and
    // the points appended later go straight into it.
    void startMask();
    void rebuild(const View &view);
    void walk(int level, std::size_t block, Emitter &em) const;
    void feedPoint(std::size_t k, Emitter &em) const;

    static constexpr std::size_t fanOut = std::size_t(1) << blockShift;
    static constexpr double inf = std::numeric_limits<double>::infinity();

    std::vector<double> m_x, m_y;
    // Level 0 is kept up to date as points come; the upper levels are
    // rebuilt from it when a paint needs them.
    mutable std::vector<Box> m_boxes[levels];
    mutable std::size_t m_dirtyFrom = 0;

    // What a paint made of the points, and where to carry on.
    struct Cache {
        std::vector<QPointF> verts;
        std::vector<std::size_t> starts;
        Emitter emitter;
        bool valid = false;
        std::size_t processed = 0;
        // The pixel mask of the curve (raster painters, many vertices).
        bool rasterActive = false;
        QImage raster;
        QPoint rasterOrigin;
        Mask mask;
        // The emitter points into its own cache.
        void relink()
        {
            emitter.verts = &verts;
            emitter.starts = &starts;
            emitter.mask = rasterActive ? &mask : nullptr;
        }
        // The data area the view shows; the widest view is kept in reserve.
        double area() const
        {
            const View &v = emitter.view;
            return valid ? std::abs(v.bounds.width() / v.bx * v.bounds.height() / v.by) : 0.0;
        }
    };
    // m_c serves the paints; m_spare keeps the widest view seen besides
    // (the home view, normally), so undoing a zoom needs no new pass.
    Cache m_c;
    Cache m_spare;
    std::size_t m_lastVertexCount = 0;
};

} // namespace velmora
