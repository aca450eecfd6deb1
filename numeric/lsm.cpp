#include "numeric/lsm.h"

#include "kvt/kvt.h"
#include "numeric/numeric_messages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace velmora {

namespace {

constexpr int kMaxDegree = 10;
// The largest derivative per sample step, relative to the largest value,
// that is taken for rounding noise.
constexpr double kFlatDerivative = 1e-12;
// Sums run over blocks of this many samples and the block sums are added to
// the totals, so the rounding error grows with the block length plus the
// number of blocks rather than with N.
constexpr std::size_t kBlock = 256;

using Coefs = std::array<double, kMaxDegree + 1>;

// The fit works on the abscissa x = (2j - (N - 1)) / (N - 1) in [-1, 1] and
// the monic polynomials p_0 .. p_m orthogonal over the N points x_j:
//   p_0 = 1, p_1 = x, p_{k+1} = x p_k - beta_k p_{k-1}.
// For equally spaced points beta_k is known in closed form,
//   beta_k = s^2 k^2 (N^2 - k^2) / (4 (4k^2 - 1)),  s = 2 / (N - 1),
// and ||p_k||^2 = N beta_1 ... beta_k.  The least-squares polynomial is then
// sum c_k p_k with c_k = <y, p_k> / ||p_k||^2: no normal matrix is formed, so
// long columns and degree 10 stay accurate.
struct Basis {
    std::size_t n = 0;
    int m = 0;
    double scale = 0;   // dx/dj = s
    double invSpan = 0; // 1 / (N - 1)
    Coefs beta{};       // beta[k], k = 1 .. m
    Coefs invNorm2{};   // 1 / ||p_k||^2

    Basis(std::size_t count, int degree) : n(count), m(degree)
    {
        const double nn = double(n);
        invSpan = 1.0 / (nn - 1.0);
        scale = 2.0 * invSpan;
        double norm2 = nn;
        invNorm2[0] = 1.0 / norm2;
        for (int k = 1; k <= m; ++k) {
            const double kk = double(k);
            beta[k] = scale * scale * kk * kk * ((nn - kk) * (nn + kk)) / (4.0 * (4.0 * kk * kk - 1.0));
            norm2 *= beta[k];
            invNorm2[k] = 1.0 / norm2;
        }
    }

    double x(std::size_t j) const { return (2.0 * double(j) - double(n - 1)) * invSpan; }

    // p_0(x) .. p_m(x)
    void values(double xv, double *p) const
    {
        p[0] = 1.0;
        p[1] = xv;
        for (int k = 1; k < m; ++k)
            p[k + 1] = xv * p[k] - beta[k] * p[k - 1];
    }
};

// <r, p_k> for k = 0 .. m, r being y (when fit is null) or y minus the
// polynomial sum fit_k p_k.
Coefs project(const Basis &basis, const TArray &y, const Coefs *fit)
{
    const int m = basis.m;
    Coefs total{};
    double p[kMaxDegree + 1];
    for (std::size_t b = 0; b < basis.n; b += kBlock) {
        const std::size_t e = std::min(basis.n, b + kBlock);
        Coefs block{};
        for (std::size_t j = b; j < e; ++j) {
            basis.values(basis.x(j), p);
            double r = y[j];
            if (fit) {
                double f = 0.0;
                for (int k = m; k >= 0; --k)
                    f += (*fit)[k] * p[k];
                r -= f;
            }
            for (int k = 0; k <= m; ++k)
                block[k] += r * p[k];
        }
        for (int k = 0; k <= m; ++k)
            total[k] += block[k];
    }
    return total;
}

// The coefficients of sum c_k p_k(x) with x = s j - 1, in powers of j.
TArray powerCoefficients(const Basis &basis, const Coefs &c)
{
    const int m = basis.m;
    // Power-of-x coefficients of p_{k-1}, p_k and their weighted sum.
    Coefs prev{}, cur{}, sum{};
    cur[0] = 1.0;
    sum[0] = c[0];
    for (int k = 0; k < m; ++k) {
        Coefs next{};
        for (int i = 0; i <= k; ++i)
            next[i + 1] = cur[i];
        if (k > 0)
            for (int i = 0; i < k; ++i)
                next[i] -= basis.beta[k] * prev[i];
        prev = cur;
        cur = next;
        for (int i = 0; i <= k + 1; ++i)
            sum[i] += c[k + 1] * cur[i];
    }
    // Horner in polynomial arithmetic: P = (...(a_m (s j - 1) + a_{m-1}) ...).
    TArray out(std::size_t(m) + 1, 0.0);
    out[0] = sum[m];
    for (int i = m - 1; i >= 0; --i) {
        // out <- out * (s j - 1) + a_i
        for (int l = m - i; l >= 1; --l)
            out[l] = basis.scale * out[l - 1] - out[l];
        out[0] = -out[0] + sum[i];
    }
    return out;
}

} // namespace

