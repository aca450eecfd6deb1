#include "main/charts/time_series_graph.h"

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

namespace velmora {

namespace {
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr std::size_t kFanOut = 64; // blocks of a level per block of the next
constexpr std::size_t kOwnBlock = 64;
// Sources this long build their first level on several threads.
constexpr std::size_t kThreadedValues = std::size_t(1) << 21;
constexpr std::size_t kMaxThreads = 8;
// At most this many pieces of a spline get a level of their own (16 MB).
constexpr std::size_t kMaxPieceLevel = std::size_t(1) << 20;
} // namespace

TimeSeriesGraph::TimeSeriesGraph(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis) {}

void TimeSeriesGraph::dataChangedFrom(std::size_t index) { m_validUpTo = std::min(m_validUpTo, index); }

// --- values ------------------------------------------------------------------

void TimeSeriesGraph::setSource(std::shared_ptr<const SeriesValues> values, double scale, double first, double perUnit,
                                std::size_t shown)
{
    data()->clear();
    m_validUpTo = 0;
    m_source = std::move(values);
    m_scale = scale;
    m_first = first;
    m_perUnit = perUnit > 0 ? perUnit : 1.0;
    m_shown = 0;
    buildSourcePyramid();
    setShown(shown);
}

void TimeSeriesGraph::clearSource()
{
    m_source.reset();
    m_sourceLevel0 = nullptr;
    m_sourceLevelAt = 0;
    m_levels.clear();
    m_blockSize.clear();
    m_validUpTo = 0;
    m_shown = 0;
    m_scale = 1.0;
}

void TimeSeriesGraph::setShown(std::size_t shown) { m_shown = m_source ? std::min(shown, m_source->size()) : 0; }

std::size_t TimeSeriesGraph::pointCount() const { return m_source ? m_shown : std::size_t(data()->size()); }

double TimeSeriesGraph::keyAt(std::size_t k) const
{
    if (m_source)
        return m_first + double(k) / m_perUnit;
    return (data()->constBegin() + qsizetype(k))->key;
}

double TimeSeriesGraph::rawAt(std::size_t k) const
{
    if (m_source)
        return m_source->at(k);
    return (data()->constBegin() + qsizetype(k))->value;
}

double TimeSeriesGraph::drawnY(double raw) const
{
    if (!m_source)
        return raw;
    return m_scale == 0.0 ? 0.0 : raw / m_scale;
}

double TimeSeriesGraph::valueAt(std::size_t k) const { return drawnY(rawAt(k)); }

// --- the pyramid ---------------------------------------------------------------

namespace {
// Runs body(from, to) over [0, count) split in contiguous runs, on several
// threads when `threaded`.
template <class Body> void inRuns(std::size_t count, bool threaded, const Body &body)
{
    const std::size_t threads =
        threaded ? std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxThreads) : 1;
    if (threads <= 1 || count < threads) {
        body(std::size_t(0), count);
        return;
    }
    std::vector<std::thread> workers;
    const std::size_t per = (count + threads - 1) / threads;
    for (std::size_t t = 1; t < threads && t * per < count; ++t)
        workers.emplace_back(body, t * per, std::min(count, (t + 1) * per));
    body(std::size_t(0), std::min(count, per));
    for (std::thread &w : workers)
        w.join();
}
} // namespace

// A spline's extremes piece by piece (its samples are evaluated, not
// stored, so the ends of a column would otherwise evaluate up to a whole
// block of the source's level each).  Each piece is worked out the first
// time a column's end needs it (a piece's lo NaN until then), so the
// construction pays nothing for them and a redraw of the same view or a
// pan reads them; left out where they would take more memory than the
// levels are worth.
void TimeSeriesGraph::buildPieceLevel()
{
    if (!dynamic_cast<const SplineSamples *>(m_source.get()))
        return;
    const std::size_t n = m_source->size();
    const std::size_t piece = kSplineSubPoints;
    const std::size_t b0 = m_source->naturalBlock();
    const std::size_t pieces = (n + piece - 1) / piece;
    if (b0 % piece != 0 || b0 == piece || pieces > kMaxPieceLevel || n < 2 * b0)
        return;
    m_levels.emplace_back(pieces, MinMax{std::numeric_limits<double>::quiet_NaN(), -inf});
    m_blockSize.push_back(piece);
}

