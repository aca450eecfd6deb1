#include "main/charts/portrait_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr std::size_t fanOut = std::size_t(1) << PortraitCurve::blockShift;

std::int64_t cellOf(double v)
{
    // Far-away points only need distinct cells, not exact ones.
    return std::int64_t(std::floor(std::clamp(v, -1e15, 1e15)));
}

// Liang-Barsky: clips the segment a-b to r; false when nothing is left.
bool clipSegment(const QRectF &r, QPointF &a, QPointF &b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    const QPointF a0 = a;
    a = QPointF(a0.x() + t0 * dx, a0.y() + t0 * dy);
    b = QPointF(a0.x() + t1 * dx, a0.y() + t1 * dy);
    return true;
}

} // namespace

PortraitCurve::PortraitCurve(QCPAxis *keyAxis, QCPAxis *valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis)
{
    setBrush(Qt::NoBrush);
}

PortraitCurve::~PortraitCurve() = default;

void PortraitCurve::reserve(std::size_t n)
{
    m_x.reserve(n);
    m_y.reserve(n);
}

void PortraitCurve::addPoint(double x, double y)
{
    m_x.push_back(x);
    m_y.push_back(y);
    extendBoxes(m_x.size() - 1);
}

void PortraitCurve::addPoints(const double *xs, const double *ys, std::size_t n)
{
    if (n == 0)
        return;
    const std::size_t from = m_x.size();
    m_x.insert(m_x.end(), xs, xs + n);
    m_y.insert(m_y.end(), ys, ys + n);
    extendBoxes(from);
}

void PortraitCurve::clear()
{
    m_x.clear();
    m_y.clear();
    for (auto &level : m_boxes)
        level.clear();
    m_verts.clear();
    m_starts.clear();
    m_cacheValid = false;
    m_processed = 0;
}

// Bounding boxes of every block of consecutive points, three levels deep.
void PortraitCurve::extendBoxes(std::size_t from)
{
    const std::size_t n = m_x.size();
    auto grow = [](Box &b, double x, double y) {
        if (std::isnan(x) || std::isnan(y)) {
            b.hasNaN = true;
            return;
        }
        b.x0 = std::min(b.x0, x);
        b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y);
        b.y1 = std::max(b.y1, y);
    };
    const Box empty{inf, -inf, inf, -inf, false};
    const bool few = n - from < fanOut;
    for (int level = 0; level < levels; ++level) {
        const std::size_t shift = blockShift * std::size_t(level + 1);
        auto &boxes = m_boxes[level];
        const std::size_t last = (n - 1) >> shift;
        if (boxes.size() < last + 1)
            boxes.resize(last + 1, empty);
        if (level == 0 || few) {
            // Point by point: all of level 0, or a handful of new points.
            for (std::size_t k = from; k < n; ++k)
                grow(boxes[k >> shift], m_x[k], m_y[k]);
            continue;
        }
        // Larger appends: rebuild the touched boxes from the level below.
        const auto &children = m_boxes[level - 1];
        for (std::size_t p = from >> shift; p <= last; ++p) {
            Box b = empty;
            const std::size_t c1 = std::min(children.size(), (p + 1) * fanOut);
            for (std::size_t c = p * fanOut; c < c1; ++c) {
                const Box &ch = children[c];
                b.x0 = std::min(b.x0, ch.x0);
                b.x1 = std::max(b.x1, ch.x1);
                b.y0 = std::min(b.y0, ch.y0);
                b.y1 = std::max(b.y1, ch.y1);
                b.hasNaN = b.hasNaN || ch.hasNaN;
            }
            boxes[p] = b;
        }
    }
}

double PortraitCurve::selectTest(const QPointF &, bool, QVariant *) const
{
    return -1.0; // portraits are not selectable
}

QCPRange PortraitCurve::getKeyRange(bool &foundRange, QCP::SignDomain) const
{
    double lo = inf, hi = -inf;
    for (const Box &b : m_boxes[levels - 1]) {
        lo = std::min(lo, b.x0);
        hi = std::max(hi, b.x1);
    }
    foundRange = lo <= hi;
    return foundRange ? QCPRange(lo, hi) : QCPRange();
}

QCPRange PortraitCurve::getValueRange(bool &foundRange, QCP::SignDomain, const QCPRange &) const
{
    double lo = inf, hi = -inf;
    for (const Box &b : m_boxes[levels - 1]) {
        lo = std::min(lo, b.y0);
        hi = std::max(hi, b.y1);
    }
    foundRange = lo <= hi;
    return foundRange ? QCPRange(lo, hi) : QCPRange();
}

PortraitCurve::View PortraitCurve::currentView(double margin) const
{
    View v;
    QCPAxis *kx = keyAxis();
    QCPAxis *vy = valueAxis();
    const QCPRange kr = kx->range(), vr = vy->range();
    v.bx = (kx->coordToPixel(kr.upper) - kx->coordToPixel(kr.lower)) / kr.size();
    v.ax = kx->coordToPixel(kr.lower) - v.bx * kr.lower;
    v.by = (vy->coordToPixel(vr.upper) - vy->coordToPixel(vr.lower)) / vr.size();
    v.ay = vy->coordToPixel(vr.lower) - v.by * vr.lower;
    v.bounds = QRectF(clipRect()).adjusted(-margin, -margin, margin, margin);
    return v;
}

