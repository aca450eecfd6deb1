#include "main/charts/portrait_points.h"

#include <algorithm>

namespace velmora {

void scaleValues(double *values, std::size_t count, double normaliser)
{
    if (normaliser == 1.0)
        return; // v / 1 is v
    if (normaliser == 0.0) {
        std::fill(values, values + count, 0.0);
        return;
    }
    for (std::size_t k = 0; k < count; ++k)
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