// The first level as the source knows it, or from one pass over its values
// (read a block at a time); every further level from the one below.
void TimeSeriesGraph::buildSourcePyramid()
{
    m_levels.clear();
    m_blockSize.clear();
    m_sourceLevel0 = nullptr;
    m_sourceLevelAt = 0;
    if (!m_source)
        return;
    const std::size_t n = m_source->size();
    buildPieceLevel();
    const std::size_t b0 = std::max<std::size_t>(1, m_source->naturalBlock());
    m_sourceLevel0 = m_source->blockExtremes();
    if (m_sourceLevel0 && m_sourceLevel0->size() != (n + b0 - 1) / b0)
        m_sourceLevel0 = nullptr;
    std::vector<MinMax> level0;
    if (!m_sourceLevel0) {
        level0.resize((n + b0 - 1) / b0);
        const std::size_t chunkSize = b0 * kFanOut;
        const std::size_t chunks = (n + chunkSize - 1) / chunkSize;
        // Values [chunk * chunkSize, ...) of chunks [c0, c1), read a chunk
        // at a time; the sources read from several threads at once.
        const auto fold = [&, b0, n](std::size_t c0, std::size_t c1) {
            std::vector<double> buffer(chunkSize);
            for (std::size_t c = c0; c < c1; ++c) {
                const std::size_t chunk = c * chunkSize;
                const std::size_t len = std::min(chunkSize, n - chunk);
                m_source->read(chunk, len, buffer.data());
                for (std::size_t off = 0; off < len; off += b0) {
                    MinMax m{inf, -inf};
                    const std::size_t e = std::min(len, off + b0);
                    for (std::size_t k = off; k < e; ++k) {
                        const double v = buffer[k];
                        m.lo = v < m.lo ? v : m.lo; // NaN gaps are left out of the extremes
                        m.hi = v > m.hi ? v : m.hi;
                    }
                    level0[(chunk + off) / b0] = m;
                }
            }
        };
        // A long series on several threads: each takes a run of chunks.
        inRuns(chunks, n >= kThreadedValues, fold);
    }
    m_sourceLevelAt = m_levels.size();
    m_levels.push_back(std::move(level0));
    m_blockSize.push_back(b0);
    while (level(m_levels.size() - 1).size() > kFanOut) {
        const std::vector<MinMax> &below = level(m_levels.size() - 1);
        std::vector<MinMax> up((below.size() + kFanOut - 1) / kFanOut);
        for (std::size_t b = 0; b < up.size(); ++b) {
            MinMax m{inf, -inf};
            const std::size_t e = std::min(below.size(), (b + 1) * kFanOut);
            for (std::size_t c = b * kFanOut; c < e; ++c) {
                m.lo = std::min(m.lo, below[c].lo);
                m.hi = std::max(m.hi, below[c].hi);
            }
            up[b] = m;
        }
        m_blockSize.push_back(m_blockSize.back() * kFanOut);
        m_levels.push_back(std::move(up));
    }
}

// The graph's own points: brought up to date from the first changed one.
void TimeSeriesGraph::updatePyramid()
{
    if (m_source)
        return;
    const std::size_t n = std::size_t(data()->size());
    if (m_blockSize.empty()) {
        m_blockSize = {kOwnBlock, kOwnBlock * kFanOut, kOwnBlock * kFanOut * kFanOut};
        m_levels.assign(m_blockSize.size(), {});
        m_validUpTo = 0;
    }
    if (m_validUpTo >= n && m_levels[0].size() == (n + kOwnBlock - 1) / kOwnBlock)
        return;
    const auto begin = data()->constBegin();
    std::size_t from = m_validUpTo;
    for (std::size_t l = 0; l < m_levels.size(); ++l) {
        const std::size_t size = m_blockSize[l];
        std::vector<MinMax> &level = m_levels[l];
        level.resize((n + size - 1) / size);
        for (std::size_t b = from / size; b < level.size(); ++b) {
            MinMax m{inf, -inf};
            if (l == 0) {
                const std::size_t e = std::min(n, (b + 1) * size);
                for (std::size_t k = b * size; k < e; ++k) {
                    const double v = (begin + qsizetype(k))->value;
                    m.lo = v < m.lo ? v : m.lo;
                    m.hi = v > m.hi ? v : m.hi;
                }
            } else {
                const std::vector<MinMax> &below = m_levels[l - 1];
                const std::size_t e = std::min(below.size(), (b + 1) * kFanOut);
                for (std::size_t c = b * kFanOut; c < e; ++c) {
                    m.lo = std::min(m.lo, below[c].lo);
                    m.hi = std::max(m.hi, below[c].hi);
                }
            }
            level[b] = m;
        }
    }
    m_validUpTo = n;
}

