#include "numeric/spline.h"

#include "kvt/kvt.h"
#include "numeric/huge_pages.h"
#include "numeric/threads.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <mutex>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

namespace velmora {

void System_3D(const TArray &a, TArray &b, const TArray &c, TArray &d)
{
    const std::size_t len = a.size(); // n + 1
    d.resize(len);
    if (len < 3) // no row
        return;
    const std::size_t n = len - 1;
    for (std::size_t i = 2; i <= n - 1; ++i) {
        b[i] = b[i] - (c[i - 1] * a[i]) / b[i - 1];
        d[i] = d[i] - (d[i - 1] * a[i]) / b[i - 1];
    }
    d[n - 1] = d[n - 1] / b[n - 1];
    for (std::size_t i = n - 1; i-- > 1;)
        d[i] = (d[i] - d[i + 1] * c[i]) / b[i];
}

namespace {

// The nodes are evenly spaced: the signed step from node i back to node
// i - 1 is -1 everywhere, so row j (1 .. N-2) of the system
//   a C_{j-1} + b C_j + c C_{j+1} = d,  C_0 = C_{N-1} = 0 (natural ends)
// has the same a = h / 3, b = 2 h * 2 / 3 and c = h / 3 in every row.
constexpr double kStep = -1.0;
constexpr double kRowA = kStep / 3, kRowC = kStep / 3, kRowB = (kStep + kStep) * 2 / 3;

// The eliminated diagonal of the sweep depends on the row alone, not on the
// values: diag[1] = b, diag[i] = b - (c a) / diag[i - 1].  It settles on one
// number after a few rows; from the row where it repeats on, every row has
// that number.  `rows` holds rows 0 .. settled (row 0 unused).
struct SweepDiagonal {
    std::vector<double> rows;
    bool settles = false;

    SweepDiagonal()
    {
        rows.push_back(0.0);
        rows.push_back(kRowB);
        for (int i = 2; i < 4096; ++i) {
            const double di = kRowB - (kRowC * kRowA) / rows.back();
            if (di == rows.back() && std::signbit(di) == std::signbit(rows.back())) {
                settles = true;
                return;
            }
            rows.push_back(di);
        }
    }
    double at(std::size_t i) const { return i < rows.size() ? rows[i] : rows.back(); }
};

const SweepDiagonal &sweepDiagonal()
{
    static const SweepDiagonal diagonal;
    return diagonal;
}

} // namespace

void SetSystem3D(const TArray &Values, SplineResult &result)
{
    const std::size_t n = Values.size();
    if (n < 2)
        return;
    const TArray &y = Values;
    const double h = kStep;
    const double a = kRowA, c = kRowC;
    // The values at the nodes (node 0 too: piece 1's CoefB reads it); the
    // sweep's right-hand side, then its solution, in CoefC.  The diagonal is
    // the same for every column (SweepDiagonal), so no array beyond these.
    // Huge pages advised before the first touch of a long column's arrays.
    result.CoefA.reserve(n);
    result.CoefC.reserve(n);
    adviseHugePages(result.CoefA.data(), n * sizeof(double));
    adviseHugePages(result.CoefC.data(), n * sizeof(double));
    result.CoefA.assign(y.begin(), y.end());
    TArray &C = result.CoefC;
    C.assign(n, 0.0);
    TArray &rhs = C;
    for (std::size_t j = 1; j + 1 < n; ++j)
        rhs[j] = (y[j + 1] - y[j]) / h + (y[j - 1] - y[j]) / h;
    C[n - 1] = 0.0;
    if (n < 3)
        return;
    const SweepDiagonal &diagonal = sweepDiagonal();
    TArray unsettled; // the diagonal row by row, were it never to settle
    if (!diagonal.settles) {
        unsettled.assign(n, 0.0);
        unsettled[1] = kRowB;
        for (std::size_t i = 2; i + 1 < n; ++i)
            unsettled[i] = kRowB - (c * a) / unsettled[i - 1];
    }
    const auto diag = [&](std::size_t i) { return diagonal.settles ? diagonal.at(i) : unsettled[i]; };
    // The sweep carries the row before in registers: each step waits on the
    // last one's division, not on memory as well.
    const std::size_t last = n - 2; // the last row
    double rhsBefore = rhs[1];
    for (std::size_t i = 2; i <= last; ++i) {
        const double ri = rhs[i] - (rhsBefore * a) / diag(i - 1);
        rhs[i] = ri;
        rhsBefore = ri;
    }
    double after = rhs[last] / diag(last);
    rhs[last] = after;
    for (std::size_t i = last; i-- > 1;) {
        const double ci = (rhs[i] - after * c) / diag(i);
        rhs[i] = ci;
        after = ci;
    }
}

double F3(const SplineResult &coefs, std::size_t i, double u)
{
    const double t = u - double(i);
    return ((coefs.CoefD(i) * (t * t * t) + coefs.CoefC[i] * (t * t)) + coefs.CoefB(i) * t) + coefs.CoefA[i];
}

double F3p(const SplineResult &coefs, std::size_t i, double u)
{
    const double t = u - double(i);
    return ((3 * coefs.CoefD(i)) * (t * t) + (2 * coefs.CoefC[i]) * t) + coefs.CoefB(i);
}

namespace {

// u = k * 0.02 + (i - 1) for sub-point k = 1 .. 50 of piece i, product and
// sum in extended precision and rounded once to double, so that u is exactly
// the node i at k = 50 and the last sample of a piece is its node's value.
// Where long double is not the 64-bit-mantissa format, a fused multiply-add
// gives the same single rounding.
//
// The offset t = u - i of a sample from its node depends on i only through
// the binade of i - 1: i - 1 is a whole multiple of every unit the sum is
// rounded to (and an even one, so ties go the same way), so the rounding
// takes the same amount off k * 0.02 throughout the binade, and u - i is
// then exact.  The fifty offsets of every binade up to 2^52 (and of piece 1)
// are worked out once by the rule itself, with their squares t * t and
// cubes (t * t) * t; the samples read them from there.
//
// Each row holds three entries past the fiftieth (zeros), so that four
// offsets read from any sub-point on stay within the row; what is worked
// out from the extra ones is never stored.
inline constexpr std::size_t kOffsetRow = kSplineSubPoints + 3;

struct Offsets {
    alignas(32) double t[kOffsetRow];
    alignas(32) double t2[kOffsetRow];
    alignas(32) double t3[kOffsetRow];

