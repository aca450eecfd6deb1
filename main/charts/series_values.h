#pragma once
// SeriesValues: the values of a time series read where they are, never
// copied into the chart.  Point k lies at x = first + k / perUnit (the chart
// keeps the spacing); the source only says how many values there are and
// what value k is.
//
// Two sources come with the chart: an array shared with whoever computed it
// (ArrayValues), and the samples of a cubic spline evaluated from its
// coefficients when asked (SplineSamples), so a spline of N nodes costs the
// chart O(N) memory, not its 50 samples per interval.
#include "numeric/spline.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace velmora {

class SeriesValues {
public:
    virtual ~SeriesValues() = default;
    virtual std::size_t size() const = 0;
    // Value k, 0 <= k < size().
    virtual double at(std::size_t k) const = 0;
    // Values [from, from + count) into out; the default asks at() for each.
    virtual void read(std::size_t from, std::size_t count, double *out) const;
    // The same values, each divided by `divisor` (x / divisor, rounded
    // once); the default reads them, then divides.
    virtual void readDivided(std::size_t from, std::size_t count, double divisor, double *out) const;
    // The lowest and highest of values [from, from + count), NaN left out,
    // folded into m; the default reads them in runs.
    virtual void extremes(std::size_t from, std::size_t count, SampleRange &m) const;
    // The number of values the chart's first level of extremes covers per
    // entry: eight of a spline's intervals, 64 for plain arrays.
    virtual std::size_t naturalBlock() const { return 64; }
    // The extremes of the values by naturalBlock() where the source already
    // knows them (entry b covering values [b * block, (b + 1) * block)), so
    // the chart need not read every value to build its first level; null
    // otherwise.
    virtual const std::vector<SampleRange> *blockExtremes() const { return nullptr; }
    // Whether a value may be NaN (a gap in the line): the chart then reads
    // every value once to find the blocks that hold one, and lends no
    // extremes from the source.  False only where the source knows.
    virtual bool mayHoldGaps() const { return true; }
};

// values[0 .. count) divided in place by `divisor`, each quotient rounded
// once (x / divisor, never x * (1 / divisor)); four at a time where the
// processor has AVX, the same numbers.  `way` picks one of
// divideValuesWays() (0, the fastest, is the one the first form uses).
void divideValues(double *values, std::size_t count, double divisor);
std::size_t divideValuesWays();
void divideValues(std::size_t way, double *values, std::size_t count, double divisor);

class ArrayValues final : public SeriesValues {
public:
    explicit ArrayValues(std::shared_ptr<const std::vector<double>> values) : m_values(std::move(values)) {}
    std::size_t size() const override { return m_values ? m_values->size() : 0; }
    double at(std::size_t k) const override { return (*m_values)[k]; }
    void read(std::size_t from, std::size_t count, double *out) const override;
    void extremes(std::size_t from, std::size_t count, SampleRange &m) const override;
    const std::shared_ptr<const std::vector<double>> &array() const { return m_values; }

private:
    std::shared_ptr<const std::vector<double>> m_values;
};

// The samples spline() would store (its values, or its derivatives when
// `derivative`), computed from the coefficients alone.
class SplineSamples final : public SeriesValues {
public:
    SplineSamples(std::shared_ptr<const SplineResult> spline, bool derivative);
    std::size_t size() const override { return m_spline ? m_spline->SplineCount : 0; }
    double at(std::size_t k) const override;
    void read(std::size_t from, std::size_t count, double *out) const override;
    // Worked out and divided in one pass.
    void readDivided(std::size_t from, std::size_t count, double divisor, double *out) const override;
    // Whole pieces in the same pass as spline() folds them, without
    // storing their samples.
    void extremes(std::size_t from, std::size_t count, SampleRange &m) const override;
    // Eight intervals an entry: the extremes cost N / 8 x 16 bytes, a
    // column's two partial ends at most 800 evaluations.
    std::size_t naturalBlock() const override { return kSplineBlockPieces * kSplineSubPoints; }
    // Those spline() left with the coefficients, when it did.
    const std::vector<SampleRange> *blockExtremes() const override;
    // No sample is NaN where every coefficient is finite and far from
    // overflowing.
    bool mayHoldGaps() const override { return m_mayHoldGaps; }

private:
    std::shared_ptr<const SplineResult> m_spline;
    bool m_derivative;
    bool m_mayHoldGaps = false;
};

} // namespace velmora
