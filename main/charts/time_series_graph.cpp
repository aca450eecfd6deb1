#include "main/charts/time_series_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {
constexpr double inf = std::numeric_limits<double>::infinity();
}

TimeSeriesGraph::TimeSeriesGraph(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis) {}

void TimeSeriesGraph::dataChangedFrom(std::size_t index) { m_validUpTo = std::min(m_validUpTo, index); }

void TimeSeriesGraph::updatePyramid()
{
    const std::size_t n = std::size_t(data()->size());
    if (m_validUpTo >= n && m_blocks0.size() == ((n + 63) >> shift0))
        return;
    const auto begin = data()->constBegin();
    const std::size_t from0 = m_validUpTo >> shift0;
    m_blocks0.resize((n + (std::size_t(1) << shift0) - 1) >> shift0);
    for (std::size_t b = from0; b < m_blocks0.size(); ++b) {
        MinMax m{inf, -inf};
        const std::size_t e = std::min(n, (b + 1) << shift0);
        for (std::size_t k = b << shift0; k < e; ++k) {
            const double v = (begin + qsizetype(k))->value;
            m.lo = v < m.lo ? v : m.lo; // NaN gaps are left out of the extremes
            m.hi = v > m.hi ? v : m.hi;
        }
        m_blocks0[b] = m;
    }
    const std::size_t per = std::size_t(1) << (shift1 - shift0);
    const std::size_t from1 = m_validUpTo >> shift1;
    m_blocks1.resize((m_blocks0.size() + per - 1) / per);
    for (std::size_t b = from1; b < m_blocks1.size(); ++b) {
        MinMax m{inf, -inf};
        const std::size_t e = std::min(m_blocks0.size(), (b + 1) * per);
        for (std::size_t c = b * per; c < e; ++c) {
            m.lo = std::min(m.lo, m_blocks0[c].lo);
            m.hi = std::max(m.hi, m_blocks0[c].hi);
        }
        m_blocks1[b] = m;
    }
    m_validUpTo = n;
}

// First index in [lo, hi) whose key is >= key (hi if none).  Guesses from
// the keys at both ends, then gallops: the columns of a view are searched
// in order, each a short way from the last.
std::size_t TimeSeriesGraph::lowerBound(std::size_t lo, std::size_t hi, double key) const
{
    const auto begin = data()->constBegin();
    auto keyAt = [&](std::size_t k) { return (begin + qsizetype(k))->key; };
    if (lo >= hi || !(key > keyAt(lo)))
        return lo;
    const double k0 = keyAt(lo), k1 = keyAt(hi - 1);
    if (key > k1)
        return hi;
    std::size_t g = lo + std::size_t((key - k0) / (k1 - k0) * double(hi - 1 - lo));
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

TimeSeriesGraph::MinMax TimeSeriesGraph::range(std::size_t a, std::size_t b) const
{
    const auto begin = data()->constBegin();
    MinMax m{inf, -inf};
    auto point = [&](std::size_t k) {
        const double v = (begin + qsizetype(k))->value;
        m.lo = v < m.lo ? v : m.lo;
        m.hi = v > m.hi ? v : m.hi;
    };
    auto block = [&](const MinMax &x) {
        m.lo = std::min(m.lo, x.lo);
        m.hi = std::max(m.hi, x.hi);
    };
    constexpr std::size_t s0 = std::size_t(1) << shift0, s1 = std::size_t(1) << shift1;
    while (a < b && (a & (s0 - 1)))
        point(a++);
    while (a + s0 <= b && (a & (s1 - 1))) {
        block(m_blocks0[a >> shift0]);
        a += s0;
    }
    while (a + s1 <= b) {
        block(m_blocks1[a >> shift1]);
        a += s1;
    }
    while (a + s0 <= b) {
        block(m_blocks0[a >> shift0]);
        a += s0;
    }
    while (a < b)
        point(a++);
    return m;
}

void TimeSeriesGraph::draw(QCPPainter *painter)
{
    m_lastUsedColumns = false;
    m_lastVertexCount = 0;
    QCPAxis *kx = keyAxis();
    QCPAxis *vy = valueAxis();
    const auto container = data();
    if (!kx || !vy || container->isEmpty() || lineStyle() != lsLine || kx->orientation() != Qt::Horizontal) {
        QCPGraph::draw(painter);
        return;
    }
    const QCPRange kr = kx->range();
    const auto begin = container->constBegin();
    const std::size_t first = std::size_t(container->findBegin(kr.lower, false) - begin);
    const std::size_t last = std::size_t(container->findEnd(kr.upper, false) - begin); // one past
    const QRect rect = clipRect();
    const std::size_t columns = std::size_t(std::max(1, rect.width()));
    if (last <= first || last - first < pointsPerColumn * columns) {
        m_lastVertexCount = last > first ? last - first : 0;
        QCPGraph::draw(painter);
        return;
    }
    updatePyramid();

    // Column c covers the keys of pixels [left + c, left + c + 1).
    m_line.clear();
    m_line.reserve(4 * columns + 4);
    auto pixel = [&](std::size_t k) {
        const auto it = begin + qsizetype(k);
        return QPointF(kx->coordToPixel(it->key), vy->coordToPixel(it->value));
    };
    if (first > 0)
        m_line.push_back(pixel(first - 1));
    const int left = rect.left();
    std::size_t a = first;
    for (std::size_t c = 0; c < columns && a < last; ++c) {
        const double edge = kx->pixelToCoord(left + int(c) + 1);
        const std::size_t b = c + 1 == columns ? last : lowerBound(a, last, edge);
        if (b == a)
            continue;
        const double x = left + double(c) + 0.5;
        const MinMax m = range(a, b);
        m_line.push_back(pixel(a));
        if (b - a > 2 && m.lo <= m.hi) {
            m_line.emplace_back(x, vy->coordToPixel(m.lo));
            m_line.emplace_back(x, vy->coordToPixel(m.hi));
        }
        if (b - a > 1)
            m_line.push_back(pixel(b - 1));
        a = b;
    }
    if (last < std::size_t(container->size()))
        m_line.push_back(pixel(last));

    painter->setPen(pen());
    painter->setBrush(Qt::NoBrush);
    applyDefaultAntialiasingHint(painter);
    painter->drawPolyline(m_line.data(), int(m_line.size()));
    m_lastVertexCount = m_line.size();
    m_lastUsedColumns = true;
}

} // namespace velmora
