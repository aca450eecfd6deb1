/*
 * Reads a series in runs, divides it by a normaliser and folds its lowest and highest values into
 * a range the caller has started. The base class builds all three from at() and read(); the array
 * and spline sources replace the steps they can do faster. Division goes through a table of
 * routines built once, fastest first, so the processor is checked a single time. Nothing here
 * checks indices against size(): callers keep from + count within it.
 */
#include "main/charts/series_values.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define VELMORA_DIVIDE_AVX 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {

namespace {

using DivideValues = void (*)(double *values, std::size_t count, double divisor);

void dividePlain(double *values, std::size_t count, double divisor)
{
    std::size_t k = 0;
#if defined(__SSE2__)
    // Two divisions a step: the same quotients, correctly rounded each.
    const __m128d d = _mm_set1_pd(divisor);
    for (; k + 2 <= count; k += 2)
        _mm_storeu_pd(values + k, _mm_div_pd(_mm_loadu_pd(values + k), d));
#endif
    // Takes the odd last value after the pairs, or the whole array where SSE2 is not compiled in.
    for (; k < count; ++k)
        values[k] = values[k] / divisor;
}

#if defined(VELMORA_DIVIDE_AVX)
// The target attribute lets this compile in a build without AVX flags, so it may run only once the
// processor is known to have AVX.
__attribute__((target("avx"))) void divideAvx(double *values, std::size_t count, double divisor)
{
    const __m256d d = _mm256_set1_pd(divisor);
    std::size_t k = 0;
    // For 15 values, this loop takes 8, the next takes 4 and the last divides 3 singly.
    for (; k + 8 <= count; k += 8) {
        const __m256d a = _mm256_div_pd(_mm256_loadu_pd(values + k), d);
        const __m256d b = _mm256_div_pd(_mm256_loadu_pd(values + k + 4), d);
        _mm256_storeu_pd(values + k, a);
        _mm256_storeu_pd(values + k + 4, b);
    }
    for (; k + 4 <= count; k += 4)
        _mm256_storeu_pd(values + k, _mm256_div_pd(_mm256_loadu_pd(values + k), d));
    for (; k < count; ++k)
        values[k] = values[k] / divisor;
}
#endif

// Order matters: front() is taken as the fastest. The plain routine is added unconditionally, so
// the list is never empty.
std::vector<DivideValues> divideWays()
{
    std::vector<DivideValues> ways;
#if defined(VELMORA_DIVIDE_AVX)
    if (__builtin_cpu_supports("avx"))
        ways.push_back(divideAvx);
#endif
    ways.push_back(dividePlain);
    return ways;
}

const std::vector<DivideValues> &availableDivides()
{
    static const std::vector<DivideValues> ways = divideWays();
    return ways;
}

} // namespace

void divideValues(double *values, std::size_t count, double divisor)
{
    static const DivideValues fastest = availableDivides().front();
    fastest(values, count, divisor);
}

std::size_t divideValuesWays() { return availableDivides().size(); }

void divideValues(std::size_t way, double *values, std::size_t count, double divisor)
{
    // at() throws std::out_of_range when way is not below divideValuesWays().
    availableDivides().at(way)(values, count, divisor);
}

void SeriesValues::read(std::size_t from, std::size_t count, double *out) const
{
    for (std::size_t k = 0; k < count; ++k)
        out[k] = at(from + k);
}

void SeriesValues::readDivided(std::size_t from, std::size_t count, double divisor, double *out) const
{
    read(from, count, out);
    divideValues(out, count, divisor);
}

// Comparisons with NaN are false, so a NaN leaves both bounds as they were; a count of 0 leaves m
// untouched.
void SeriesValues::extremes(std::size_t from, std::size_t count, SampleRange &m) const
{
    double run[512];
    while (count > 0) {
        const std::size_t len = std::min(count, std::size(run));
        read(from, len, run);
        for (std::size_t k = 0; k < len; ++k) {
            const double v = run[k];
            m.lo = v < m.lo ? v : m.lo;
            m.hi = v > m.hi ? v : m.hi;
        }
        from += len;
        count -= len;
    }
}

void ArrayValues::extremes(std::size_t from, std::size_t count, SampleRange &m) const
{
    for (const double *p = m_values->data() + from, *e = p + count; p != e; ++p) {
        m.lo = *p < m.lo ? *p : m.lo;
        m.hi = *p > m.hi ? *p : m.hi;
    }
}

void ArrayValues::read(std::size_t from, std::size_t count, double *out) const
{
    const double *p = m_values->data() + from;
    std::copy(p, p + count, out);
}

SplineSamples::SplineSamples(std::shared_ptr<const SplineResult> spline, bool derivative)
    : m_spline(std::move(spline)), m_derivative(derivative)
{
    // A sample adds a handful of products of the coefficients: with every
    // coefficient finite and below 1e300 none can come to inf - inf.
    if (!m_spline)
        return;
    // A NaN or infinite coefficient fails the comparison too, so it also counts as a possible gap.
    const auto tame = [](const std::vector<double> &c) {
        return std::all_of(c.begin(), c.end(), [](double v) { return std::abs(v) < 1e300; });
    };
    m_mayHoldGaps = !tame(m_spline->CoefA) || !tame(m_spline->CoefC);
}

// A null spline reports size 0, so no index is valid for it and the pointer is not tested here.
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
    // The entry count must be the sample count over the block size, rounded up: with blocks of
    // 400, 1001 samples need 3 entries. Otherwise null tells the caller to work the extremes out
    // itself.
    return blocks.size() == (m_spline->SplineCount + block - 1) / block && !blocks.empty() ? &blocks : nullptr;
}

void SplineSamples::read(std::size_t from, std::size_t count, double *out) const
{
    splineSamples(*m_spline, m_derivative, from, count, out);
}

void SplineSamples::readDivided(std::size_t from, std::size_t count, double divisor, double *out) const
{
    splineSamplesDivided(*m_spline, m_derivative, from, count, divisor, out);
}

// With 50 samples a piece, values 30 to 169 split into 30-49 read singly, pieces 2 and 3 (50-149)
// folded whole, then 150-169 read singly. Pieces are numbered from 1, hence the + 1 below.
void SplineSamples::extremes(std::size_t from, std::size_t count, SampleRange &m) const
{
    const std::size_t end = from + count;
    while (from < end) {
        const std::size_t k0 = from % kSplineSubPoints;
        if (k0 == 0 && end - from >= kSplineSubPoints) {
            // Whole pieces: folded as spline() folds them.
            const std::size_t first = from / kSplineSubPoints + 1;
            const std::size_t pieces = (end - from) / kSplineSubPoints;
            SampleRange v, d;
            splineExtremes(0, *m_spline, first, first + pieces, v, d);
            const SampleRange &r = m_derivative ? d : v;
            m.lo = std::min(m.lo, r.lo);
            m.hi = std::max(m.hi, r.hi);
            from += pieces * kSplineSubPoints;
            continue;
        }
        // Part of a piece.
        const std::size_t len = std::min(end - from, kSplineSubPoints - k0);
        // The qualified name calls the base version, which reads the samples; an unqualified call
        // would come back here with the same part and never end.
        SeriesValues::extremes(from, len, m);
        from += len;
    }
}

} // namespace velmora
