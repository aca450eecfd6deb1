#include "main/charts/time_series_graph.h"

#include "numeric/threads.h"

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace velmora {

namespace {
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr std::size_t kFanOut = 64; // blocks of a level per block of the next
constexpr std::size_t kOwnBlock = 64;
// Sources this long build their first level on several threads.
constexpr std::size_t kThreadedValues = std::size_t(1) << 21;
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
    m_gaps.clear();
    m_anyGap = false;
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

// A spline's extremes piece by piece (its samples are evaluated, not
// stored, so the ends of a column would otherwise evaluate up to a whole
// block of the source's level each).  Each piece is worked out the first
// time a column's end needs it (a piece's lo NaN until then), so the
// construction pays nothing for them and a redraw of the same view or a
// pan reads them; left out where they would take more memory than the
// levels are worth.
void TimeSeriesGraph::buildPieceLevel()
{
    if (!dynamic_cast<const SplineSamples *>(m_source.get()) || m_source->mayHoldGaps())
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
// (read a block at a time); every further level from the one below.  A
// source that may hold NaN values is read whole, to find which blocks do.
void TimeSeriesGraph::buildSourcePyramid()
{
    m_levels.clear();
    m_gaps.clear();
    m_anyGap = false;
    m_blockSize.clear();
    m_sourceLevel0 = nullptr;
    m_sourceLevelAt = 0;
    if (!m_source)
        return;
    const std::size_t n = m_source->size();
    const bool gapsPossible = m_source->mayHoldGaps();
    buildPieceLevel();
    const std::size_t b0 = std::max<std::size_t>(1, m_source->naturalBlock());
    const std::size_t blocks = (n + b0 - 1) / b0;
    m_sourceLevel0 = gapsPossible ? nullptr : m_source->blockExtremes();
    if (m_sourceLevel0 && m_sourceLevel0->size() != blocks)
        m_sourceLevel0 = nullptr;
    std::vector<MinMax> level0;
    std::vector<std::uint8_t> gaps0;
    if (!m_sourceLevel0) {
        level0.resize(blocks);
        gaps0.assign(gapsPossible ? blocks : 0, 0);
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
                    bool gap = false;
                    const std::size_t e = std::min(len, off + b0);
                    for (std::size_t k = off; k < e; ++k) {
                        const double v = buffer[k];
                        m.lo = v < m.lo ? v : m.lo; // NaN gaps are left out of the extremes
                        m.hi = v > m.hi ? v : m.hi;
                        gap |= v != v;
                    }
                    level0[(chunk + off) / b0] = m;
                    if (gapsPossible)
                        gaps0[(chunk + off) / b0] = gap;
                }
            }
        };
        // A long series on several threads: each takes a run of chunks.
        const std::size_t parts = n >= kThreadedValues ? std::min<std::size_t>(numericThreads(), chunks) : 1;
        std::atomic<bool> stop{false};
        runParts(parts, stop, [&](std::size_t t) { fold(chunks * t / parts, chunks * (t + 1) / parts); });
        m_anyGap = std::find(gaps0.begin(), gaps0.end(), std::uint8_t(1)) != gaps0.end();
    }
    m_sourceLevelAt = m_levels.size();
    m_levels.push_back(std::move(level0));
    m_blockSize.push_back(b0);
    if (m_anyGap) {
        // Read whole: no piece level before it (buildPieceLevel leaves it
        // out for such sources).
        m_gaps.assign(1, std::move(gaps0));
    }
    buildUpperLevels();
}

