#include "numeric/spline.h"

#include "kvt/kvt.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velmora {

namespace {

// The sample arrays of a long column run to tens of megabytes, written once;
// backing them with huge pages saves most of the page faults of the first
// write.  Only a hint: where it is refused nothing changes.
void adviseHugePages(void *data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    if (bytes < 2 * kHuge)
        return;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace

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

void SetSystem3D(const TArray &Values, SplineResult &result)
{
    const std::size_t n = Values.size();
    if (n < 2)
        return;
    const TArray &y = Values;
    TArray &A = result.CoefA, &B = result.CoefB, &C = result.CoefC, &D = result.CoefD;
    A.assign(n, 0.0);
    B.assign(n, 0.0);
    C.assign(n, 0.0);
    D.assign(n, 0.0);
    // The nodes are evenly spaced: the signed step from node i back to node
    // i - 1 is -1 everywhere, so row j (1 .. N-2) of the system
    //   a C_{j-1} + b C_j + c C_{j+1} = d,  C_0 = C_{N-1} = 0 (natural ends)
    // has the same a = h / 3, b = 2 h * 2 / 3 and c = h / 3 in every row.  The
    // sweep is System_3D's, step for step, with its diagonal kept in D and
    // its right-hand side (then the solution) in C: no arrays beyond the
    // coefficients.
    const double h = -1.0;
    const double a = h / 3, c = h / 3, b0 = (h + h) * 2 / 3;
    TArray &diag = D, &rhs = C;
    for (std::size_t j = 1; j + 1 < n; ++j) {
        rhs[j] = (y[j + 1] - y[j]) / h + (y[j - 1] - y[j]) / h;
        diag[j] = b0;
    }
    if (n >= 3) {
        const std::size_t last = n - 2; // the last row
        for (std::size_t i = 2; i <= last; ++i) {
            diag[i] = diag[i] - (c * a) / diag[i - 1];
            rhs[i] = rhs[i] - (rhs[i - 1] * a) / diag[i - 1];
        }
        rhs[last] = rhs[last] / diag[last];
        for (std::size_t i = last; i-- > 1;)
            rhs[i] = (rhs[i] - rhs[i + 1] * c) / diag[i];
    }
    C[n - 1] = 0.0;
    B[1] = (y[0] - y[1]) / h - (2 * C[1] * h) / 3;
    D[1] = -C[1] / (3 * h);
    A[1] = y[1];
    for (std::size_t l = 2; l < n; ++l) {
        A[l] = y[l];
        D[l] = (C[l - 1] - C[l]) / (3 * h);
        B[l] = (y[l - 1] - y[l]) / h - h * C[l - 1] / 3 - 2 * h * C[l] / 3;
    }
}

double F3(const SplineResult &coefs, std::size_t i, double u)
{
    const double t = u - double(i);
    return ((coefs.CoefD[i] * (t * t * t) + coefs.CoefC[i] * (t * t)) + coefs.CoefB[i] * t) + coefs.CoefA[i];
}

double F3p(const SplineResult &coefs, std::size_t i, double u)
{
    const double t = u - double(i);
    return ((3 * coefs.CoefD[i]) * (t * t) + (2 * coefs.CoefC[i]) * t) + coefs.CoefB[i];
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
// are worked out once by the rule itself; the samples read them from there.
struct SampleSteps {
    static constexpr int kRows = 53; // binades 0 .. 51 of i - 1, row 52 for i = 1
    static constexpr std::size_t kTabled = std::size_t(1) << 52;
#if LDBL_MANT_DIG == 64
    std::array<long double, kSplineSubPoints + 1> step{};
#endif
    std::array<std::array<double, kSplineSubPoints>, kRows> offsets{};

    SampleSteps()
    {
#if LDBL_MANT_DIG == 64
        for (std::size_t k = 1; k <= kSplineSubPoints; ++k)
            step[k] = static_cast<long double>(k) * static_cast<long double>(0.02);
#endif
        for (int row = 0; row < kRows; ++row) {
            const std::size_t i = row == kRows - 1 ? 1 : (std::size_t(1) << row) + 1;
            for (std::size_t k = 1; k <= kSplineSubPoints; ++k)
                offsets[std::size_t(row)][k - 1] = at(k, i) - double(i);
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
    // The offsets t of the fifty samples of piece i (sub-point k at [k - 1]);
    // pieces past the table have theirs worked out into `spare`.
    const double *piece(std::size_t i, double *spare) const
    {
        const std::size_t m = i - 1;
        if (m == 0)
            return offsets[kRows - 1].data();
        if (m < kTabled)
            return offsets[std::size_t(std::bit_width(m) - 1)].data();
        for (std::size_t k = 1; k <= kSplineSubPoints; ++k)
            spare[k - 1] = at(k, i) - double(i);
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
        return steps.offsets[std::size_t(std::bit_width(m) - 1)][k0];
    if (m == 0)
        return steps.offsets[SampleSteps::kRows - 1][k0];
    return steps.at(k0 + 1, piece) - double(piece);
}

} // namespace

double splineSample(const SplineResult &c, std::size_t s)
{
    std::size_t i;
    const double t = sampleT(s, i);
    const double t2 = t * t;
    return ((c.CoefD[i] * (t2 * t) + c.CoefC[i] * t2) + c.CoefB[i] * t) + c.CoefA[i];
}

double splineDerivSample(const SplineResult &c, std::size_t s)
{
    std::size_t i;
    const double t = sampleT(s, i);
    const double t2 = t * t;
    return ((3 * c.CoefD[i]) * t2 + (2 * c.CoefC[i]) * t) + c.CoefB[i];
}

namespace {

// The samples of one piece at the offsets t[0 .. len): the same operations,
// in the same order, as splineSample and splineDerivSample.  A whole piece
// (len 50, nothing aliased) is a loop the compiler runs two samples a step.
template <std::size_t Len>
inline void pieceValues(const double *__restrict t, double A, double B, double C, double D, double *__restrict out,
                        std::size_t len = Len)
{
    for (std::size_t k = 0; k < (Len ? Len : len); ++k) {
        const double t2 = t[k] * t[k];
        out[k] = ((D * (t2 * t[k]) + C * t2) + B * t[k]) + A;
    }
}

template <std::size_t Len>
inline void pieceDerivs(const double *__restrict t, double B, double C, double D, double *__restrict out,
                        std::size_t len = Len)
{
    const double B2 = 2 * C, B3 = 3 * D;
    for (std::size_t k = 0; k < (Len ? Len : len); ++k) {
        const double t2 = t[k] * t[k];
        out[k] = (B3 * t2 + B2 * t[k]) + B;
    }
}

} // namespace

void splineSamples(const SplineResult &c, bool derivative, std::size_t from, std::size_t count, double *out)
{
    const SampleSteps &steps = sampleSteps();
    double spare[kSplineSubPoints];
    std::size_t s = from;
    const std::size_t end = from + count;
    while (s < end) {
        const std::size_t i = s / kSplineSubPoints + 1;
        const std::size_t k0 = s % kSplineSubPoints;
        const std::size_t len = std::min(end - s, kSplineSubPoints - k0);
        const double *t = steps.piece(i, spare) + k0;
        const double A = c.CoefA[i], B = c.CoefB[i], C = c.CoefC[i], D = c.CoefD[i];
        if (len == kSplineSubPoints) {
            if (derivative)
                pieceDerivs<kSplineSubPoints>(t, B, C, D, out);
            else
                pieceValues<kSplineSubPoints>(t, A, B, C, D, out);
        } else if (derivative) {
            pieceDerivs<0>(t, B, C, D, out, len);
        } else {
            pieceValues<0>(t, A, B, C, D, out, len);
        }
        out += len;
        s += len;
    }
}

SplineResult spline(const TArray &Values, bool storeSamples, const SmoothingProgress &progress)
{
    SplineResult result;
    const std::size_t n = Values.size();
    // The coefficients count as the first tenth of the work, the samples as
    // the rest; the report comes every 64 Ki pieces.
    constexpr std::size_t kReportEvery = std::size_t(1) << 16;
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
    const SampleSteps &steps = sampleSteps();
    const auto reportPiece = [&](std::size_t i) {
        if (i % kReportEvery == 0)
            report(n + std::uint64_t(i) * 9);
    };
    if (!storeSamples) {
        // The largest magnitudes, as Maxa finds them, without the arrays:
        // one running maximum per sub-point, brought together at the end (a
        // NaN never replaces a maximum, and the order of the comparisons
        // does not change the largest of the rest).
        std::array<double, kSplineSubPoints> vmax{}, dmax{};
        double spare[kSplineSubPoints];
        for (std::size_t i = 1; i < n; ++i) {
            reportPiece(i);
            const double *t = steps.piece(i, spare);
            const double A = result.CoefA[i], B = result.CoefB[i], C = result.CoefC[i], D = result.CoefD[i];
            const double B2 = 2 * C, B3 = 3 * D;
            for (std::size_t k = 0; k < kSplineSubPoints; ++k) {
                const double t2 = t[k] * t[k];
                const double v = std::fabs(((D * (t2 * t[k]) + C * t2) + B * t[k]) + A);
                const double d = std::fabs((B3 * t2 + B2 * t[k]) + B);
                vmax[k] = v > vmax[k] ? v : vmax[k];
                dmax[k] = d > dmax[k] ? d : dmax[k];
            }
        }
        double vm = 0.0, dm = 0.0;
        for (std::size_t k = 0; k < kSplineSubPoints; ++k) {
            vm = vmax[k] > vm ? vmax[k] : vm;
            dm = dmax[k] > dm ? dmax[k] : dm;
        }
        result.SplineMax = vm;
        result.SplineDerivMax = dm;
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
    double *v = values.data();
    double *dv = derivs.data();
    double spare[kSplineSubPoints];
    for (std::size_t i = 1; i < n; ++i) {
        reportPiece(i);
        const double *t = steps.piece(i, spare);
        const double A = result.CoefA[i], B = result.CoefB[i], C = result.CoefC[i], D = result.CoefD[i];
        pieceValues<kSplineSubPoints>(t, A, B, C, D, v);
        pieceDerivs<kSplineSubPoints>(t, B, C, D, dv);
        v += kSplineSubPoints;
        dv += kSplineSubPoints;
    }
    result.SplineMax = kvt::Maxa(result.SplineValues, result.SplineCount);
    result.SplineDerivMax = kvt::Maxa(result.SplineDerivs, result.SplineCount);
    return result;
}

} // namespace velmora
