#include "numeric/spline.h"

#include "kvt/kvt.h"

#include <array>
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
    TArray h(n, 0.0), a(n, 0.0), b(n, 0.0), c(n, 0.0), d(n, 0.0);
    result.CoefA.resize(n);
    result.CoefB.resize(n);
    result.CoefC.resize(n);
    result.CoefD.resize(n);
    // Signed step from node i back to node i - 1.
    for (std::size_t i = 1; i < n; ++i)
        h[i] = -1.0;
    // Row j: a C_{j-1} + b C_j + c C_{j+1} = d, with C_0 = C_{N-1} = 0 (natural ends).
    for (std::size_t j = 1; j + 1 < n; ++j) {
        d[j] = (y[j + 1] - y[j]) / h[j + 1] + (y[j - 1] - y[j]) / h[j];
        a[j] = h[j] / 3;
        b[j] = (h[j] + h[j + 1]) * 2 / 3;
        c[j] = h[j + 1] / 3;
    }
    System_3D(a, b, c, d);
    TArray &A = result.CoefA, &B = result.CoefB, &C = result.CoefC, &D = result.CoefD;
    for (std::size_t i = 1; i < n; ++i)
        C[i] = d[i];
    C[n - 1] = 0.0;
    B[1] = (y[0] - y[1]) / h[1] - (2 * C[1] * h[1]) / 3;
    D[1] = -C[1] / (3 * h[1]);
    A[1] = y[1];
    for (std::size_t l = 2; l < n; ++l) {
        A[l] = y[l];
        D[l] = (C[l - 1] - C[l]) / (3 * h[l]);
        B[l] = (y[l - 1] - y[l]) / h[l] - h[l] * C[l - 1] / 3 - 2 * h[l] * C[l] / 3;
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

SplineResult spline(const TArray &Values)
{
    SplineResult result;
    const std::size_t n = Values.size();
    if (n >= 2) {
        SetSystem3D(Values, result);
        result.SplineCount = kSplineSubPoints * (n - 1);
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
        std::size_t s = 0;
        // u = SegStep * 0.02 + (CurIndex - 1), product and sum in extended
        // precision and rounded once to double, so that u is exactly the node
        // CurIndex at SegStep = 50 and the last sample of a piece is its node's
        // value.  Where long double is not the 64-bit-mantissa format, a fused
        // multiply-add gives the same single rounding.
#if LDBL_MANT_DIG == 64
        std::array<long double, kSplineSubPoints + 1> step{};
        for (std::size_t k = 1; k <= kSplineSubPoints; ++k)
            step[k] = static_cast<long double>(k) * static_cast<long double>(0.02);
        const auto sampleAt = [&step](std::size_t k, std::size_t i) {
            return static_cast<double>(step[k] + static_cast<long double>(i - 1));
        };
#else
        const auto sampleAt = [](std::size_t k, std::size_t i) { return std::fma(double(k), 0.02, double(i - 1)); };
#endif
        for (std::size_t i = 1; i < n; ++i) {
            const double A = result.CoefA[i], B = result.CoefB[i], C = result.CoefC[i], D = result.CoefD[i];
            const double B2 = 2 * C, B3 = 3 * D;
            const double node = double(i);
            for (std::size_t k = 1; k <= kSplineSubPoints; ++k, ++s) {
                const double u = sampleAt(k, i);
                const double t = u - node;
                const double t2 = t * t;
                v[s] = ((D * (t2 * t) + C * t2) + B * t) + A;
                dv[s] = (B3 * t2 + B2 * t) + B;
            }
        }
    }
    result.SplineMax = kvt::Maxa(result.SplineValues, result.SplineCount);
    result.SplineDerivMax = kvt::Maxa(result.SplineDerivs, result.SplineCount);
    return result;
}

} // namespace velmora
