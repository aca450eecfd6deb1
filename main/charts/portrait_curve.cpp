#include "main/charts/portrait_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

std::int64_t cellOf(double v)
{
    // Far-away points only need distinct cells, not exact ones.
    return std::int64_t(std::floor(std::clamp(v, -1e15, 1e15)));
}

// floor() for values already limited to +-1e9.
inline int fastFloor(double v)
{
    const int i = int(v);
    return i - (v < double(i));
}

inline double limited(double v) { return v < -1e9 ? -1e9 : (v > 1e9 ? 1e9 : v); }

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

PortraitCurve::PortraitCurve(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPAbstractPlottable(keyAxis, valueAxis)
{
    setBrush(Qt::NoBrush);
}

PortraitCurve::~PortraitCurve() = default;

void PortraitCurve::reserve(std::size_t n)
{
    m_x.reserve(n);
    m_y.reserve(n);
}

void PortraitCurve::addPoints(const double *xs, const double *ys, std::size_t n)
{
    if (n == 0)
        return;
    const std::size_t from = m_x.size();
    m_x.insert(m_x.end(), xs, xs + n);
    m_y.insert(m_y.end(), ys, ys + n);
    for (std::size_t k = 0; k < n; ++k)
        growBox(from + k, xs[k], ys[k]);
}

void PortraitCurve::clear()
{
    m_x.clear();
    m_y.clear();
    for (auto &level : m_boxes)
        level.clear();
    m_dirtyFrom = 0;
    m_c = Cache();
    m_spare = Cache();
}

// The upper bounding-box levels, rebuilt from level 0 where points came.
void PortraitCurve::updateUpperBoxes() const
{
    const std::size_t n = m_x.size();
    if (m_dirtyFrom >= n)
        return;
    for (int level = 1; level < levels; ++level) {
        const std::size_t shift = blockShift * std::size_t(level + 1);
        auto &boxes = m_boxes[level];
        const auto &children = m_boxes[level - 1];
        const std::size_t last = (n - 1) >> shift;
        boxes.resize(last + 1);
        for (std::size_t p = m_dirtyFrom >> shift; p <= last; ++p) {
            Box b{inf, -inf, inf, -inf, false};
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
    m_dirtyFrom = std::numeric_limits<std::size_t>::max();
}

double PortraitCurve::selectTest(const QPointF &, bool, QVariant *) const
{
    return -1.0; // portraits are not selectable
}

QCPRange PortraitCurve::getKeyRange(bool &foundRange, QCP::SignDomain) const
{
    updateUpperBoxes();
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
    updateUpperBoxes();
    double lo = inf, hi = -inf;
    for (const Box &b : m_boxes[levels - 1]) {
        lo = std::min(lo, b.y0);
        hi = std::max(hi, b.y1);
    }
    foundRange = lo <= hi;
    return foundRange ? QCPRange(lo, hi) : QCPRange();
}

PortraitCurve::View PortraitCurve::currentView(const QCPPainter *painter) const
{
    View v;
    QCPAxis *kx = keyAxis();
    QCPAxis *vy = valueAxis();
    const QCPRange kr = kx->range(), vr = vy->range();
    v.bx = (kx->coordToPixel(kr.upper) - kx->coordToPixel(kr.lower)) / kr.size();
    v.ax = kx->coordToPixel(kr.lower) - v.bx * kr.lower;
    v.by = (vy->coordToPixel(vr.upper) - vy->coordToPixel(vr.lower)) / vr.size();
    v.ay = vy->coordToPixel(vr.lower) - v.by * vr.lower;
    v.width = std::max(1, qRound(pen().widthF()));
    const double margin = v.width + 2.0;
    v.bounds = QRectF(clipRect()).adjusted(-margin, -margin, margin, margin);
    v.left = v.bounds.left();
    v.right = v.bounds.right();
    v.top = v.bounds.top();
    v.bottom = v.bounds.bottom();
    v.color = pen().color().rgba();
    // The mask is for painters that end in pixels at the plot's own scale.
    const QPaintDevice *device = painter->device();
    const int type = device ? device->devType() : 0;
    v.raster = (type == QInternal::Image || type == QInternal::Pixmap || type == QInternal::Widget) &&
               device->devicePixelRatioF() == 1.0 && painter->transform().type() <= QTransform::TxTranslate &&
               pen().color().alpha() == 255 && pen().style() == Qt::SolidLine;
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
            ++emitted;
        }
        return;
    }
    const bool curIn = inside(cur);
    const bool pIn = inside(p);
    if (curIn && pIn) {
        verts->push_back(p);
        ++emitted;
    } else {
        // While cur is inside, the open polyline ends at cur.
        QPointF a = cur, b = p;
        if (clipSegment(view.bounds, a, b)) {
            if (!curIn) {
                starts->push_back(verts->size());
                verts->push_back(a);
                ++emitted;
            }
            verts->push_back(b);
            ++emitted;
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

void PortraitCurve::Emitter::feedLines(double px, double py)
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

void PortraitCurve::Emitter::feedMask(double px, double py)
{
    if (std::isnan(px) || std::isnan(py)) {
        hasCur = false;
        hasCell = false;
        return;
    }
    const QPointF p(px, py);
    const int cx = fastFloor(limited(px)), cy = fastFloor(limited(py));
    // Kept free of hard-to-predict branches: the next point of a dense curve
    // lies in the same or a neighbouring pixel, and plotting that pixel
    // again costs less than asking.
    const std::int64_t ddx = cx - cellX, ddy = cy - cellY;
    emitted += std::size_t((ddx != 0) | (ddy != 0));
    if (hasCell && ddx >= -1 && ddx <= 1 && ddy >= -1 && ddy <= 1) {
        mask->plot(cx, cy);
    } else if (hasCur) {
        QPointF a = cur, b = p;
        if ((inside(a) && inside(b)) || clipSegment(view.bounds, a, b))
            mask->line(a, b);
    } else if (inside(p)) {
        mask->plot(cx, cy);
    }
    cur = p;
    hasCur = true;
    cellX = cx;
    cellY = cy;
    hasCell = true;
}

void PortraitCurve::Mask::line(QPointF a, QPointF b)
{
    int x0 = fastFloor(limited(a.x())), y0 = fastFloor(limited(a.y()));
    const int x1 = fastFloor(limited(b.x())), y1 = fastFloor(limited(b.y()));
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x0, y0);
        if (x0 == x1 && y0 == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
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
        const bool outside = x1 < v.left || x0 > v.right || y1 < v.top || y0 > v.bottom;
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
    m_c.verts.clear();
    m_c.starts.clear();
    m_c.emitter = Emitter();
    m_c.emitter.view = view;
    m_c.emitter.verts = &m_c.verts;
    m_c.emitter.starts = &m_c.starts;
    m_c.rasterActive = false;
    m_c.raster = QImage();
    updateUpperBoxes();
    const auto &top = m_boxes[levels - 1];
    for (std::size_t b = 0; b < top.size(); ++b) {
        walk(levels - 1, b, m_c.emitter);
        // Long curves go into the mask as they come, not all at the end.
        if (view.raster && !m_c.rasterActive && m_c.verts.size() > rasterThreshold)
            startMask();
    }
    m_c.processed = m_x.size();
    m_c.valid = true;
}

void PortraitCurve::startMask()
{
    const QRect area = m_c.emitter.view.bounds.toAlignedRect();
    m_c.rasterOrigin = area.topLeft();
    m_c.raster = QImage(area.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_c.raster.fill(Qt::transparent);
    m_c.mask.bits = reinterpret_cast<quint32 *>(m_c.raster.bits());
    m_c.mask.stride = std::size_t(m_c.raster.bytesPerLine() / 4);
    m_c.mask.w = m_c.raster.width();
    m_c.mask.h = m_c.raster.height();
    m_c.mask.ox = m_c.rasterOrigin.x();
    m_c.mask.oy = m_c.rasterOrigin.y();
    m_c.mask.color = m_c.emitter.view.color;
    m_c.mask.pen = m_c.emitter.view.width;
    m_c.rasterActive = true;

    const std::size_t nStarts = m_c.starts.size();
    for (std::size_t i = 0; i < nStarts; ++i) {
        const std::size_t s = m_c.starts[i];
        const std::size_t e = i + 1 < nStarts ? m_c.starts[i + 1] : m_c.verts.size();
        if (e - s == 1)
            m_c.mask.line(m_c.verts[s], m_c.verts[s]);
        for (std::size_t k = s + 1; k < e; ++k)
            m_c.mask.line(m_c.verts[k - 1], m_c.verts[k]);
    }
    m_c.verts.clear();
    m_c.starts.clear();
    // The run inside the last pixel is in that pixel already.
    if (m_c.emitter.hasPending) {
        m_c.emitter.cur = m_c.emitter.pending;
        m_c.emitter.hasPending = false;
    }
    m_c.emitter.mask = &m_c.mask;
}

void PortraitCurve::draw(QCPPainter *painter)
{
    m_lastVertexCount = 0;
    if (m_x.empty() || !keyAxis() || !valueAxis())
        return;
    const View view = currentView(painter);
    if (!(view.bx != 0.0) || !(view.by != 0.0) || !std::isfinite(view.bx) || !std::isfinite(view.by))
        return;
    if (!m_c.valid || !(view == m_c.emitter.view)) {
        // A new view: the widest view seen stays in reserve.
        if (m_spare.valid && view == m_spare.emitter.view) {
            std::swap(m_c, m_spare);
        } else {
            if (m_c.area() > m_spare.area())
                std::swap(m_c, m_spare);
            m_c = Cache();
        }
        m_c.relink();
        m_spare.relink();
    }
    if (!m_c.valid) {
        rebuild(view);
    } else {
        // Same view, points appended since: carry on from where we were.
        for (std::size_t k = m_c.processed; k < m_x.size(); ++k)
            feedPoint(k, m_c.emitter);
        m_c.processed = m_x.size();
    }
    m_lastVertexCount = m_c.emitter.emitted;

    painter->setPen(pen());
    painter->setBrush(Qt::NoBrush);
    applyDefaultAntialiasingHint(painter);
    if (view.raster && !m_c.rasterActive && m_c.verts.size() > rasterThreshold)
        startMask();
    if (m_c.rasterActive) {
        painter->drawImage(m_c.rasterOrigin, m_c.raster);
    } else {
        const std::size_t nStarts = m_c.starts.size();
        for (std::size_t i = 0; i < nStarts; ++i) {
            const std::size_t s = m_c.starts[i];
            const std::size_t e = i + 1 < nStarts ? m_c.starts[i + 1] : m_c.verts.size();
            if (e - s >= 2)
                painter->drawPolyline(m_c.verts.data() + s, int(e - s));
        }
    }
    // The run still inside its last pixel is drawn without committing it.
    if (m_c.emitter.hasPending && m_c.emitter.hasCur) {
        QPointF a = m_c.emitter.cur, b = m_c.emitter.pending;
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