    void fill(const double *offsets)
    {
        for (std::size_t k = 0; k < kSplineSubPoints; ++k) {
            t[k] = offsets[k];
            t2[k] = t[k] * t[k];
            t3[k] = t2[k] * t[k];
        }
        for (std::size_t k = kSplineSubPoints; k < kOffsetRow; ++k)
            t[k] = t2[k] = t3[k] = 0.0;
    }
};

struct SampleSteps {
    static constexpr int kRows = 53; // binades 0 .. 51 of i - 1, row 52 for i = 1
    static constexpr std::size_t kTabled = std::size_t(1) << 52;
#if LDBL_MANT_DIG == 64
    std::array<long double, kSplineSubPoints + 1> step{};
#endif
    std::array<Offsets, kRows> rows{};

    SampleSteps()
    {
#if LDBL_MANT_DIG == 64
        for (std::size_t k = 1; k <= kSplineSubPoints; ++k)
            step[k] = static_cast<long double>(k) * static_cast<long double>(0.02);
#endif
        for (int row = 0; row < kRows; ++row) {
            const std::size_t i = row == kRows - 1 ? 1 : (std::size_t(1) << row) + 1;
            double t[kSplineSubPoints];
            for (std::size_t k = 1; k <= kSplineSubPoints; ++k)
                t[k - 1] = at(k, i) - double(i);
            rows[std::size_t(row)].fill(t);
        }
    }
#if LDBL_MANT_DIG == 64
    double at(std::size_t k, std::size_t i) const
    {
        return static_cast<double>(step[k] + static_cast<long double>(i - 1));
    }
#else
    double at(std::size_t k, std::size_t i) const { return std::fma(double(k), 0.02, double(i - 1)); }
#endif
    // The offsets of the fifty samples of piece i (sub-point k at [k - 1]);
    // pieces past the table have theirs worked out into `spare`.
    const Offsets &piece(std::size_t i, Offsets &spare) const
    {
        const std::size_t m = i - 1;
        if (m == 0)
            return rows[kRows - 1];
        if (m < kTabled)
            return rows[std::size_t(std::bit_width(m) - 1)];
        double t[kSplineSubPoints];
        for (std::size_t k = 1; k <= kSplineSubPoints; ++k)
            t[k - 1] = at(k, i) - double(i);
        spare.fill(t);
        return spare;
    }
};

const SampleSteps &sampleSteps()
{
    static const SampleSteps steps;
    return steps;
}

// Sample s lies on piece s / 50 + 1 at sub-point s % 50 + 1.
inline double sampleT(std::size_t s, std::size_t &piece)
{
    const SampleSteps &steps = sampleSteps();
    piece = s / kSplineSubPoints + 1;
    const std::size_t k0 = s % kSplineSubPoints;
    const std::size_t m = piece - 1;
    if (m - 1 < SampleSteps::kTabled - 1) // 1 <= m < 2^52
        return steps.rows[std::size_t(std::bit_width(m) - 1)].t[k0];
    if (m == 0)
        return steps.rows[SampleSteps::kRows - 1].t[k0];
    return steps.at(k0 + 1, piece) - double(piece);
}

} // namespace

double splineSample(const SplineResult &c, std::size_t s)
{
    std::size_t i;
    const double t = sampleT(s, i);
    const double t2 = t * t;
    return ((c.CoefD(i) * (t2 * t) + c.CoefC[i] * t2) + c.CoefB(i) * t) + c.CoefA[i];
}

double splineDerivSample(const SplineResult &c, std::size_t s)
{
    std::size_t i;
    const double t = sampleT(s, i);
    const double t2 = t * t;
    return ((3 * c.CoefD(i)) * t2 + (2 * c.CoefC[i]) * t) + c.CoefB(i);
}

namespace {

// The samples of one piece at sub-points [k0, k0 + len): the same
// operations, in the same order, as splineSample and splineDerivSample (t2
// and t3 are the products they form), so the same numbers.
inline void pieceValues(const Offsets &o, std::size_t k0, std::size_t len, double A, double B, double C, double D,
                        double *__restrict out)
{
    const double *__restrict t = o.t + k0;
    const double *__restrict t2 = o.t2 + k0;
    const double *__restrict t3 = o.t3 + k0;
    for (std::size_t k = 0; k < len; ++k)
        out[k] = ((D * t3[k] + C * t2[k]) + B * t[k]) + A;
}

inline void pieceDerivs(const Offsets &o, std::size_t k0, std::size_t len, double B, double C, double D,
                        double *__restrict out)
{
    const double *__restrict t = o.t + k0;
    const double *__restrict t2 = o.t2 + k0;
    const double B2 = 2 * C, B3 = 3 * D;
    for (std::size_t k = 0; k < len; ++k)
        out[k] = (B3 * t2[k] + B2 * t[k]) + B;
}

// Whole pieces, the length known to the compiler: two samples a step.
inline void wholePieceValues(const Offsets &o, double A, double B, double C, double D, double *__restrict out)
{
    for (std::size_t k = 0; k < kSplineSubPoints; ++k)
        out[k] = ((D * o.t3[k] + C * o.t2[k]) + B * o.t[k]) + A;
}

inline void wholePieceDerivs(const Offsets &o, double B, double C, double D, double *__restrict out)
{
    const double B2 = 2 * C, B3 = 3 * D;
    for (std::size_t k = 0; k < kSplineSubPoints; ++k)
        out[k] = (B3 * o.t2[k] + B2 * o.t[k]) + B;
}

// The extremes of the values and derivatives of pieces [first, last), the
// samples computed by the same operations as splineSample and
// splineDerivSample: only the comparisons run several at a time.  A NaN
// never replaces an extreme (a comparison with it is false), as in a
// chart's own levels.
using FoldPieces = void (*)(const SplineResult &r, std::size_t first, std::size_t last, SampleRange &v, SampleRange &d);

void foldPiecesPlain(const SplineResult &r, std::size_t first, std::size_t last, SampleRange &v, SampleRange &d)
{
    const SampleSteps &steps = sampleSteps();
    Offsets spare;
    v = d = {HUGE_VAL, -HUGE_VAL};
    for (std::size_t i = first; i < last; ++i) {
        const Offsets &o = steps.piece(i, spare);
        const double A = r.CoefA[i], B = r.CoefB(i), C = r.CoefC[i], D = r.CoefD(i);
        const double B2 = 2 * C, B3 = 3 * D;
        for (std::size_t k = 0; k < kSplineSubPoints; ++k) {
            const double x = ((D * o.t3[k] + C * o.t2[k]) + B * o.t[k]) + A;
            const double y = (B3 * o.t2[k] + B2 * o.t[k]) + B;
            v.lo = x < v.lo ? x : v.lo;
            v.hi = x > v.hi ? x : v.hi;
            d.lo = y < d.lo ? y : d.lo;
            d.hi = y > d.hi ? y : d.hi;
        }
    }
}

#if defined(__SSE2__)
// minpd(a, b) is a < b ? a : b and maxpd(a, b) is a > b ? a : b: with the
// sample first, a NaN sample leaves the extreme.
void foldPiecesSse2(const SplineResult &r, std::size_t first, std::size_t last, SampleRange &v, SampleRange &d)
{
    const SampleSteps &steps = sampleSteps();
    Offsets spare;
    // Two sets of extremes, so that consecutive steps do not wait on each
    // other.
    __m128d vlo = _mm_set1_pd(HUGE_VAL), dlo = vlo, vlo2 = vlo, dlo2 = vlo;
    __m128d vhi = _mm_set1_pd(-HUGE_VAL), dhi = vhi, vhi2 = vhi, dhi2 = vhi;
    for (std::size_t i = first; i < last; ++i) {
        const Offsets &o = steps.piece(i, spare);
        const __m128d a = _mm_set1_pd(r.CoefA[i]), b = _mm_set1_pd(r.CoefB(i));
        const __m128d c = _mm_set1_pd(r.CoefC[i]), dd = _mm_set1_pd(r.CoefD(i));
        const __m128d b2 = _mm_set1_pd(2 * r.CoefC[i]), b3 = _mm_set1_pd(3 * r.CoefD(i));
        const auto step = [&](std::size_t k, __m128d &lo, __m128d &hi, __m128d &dl, __m128d &dh) {
            const __m128d t = _mm_load_pd(o.t + k), t2 = _mm_load_pd(o.t2 + k), t3 = _mm_load_pd(o.t3 + k);
            const __m128d x =
                _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(dd, t3), _mm_mul_pd(c, t2)), _mm_mul_pd(b, t)), a);
            const __m128d y = _mm_add_pd(_mm_add_pd(_mm_mul_pd(b3, t2), _mm_mul_pd(b2, t)), b);
            lo = _mm_min_pd(x, lo);
            hi = _mm_max_pd(x, hi);
            dl = _mm_min_pd(y, dl);
            dh = _mm_max_pd(y, dh);
        };
        static_assert(kSplineSubPoints % 4 == 2);
        std::size_t k = 0;
        for (; k + 4 <= kSplineSubPoints; k += 4) {
            step(k, vlo, vhi, dlo, dhi);
            step(k + 2, vlo2, vhi2, dlo2, dhi2);
        }
        step(k, vlo, vhi, dlo, dhi);
    }
    const auto fold = [](__m128d lo, __m128d hi) {
        const __m128d l = _mm_min_pd(lo, _mm_unpackhi_pd(lo, lo));
        const __m128d h = _mm_max_pd(hi, _mm_unpackhi_pd(hi, hi));
        return SampleRange{_mm_cvtsd_f64(l), _mm_cvtsd_f64(h)};
    };
    v = fold(_mm_min_pd(vlo, vlo2), _mm_max_pd(vhi, vhi2));
    d = fold(_mm_min_pd(dlo, dlo2), _mm_max_pd(dhi, dhi2));
}
#endif

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VELMORA_SPLINE_AVX 1
// Four samples a step where the processor has AVX (the same IEEE products
// and sums, one rounding each, never fused).  The last step of a piece
// sees samples 46 .. 49, two of them a second time: seeing a sample twice
// does not change an extreme.
__attribute__((target("avx"))) void foldPiecesAvx(const SplineResult &r, std::size_t first, std::size_t last,
                                                  SampleRange &v, SampleRange &d)
{
    const SampleSteps &steps = sampleSteps();
    Offsets spare;
    __m256d vlo = _mm256_set1_pd(HUGE_VAL), dlo = vlo, vlo2 = vlo, dlo2 = vlo;
    __m256d vhi = _mm256_set1_pd(-HUGE_VAL), dhi = vhi, vhi2 = vhi, dhi2 = vhi;
    for (std::size_t i = first; i < last; ++i) {
        const Offsets &o = steps.piece(i, spare);
        const __m256d a = _mm256_set1_pd(r.CoefA[i]), b = _mm256_set1_pd(r.CoefB(i));
        const __m256d c = _mm256_set1_pd(r.CoefC[i]), dd = _mm256_set1_pd(r.CoefD(i));
        const __m256d b2 = _mm256_set1_pd(2 * r.CoefC[i]), b3 = _mm256_set1_pd(3 * r.CoefD(i));
#define VELMORA_AVX_STEP(k, lo, hi, dl, dh)                                                                            \
    do {                                                                                                               \
        const __m256d t = _mm256_loadu_pd(o.t + (k)), t2 = _mm256_loadu_pd(o.t2 + (k));                                \
        const __m256d t3 = _mm256_loadu_pd(o.t3 + (k));                                                                \
        const __m256d x = _mm256_add_pd(                                                                               \
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dd, t3), _mm256_mul_pd(c, t2)), _mm256_mul_pd(b, t)), a);        \
        const __m256d y = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(b3, t2), _mm256_mul_pd(b2, t)), b);                \
        lo = _mm256_min_pd(x, lo);                                                                                     \
        hi = _mm256_max_pd(x, hi);                                                                                     \
        dl = _mm256_min_pd(y, dl);                                                                                     \
        dh = _mm256_max_pd(y, dh);                                                                                     \
    } while (false)
        static_assert(kSplineSubPoints % 8 == 2);
        for (std::size_t k = 0; k + 8 <= kSplineSubPoints; k += 8) { // 0 .. 47
            VELMORA_AVX_STEP(k, vlo, vhi, dlo, dhi);
            VELMORA_AVX_STEP(k + 4, vlo2, vhi2, dlo2, dhi2);
        }
        VELMORA_AVX_STEP(kSplineSubPoints - 4, vlo, vhi, dlo, dhi); // 46 .. 49