// Every level above the last one there, each block 64 of the one below.
void TimeSeriesGraph::buildUpperLevels()
{
    while (level(m_levels.size() - 1).size() > kFanOut) {
        const std::size_t l = m_levels.size() - 1;
        const std::vector<MinMax> &below = level(l);
        std::vector<MinMax> up((below.size() + kFanOut - 1) / kFanOut);
        std::vector<std::uint8_t> gaps(m_anyGap ? up.size() : 0, 0);
        for (std::size_t b = 0; b < up.size(); ++b) {
            MinMax m{inf, -inf};
            const std::size_t e = std::min(below.size(), (b + 1) * kFanOut);
            for (std::size_t c = b * kFanOut; c < e; ++c) {
                m.lo = std::min(m.lo, below[c].lo);
                m.hi = std::max(m.hi, below[c].hi);
                if (m_anyGap)
                    gaps[b] |= m_gaps[l][c];
            }
            up[b] = m;
        }
        m_blockSize.push_back(m_blockSize.back() * kFanOut);
        m_levels.push_back(std::move(up));
        if (m_anyGap)
            m_gaps.push_back(std::move(gaps));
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
        m_gaps.assign(m_blockSize.size(), {});
        m_validUpTo = 0;
    }
    if (m_validUpTo >= n && m_levels[0].size() == (n + kOwnBlock - 1) / kOwnBlock)
        return;
    const auto begin = data()->constBegin();
    std::size_t from = m_validUpTo;
    for (std::size_t l = 0; l < m_levels.size(); ++l) {
        const std::size_t size = m_blockSize[l];
        std::vector<MinMax> &level = m_levels[l];
        std::vector<std::uint8_t> &gaps = m_gaps[l];
        level.resize((n + size - 1) / size);
        gaps.resize(level.size());
        for (std::size_t b = from / size; b < level.size(); ++b) {
            MinMax m{inf, -inf};
            bool gap = false;
            if (l == 0) {
                const std::size_t e = std::min(n, (b + 1) * size);
                for (std::size_t k = b * size; k < e; ++k) {
                    const double v = (begin + qsizetype(k))->value;
                    m.lo = v < m.lo ? v : m.lo;
                    m.hi = v > m.hi ? v : m.hi;
                    gap |= v != v;
                }
            } else {
                const std::vector<MinMax> &below = m_levels[l - 1];
                const std::size_t e = std::min(below.size(), (b + 1) * kFanOut);
                for (std::size_t c = b * kFanOut; c < e; ++c) {
                    m.lo = std::min(m.lo, below[c].lo);
                    m.hi = std::max(m.hi, below[c].hi);
                    gap |= m_gaps[l - 1][c] != 0;
                }
            }
            level[b] = m;
            gaps[b] = gap;
        }
    }
    const std::vector<std::uint8_t> &top = m_gaps.back();
    m_anyGap = std::find(top.begin(), top.end(), std::uint8_t(1)) != top.end();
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

// First index in [a, b) whose value is NaN: whole blocks without one are
// passed over, the largest that start at a and end within b first.
std::size_t TimeSeriesGraph::nextGap(std::size_t a, std::size_t b) const
{
    if (!m_anyGap)
        return b;
    const std::size_t b0 = m_blockSize[0];
    while (a < b) {
        if (!m_gaps[0][a / b0]) {
            std::size_t next = (a / b0 + 1) * b0;
            for (std::size_t l = 1; l < m_blockSize.size(); ++l) {
                const std::size_t size = m_blockSize[l];
                if (a % size != 0 || m_gaps[l][a / size])
                    break;
                next = a + size;
            }
            a = std::min(b, next);
            continue;
        }
        for (const std::size_t e = std::min(b, (a / b0 + 1) * b0); a < e; ++a)
            if (std::isnan(rawAt(a)))
                return a;
    }
    return b;
}

// First index in [a, b) whose value is not NaN: blocks without a value
// (lo > hi) are passed over.
std::size_t TimeSeriesGraph::nextValue(std::size_t a, std::size_t b) const
{
    if (!m_anyGap)
        return a;
    const std::size_t b0 = m_blockSize[0];
    while (a < b) {
        const MinMax &m0 = level(0)[a / b0];
        if (!(m0.lo <= m0.hi)) {
            std::size_t next = (a / b0 + 1) * b0;
            for (std::size_t l = 1; l < m_blockSize.size(); ++l) {
                const std::size_t size = m_blockSize[l];
                const MinMax &m = level(l)[a / size];
                if (a % size != 0 || m.lo <= m.hi)
                    break;
                next = a + size;
            }
            a = std::min(b, next);
            continue;
        }
        for (const std::size_t e = std::min(b, (a / b0 + 1) * b0); a < e; ++a)
            if (!std::isnan(rawAt(a)))
                return a;
    }
    return b;
}

// --- drawing ---------------------------------------------------------------------

namespace {
// Pixel coordinates are held within this far of the plot, so that the rule
// works in whole numbers however far a zoomed view leaves a point.
constexpr double kFar = 1e9;
double held(double v) { return v < -kFar ? -kFar : v > kFar ? kFar : v; } // NaN stays NaN
} // namespace

// The rule's coordinates of a point: the plot's pixels, half a pixel on for
// even pen widths; and the pixels it draws into, the clip grown by more
// than the pen reaches.
struct TimeSeriesGraph::Rule {
    QCPAxis *kx = nullptr;
    QCPAxis *vy = nullptr;
    int width = 1;
    double offset = 0.0;
    Window window{};
    double x(double key) const { return held(kx->coordToPixel(key)) + offset; }
    double y(double drawn) const { return held(vy->coordToPixel(drawn)) + offset; }
};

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
    if (!dense && !m_drawEveryPoint) {
        if (m_source) {
            drawPolyline(painter, first, last);
        } else {
            m_lastVertexCount = last > first ? last - first : 0;
            QCPGraph::draw(painter);
        }
        return;
    }
    Rule rule;
    rule.kx = kx;
    rule.vy = vy;
    rule.width = std::max(1, qRound(pen().widthF()));
    rule.offset = rule.width % 2 == 0 ? 0.5 : 0.0;
    const double reach = rule.width + 2;
    rule.window = Window{double(rect.left()) - reach, double(rect.top()) - reach, double(rect.right()) + reach,
                         double(rect.bottom()) + reach};
    m_runs.clear();
    if (m_drawEveryPoint || kx->rangeReversed())
        drawEverySegment(rule);
    else
        drawColumns(rule);
    fillRuns(painter, rule.width);
}

