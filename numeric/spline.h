#pragma once
// spline: the natural cubic interpolating spline through the samples (nodes at
// unit spacing), resampled 50 times per interval.
#include <cstddef>
#include <vector>

namespace velmora {

using TArray = std::vector<double>;

inline constexpr std::size_t kSplineSubPoints = 50;

struct SplineResult {
    TArray CoefA, CoefB, CoefC, CoefD; // length N, index 0 unused
    TArray SplineValues;                // SplineCount values at u = (s + 1) / 50
    TArray SplineDerivs;                // first derivative per sample step
    std::size_t SplineCount = 0;        // 50 * (N - 1), 0 for N < 2
    double SplineMax = 0;
    double SplineDerivMax = 0;
};

SplineResult spline(const TArray &Values);

} // namespace velmora