#undef VELMORA_AVX_STEP
    }
    const auto fold = [](__m256d lo, __m256d hi) __attribute__((target("avx")))
    {
        alignas(32) double l[4], h[4];
        _mm256_store_pd(l, lo);
        _mm256_store_pd(h, hi);
        SampleRange out{l[0], h[0]};
        for (int j = 1; j < 4; ++j) {
            out.lo = std::min(out.lo, l[j]);
            out.hi = std::max(out.hi, h[j]);
        }
        return out;
    };
    v = fold(_mm256_min_pd(vlo, vlo2), _mm256_max_pd(vhi, vhi2));
    d = fold(_mm256_min_pd(dlo, dlo2), _mm256_max_pd(dhi, dhi2));
}
#endif

// Every way this build and processor can fold pieces, the fastest first.
std::vector<FoldPieces> foldWays()
{
    std::vector<FoldPieces> ways;
#if defined(VELMORA_SPLINE_AVX)
    if (__builtin_cpu_supports("avx"))
        ways.push_back(foldPiecesAvx);
#endif
#if defined(__SSE2__)
    ways.push_back(foldPiecesSse2);
#endif
    ways.push_back(foldPiecesPlain);
    return ways;
}

const std::vector<FoldPieces> &availableFolds()
{
    static const std::vector<FoldPieces> ways = foldWays();
    return ways;
}