void TimeSeriesGraph::scan(std::size_t a, std::size_t b, MinMax &m) const
{
    if (a >= b)
        return;
    if (!m_source) {
        for (auto it = data()->constBegin() + qsizetype(a), end = data()->constBegin() + qsizetype(b); it != end;
             ++it) {
            const double v = it->value;
            m.lo = v < m.lo ? v : m.lo;
            m.hi = v > m.hi ? v : m.hi;
        }
        return;
    }
    m_source->extremes(a, b - a, m);
}

// The values before the first whole block and after the last one are read
// in runs; the blocks between from the largest levels that fit.
TimeSeriesGraph::MinMax TimeSeriesGraph::range(std::size_t a, std::size_t b) const
{
    MinMax m{inf, -inf};
    if (m_blockSize.empty()) {
        scan(a, b, m);
        return m;
    }
    const std::size_t b0 = m_blockSize[0];
    const std::size_t head = std::min(b, (a + b0 - 1) / b0 * b0);
    const std::size_t tail = std::max(head, b / b0 * b0);
    scan(a, head, m);
    scan(tail, b, m);
    a = head;
    while (a < tail) {
        // The largest block that starts at a and ends within the tail.
        std::size_t best = 0;
        for (std::size_t l = 1; l < m_blockSize.size(); ++l) {
            const std::size_t size = m_blockSize[l];
            if (a % size != 0 || a + size > tail)
                break;
            best = l;
        }
        const std::size_t size = m_blockSize[best];
        const MinMax *x = &level(best)[a / size];
        if (best == 0 && m_sourceLevelAt != 0 && std::isnan(x->lo)) {
            // A spline's piece not yet worked out: the graph's own cache,
            // filled as the columns' ends come to it.
            MinMax r{inf, -inf};
            m_source->extremes(a, std::min(size, m_source->size() - a), r);
            const_cast<MinMax &>(*x) = r;
        }
        m.lo = std::min(m.lo, x->lo);
        m.hi = std::max(m.hi, x->hi);
        a += size;
    }
    return m;
}

// First index in [lo, hi) whose key is >= key (hi if none).  Evenly spaced
// keys are found by arithmetic; the graph's own by a guess from the keys at
// both ends, then a gallop: the columns of a view are searched in order,
// each a short way from the last.
std::size_t TimeSeriesGraph::lowerBound(std::size_t lo, std::size_t hi, double key) const
{
    if (lo >= hi || !(key > keyAt(lo)))
        return lo;
    if (key > keyAt(hi - 1))
        return hi;
    std::size_t g;
    if (m_source) {
        const double f = std::ceil((key - m_first) * m_perUnit);
        g = f <= double(lo) ? lo : f >= double(hi - 1) ? hi - 1 : std::size_t(f);
        while (g > lo && keyAt(g - 1) >= key)
            --g;
        while (g < hi && keyAt(g) < key)
            ++g;
        return g;
    }
    const double k0 = keyAt(lo), k1 = keyAt(hi - 1);
    g = lo + std::size_t((key - k0) / (k1 - k0) * double(hi - 1 - lo));
    g = std::clamp(g, lo, hi - 1);
    std::size_t below, above; // keyAt(below) < key; the answer is in (below, above]
    std::size_t step = 1;
    if (keyAt(g) < key) {
        below = g;
        above = std::min(hi, g + 1);
        while (above < hi && keyAt(above) < key) {
            below = above;
            step <<= 1;
            above = std::min(hi, g + step);
        }
    } else {
        above = g;
        below = g - 1; // g > lo, as keyAt(lo) < key
        while (below > lo && !(keyAt(below) < key)) {
            above = below;
            step <<= 1;
            below = g - lo > step ? g - step : lo;
        }
    }
    std::size_t a = below + 1, b = above; // first >= key in [a, b), else b
    while (a < b) {
        const std::size_t m = a + (b - a) / 2;
        if (keyAt(m) < key)
            a = m + 1;
        else
            b = m;
    }
    return a;
}

// --- drawing ---------------------------------------------------------------------

