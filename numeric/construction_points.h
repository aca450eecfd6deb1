#pragma once
// The points one Schedule construction draws: the column's values as CM read
// them, smoothed by mnk or spline or left as they are, each point at its place
// on the time axis with its value divided by the drawn array's normaliser.
// The window and velmora-batch both draw from this one rule.
#include "numeric/lsm.h"
#include "numeric/smoothing.h"
#include "numeric/spline.h"

#include <cstddef>

namespace velmora {

struct ConstructionPoints {
    Smoothing smoothing = Smoothing::No;
    bool derivative = false; // with Lsm and Spline: the smoothed curve's derivative
    TArray values;           // the column's values (CM's Values)
    double valuesMax = 0.0;  // Maxa(values), CM's ValuesMax
    LsmResult lsm;           // filled with Smoothing::Lsm, empty otherwise
    SplineResult spline;     // filled with Smoothing::Spline, empty otherwise

    // The array the construction draws: values; LsmValues or LsmDerivs;
    // SplineValues or SplineDerivs.
    const TArray &drawn() const;
    // Its normaliser: ValuesMax; LsmMax or LsmDerivMax; SplineMax or
    // SplineDerivMax.
    double obmax() const;
    // How many points are drawn: the number of values, or SplineCount.
    std::size_t count() const;
    // Point i's place on the time axis, 0 .. 1: i / (count - 1) for No and
    // Lsm, a single value at 0; k / SplineCount for Spline (sample k lies one
    // step past the node before it, so the last one stands at 1 - 1/count).
    double x(std::size_t i) const;
    // The drawn array's value i: drawn()[i], or for a spline whose samples
    // were not stored the sample computed from its coefficients (0 past the
    // end).
    double value(std::size_t i) const;
    // What the chart shows at point i: value(i) / obmax(), 0 for a zero
    // normaliser (Normir).
    double y(std::size_t i) const;
    // A spline construction that keeps only the spline's coefficients: its
    // samples are computed where they are drawn.
    bool samplesStored() const { return smoothing != Smoothing::Spline || spline.SplineValues.size() == count(); }
};

// The construction of `values` with the given smoothing (degree for Lsm,
// 1 .. 10).  Throws FitError: mnk's own when there are fewer than degree + 1
// values, and "A spline needs at least two values; the column has <n>." for
// a spline through fewer than two.  With splineSamples false a spline keeps
// only its coefficients, count and maxima (SplineValues and SplineDerivs
// empty); value() and y() compute the samples.
// progress is told of a spline's work and may cancel it (SmoothingCancelled).
// smoothedPoints is the same construction for Lsm and Spline that leaves the
// values with the caller (its `values` stay empty, valuesMax is theirs): a
// long column is not held twice.
ConstructionPoints constructionPoints(TArray values, Smoothing smoothing, int degree, bool derivative,
                                      bool splineSamples = true, const SmoothingProgress &progress = {});
ConstructionPoints smoothedPoints(const TArray &values, Smoothing smoothing, int degree, bool derivative,
                                  bool splineSamples = true, const SmoothingProgress &progress = {});

} // namespace velmora