// The largest magnitude among samples, as Maxa finds it: a NaN never
// replaces it, 0 when nothing is larger.
double largestSampleMagnitude(const double *p, std::size_t n)
{
    double m0 = 0.0, m1 = 0.0;
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const double a0 = std::fabs(p[i]), a1 = std::fabs(p[i + 1]);
        m0 = a0 > m0 ? a0 : m0;
        m1 = a1 > m1 ? a1 : m1;
    }
    for (; i < n; ++i) {
        const double a = std::fabs(p[i]);
        m0 = a > m0 ? a : m0;
    }
    return m1 > m0 ? m1 : m0;
}

// The largest magnitude among blocks' extremes, as Maxa finds it among the
// samples themselves: |x| is x or -x, so it is the largest of the highs and
// the negated lows (0 when nothing is larger).
double largestMagnitude(const std::vector<SampleRange> &blocks)
{
    double m = 0.0;
    for (const SampleRange &r : blocks) {
        m = r.hi > m ? r.hi : m;
        m = -r.lo > m ? -r.lo : m;
    }
    return m;
}

} // namespace

namespace {

// Samples [from, from + count) of the values (or the derivatives) into out,
// each divided by *divisor when there is one: x / divisor, rounded once.
using SampleRuns = void (*)(const SplineResult &c, bool derivative, std::size_t from, std::size_t count,
                            const double *divisor, double *out);

void samplesPlain(const SplineResult &c, bool derivative, std::size_t from, std::size_t count, const double *divisor,
                  double *out)
{
    const SampleSteps &steps = sampleSteps();
    Offsets spare;
    std::size_t s = from;
    const std::size_t end = from + count;
    while (s < end) {
        const std::size_t i = s / kSplineSubPoints + 1;
        const std::size_t k0 = s % kSplineSubPoints;
        const std::size_t len = std::min(end - s, kSplineSubPoints - k0);
        const Offsets &o = steps.piece(i, spare);
        const double A = c.CoefA[i], B = c.CoefB(i), C = c.CoefC[i], D = c.CoefD(i);
        if (len == kSplineSubPoints) {
            if (derivative)
                wholePieceDerivs(o, B, C, D, out);
            else
                wholePieceValues(o, A, B, C, D, out);
        } else if (derivative) {
            pieceDerivs(o, k0, len, B, C, D, out);
        } else {
            pieceValues(o, k0, len, A, B, C, D, out);
        }
        if (divisor) {
            const double n = *divisor;
            for (std::size_t k = 0; k < len; ++k)
                out[k] = out[k] / n;
        }
        out += len;
        s += len;
    }
}

#if defined(VELMORA_SPLINE_AVX)
// Four samples a step where the processor has AVX: the same IEEE products,
// sums and quotients, each rounded once.  The target has no fused
// multiply-add, so the compiler cannot contract a product and a sum.  A
// piece's last step past its end works out samples it does not store.
template <bool Derivative, bool Divide>
__attribute__((target("avx"))) void samplesAvxOf(const SplineResult &c, std::size_t from, std::size_t count,
                                                 double divisor, double *out)
{
    const SampleSteps &steps = sampleSteps();
    Offsets spare;
    const __m256d n = _mm256_set1_pd(divisor);
    std::size_t s = from;
    const std::size_t end = from + count;
    while (s < end) {
        const std::size_t i = s / kSplineSubPoints + 1;
        const std::size_t k0 = s % kSplineSubPoints;
        const std::size_t len = std::min(end - s, kSplineSubPoints - k0);
        const Offsets &o = steps.piece(i, spare);
        const double *t1 = o.t + k0, *t2 = o.t2 + k0, *t3 = o.t3 + k0;
        const double B = c.CoefB(i), C = c.CoefC[i], D = c.CoefD(i);
        // Values: ((D t^3 + C t^2) + B t) + A; derivatives: (3D t^2 + 2C t) + B.
        const __m256d p3 = _mm256_set1_pd(Derivative ? 3 * D : D), p2 = _mm256_set1_pd(Derivative ? 2 * C : C);
        const __m256d p1 = _mm256_set1_pd(B), p0 = _mm256_set1_pd(Derivative ? 0.0 : c.CoefA[i]);
        std::size_t k = 0;
#define VELMORA_AVX_SAMPLES(k, x)                                                                                      \
    do {                                                                                                               \
        const __m256d tt = _mm256_loadu_pd(t1 + (k)), tt2 = _mm256_loadu_pd(t2 + (k));                                 \
        if constexpr (Derivative) {                                                                                    \
            x = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(p3, tt2), _mm256_mul_pd(p2, tt)), p1);                       \
        } else {                                                                                                       \
            const __m256d tt3 = _mm256_loadu_pd(t3 + (k));                                                             \
            x = _mm256_add_pd(                                                                                         \
                _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(p3, tt3), _mm256_mul_pd(p2, tt2)), _mm256_mul_pd(p1, tt)),   \
                p0);                                                                                                   \
        }                                                                                                              \
        if constexpr (Divide)                                                                                          \
            x = _mm256_div_pd(x, n);                                                                                   \
    } while (false)
        for (; k + 4 <= len; k += 4) {
            __m256d x;
            VELMORA_AVX_SAMPLES(k, x);
            _mm256_storeu_pd(out + k, x);
        }
        if (k < len) {
            __m256d x;
            VELMORA_AVX_SAMPLES(k, x);
            alignas(32) double rest[4];
            _mm256_store_pd(rest, x);
            for (std::size_t j = 0; k + j < len; ++j)
                out[k + j] = rest[j];
        }
