/*
 * Turns a column's values into the points of one curve and answers, point by point, where each
 * lies and how high it stands. The two builders set the smoothing and derivative choice first and
 * then run the fit; the accessors later pick array, normaliser and count by that same choice, so
 * the flags must not change once the fit is made.
 */
#include "numeric/construction_points.h"

#include "kvt/kvt.h"
#include "numeric/numeric_messages.h"

#include <string>
#include <utility>

namespace velmora {

// The reference points into this object and lasts no longer than it. For a spline kept as
// coefficients alone the array is empty, so value() is the way to read a point.
const TArray &ConstructionPoints::drawn() const
{
    switch (smoothing) {
    case Smoothing::Lsm:
        return derivative ? lsm.LsmDerivs : lsm.LsmValues;
    case Smoothing::Spline:
        return derivative ? spline.SplineDerivs : spline.SplineValues;
    case Smoothing::No:
        break;
    }
    return values;
}

double ConstructionPoints::obmax() const
{
    switch (smoothing) {
    case Smoothing::Lsm:
        return derivative ? lsm.LsmDerivMax : lsm.LsmMax;
    case Smoothing::Spline:
        return derivative ? spline.SplineDerivMax : spline.SplineMax;
    case Smoothing::No:
        break;
    }
    return valuesMax;
}

std::size_t ConstructionPoints::count() const
{
    switch (smoothing) {
    case Smoothing::Spline:
        return spline.SplineCount;
    case Smoothing::Lsm:
        return lsm.LsmValues.size(); // as many as the values, which the fit may outlive
    case Smoothing::No:
        break;
    }
    return values.size();
}

double ConstructionPoints::x(std::size_t i) const
{
    const std::size_t n = count();
    if (smoothing == Smoothing::Spline)
        return double(i) / double(n);
    // Four fitted values stand at 0, 1/3, 2/3 and 1, while four spline samples stand at 0, 0.25,
    // 0.5 and 0.75. The test for n > 1 avoids 0 / 0 for a single value.
    return n > 1 ? double(i) / double(n - 1) : 0.0;
}

double ConstructionPoints::value(std::size_t i) const
{
    // Vector indexing checks no range, so the bound is tested here first.
    if (i >= count())
        return 0.0;
    if (!samplesStored())
        return derivative ? splineDerivSample(spline, i) : splineSample(spline, i);
    return drawn()[i];
}

double ConstructionPoints::y(std::size_t i) const
{
    if (samplesStored())
        return kvt::Normir(drawn(), i, obmax());
    const double max = obmax();
    return max == 0.0 || i >= count() ? 0.0 : value(i) / max;
}

namespace {

void smooth(ConstructionPoints &points, const TArray &values, int degree, bool splineSamples,
            const SmoothingProgress &progress)
{
    if (points.smoothing == Smoothing::Lsm) {
        points.lsm = mnk(values, degree);
    } else if (points.smoothing == Smoothing::Spline) {
        if (values.size() < 2)
            throw FitError(Message(msg::SplineTooFewValues, values.size()));
        // Reads points.derivative, which the builders must therefore have set already. Swapping
        // with an empty temporary gives the memory back at once, where clear() would keep the
        // capacity.
        points.spline = spline(values, splineSamples, progress);
        // Of the samples' extremes only those of the curve drawn are kept.
        std::vector<SampleRange>().swap(points.derivative ? points.spline.ValueBlocks : points.spline.DerivBlocks);
    }
}

} // namespace

ConstructionPoints constructionPoints(TArray values, Smoothing smoothing, int degree, bool derivative,
                                      bool splineSamples, const SmoothingProgress &progress)
{
    ConstructionPoints points;
    points.smoothing = smoothing;
    points.derivative = smoothing != Smoothing::No && derivative;
    // Taken before the move on the next line, which leaves the parameter without its values.
    points.valuesMax = kvt::Maxa(values, values.size());
    points.values = std::move(values);
    smooth(points, points.values, degree, splineSamples, progress);
    return points;
}

// With Smoothing::No the result has no points, since nothing is fitted and the values are not
// copied in.
ConstructionPoints smoothedPoints(const TArray &values, Smoothing smoothing, int degree, bool derivative,
                                  bool splineSamples, const SmoothingProgress &progress)
{
    ConstructionPoints points;
    points.smoothing = smoothing;
    points.derivative = smoothing != Smoothing::No && derivative;
    points.valuesMax = kvt::Maxa(values, values.size());
    smooth(points, values, degree, splineSamples, progress);
    return points;
}

} // namespace velmora