void TimeSeriesGraph::draw(QCPPainter *painter)
{
    m_lastUsedColumns = false;
    m_lastVertexCount = 0;
    QCPAxis *kx = keyAxis();
    QCPAxis *vy = valueAxis();
    const std::size_t n = pointCount();
    if (!kx || !vy || n == 0 || lineStyle() != lsLine || kx->orientation() != Qt::Horizontal) {
        if (!m_source)
            QCPGraph::draw(painter);
        return;
    }
    const QCPRange kr = kx->range();
    const std::size_t first = lowerBound(0, n, kr.lower);
    // One past the last key <= upper.
    std::size_t last = lowerBound(first, n, kr.upper);
    while (last < n && !(keyAt(last) > kr.upper))
        ++last;
    const QRect rect = clipRect();
    const std::size_t columns = std::size_t(std::max(1, rect.width()));
    const bool dense = last > first && last - first >= pointsPerColumn * columns;
    if (!dense && !m_source && !m_drawEveryPoint) {
        m_lastVertexCount = last > first ? last - first : 0;
        QCPGraph::draw(painter);
        return;
    }
    painter->setPen(pen());
    painter->setBrush(Qt::NoBrush);
    applyDefaultAntialiasingHint(painter);
    if (!dense || m_drawEveryPoint)
        drawEveryPoint(painter, first, last);
    else
        drawColumns(painter, first, last);
}

// The points of [first, last) and their neighbours outside the view as one
// polyline, broken at gaps (NaN values).
void TimeSeriesGraph::drawEveryPoint(QCPPainter *painter, std::size_t first, std::size_t last)
{
    QCPAxis *kx = keyAxis();
    QCPAxis *vy = valueAxis();
    const std::size_t n = pointCount();
    const std::size_t from = first > 0 ? first - 1 : 0;
    const std::size_t to = last < n ? last + 1 : n;
    m_line.clear();
    m_line.reserve(to - from);
    std::size_t drawn = 0;
    auto flush = [&] {
        if (m_line.size() > 1)
            painter->drawPolyline(m_line.data(), int(m_line.size()));
        else if (m_line.size() == 1)
            painter->drawPoint(m_line.front());
        drawn += m_line.size();
        m_line.clear();
    };
    for (std::size_t k = from; k < to; ++k) {
        const double v = valueAt(k);
        if (std::isnan(v)) {
            flush();
            continue;
        }
        m_line.emplace_back(kx->coordToPixel(keyAt(k)), vy->coordToPixel(v));
    }
    flush();
    m_lastVertexCount = drawn;
}

