#include "main/charts/portrait_points.h"

#include <algorithm>
#include <vector>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define VELMORA_RANGES_AVX 1
#elif defined(__SSE2__)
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
    divideValues(values, count, normaliser);
}

namespace {

// Values [from, from + count) of `source` scaled by the page's rule, read
// and divided in one pass where the source can.
void readScaled(const SeriesValues &source, std::size_t from, std::size_t count, double normaliser, double *out)
{
    if (normaliser == 1.0) {
        source.read(from, count, out);
    } else if (normaliser == 0.0) {
        std::fill(out, out + count, 0.0);
    } else {
        source.readDivided(from, count, normaliser, out);
    }
}

} // namespace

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
    readScaled(*m_x, from, count, m_xNorm, xs);
    readScaled(*m_y, from, count, m_yNorm, ys);
}

namespace {

using FoldRanges = bool (*)(const double *xs, const double *ys, std::size_t count, SampleRange &x, SampleRange &y);

bool foldRangesPlain(const double *xs, const double *ys, std::size_t count, SampleRange &rx, SampleRange &ry)
{
    bool nan = false;
    for (std::size_t k = 0; k < count; ++k) {
        const double x = xs[k], y = ys[k];
        if (x != x || y != y) {
            nan = true;
            continue;
        }
        rx.lo = x < rx.lo ? x : rx.lo;
        rx.hi = x > rx.hi ? x : rx.hi;
        ry.lo = y < ry.lo ? y : ry.lo;
        ry.hi = y > ry.hi ? y : ry.hi;
    }
    return nan;
}

// The ranges x and y of the points before `tail`, folded by lanes, and the
// points from `tail` on, one by one, into rx and ry.  The only different
// numbers that compare equal are the two zeros, and which of them the
// point-by-point loop keeps depends on the order it meets them in: an
// extreme of zero is worked out again that way.
bool finishTail(const double *xs, const double *ys, std::size_t count, std::size_t tail, SampleRange x, SampleRange y,
                bool nan, SampleRange &rx, SampleRange &ry)
{
    nan = foldRangesPlain(xs + tail, ys + tail, count - tail, x, y) || nan;
    if (x.lo == 0.0 || x.hi == 0.0 || y.lo == 0.0 || y.hi == 0.0)
        return foldRangesPlain(xs, ys, count, rx, ry);
    rx = x;
    ry = y;
    return nan;
}

// The same from the lanes' extremes (width x lows, x highs, y lows, y
// highs) folded into the ranges.
bool finishRanges(const double *xs, const double *ys, std::size_t count, std::size_t tail, SampleRange &rx,
                  SampleRange &ry, const double *lanes, std::size_t width, bool nan)
{
    SampleRange x = rx, y = ry;
    for (std::size_t j = 0; j < width; ++j) {
        x.lo = lanes[j] < x.lo ? lanes[j] : x.lo;
        x.hi = lanes[width + j] > x.hi ? lanes[width + j] : x.hi;
        y.lo = lanes[2 * width + j] < y.lo ? lanes[2 * width + j] : y.lo;
        y.hi = lanes[3 * width + j] > y.hi ? lanes[3 * width + j] : y.hi;
    }
    return finishTail(xs, ys, count, tail, x, y, nan, rx, ry);
}

#if defined(__SSE2__)
// minpd(a, b) is a < b ? a : b and maxpd(a, b) is a > b ? a : b: a NaN
// point first leaves the extreme.  A coordinate whose partner is NaN is
// made NaN itself (all bits set), so that the point is left out of both.
bool foldRangesSse2(const double *xs, const double *ys, std::size_t count, SampleRange &rx, SampleRange &ry)
{
    __m128d xlo = _mm_set1_pd(rx.lo), xhi = _mm_set1_pd(rx.hi);
    __m128d ylo = _mm_set1_pd(ry.lo), yhi = _mm_set1_pd(ry.hi);
    __m128d nan = _mm_setzero_pd();
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
        const __m128d x = _mm_loadu_pd(xs + k), y = _mm_loadu_pd(ys + k);
        const __m128d xn = _mm_cmpunord_pd(x, x), yn = _mm_cmpunord_pd(y, y);
        const __m128d xx = _mm_or_pd(x, yn), yy = _mm_or_pd(y, xn);
        nan = _mm_or_pd(nan, _mm_or_pd(xn, yn));
        xlo = _mm_min_pd(xx, xlo);
        xhi = _mm_max_pd(xx, xhi);
        ylo = _mm_min_pd(yy, ylo);
        yhi = _mm_max_pd(yy, yhi);
    }
    alignas(16) double lanes[8];
    _mm_store_pd(lanes, xlo);
    _mm_store_pd(lanes + 2, xhi);
    _mm_store_pd(lanes + 4, ylo);
    _mm_store_pd(lanes + 6, yhi);
    return finishRanges(xs, ys, count, k, rx, ry, lanes, 2, _mm_movemask_pd(nan) != 0);
}
#endif

