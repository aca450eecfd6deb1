#include "main/charts/portrait_points.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {

void scaleValues(double *values, std::size_t count, double normaliser)
{
    if (normaliser == 1.0)
        return; // v / 1 is v
    if (normaliser == 0.0) {
        std::fill(values, values + count, 0.0);
        return;
    }
    std::size_t k = 0;
#if defined(__SSE2__)
    // Two divisions a step: the same quotients, correctly rounded each.
    const __m128d d = _mm_set1_pd(normaliser);
    for (; k + 2 <= count; k += 2)
        _mm_storeu_pd(values + k, _mm_div_pd(_mm_loadu_pd(values + k), d));
#endif
    for (; k < count; ++k)
        values[k] = values[k] / normaliser;
}

ScaledPoints::ScaledPoints(std::shared_ptr<const SeriesValues> x, double xNormaliser,
                           std::shared_ptr<const SeriesValues> y, double yNormaliser, std::size_t count)
    : m_x(std::move(x)), m_y(std::move(y)), m_xNorm(xNormaliser), m_yNorm(yNormaliser)
{
    m_count = m_x && m_y ? std::min({count, m_x->size(), m_y->size()}) : 0;
}

ScaledPoints::ScaledPoints(std::shared_ptr<const std::vector<double>> xs, std::shared_ptr<const std::vector<double>> ys,
                           std::size_t count)
    : ScaledPoints(xs ? std::make_shared<const ArrayValues>(std::move(xs)) : nullptr, 1.0,
                   ys ? std::make_shared<const ArrayValues>(std::move(ys)) : nullptr, 1.0, count)
{
}

void ScaledPoints::read(std::size_t from, std::size_t count, double *xs, double *ys) const
{
    m_x->read(from, count, xs);
    scaleValues(xs, count, m_xNorm);
    m_y->read(from, count, ys);
    scaleValues(ys, count, m_yNorm);
}

} // namespace velmora