// Column by column.  The points whose pixel x falls in one column are drawn
// by the polyline as segments that never leave the column (pen wide): where
// they turn inside the column, together the span from their lowest to their
// highest pixel row, drawn as a filled rectangle; where they run one way,
// the chord from the column's first to its last point.  The segments that
// cross from one column to the next are drawn as lines.
//
// The rows and columns are those the raster engine gives the polyline:
//  - a one-pixel pen draws a chain of near-vertical segments in the column
//    floor(x), on the rows round(lowest y) .. floor(highest y);
//  - a wider pen fills the pixels whose centres lie inside the stroke: for
//    width w, the w columns whose centres lie within w / 2 of x and the rows
//    whose centres lie between the lowest and highest y.
// Where a stroke's own end rules differ (a segment nearly level within a
// column, a tilted wide stroke reaching one column further) the two
// pictures differ by single pixels at the ends or sides of a span.
void TimeSeriesGraph::drawColumns(QCPPainter *painter, std::size_t first, std::size_t last)
{
    QCPAxis *kx = keyAxis();
    QCPAxis *vy = valueAxis();
    updatePyramid();
    const std::size_t n = pointCount();
    const int width = std::max(1, qRound(pen().widthF()));
    const bool thin = width == 1;
    // Column c of a point at pixel x: floor(x + shift); the pen covers
    // columns c - before .. c - before + width - 1.
    const double shift = thin ? 0.0 : (width % 2 == 0 ? -0.5 : 0.0);
    const int before = thin ? 0 : (width % 2 == 0 ? width / 2 - 1 : (width - 1) / 2);
    const auto column = [&](std::size_t k) { return std::floor(kx->coordToPixel(keyAt(k)) + shift); };
    const auto pixel = [&](std::size_t k, double raw) {
        return QPointF(kx->coordToPixel(keyAt(k)), vy->coordToPixel(drawnY(raw)));
    };

    const std::size_t from = first > 0 ? first - 1 : 0;
    const std::size_t to = last < n ? last + 1 : n;
    m_spans.clear();
    m_links.clear();
    m_line.clear();
    std::size_t polylineVertices = 0;
    // The path through each column's first and last point: the segments
    // between columns, and a column's own where its points run one way (the
    // chord stands for them).  A one-pixel pen draws it as one polyline.  A
    // wider pen's path is cut at every column drawn as a span (which covers
    // the cut and its joins), so the stroker never outlines one long
    // self-crossing path; the pieces end flat, inside their spans.
    QPen piecePen = pen();
    piecePen.setCapStyle(Qt::FlatCap);
    if (!thin)
        painter->setPen(piecePen);
    const auto flush = [&] {
        if (m_line.size() > 1)
            painter->drawPolyline(m_line.data(), int(m_line.size()));
        polylineVertices += m_line.size();
        m_line.clear();
    };
    std::size_t a = from;
    while (a < to) {
        const double c = column(a);
        const double edge = kx->pixelToCoord(c + 1.0 - shift);
        std::size_t b = lowerBound(a + 1, to, edge);
        while (b > a + 1 && column(b - 1) > c)
            --b;
        while (b < to && column(b) <= c)
            ++b;
        const double va = rawAt(a), vb = rawAt(b - 1);
        const MinMax m = range(a, b);
        // Points that turn inside the column: the span of their rows.
        const bool oneWay = m.lo == std::min(va, vb) && m.hi == std::max(va, vb);
        if (m.lo <= m.hi && !oneWay) {
            const double y0 = vy->coordToPixel(drawnY(m.lo)), y1 = vy->coordToPixel(drawnY(m.hi));
            const double lo = std::min(y0, y1), hi = std::max(y0, y1);
            // First and last row drawn.
            const double top = thin ? std::floor(lo + 0.5) : std::ceil(lo - 0.5);
            const double bottom = thin ? std::floor(hi) : std::floor(hi - 0.5);
            if (bottom >= top)
                m_spans.emplace_back(int(c) - before, int(top), width, int(bottom - top) + 1);
        }
        if (std::isnan(va))
            flush();
        else
            m_line.push_back(pixel(a, va));
        if (!thin && !oneWay)
            flush();
        if (b - a > 1) {
            if (std::isnan(vb))
                flush();
            else
                m_line.push_back(pixel(b - 1, vb));
        }
        a = b;
    }
    flush();
    fillSpans(painter);
    m_lastVertexCount = 2 * m_spans.size() + polylineVertices;
    m_lastUsedColumns = true;
}

void TimeSeriesGraph::fillSpans(QCPPainter *painter)
{
    if (m_spans.empty())
        return;
    const QBrush brush = pen().brush();
    const QColor color = brush.color();
    QPaintDevice *device = painter->device();
    QPaintEngine *engine = painter->paintEngine();
    const QTransform t = painter->deviceTransform();
    QImage *image = device && device->devType() == QInternal::Image ? static_cast<QImage *>(device) : nullptr;
    const bool direct =
        image && engine && engine->type() == QPaintEngine::Raster && image->isDetached() &&
        (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied ||
         image->format() == QImage::Format_ARGB32) &&
        brush.style() == Qt::SolidPattern && color.alpha() == 255 && painter->opacity() == 1.0 &&
        (painter->compositionMode() == QPainter::CompositionMode_SourceOver ||
         painter->compositionMode() == QPainter::CompositionMode_Source) &&
        t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
    if (!direct) {
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush);
        painter->drawRects(m_spans.data(), int(m_spans.size()));
        painter->restore();
        return;
    }
    // What the raster engine would fill: the spans within the clip and the
    // image, in device pixels.
    const QPoint offset(int(t.dx()), int(t.dy()));
    const QRect bounds = image->rect();
    QRegion clip;
    if (painter->hasClipping())
        clip = painter->clipRegion().translated(offset) & bounds;
    else
        clip = QRegion(bounds);
    const std::uint32_t argb = color.rgba(); // opaque: premultiplied alike
    uchar *bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    for (const QRect &area : clip) {
        for (const QRect &span : m_spans) {
            const QRect r = span.translated(offset) & area;
            if (r.isEmpty())
                continue;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                auto *row = reinterpret_cast<std::uint32_t *>(bits + qsizetype(y) * stride) + r.left();
                std::fill(row, row + r.width(), argb);
            }
        }
    }
}

} // namespace velmora
