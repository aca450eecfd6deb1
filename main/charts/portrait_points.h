#pragma once
// CurvePoints: the points of a portrait read where they are, never copied
// into the curve.  Point k is (x value k, y value k), each quantity a
// SeriesValues source (an array, or a spline's samples evaluated from its
// coefficients when asked) divided by its normaliser as it is read.
//
// A curve reads its points in runs (read), so a source that computes its
// values does so a run at a time; the curve keeps only what it derives from
// them (its bounding boxes, its pixels).
#include "main/charts/series_values.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace velmora {

class CurvePoints {
public:
    virtual ~CurvePoints() = default;
    virtual std::size_t size() const = 0;
    // Points [from, from + count) into xs and ys; from + count <= size().
    virtual void read(std::size_t from, std::size_t count, double *xs, double *ys) const = 0;
    // Point k, 0 <= k < size().
    void at(std::size_t k, double &x, double &y) const { read(k, 1, &x, &y); }
};

// x = value k of `x` / xNormaliser and likewise for y: a normaliser of 0
// gives 0 (a column of zeros draws a flat line), one of 1 the value itself.
// The points are the first `count` of the two sources (at most the shorter
// one's length).
class ScaledPoints final : public CurvePoints {
public:
    ScaledPoints(std::shared_ptr<const SeriesValues> x, double xNormaliser, std::shared_ptr<const SeriesValues> y,
                 double yNormaliser, std::size_t count = std::size_t(-1));
    // Two arrays read as they are (normalisers 1).
    ScaledPoints(std::shared_ptr<const std::vector<double>> xs, std::shared_ptr<const std::vector<double>> ys,
                 std::size_t count = std::size_t(-1));

    std::size_t size() const override { return m_count; }
    void read(std::size_t from, std::size_t count, double *xs, double *ys) const override;

    const std::shared_ptr<const SeriesValues> &xValues() const { return m_x; }
    const std::shared_ptr<const SeriesValues> &yValues() const { return m_y; }
    double xNormaliser() const { return m_xNorm; }
    double yNormaliser() const { return m_yNorm; }

private:
    std::shared_ptr<const SeriesValues> m_x, m_y;
    double m_xNorm = 1.0, m_yNorm = 1.0;
    std::size_t m_count = 0;
};

// values[0 .. count) divided in place by the normaliser, by the page's rule:
// 0 when it is 0, unchanged when it is 1.
void scaleValues(double *values, std::size_t count, double normaliser);

// The lowest and highest x and y of points [0, count) that are numbers in
// both coordinates (a point with a NaN in either is left out of both),
// folded into x and y: the same numbers, the sign of a zero extreme too, as
// going through the points one by one with lo = v < lo ? v : lo and
// hi = v > hi ? v : hi.  Returns whether some point had a NaN.  `way` picks
// one of foldPointRangesWays() (0, the fastest, is the first form's).
bool foldPointRanges(const double *xs, const double *ys, std::size_t count, SampleRange &x, SampleRange &y);
std::size_t foldPointRangesWays();
bool foldPointRanges(std::size_t way, const double *xs, const double *ys, std::size_t count, SampleRange &x,
                     SampleRange &y);

} // namespace velmora