#undef VELMORA_AVX_SAMPLES
        out += len;
        s += len;
    }
}

void samplesAvx(const SplineResult &c, bool derivative, std::size_t from, std::size_t count, const double *divisor,
                double *out)
{
    if (derivative) {
        if (divisor)
            samplesAvxOf<true, true>(c, from, count, *divisor, out);
        else
            samplesAvxOf<true, false>(c, from, count, 1.0, out);
    } else if (divisor) {
        samplesAvxOf<false, true>(c, from, count, *divisor, out);
    } else {
        samplesAvxOf<false, false>(c, from, count, 1.0, out);
    }
}
#endif

// Every way this build and processor can work out runs of samples, the
// fastest first.
std::vector<SampleRuns> sampleWays()
{
    std::vector<SampleRuns> ways;
#if defined(VELMORA_SPLINE_AVX)
    if (__builtin_cpu_supports("avx"))
        ways.push_back(samplesAvx);
#endif
    ways.push_back(samplesPlain);
    return ways;
}

const std::vector<SampleRuns> &availableSampleWays()
{
    static const std::vector<SampleRuns> ways = sampleWays();
    return ways;
}

SampleRuns fastestSampleRuns()
{
    static const SampleRuns runs = availableSampleWays().front();
    return runs;
}

} // namespace

