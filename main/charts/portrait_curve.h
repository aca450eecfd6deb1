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
// The vertices of a paint are cached: a redraw with the same view and only
// new points appended (an animation) handles just the new points.
#include <qcustomplot.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

class PortraitCurve : public QCPAbstractPlottable
{
    Q_OBJECT
public:
    PortraitCurve(QCPAxis *keyAxis, QCPAxis *valueAxis);
    ~PortraitCurve() override;

    void addPoint(double x, double y);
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
    static constexpr std::size_t blockShift = 6;           // 64 points
    static constexpr int levels = 3;                       // 64, 4096, 262144

protected:
    void draw(QCPPainter *painter) override;
    void drawLegendIcon(QCPPainter *painter, const QRectF &rect) const override;

private:
    struct Box {
        double x0, x1, y0, y1;
        bool hasNaN;
    };
    struct View {
        double ax = 0, bx = 0, ay = 0, by = 0; // pixel = a + b * coord
        QRectF bounds;                         // plot rectangle grown by a margin
        bool operator==(const View &o) const
        {
            return ax == o.ax && bx == o.bx && ay == o.ay && by == o.by && bounds == o.bounds;
        }
    };
    // Turns points (in pixels) into clipped polylines.
    struct Emitter {
        View view;
        std::vector<QPointF> *verts = nullptr;
        std::vector<std::size_t> *starts = nullptr;
        bool hasCur = false;
        QPointF cur;
        bool hasCell = false;
        std::int64_t cellX = 0, cellY = 0;
        bool hasPending = false;
        QPointF pending;

        void feed(double cx, double cy);
        void breakLine();
        void finish();
        void segmentTo(const QPointF &p);
        bool inside(const QPointF &p) const { return view.bounds.contains(p); }
    };

    void extendBoxes(std::size_t from);
    View currentView(double margin) const;
    void rebuild(const View &view);
    void walk(int level, std::size_t block, Emitter &em) const;
    void feedPoint(std::size_t k, Emitter &em) const;

    std::vector<double> m_x, m_y;
    std::vector<Box> m_boxes[levels];

    // Cached vertices of the last paint and where to carry on.
    std::vector<QPointF> m_verts;
    std::vector<std::size_t> m_starts;
    Emitter m_emitter;
    bool m_cacheValid = false;
    std::size_t m_processed = 0;
    std::size_t m_lastVertexCount = 0;
};

} // namespace velmora
