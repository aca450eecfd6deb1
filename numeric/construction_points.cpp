#include "numeric/construction_points.h"

#include "kvt/kvt.h"
#include "numeric/numeric_messages.h"

#include <string>
#include <utility>

namespace velmora {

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
    return smoothing == Smoothing::Spline ? spline.SplineCount : values.size();
}

double ConstructionPoints::x(std::size_t i) const
{
    const std::size_t n = count();
    if (smoothing == Smoothing::Spline)
        return double(i) / double(n);
    return n > 1 ? double(i) / double(n - 1) : 0.0;
}

double ConstructionPoints::y(std::size_t i) const { return kvt::Normir(drawn(), i, obmax()); }

ConstructionPoints constructionPoints(TArray values, Smoothing smoothing, int degree, bool derivative)
{
    ConstructionPoints points;
    points.smoothing = smoothing;
    points.derivative = smoothing != Smoothing::No && derivative;
    points.valuesMax = kvt::Maxa(values, values.size());
    points.values = std::move(values);
    if (smoothing == Smoothing::Lsm) {
        points.lsm = mnk(points.values, degree);
    } else if (smoothing == Smoothing::Spline) {
        if (points.values.size() < 2)
            throw FitError(Message(msg::SplineTooFewValues, points.values.size()));
        points.spline = spline(points.values);
    }
    return points;
}

} // namespace velmora