void splineSamples(const SplineResult &c, bool derivative, std::size_t from, std::size_t count, double *out)
{
    fastestSampleRuns()(c, derivative, from, count, nullptr, out);
}

void splineSamplesDivided(const SplineResult &c, bool derivative, std::size_t from, std::size_t count, double divisor,
                          double *out)
{
    fastestSampleRuns()(c, derivative, from, count, &divisor, out);
}

std::size_t splineSampleWays() { return availableSampleWays().size(); }

void splineSamplesWay(std::size_t way, const SplineResult &c, bool derivative, std::size_t from, std::size_t count,
                      const double *divisor, double *out)
{
    availableSampleWays().at(way)(c, derivative, from, count, divisor, out);
}

std::size_t splineExtremesWays() { return availableFolds().size(); }

void splineExtremes(std::size_t way, const SplineResult &coefs, std::size_t first, std::size_t last,
                    SampleRange &values, SampleRange &derivs)
{
    availableFolds().at(way)(coefs, first, last, values, derivs);
}

namespace {

std::mutex g_threadingMutex;
SplineThreading g_threading;
thread_local unsigned t_lastParts = 1;

constexpr std::size_t kReportEvery = std::size_t(1) << 16;

// Works `job(first, last)` over the pieces [1, n) in chunks of `chunk`
// pieces taken in turn by `parts` threads, this one among them.  Progress
// is reported on this thread only, with the same numbers in the same order
// as one thread going through the pieces reports them: `reportPiece(i)` for
// every i that is a whole multiple of the report step, once the pieces
// before it are worked out.  A report that throws ends the job (the other
// threads stop at their next chunk) and goes on.
template <class Job, class ReportPiece>
void overPieces(std::size_t n, std::size_t chunk, std::size_t parts, ReportPiece &&reportPiece, Job &&job)
{
    const std::size_t pieces = n - 1;
    const std::size_t chunks = (pieces + chunk - 1) / chunk;
    std::atomic<std::size_t> next{0}, finished{0};
    std::atomic<bool> stop{false};
    std::size_t nextReport = kReportEvery; // the next piece to report
    const auto reportUpTo = [&](std::size_t done) {
        for (; nextReport < n && nextReport <= done; nextReport += kReportEvery)
            reportPiece(nextReport);
    };
    runParts(parts, stop, [&](std::size_t t) {
        for (;;) {
            if (stop.load(std::memory_order_relaxed))
                return;
            const std::size_t c = next.fetch_add(1, std::memory_order_relaxed);
            if (c >= chunks)
                return;
            const std::size_t first = 1 + c * chunk;
            const std::size_t last = std::min(n, first + chunk);
            job(t, first, last);
            finished.fetch_add(last - first, std::memory_order_relaxed);
            if (t == 0)
                reportUpTo(finished.load(std::memory_order_relaxed));
        }
    });
    reportUpTo(n);
}

// Into how many parts a spline of n values is worked out.
std::size_t splineParts(std::size_t n, const SplineThreading &how, std::size_t chunk)
{
    if (n < 2 || n - 1 < how.minimumPieces)
        return 1;
    const std::size_t chunks = (n - 1 + chunk - 1) / chunk;
    return std::min<std::size_t>(numericThreads(how.threads), chunks);
}

} // namespace

