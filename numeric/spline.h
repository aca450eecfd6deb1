#pragma once
// spline: the natural cubic interpolating spline through the samples (nodes at
// unit spacing), resampled 50 times per interval.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

namespace velmora {

using TArray = std::vector<double>;

inline constexpr std::size_t kSplineSubPoints = 50;
// The samples of this many consecutive pieces share one entry of a chart's
// first level of extremes.
inline constexpr std::size_t kSplineBlockPieces = 8;

// The lowest and highest of some samples (NaN left out; lo > hi when there
// is none).
struct SampleRange {
    double lo, hi;
};

// Piece i (1 .. N-1) covers the abscissae i-1 .. i and is written about its
// right-hand node: S_i(u) = CoefA[i] + CoefB(i) t + CoefC[i] t^2 + CoefD(i) t^3
// with t = u - i.  Sample s lies at u = (s + 1) / 50 on piece s / 50 + 1, so
// node 0 is not sampled and every 50th sample is exactly its node's value.
// Only CoefA (the values at the nodes, node 0 at [0]) and CoefC (half the
// second derivative at the nodes, 0 at both ends) are kept: CoefB and CoefD
// follow from them, the same numbers the sweep would have stored, so a long
// column's spline costs two arrays of N, not four.
struct SplineResult {
    TArray CoefA, CoefC; // length N
    double CoefB(std::size_t i) const
    {
        constexpr double h = -1.0; // the signed step from a node back to the one before
        if (i == 1)
            return (CoefA[0] - CoefA[1]) / h - (2 * CoefC[1] * h) / 3;
        return (CoefA[i - 1] - CoefA[i]) / h - h * CoefC[i - 1] / 3 - 2 * h * CoefC[i] / 3;
    }
    double CoefD(std::size_t i) const
    {
        constexpr double h = -1.0;
        if (i == 1)
            return -CoefC[1] / (3 * h);
        return (CoefC[i - 1] - CoefC[i]) / (3 * h);
    }
    TArray SplineValues;         // SplineCount values at u = (s + 1) / 50
    TArray SplineDerivs;         // first derivative per sample step
    std::size_t SplineCount = 0; // 50 * (N - 1), 0 for N < 2
    double SplineMax = 0;
    double SplineDerivMax = 0;
    // Left by spline() when it does not store the samples: the extremes of
    // the values (and of the derivatives) of pieces 8b + 1 .. 8b + 8 at [b],
    // samples 400 b .. 400 b + 399 (the last entry may cover fewer), worked
    // out in the same pass as the maxima.  Empty otherwise.
    std::vector<SampleRange> ValueBlocks, DerivBlocks;
};

// Told of the work done so far out of the total (in nodes); returning false
// cancels the spline, which then throws SmoothingCancelled.
using SmoothingProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

class SmoothingCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "smoothing cancelled"; }
};

// Any number of values; fewer than two give no piece: SplineCount 0 and
// empty arrays.  With storeSamples false, SplineValues and SplineDerivs stay
// empty while SplineCount, SplineMax and SplineDerivMax are those of the
// samples (a chart evaluates what it draws from the coefficients), and
// ValueBlocks and DerivBlocks hold the samples' extremes by blocks.  Safe
// to call from several threads at once.
SplineResult spline(const TArray &Values, bool storeSamples = true, const SmoothingProgress &progress = {});

// When spline() works out the samples (or their extremes) of a long column
// on several threads: at least minimumPieces pieces, in chunks of
// chunkPieces pieces (whole blocks of kSplineBlockPieces when the samples
// are not stored) taken in turn by up to `threads` threads (0: as many as
// the machine runs at once, at most 8).  Every number is the same as on one
// thread, and progress is reported on the calling thread with the same
// numbers.  The coefficients are worked out on the calling thread.
struct SplineThreading {
    std::size_t minimumPieces = std::size_t(1) << 15;
    std::size_t chunkPieces = std::size_t(1) << 11;
    unsigned threads = 0;
};
SplineThreading splineThreading();
void setSplineThreading(const SplineThreading &threading);
// On how many threads the last spline the calling thread made worked out
// its samples: 1 when on one thread.
unsigned lastSplineParts();

// Sample s (0 .. SplineCount - 1) exactly as spline() stores it in
// SplineValues, or in SplineDerivs for splineDerivSample.
double splineSample(const SplineResult &coefs, std::size_t s);
double splineDerivSample(const SplineResult &coefs, std::size_t s);
// Samples [from, from + count) of the values (or the derivatives) into out,
// the same numbers spline() stores; the caller keeps from + count within
// SplineCount.
void splineSamples(const SplineResult &coefs, bool derivative, std::size_t from, std::size_t count, double *out);
// The same samples, each divided by `divisor` (x / divisor, rounded once) in
// the same pass: what splineSamples followed by the division gives.
void splineSamplesDivided(const SplineResult &coefs, bool derivative, std::size_t from, std::size_t count,
                          double divisor, double *out);
// The ways this build and processor can work out runs of samples (several
// at a time or one by one), 0 being the one splineSamples,
// splineSamplesDivided and spline() use; all give the same numbers.  With
// `divisor` null the samples are not divided.
std::size_t splineSampleWays();
void splineSamplesWay(std::size_t way, const SplineResult &coefs, bool derivative, std::size_t from, std::size_t count,
                      const double *divisor, double *out);

// The extremes of the values and of the derivatives of the samples of
// pieces [first, last) (1 <= first < last <= N) as spline() works them out
// when it does not store the samples.  `way` picks one of the
// splineExtremesWays() ways this build and processor can do it (several
// samples at a time or one by one), 0 being the one spline() uses; all give
// the same numbers.
std::size_t splineExtremesWays();
void splineExtremes(std::size_t way, const SplineResult &coefs, std::size_t first, std::size_t last,
                    SampleRange &values, SampleRange &derivs);

// The building blocks of spline, usable on their own.
// Fills CoefA and CoefC (length N) from at least two values.
void SetSystem3D(const TArray &Values, SplineResult &result);
// Thomas sweep of rows 1 .. n-1 (n = a.size() - 1), row j being
// a[j] x[j-1] + b[j] x[j] + c[j] x[j+1] = d[j] with x[0] = x[n] = 0.  On return
// d[1] .. d[n-1] hold the solution and b the eliminated diagonal.
void System_3D(const TArray &a, TArray &b, const TArray &c, TArray &d);
// Value and first derivative of piece i at abscissa u.
double F3(const SplineResult &coefs, std::size_t i, double u);
double F3p(const SplineResult &coefs, std::size_t i, double u);

} // namespace velmora