void PortraitCurve::Emitter::segmentTo(const QPointF &p)
{
    if (!hasCur) {
        hasCur = true;
        cur = p;
        if (inside(p)) {
            starts->push_back(verts->size());
            verts->push_back(p);
        }
        return;
    }
    const bool curIn = inside(cur);
    const bool pIn = inside(p);
    if (curIn && pIn) {
        verts->push_back(p);
    } else {
        // While cur is inside, the open polyline ends at cur.
        QPointF a = cur, b = p;
        if (clipSegment(view.bounds, a, b)) {
            if (!curIn) {
                starts->push_back(verts->size());
                verts->push_back(a);
            }
            verts->push_back(b);
        }
    }
    cur = p;
}

void PortraitCurve::Emitter::breakLine()
{
    if (hasPending) {
        segmentTo(pending);
        hasPending = false;
    }
    hasCur = false;
    hasCell = false;
}

void PortraitCurve::Emitter::feed(double px, double py)
{
    if (std::isnan(px) || std::isnan(py)) {
        breakLine();
        return;
    }
    const std::int64_t cx = cellOf(px), cy = cellOf(py);
    if (hasCell && cx == cellX && cy == cellY) {
        // Still inside the same pixel: remember where the run leaves it.
        pending = QPointF(px, py);
        hasPending = true;
        return;
    }
    if (hasPending) {
        segmentTo(pending);
        hasPending = false;
    }
    segmentTo(QPointF(px, py));
    cellX = cx;
    cellY = cy;
    hasCell = true;
}

inline void PortraitCurve::feedPoint(std::size_t k, Emitter &em) const
{
    em.feed(em.view.ax + em.view.bx * m_x[k], em.view.ay + em.view.by * m_y[k]);
}

void PortraitCurve::walk(int level, std::size_t block, Emitter &em) const
{
    const std::size_t shift = blockShift * std::size_t(level + 1);
    const std::size_t first = block << shift;
    const std::size_t last = std::min(first + (std::size_t(1) << shift), m_x.size()) - 1;
    const Box &b = m_boxes[level][block];
    if (!b.hasNaN) {
        const View &v = em.view;
        double x0 = v.ax + v.bx * b.x0, x1 = v.ax + v.bx * b.x1;
        double y0 = v.ay + v.by * b.y0, y1 = v.ay + v.by * b.y1;
        if (x1 < x0)
            std::swap(x0, x1);
        if (y1 < y0)
            std::swap(y0, y1);
        const bool outside = x1 < v.bounds.left() || x0 > v.bounds.right() || y1 < v.bounds.top()
                             || y0 > v.bounds.bottom();
        if (outside || (x1 - x0 < 1.0 && y1 - y0 < 1.0)) {
            // Nothing of the block shows, or all of it falls in one pixel:
            // its ends carry the path on.
            feedPoint(first, em);
            if (last != first)
                feedPoint(last, em);
            return;
        }
    }
    if (level == 0) {
        for (std::size_t k = first; k <= last; ++k)
            feedPoint(k, em);
        return;
    }
    const std::size_t c1 = std::min(m_boxes[level - 1].size(), (block + 1) * fanOut);
    for (std::size_t c = block * fanOut; c < c1; ++c)
        walk(level - 1, c, em);
}

void PortraitCurve::rebuild(const View &view)
{
    m_verts.clear();
    m_starts.clear();
    m_emitter = Emitter();
    m_emitter.view = view;
    m_emitter.verts = &m_verts;
    m_emitter.starts = &m_starts;
    const auto &top = m_boxes[levels - 1];
    for (std::size_t b = 0; b < top.size(); ++b)
        walk(levels - 1, b, m_emitter);
    m_processed = m_x.size();
    m_cacheValid = true;
}

void PortraitCurve::draw(QCPPainter *painter)
{
    m_lastVertexCount = 0;
    if (m_x.empty() || !keyAxis() || !valueAxis())
        return;
    const double margin = std::max(1.0, pen().widthF()) + 2.0;
    const View view = currentView(margin);
    if (!(view.bx != 0.0) || !(view.by != 0.0) || !std::isfinite(view.bx) || !std::isfinite(view.by))
        return;
    if (!m_cacheValid || !(view == m_emitter.view) || m_processed > m_x.size()) {
        rebuild(view);
    } else {
        // Same view, points appended since: carry on from where we were.
        for (std::size_t k = m_processed; k < m_x.size(); ++k)
            feedPoint(k, m_emitter);
        m_processed = m_x.size();
    }

    painter->setPen(pen());
    painter->setBrush(Qt::NoBrush);
    applyDefaultAntialiasingHint(painter);
    const std::size_t nStarts = m_starts.size();
    for (std::size_t i = 0; i < nStarts; ++i) {
        const std::size_t s = m_starts[i];
        const std::size_t e = i + 1 < nStarts ? m_starts[i + 1] : m_verts.size();
        if (e - s >= 2)
            painter->drawPolyline(m_verts.data() + s, int(e - s));
    }
    m_lastVertexCount = m_verts.size();
    // The run still inside its last pixel is drawn without committing it.
    if (m_emitter.hasPending && m_emitter.hasCur) {
        QPointF a = m_emitter.cur, b = m_emitter.pending;
        if (clipSegment(view.bounds, a, b)) {
            painter->drawLine(a, b);
            m_lastVertexCount += 2;
        }
    }
}

void PortraitCurve::drawLegendIcon(QCPPainter *painter, const QRectF &rect) const
{
    painter->setPen(pen());
    const double y = rect.center().y();
    painter->drawLine(QLineF(rect.left(), y, rect.right(), y));
}

} // namespace velmora