// Values in place with few points in the view: QPainter's polyline through
// the points of [first, last) and their neighbours outside the view, broken
// at gaps (NaN values).
void TimeSeriesGraph::drawPolyline(QCPPainter *painter, std::size_t first, std::size_t last)
{
    QCPAxis *kx = keyAxis();
    QCPAxis *vy = valueAxis();
    painter->setPen(pen());
    painter->setBrush(Qt::NoBrush);
    applyDefaultAntialiasingHint(painter);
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

void TimeSeriesGraph::addRun(int x, int top, int bottom)
{
    if (!m_runs.empty()) {
        Run &r = m_runs.back();
        if (r.x == x && top <= r.bottom + 1 && bottom >= r.top - 1) {
            r.top = std::min(r.top, top);
            r.bottom = std::max(r.bottom, bottom);
            return;
        }
    }
    m_runs.push_back(Run{x, top, bottom});
}

void TimeSeriesGraph::addPixel(std::int64_t x, std::int64_t y) { addRun(int(x), int(y), int(y)); }

void TimeSeriesGraph::segmentRuns(double ax, double ay, double bx, double by, const Window &w)
{
    const auto inside = [&w](double i, double j) { return i >= w.x0 && i <= w.x1 && j >= w.y0 && j <= w.y1; };
    const double sx = std::floor(ax), sy = std::floor(ay), ex = std::floor(bx), ey = std::floor(by);
    if (inside(sx, sy))
        addPixel(std::int64_t(sx), std::int64_t(sy));
    if (inside(ex, ey) && (ex != sx || ey != sy))
        addPixel(std::int64_t(ex), std::int64_t(ey));
    const double dx = bx - ax, dy = by - ay;
    const double xlo = std::min(ax, bx), xhi = std::max(ax, bx);
    const double ylo = std::min(ay, by), yhi = std::max(ay, by);
    if (std::abs(dx) >= std::abs(dy)) {
        // At every column centre between the ends, the row the segment
        // crosses there.
        if (dx == 0.0 || std::floor(yhi) < w.y0 || std::floor(ylo) > w.y1)
            return;
        const double i0 = std::max(std::ceil(xlo - 0.5), w.x0), i1 = std::min(std::floor(xhi - 0.5), w.x1);
        const double slope = dy / dx;
        for (double i = i0; i <= i1; ++i) {
            const double j = std::floor(std::clamp(ay + (i + 0.5 - ax) * slope, ylo, yhi));
            if (j >= w.y0 && j <= w.y1)
                addPixel(std::int64_t(i), std::int64_t(j));
        }
    } else {
        // At every row centre, the column.
        if (std::floor(xhi) < w.x0 || std::floor(xlo) > w.x1)
            return;
        const double j0 = std::max(std::ceil(ylo - 0.5), w.y0), j1 = std::min(std::floor(yhi - 0.5), w.y1);
        const double slope = dx / dy;
        for (double j = j0; j <= j1; ++j) {
            const double i = std::floor(std::clamp(ax + (j + 0.5 - ay) * slope, xlo, xhi));
            if (i >= w.x0 && i <= w.x1)
                addPixel(std::int64_t(i), std::int64_t(j));
        }
    }
}

// Every point and every segment by the rule, one after another (the
// picture the columns must give, drawn without them).
void TimeSeriesGraph::drawEverySegment(const Rule &rule)
{
    const Window &w = rule.window;
    const std::size_t n = pointCount();
    bool joined = false; // the point before is drawn (not a gap)
    double px = 0, py = 0;
    std::size_t drawn = 0;
    std::vector<double> run(m_source ? 4096 : 0);
    for (std::size_t k0 = 0; k0 < n; k0 += 4096) {
        const std::size_t len = std::min<std::size_t>(4096, n - k0);
        if (m_source)
            m_source->read(k0, len, run.data());
        for (std::size_t k = k0; k < k0 + len; ++k) {
            const double raw = m_source ? run[k - k0] : rawAt(k);
            if (std::isnan(raw)) {
                joined = false;
                continue;
            }
            const double x = rule.x(keyAt(k)), y = rule.y(drawnY(raw));
            if (joined) {
                segmentRuns(px, py, x, y, w);
            } else {
                const double i = std::floor(x), j = std::floor(y);
                if (i >= w.x0 && i <= w.x1 && j >= w.y0 && j <= w.y1)
                    addPixel(std::int64_t(i), std::int64_t(j));
            }
            px = x;
            py = y;
            joined = true;
            ++drawn;
        }
    }
    m_lastVertexCount = drawn;
}

// Column by column over the points that can reach the window: from the last
// point left of it to the first right of it.  A column's points make one
// span from the row of their lowest value to that of their highest (one per
// run between gaps); the segment from a column's last point to the next
// column's first is drawn by the rule.
void TimeSeriesGraph::drawColumns(const Rule &rule)
{
    updatePyramid();
    const Window &w = rule.window;
    QCPAxis *kx = rule.kx;
    const std::size_t n = pointCount();
    const auto px = [&](std::size_t k) { return rule.x(keyAt(k)); };
    const auto py = [&](double raw) { return rule.y(drawnY(raw)); };

    std::size_t from = std::min(n - 1, lowerBound(0, n, kx->pixelToCoord(w.x0 - rule.offset)));
    while (from > 0 && !(px(from) < w.x0))
        --from;
    std::size_t to = std::min(n - 1, lowerBound(from, n, kx->pixelToCoord(w.x1 + 1.0 - rule.offset)));
    while (to + 1 < n && !(px(to) > w.x1))
        ++to;
    const std::size_t end = to + 1;

    // The span of the points [p, q) in column c (no NaN among them).
    const auto span = [&](std::size_t p, std::size_t q, int c) {
        const MinMax m = range(p, q);
        if (!(m.lo <= m.hi))
            return;
        const double y0 = py(m.lo), y1 = py(m.hi);
        const double top = std::max(std::floor(std::min(y0, y1)), w.y0);
        const double bottom = std::min(std::floor(std::max(y0, y1)), w.y1);
        if (top <= bottom)
            addRun(c, int(top), int(bottom));
    };
    std::size_t a = from;
    while (a < end) {
        const double c = std::floor(px(a));
        const double edge = kx->pixelToCoord(c + 1.0 - rule.offset);
        std::size_t b = lowerBound(a + 1, end, edge);
        while (b > a + 1 && std::floor(px(b - 1)) > c)
            --b;
        while (b < end && std::floor(px(b)) <= c)
            ++b;
        if (c >= w.x0 && c <= w.x1) {
            if (!m_anyGap || nextGap(a, b) == b) {
                span(a, b, int(c));
            } else {
                for (std::size_t p = nextValue(a, b); p < b;) {
                    const std::size_t q = nextGap(p, b);
                    span(p, q, int(c));
                    p = nextValue(q, b);
                }
            }
        }
        if (b < end) {
            const double va = rawAt(b - 1), vb = rawAt(b);
            if (!std::isnan(va) && !std::isnan(vb))
                segmentRuns(px(b - 1), py(va), px(b), py(vb), w);
        }
        a = b;
    }
    m_lastVertexCount = 2 * m_runs.size();
    m_lastUsedColumns = true;
}

namespace {

// The rectangles, moved by `shift` and cut to `within`, in an opaque colour
// (premultiplied alike) straight into 32-bit pixels.
void writeRects(uchar *bits, qsizetype stride, const std::vector<QRect> &rects, QPoint shift, const QRect &within,
                std::uint32_t argb)
{
    for (const QRect &rect : rects) {
        const QRect r = rect.translated(shift) & within;
        if (r.isEmpty())
            continue;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto *row = reinterpret_cast<std::uint32_t *>(bits + qsizetype(y) * stride) + r.left();
            std::fill(row, row + r.width(), argb);
        }
    }
}

} // namespace