#if defined(VELMORA_RANGES_AVX)
// Four points a step, two sets of extremes so that consecutive steps do not
// wait on each other.
__attribute__((target("avx"))) bool foldRangesAvx(const double *xs, const double *ys, std::size_t count,
                                                  SampleRange &rx, SampleRange &ry)
{
    __m256d xlo = _mm256_set1_pd(rx.lo), xhi = _mm256_set1_pd(rx.hi);
    __m256d ylo = _mm256_set1_pd(ry.lo), yhi = _mm256_set1_pd(ry.hi);
    __m256d xlo2 = xlo, xhi2 = xhi, ylo2 = ylo, yhi2 = yhi;
    __m256d nan = _mm256_setzero_pd();
    std::size_t k = 0;
#define VELMORA_RANGES_STEP(k, xl, xh, yl, yh)                                                                         \
    do {                                                                                                               \
        const __m256d x = _mm256_loadu_pd(xs + (k)), y = _mm256_loadu_pd(ys + (k));                                    \
        const __m256d xn = _mm256_cmp_pd(x, x, _CMP_UNORD_Q), yn = _mm256_cmp_pd(y, y, _CMP_UNORD_Q);                  \
        const __m256d xx = _mm256_or_pd(x, yn), yy = _mm256_or_pd(y, xn);                                              \
        nan = _mm256_or_pd(nan, _mm256_or_pd(xn, yn));                                                                 \
        xl = _mm256_min_pd(xx, xl);                                                                                    \
        xh = _mm256_max_pd(xx, xh);                                                                                    \
        yl = _mm256_min_pd(yy, yl);                                                                                    \
        yh = _mm256_max_pd(yy, yh);                                                                                    \
    } while (false)
    for (; k + 8 <= count; k += 8) {
        VELMORA_RANGES_STEP(k, xlo, xhi, ylo, yhi);
        VELMORA_RANGES_STEP(k + 4, xlo2, xhi2, ylo2, yhi2);
    }
    for (; k + 4 <= count; k += 4)
        VELMORA_RANGES_STEP(k, xlo, xhi, ylo, yhi);
#undef VELMORA_RANGES_STEP
    // The lanes folded in registers, then the last points one by one.
    const auto low = [](__m256d a, __m256d b) __attribute__((target("avx")))
    {
        const __m256d m = _mm256_min_pd(a, b);
        const __m128d h = _mm_min_pd(_mm256_castpd256_pd128(m), _mm256_extractf128_pd(m, 1));
        return _mm_cvtsd_f64(_mm_min_pd(h, _mm_unpackhi_pd(h, h)));
    };
    const auto high = [](__m256d a, __m256d b) __attribute__((target("avx")))
    {
        const __m256d m = _mm256_max_pd(a, b);
        const __m128d h = _mm_max_pd(_mm256_castpd256_pd128(m), _mm256_extractf128_pd(m, 1));
        return _mm_cvtsd_f64(_mm_max_pd(h, _mm_unpackhi_pd(h, h)));
    };
    const SampleRange x{low(xlo, xlo2), high(xhi, xhi2)}, y{low(ylo, ylo2), high(yhi, yhi2)};
    return finishTail(xs, ys, count, k, x, y, _mm256_movemask_pd(nan) != 0, rx, ry);
}
#endif

std::vector<FoldRanges> foldRangesWays()
{
    std::vector<FoldRanges> ways;
#if defined(VELMORA_RANGES_AVX)
    if (__builtin_cpu_supports("avx"))
        ways.push_back(foldRangesAvx);
#endif
#if defined(__SSE2__)
    ways.push_back(foldRangesSse2);
#endif
    ways.push_back(foldRangesPlain);
    return ways;
}

const std::vector<FoldRanges> &availableFoldRanges()
{
    static const std::vector<FoldRanges> ways = foldRangesWays();
    return ways;
}

} // namespace

bool foldPointRanges(const double *xs, const double *ys, std::size_t count, SampleRange &x, SampleRange &y)
{
    static const FoldRanges fastest = availableFoldRanges().front();
    return fastest(xs, ys, count, x, y);
}

std::size_t foldPointRangesWays() { return availableFoldRanges().size(); }

bool foldPointRanges(std::size_t way, const double *xs, const double *ys, std::size_t count, SampleRange &x,
                     SampleRange &y)
{
    return availableFoldRanges().at(way)(xs, ys, count, x, y);
}

} // namespace velmora
