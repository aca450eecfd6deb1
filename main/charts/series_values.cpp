#include "main/charts/series_values.h"

#include <algorithm>

namespace velmora {

void SeriesValues::read(std::size_t from, std::size_t count, double *out) const
{
    for (std::size_t k = 0; k < count; ++k)
        out[k] = at(from + k);
}

void ArrayValues::read(std::size_t from, std::size_t count, double *out) const
{
    const double *p = m_values->data() + from;
    std::copy(p, p + count, out);
}

double SplineSamples::at(std::size_t k) const
{
    return m_derivative ? splineDerivSample(*m_spline, k) : splineSample(*m_spline, k);
}

void SplineSamples::read(std::size_t from, std::size_t count, double *out) const
{
    splineSamples(*m_spline, m_derivative, from, count, out);
}

} // namespace velmora