// The rectangles of a wide pen written into an image of their own, which
// the painter then draws in one go, where fillRect would give the same
// pixels (the caller checks the colour and the painter): without the raster
// engine's cost for each pixel row of each of the overlapping rectangles (a
// dense series' columns are a pen wide, one pixel apart, and up to the plot
// high).  False for a pen of one pixel (the engine fills those faster than
// the image is cleared and drawn), for a composition other than SourceOver
// (the image's clear pixels would show), or where the rectangles cover too
// little of their bounds to gain.
bool TimeSeriesGraph::fillRunsOnCanvas(QCPPainter *painter, std::uint32_t argb, int width)
{
    if (width < 2 || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    QRect bounds;
    qint64 rows = 0;
    for (const QRect &r : m_rects) {
        bounds |= r;
        rows += r.height();
    }
    if (painter->hasClipping())
        bounds &= painter->clipBoundingRect().toAlignedRect();
    if (bounds.isEmpty())
        return true; // nothing shows
    // Filling a row of a rectangle costs about as much as clearing and
    // drawing a few dozen of the image's pixels.
    const qint64 area = qint64(bounds.width()) * bounds.height();
    if (rows * 32 < area || area > (qint64(1) << 24))
        return false;
    // One image for every graph a thread paints, kept from one paint to the
    // next so that its pages stay mapped.
    static thread_local QImage canvas;
    if (canvas.width() < bounds.width() || canvas.height() < bounds.height())
        canvas = QImage(std::max(canvas.width(), bounds.width()), std::max(canvas.height(), bounds.height()),
                        QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return false;
    uchar *bits = canvas.bits();
    const qsizetype stride = canvas.bytesPerLine();
    for (int y = 0; y < bounds.height(); ++y)
        std::fill_n(reinterpret_cast<std::uint32_t *>(bits + qsizetype(y) * stride), bounds.width(), 0u);
    const QRect drawn(QPoint(0, 0), bounds.size());
    writeRects(bits, stride, m_rects, -bounds.topLeft(), drawn, argb);
    painter->drawImage(bounds.topLeft(), canvas, drawn);
    return true;
}

void TimeSeriesGraph::fillRuns(QCPPainter *painter, int width)
{
    m_rects.clear();
    if (m_runs.empty())
        return;
    // Runs side by side with the same rows become one rectangle.
    const int back = width / 2;
    for (std::size_t k = 0; k < m_runs.size();) {
        const Run &r = m_runs[k];
        std::size_t e = k + 1;
        while (e < m_runs.size() && m_runs[e].x == m_runs[e - 1].x + 1 && m_runs[e].top == r.top &&
               m_runs[e].bottom == r.bottom)
            ++e;
        m_rects.emplace_back(r.x - back, r.top - back, int(e - k) - 1 + width, r.bottom - r.top + width);
        k = e;
    }
    const QBrush brush = pen().brush();
    const QColor color = brush.color();
    const QTransform t = painter->deviceTransform();
    // Where writing the colour's pixels gives what fillRect gives: an opaque
    // solid colour, painted whole, moved by whole pixels at most.
    const bool plain = brush.style() == Qt::SolidPattern && color.alpha() == 255 && painter->opacity() == 1.0 &&
                       (painter->compositionMode() == QPainter::CompositionMode_SourceOver ||
                        painter->compositionMode() == QPainter::CompositionMode_Source) &&
                       t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
                       t.dy() == std::floor(t.dy());
    const std::uint32_t argb = color.rgba(); // opaque: premultiplied alike
    QPaintDevice *device = painter->device();
    QPaintEngine *engine = painter->paintEngine();
    QImage *image = device && device->devType() == QInternal::Image ? static_cast<QImage *>(device) : nullptr;
    const bool direct =
        plain && image && engine && engine->type() == QPaintEngine::Raster && image->isDetached() &&
        (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied ||
         image->format() == QImage::Format_ARGB32);
    if (direct) {
        // What the raster engine would fill: the rectangles within the clip
        // and the image, in device pixels.
        const QPoint offset(int(t.dx()), int(t.dy()));
        const QRect bounds = image->rect();
        QRegion clip;
        if (painter->hasClipping())
            clip = painter->clipRegion().translated(offset) & bounds;
        else
            clip = QRegion(bounds);
        uchar *bits = image->bits(); // detached: no copy
        for (const QRect &area : clip)
            writeRects(bits, image->bytesPerLine(), m_rects, offset, area, argb);
        return;
    }
    if (plain && fillRunsOnCanvas(painter, argb, width))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawRects(m_rects.data(), int(m_rects.size()));
    painter->restore();
}

} // namespace velmora