SplineThreading splineThreading()
{
    const std::lock_guard lock(g_threadingMutex);
    return g_threading;
}

void setSplineThreading(const SplineThreading &threading)
{
    const std::lock_guard lock(g_threadingMutex);
    g_threading = threading;
}

unsigned lastSplineParts() { return t_lastParts; }

SplineResult spline(const TArray &Values, bool storeSamples, const SmoothingProgress &progress)
{
    SplineResult result;
    const std::size_t n = Values.size();
    // The coefficients count as the first tenth of the work, the samples as
    // the rest; the report comes every 64 Ki pieces.
    const SplineThreading how = splineThreading();
    t_lastParts = 1;
    const std::uint64_t total = std::uint64_t(n) * 10;
    const auto report = [&](std::uint64_t done) {
        if (progress && !progress(done, total))
            throw SmoothingCancelled();
    };
    if (n < 2) {
        result.SplineMax = 0.0;
        result.SplineDerivMax = 0.0;
        return result;
    }
    report(0);
    SetSystem3D(Values, result);
    result.SplineCount = kSplineSubPoints * (n - 1);
    report(n);
    const auto reportPiece = [&](std::size_t i) {
        if (i % kReportEvery == 0)
            report(n + std::uint64_t(i) * 9);
    };
    if (!storeSamples) {
        // One pass: the extremes of every block of pieces, values and
        // derivatives, and from them the largest magnitudes.
        const std::size_t pieces = n - 1;
        const std::size_t blocks = (pieces + kSplineBlockPieces - 1) / kSplineBlockPieces;
        result.ValueBlocks.resize(blocks);
        result.DerivBlocks.resize(blocks);
        const FoldPieces fold = availableFolds().front();
        // Every block on its own: on several threads the blocks are the
        // same numbers.
        const std::size_t chunk = std::max<std::size_t>(how.chunkPieces / kSplineBlockPieces, 1) * kSplineBlockPieces;
        const std::size_t parts = splineParts(n, how, chunk);
        if (parts > 1) {
            t_lastParts = unsigned(parts);
            overPieces(n, chunk, parts, reportPiece, [&](std::size_t, std::size_t first, std::size_t last) {
                for (std::size_t blk = (first - 1) / kSplineBlockPieces; first < last; ++blk) {
                    const std::size_t end = std::min(last, first + kSplineBlockPieces);
                    fold(result, first, end, result.ValueBlocks[blk], result.DerivBlocks[blk]);
                    first = end;
                }
            });
            result.SplineMax = largestMagnitude(result.ValueBlocks);
            result.SplineDerivMax = largestMagnitude(result.DerivBlocks);
            return result;
        }
        for (std::size_t blk = 0; blk < blocks; ++blk) {
            const std::size_t first = blk * kSplineBlockPieces + 1;
            const std::size_t last = std::min(n, first + kSplineBlockPieces);
            for (std::size_t i = first; i < last; ++i)
                reportPiece(i);
            fold(result, first, last, result.ValueBlocks[blk], result.DerivBlocks[blk]);
        }
        result.SplineMax = largestMagnitude(result.ValueBlocks);
        result.SplineDerivMax = largestMagnitude(result.DerivBlocks);
        return result;
    }
    TArray &values = result.SplineValues;
    TArray &derivs = result.SplineDerivs;
    // Sized once, huge pages advised before the first touch.
    values.reserve(result.SplineCount);
    derivs.reserve(result.SplineCount);
    adviseHugePages(values.data(), result.SplineCount * sizeof(double));
    adviseHugePages(derivs.data(), result.SplineCount * sizeof(double));
    values.resize(result.SplineCount);
    derivs.resize(result.SplineCount);
    // The samples of pieces [first, last) into their own place.
    const SampleRuns runs = fastestSampleRuns();
    const auto storePieces = [&](std::size_t first, std::size_t last) {
        const std::size_t from = (first - 1) * kSplineSubPoints, count = (last - first) * kSplineSubPoints;
        runs(result, false, from, count, nullptr, values.data() + from);
        runs(result, true, from, count, nullptr, derivs.data() + from);
    };
    const std::size_t chunk = std::max<std::size_t>(how.chunkPieces, 1);
    const std::size_t parts = splineParts(n, how, chunk);
    if (parts > 1) {
        // Each chunk's samples into their own place; the largest magnitudes
        // of the chunks are those of all the samples (a maximum does not
        // depend on the order it is found in).
        t_lastParts = unsigned(parts);
        std::vector<double> largestValue(parts, 0.0), largestDeriv(parts, 0.0);
        overPieces(n, chunk, parts, reportPiece, [&](std::size_t t, std::size_t first, std::size_t last) {
            storePieces(first, last);
            const std::size_t from = (first - 1) * kSplineSubPoints, count = (last - first) * kSplineSubPoints;
            largestValue[t] = std::max(largestValue[t], largestSampleMagnitude(values.data() + from, count));
            largestDeriv[t] = std::max(largestDeriv[t], largestSampleMagnitude(derivs.data() + from, count));
        });
        result.SplineMax = *std::max_element(largestValue.begin(), largestValue.end());
        result.SplineDerivMax = *std::max_element(largestDeriv.begin(), largestDeriv.end());
        return result;
    }
    // Progress comes between runs of pieces, where one thread reports it.
    for (std::size_t i = 1; i < n;) {
        reportPiece(i);
        const std::size_t end = std::min(n, (i / kReportEvery + 1) * kReportEvery);
        storePieces(i, end);
        i = end;
    }
    result.SplineMax = kvt::Maxa(result.SplineValues, result.SplineCount);
    result.SplineDerivMax = kvt::Maxa(result.SplineDerivs, result.SplineCount);
    return result;
}

} // namespace velmora
