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

const std::vector<SampleRange> *SplineSamples::blockExtremes() const
{
    if (!m_spline)
        return nullptr;
    const std::vector<SampleRange> &blocks = m_derivative ? m_spline->DerivBlocks : m_spline->ValueBlocks;
    const std::size_t block = naturalBlock();
    return blocks.size() == (m_spline->SplineCount + block - 1) / block && !blocks.empty() ? &blocks : nullptr;
}

void SplineSamples::read(std::size_t from, std::size_t count, double *out) const
{
    splineSamples(*m_spline, m_derivative, from, count, out);
}

} // namespace velmora
