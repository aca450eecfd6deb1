// The spline's samples read from its coefficients: each one at the abscissa
// u = k * 0.02 + (i - 1) rounded once to double, on pieces near the start
// and across the powers of two where the rounding unit of u changes.
#include "common/test_registry.h"
#include "numeric/spline.h"

#include <QtTest>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

using velmora::kSplineSubPoints;
using velmora::SplineResult;

namespace {

// u as the rule gives it, worked out here on its own.
double abscissa(std::size_t k, std::size_t i)
{
#if LDBL_MANT_DIG == 64
    return static_cast<double>(static_cast<long double>(k) * static_cast<long double>(0.02) +
                               static_cast<long double>(i - 1));
#else
    return std::fma(double(k), 0.02, double(i - 1));
#endif
}

// Piece `piece` carries the coefficients (its own CoefA and CoefC and those
// of the node before it, from which its CoefB and CoefD follow); the others
// are 0.
SplineResult onePiece(std::size_t piece)
{
    SplineResult r;
    r.CoefA.assign(piece + 1, 0.0);
    r.CoefC = r.CoefA;
    r.CoefA[piece] = 0.3125;
    r.CoefA[piece - 1] = 1.9;
    r.CoefC[piece] = 2.9;
    r.CoefC[piece - 1] = -0.7;
    r.SplineCount = kSplineSubPoints * piece;
    return r;
}

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The lowest and highest of samples [from, to), NaN left out.
velmora::SampleRange extremes(const std::vector<double> &samples, std::size_t from, std::size_t to)
{
    velmora::SampleRange r{HUGE_VAL, -HUGE_VAL};
    for (std::size_t s = from; s < to; ++s) {
        r.lo = samples[s] < r.lo ? samples[s] : r.lo;
        r.hi = samples[s] > r.hi ? samples[s] : r.hi;
    }
    return r;
}

} // namespace

class SplineSamplesTest : public QObject {
    Q_OBJECT
private slots:
    void samplesOfPiece_data()
    {
        QTest::addColumn<qulonglong>("piece");
        for (qulonglong piece : {1ull, 2ull, 3ull, 4ull, 5ull, 17ull, 1000ull, 65535ull, 65536ull, 65537ull,
                                 (1ull << 18), (1ull << 18) + 1, (1ull << 18) + 12345})
            QTest::addRow("piece %llu", piece) << piece;
    }
    // Every sample of the piece, one at a time and in runs, value and
    // derivative, bit for bit what the rule and the polynomial give.
    void samplesOfPiece()
    {
        QFETCH(qulonglong, piece);
        const std::size_t i = std::size_t(piece);
        const SplineResult r = onePiece(i);
        const double A = r.CoefA[i], B = r.CoefB(i), C = r.CoefC[i], D = r.CoefD(i);
        QVERIFY(B != 0 && D != 0);
        const std::size_t first = (i - 1) * kSplineSubPoints;
        std::vector<double> values(kSplineSubPoints), derivs(kSplineSubPoints), tail(kSplineSubPoints - 7);
        velmora::splineSamples(r, false, first, kSplineSubPoints, values.data());
        velmora::splineSamples(r, true, first, kSplineSubPoints, derivs.data());
        velmora::splineSamples(r, false, first + 7, tail.size(), tail.data());
        for (std::size_t k = 1; k <= kSplineSubPoints; ++k) {
            const double t = abscissa(k, i) - double(i);
            const double t2 = t * t;
            const double value = ((D * (t2 * t) + C * t2) + B * t) + A;
            const double deriv = ((3 * D) * t2 + (2 * C) * t) + B;
            const std::size_t s = first + k - 1;
            QVERIFY2(sameBits(velmora::splineSample(r, s), value),
                     qPrintable(QString("value %1 of piece %2").arg(k).arg(piece)));
            QVERIFY2(sameBits(velmora::splineDerivSample(r, s), deriv),
                     qPrintable(QString("derivative %1 of piece %2").arg(k).arg(piece)));
            QVERIFY2(sameBits(values[k - 1], value), qPrintable(QString("run value %1").arg(k)));
            QVERIFY2(sameBits(derivs[k - 1], deriv), qPrintable(QString("run derivative %1").arg(k)));
            if (k > 7)
                QVERIFY2(sameBits(tail[k - 8], value), qPrintable(QString("partial run value %1").arg(k)));
        }
        // The last sample of a piece is its node's value.
        QCOMPARE(velmora::splineSample(r, first + kSplineSubPoints - 1), A);
    }