LsmResult mnk(const TArray &Values, int m)
{
    if (m < 1 || m > kMaxDegree)
        throw FitError(Message(msg::LsmDegreeRange, kMaxDegree, m));
    const std::size_t n = Values.size();
    if (n < std::size_t(m) + 1)
        throw FitError(Message(msg::LsmTooFewValues, m, m + 1, n));

    const Basis basis(n, m);
    Coefs c = project(basis, Values, nullptr);
    for (int k = 0; k <= m; ++k)
        c[k] *= basis.invNorm2[k];
    // One step of refinement: project the residual of the first solution and
    // add the correction, which removes what the cancellation of a large mean
    // or the rounding of the basis values left behind.
    Coefs delta = project(basis, Values, &c);
    for (int k = 0; k <= m; ++k)
        c[k] += delta[k] * basis.invNorm2[k];

    LsmResult result;
    result.CoefB = powerCoefficients(basis, c);
    result.LsmValues.resize(n);
    result.LsmDerivs.resize(n);

    // Values and dP/dx by the same recurrence, differentiated:
    //   p'_{k+1} = p_k + x p'_k - beta_k p'_{k-1};  dP/dj = s dP/dx.
    const double s = basis.scale;
    for (std::size_t j = 0; j < n; ++j) {
        const double xv = basis.x(j);
        double p0 = 1.0, p1 = xv;
        double d0 = 0.0, d1 = 1.0;
        double v = c[0] + c[1] * p1;
        double d = c[1];
        for (int k = 1; k < m; ++k) {
            const double p2 = xv * p1 - basis.beta[k] * p0;
            const double d2 = p1 + xv * d1 - basis.beta[k] * d0;
            v += c[k + 1] * p2;
            d += c[k + 1] * d2;
            p0 = p1;
            p1 = p2;
            d0 = d1;
            d1 = d2;
        }
        result.LsmValues[j] = v;
        result.LsmDerivs[j] = s * d;
    }
    // A column without a trend (a constant one) leaves a derivative of
    // rounding noise, 1e-19 .. 1e-16 of its values, which the normalisation
    // by LsmDerivMax would blow up to a line at -1 or a wiggle between -1 and
    // 1.  A derivative that stays within rounding of the values is none.
    double valueMax = 0.0, derivMax = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        valueMax = std::max(valueMax, std::fabs(Values[j]));
        derivMax = std::max(derivMax, std::fabs(result.LsmDerivs[j]));
    }
    if (std::isfinite(valueMax) && derivMax <= kFlatDerivative * valueMax)
        std::fill(result.LsmDerivs.begin(), result.LsmDerivs.end(), 0.0);
    result.LsmMax = kvt::Maxa(result.LsmValues, n);
    result.LsmDerivMax = kvt::Maxa(result.LsmDerivs, n);
    return result;
}

} // namespace velmora
