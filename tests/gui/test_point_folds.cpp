// The portrait's point arithmetic done several values at a time: the
// division of a run by its normaliser and the ranges of a block's points
// give, in every way this build and processor can work them out, the very
// numbers the one-by-one loops give: NaN points left out of both ranges,
// infinities kept, and of two zeros the one the loop meets first.
#include "common/test_registry.h"

#include "main/charts/portrait_points.h"
#include "main/charts/series_values.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace velmora;

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Points of the given kind: 0 plain noise, 1 with NaNs in x, in y and in
// both, 2 zeros of both signs at the extremes, 3 infinities and NaNs.
void makePoints(int kind, std::size_t count, unsigned seed, std::vector<double> &xs, std::vector<double> &ys)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    std::uniform_int_distribution<int> pick(0, 9);
    xs.resize(count);
    ys.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        xs[k] = value(rng);
        ys[k] = value(rng);
        const int p = pick(rng);
        if (kind == 1 && p == 0)
            xs[k] = kNaN;
        if (kind == 1 && p == 1)
            ys[k] = kNaN;
        if (kind == 1 && p == 2)
            xs[k] = ys[k] = -kNaN;
        if (kind == 2) {
            // Every value 0 or beyond it on one side: the lowest x and the
            // highest y are zeros, met with either sign first.
            xs[k] = p < 4 ? (p % 2 ? 0.0 : -0.0) : std::fabs(xs[k]);
            ys[k] = p > 5 ? (p % 2 ? -0.0 : 0.0) : -std::fabs(ys[k]);
        }
        if (kind == 3 && p == 0)
            xs[k] = k % 2 ? HUGE_VAL : -HUGE_VAL;
        if (kind == 3 && p == 1)
            ys[k] = HUGE_VAL;
        if (kind == 3 && p == 2)
            ys[k] = kNaN;
    }
}

// The loop the folds must agree with.
bool rangesOneByOne(const double *xs, const double *ys, std::size_t count, SampleRange &rx, SampleRange &ry)
{
    bool nan = false;
    for (std::size_t k = 0; k < count; ++k) {
        const double x = xs[k], y = ys[k];
        if (std::isnan(x) || std::isnan(y)) {
            nan = true;
            continue;
        }
        if (x < rx.lo)
            rx.lo = x;
        if (x > rx.hi)
            rx.hi = x;
        if (y < ry.lo)
            ry.lo = y;
        if (y > ry.hi)
            ry.hi = y;
    }
    return nan;
}

} // namespace

class PointFoldsTest : public QObject {
    Q_OBJECT
private slots:
    void pointRanges_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("startEmpty"); // or from ranges already holding points
        const char *kinds[] = {"noise", "NaN points", "zero extremes", "infinities"};
        for (int kind = 0; kind < 4; ++kind)
            for (const bool empty : {true, false})
                QTest::addRow("%s, %s", kinds[kind], empty ? "empty ranges" : "ranges begun") << kind << empty;
    }
    void pointRanges()
    {
        QFETCH(int, kind);
        QFETCH(bool, startEmpty);
        QVERIFY(foldPointRangesWays() >= 1);
        std::vector<double> xs, ys;
        for (std::size_t count = 0; count <= 70; ++count) {
            for (unsigned seed = 1; seed <= 6; ++seed) {
                makePoints(kind, count, unsigned(count) * 31 + seed, xs, ys);
                const SampleRange x0 = startEmpty ? SampleRange{HUGE_VAL, -HUGE_VAL} : SampleRange{-0.5, 0.25};
                const SampleRange y0 = startEmpty ? SampleRange{HUGE_VAL, -HUGE_VAL} : SampleRange{0.0, 0.0};
                SampleRange ex = x0, ey = y0;
                const bool expectedNaN = rangesOneByOne(xs.data(), ys.data(), count, ex, ey);
                for (std::size_t way = 0; way < foldPointRangesWays() + 1; ++way) {
                    SampleRange rx = x0, ry = y0;
                    // The last turn is the form without a way.
                    const bool nan = way < foldPointRangesWays()
                                         ? foldPointRanges(way, xs.data(), ys.data(), count, rx, ry)
                                         : foldPointRanges(xs.data(), ys.data(), count, rx, ry);
                    QVERIFY2(nan == expectedNaN && sameBits(rx.lo, ex.lo) && sameBits(rx.hi, ex.hi) &&
                                 sameBits(ry.lo, ey.lo) && sameBits(ry.hi, ey.hi),
                             qPrintable(QString("way %1, %2 points, seed %3: x %4 .. %5 y %6 .. %7, not x %8 .. %9 "
                                                "y %10 .. %11")
                                            .arg(way)
                                            .arg(count)
                                            .arg(seed)
                                            .arg(rx.lo)
                                            .arg(rx.hi)
                                            .arg(ry.lo)
                                            .arg(ry.hi)
                                            .arg(ex.lo)
                                            .arg(ex.hi)
                                            .arg(ey.lo)
                                            .arg(ey.hi)));
                }
            }
        }
    }

    void division_data()
    {
        QTest::addColumn<double>("divisor");
        QTest::newRow("an ordinary normaliser") << 3.7;
        QTest::newRow("a negative one") << -0.013;
        QTest::newRow("a subnormal one: quotients overflow") << 4e-320;
        QTest::newRow("a huge one: quotients underflow") << 1e305;
        QTest::newRow("zero") << 0.0;
    }
    // Each quotient rounded once, as x / divisor one at a time gives it,
    // over runs of every length up to 40 and at every offset in memory.
    void division()
    {
        QFETCH(double, divisor);
        QVERIFY(divideValuesWays() >= 1);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> value(-1e3, 1e3);
        std::vector<double> source(48);
        for (double &v : source)
            v = value(rng);
        source[5] = kNaN;
        source[6] = -HUGE_VAL;
        source[7] = -0.0;
        source[8] = 5e-324;
        for (std::size_t way = 0; way < divideValuesWays() + 1; ++way) {
            for (std::size_t offset = 0; offset < 4; ++offset) {
                for (std::size_t count = 0; count + offset + 1 < source.size(); ++count) {
                    std::vector<double> run(source.begin(), source.end());
                    if (way < divideValuesWays())
                        divideValues(way, run.data() + offset, count, divisor);
                    else
                        divideValues(run.data() + offset, count, divisor);
                    for (std::size_t k = 0; k < run.size(); ++k) {
                        const bool inside = k >= offset && k < offset + count;
                        const double expected = inside ? source[k] / divisor : source[k];
                        QVERIFY2(sameBits(run[k], expected),
                                 qPrintable(QString("way %1, offset %2, %3 values: value %4 is %5, not %6")
                                                .arg(way)
                                                .arg(offset)
                                                .arg(count)
                                                .arg(k)
                                                .arg(run[k])
                                                .arg(expected)));
                    }
                }
            }
        }
    }
};

VELMORA_TEST(PointFoldsTest)
#include "test_point_folds.moc"