    // A spline that keeps only its coefficients leaves, per eight pieces,
    // the extremes of the samples it would have stored, and the maxima are
    // those of the stored samples, bit for bit: across whole and partial
    // blocks, curves whose largest magnitude is negative, lone spikes and
    // a NaN that reaches every piece.
    void blockExtremesOfSamples_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("shape");
        for (int n : {2, 3, 9, 10, 17, 1312})
            for (int shape : {0, 1, 2})
                QTest::addRow("N=%d, %s", n,
                              shape == 0   ? "noisy"
                              : shape == 1 ? "below zero, spiked"
                                           : "with a NaN")
                    << n << shape;
    }
    void blockExtremesOfSamples()
    {
        QFETCH(int, n);
        QFETCH(int, shape);
        std::mt19937 rng(std::uint32_t(n * 3 + shape));
        std::normal_distribution<double> noise(0.0, 2.0);
        std::vector<double> y(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < y.size(); ++i) {
            y[i] = 10 * std::sin(0.37 * double(i)) + noise(rng);
            if (shape == 1)
                y[i] = -std::fabs(y[i]) - (i % 7 == 3 ? 40.0 : 1.0);
        }
        if (shape == 2)
            y[y.size() / 2] = std::numeric_limits<double>::quiet_NaN();
        const SplineResult stored = velmora::spline(y);
        const SplineResult coefs = velmora::spline(y, false);
        QVERIFY(stored.ValueBlocks.empty() && stored.DerivBlocks.empty());
        QCOMPARE(coefs.SplineCount, stored.SplineCount);
        QVERIFY(sameBits(coefs.SplineMax, stored.SplineMax));
        QVERIFY(sameBits(coefs.SplineDerivMax, stored.SplineDerivMax));
        const std::size_t block = velmora::kSplineBlockPieces * kSplineSubPoints;
        const std::size_t blocks = (stored.SplineCount + block - 1) / block;
        QCOMPARE(coefs.ValueBlocks.size(), blocks);
        QCOMPARE(coefs.DerivBlocks.size(), blocks);
        for (std::size_t b = 0; b < blocks; ++b) {
            const std::size_t to = std::min(stored.SplineCount, (b + 1) * block);
            const velmora::SampleRange v = extremes(stored.SplineValues, b * block, to);
            const velmora::SampleRange d = extremes(stored.SplineDerivs, b * block, to);
            QVERIFY2(v.lo == coefs.ValueBlocks[b].lo && v.hi == coefs.ValueBlocks[b].hi,
                     qPrintable(QString("values of block %1: %2 .. %3, not %4 .. %5")
                                    .arg(b)
                                    .arg(coefs.ValueBlocks[b].lo)
                                    .arg(coefs.ValueBlocks[b].hi)
                                    .arg(v.lo)
                                    .arg(v.hi)));
            QVERIFY2(d.lo == coefs.DerivBlocks[b].lo && d.hi == coefs.DerivBlocks[b].hi,
                     qPrintable(QString("derivatives of block %1").arg(b)));
        }
        // Every way of working them out, over runs of pieces of any length.
        QVERIFY(velmora::splineExtremesWays() >= 1);
        const std::size_t pieces = stored.SplineCount / kSplineSubPoints;
        for (std::size_t way = 0; way < velmora::splineExtremesWays(); ++way) {
            for (const auto &[first, last] : {std::pair<std::size_t, std::size_t>{1, pieces + 1},
                                              {pieces, pieces + 1},
                                              {(pieces + 1) / 2, pieces + 1},
                                              {1, (pieces + 2) / 2}}) {
                velmora::SampleRange v, d;
                velmora::splineExtremes(way, coefs, first, last, v, d);
                const std::size_t from = (first - 1) * kSplineSubPoints, to = (last - 1) * kSplineSubPoints;
                const velmora::SampleRange ev = extremes(stored.SplineValues, from, to);
                const velmora::SampleRange ed = extremes(stored.SplineDerivs, from, to);
                QVERIFY2(v.lo == ev.lo && v.hi == ev.hi && d.lo == ed.lo && d.hi == ed.hi,
                         qPrintable(QString("way %1, pieces %2 .. %3").arg(way).arg(first).arg(last - 1)));
            }
        }
        if (shape == 1)
            QCOMPARE(coefs.SplineMax, -extremes(stored.SplineValues, 0, stored.SplineCount).lo);
        if (shape == 2) // the NaN spreads to every piece: no extreme, maxima 0
            QCOMPARE(coefs.SplineMax, 0.0);
    }

    // Every way of working out runs of samples gives, bit for bit, what
    // splineSample / splineDerivSample give one at a time (divided, when
    // asked, by one division each): random coefficients over hundreds of
    // pieces and past 65 536, runs that start and end inside pieces, whole
    // pieces, single samples; a coefficient that is NaN or infinite; a
    // divisor so small that quotients overflow.
    void sampleWaysAgree_data()
    {
        QTest::addColumn<bool>("derivative");
        QTest::addColumn<double>("divisor"); // NaN: not divided
        QTest::addColumn<int>("pieces");
        QTest::addColumn<bool>("gaps");
        const double none = std::numeric_limits<double>::quiet_NaN();
        for (const bool derivative : {false, true}) {
            const char *what = derivative ? "derivatives" : "values";
            QTest::addRow("%s", what) << derivative << none << 300 << false;
            QTest::addRow("%s divided", what) << derivative << -3.7 << 300 << false;
            QTest::addRow("%s divided by a subnormal", what) << derivative << 4e-320 << 300 << false;
            QTest::addRow("%s past 65536 pieces, divided", what) << derivative << 0.61 << 65700 << false;
            QTest::addRow("%s with a NaN and an infinity", what) << derivative << 2.5 << 300 << true;
        }
    }
    void sampleWaysAgree()
    {
        QFETCH(bool, derivative);
        QFETCH(double, divisor);
        QFETCH(int, pieces);
        QFETCH(bool, gaps);
        const std::size_t n = std::size_t(pieces) + 1;
        std::mt19937_64 rng(std::uint64_t(pieces) * 2 + (derivative ? 1 : 0));
        std::uniform_real_distribution<double> coef(-50.0, 50.0);
        SplineResult r;
        r.CoefA.resize(n);
        r.CoefC.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            r.CoefA[i] = coef(rng);
            r.CoefC[i] = coef(rng) * (i % 3 == 0 ? 1e-3 : 1.0);
        }
        if (gaps) {
            r.CoefA[17] = std::numeric_limits<double>::quiet_NaN();
            r.CoefC[203] = HUGE_VAL;
        }
        r.SplineCount = kSplineSubPoints * (n - 1);
        const bool divide = !std::isnan(divisor);
        const auto expected = [&](std::size_t s) {
            const double v = derivative ? velmora::splineDerivSample(r, s) : velmora::splineSample(r, s);
            return divide ? v / divisor : v;
        };
        // The runs: from the start, whole pieces, inside one piece, across
        // many, the very end, then random ones.
        std::vector<std::pair<std::size_t, std::size_t>> runs{{0, r.SplineCount},
                                                              {0, 1},
                                                              {49, 1},
                                                              {50, 100},
                                                              {13, 3},
                                                              {13, 37},
                                                              {14, 36},
                                                              {47, 7},
                                                              {1, 49},
                                                              {2, 50},
                                                              {3, 51},
                                                              {101, 64},
                                                              {149, 2},
                                                              {r.SplineCount - 1, 1},
                                                              {r.SplineCount - 77, 77}};
        std::uniform_int_distribution<std::size_t> start(0, r.SplineCount - 1);
        for (int j = 0; j < 200; ++j) {
            const std::size_t from = start(rng);
            std::uniform_int_distribution<std::size_t> length(1, std::min<std::size_t>(r.SplineCount - from, 700));
            runs.emplace_back(from, length(rng));
        }
        const double *by = divide ? &divisor : nullptr;
        QVERIFY(velmora::splineSampleWays() >= 1);
        std::vector<double> out;
        for (std::size_t way = 0; way < velmora::splineSampleWays(); ++way) {
            for (const auto &[from, count] : runs) {
                // One sample past the run on either side is watched: nothing
                // is written there.
                out.assign(count + 2, -1234.5);
                velmora::splineSamplesWay(way, r, derivative, from, count, by, out.data() + 1);
                QVERIFY2(out.front() == -1234.5 && out.back() == -1234.5,
                         qPrintable(QString("way %1 wrote outside samples %2 + %3").arg(way).arg(from).arg(count)));
                for (std::size_t k = 0; k < count; ++k)
                    if (!sameBits(out[k + 1], expected(from + k)))
                        QFAIL(qPrintable(QString("way %1, sample %2 of the run from %3: %4, not %5")
                                             .arg(way)
                                             .arg(k)
                                             .arg(from)
                                             .arg(out[k + 1], 0, 'g', 17)
                                             .arg(expected(from + k), 0, 'g', 17)));
            }
        }
        // The forms without a way are way 0.
        const auto [from, count] = runs.back();
        std::vector<double> first(count), zeroth(count);
        if (divide)
            velmora::splineSamplesDivided(r, derivative, from, count, divisor, first.data());
        else
            velmora::splineSamples(r, derivative, from, count, first.data());
        velmora::splineSamplesWay(0, r, derivative, from, count, by, zeroth.data());
        QVERIFY(std::memcmp(first.data(), zeroth.data(), count * sizeof(double)) == 0);
    }
};

VELMORA_TEST(SplineSamplesTest)
#include "spline_samples_test.moc"
