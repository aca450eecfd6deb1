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

// Piece `piece` carries the coefficients; the others are 0.
SplineResult onePiece(std::size_t piece)
{
    SplineResult r;
    r.CoefA.assign(piece + 1, 0.0);
    r.CoefB = r.CoefC = r.CoefD = r.CoefA;
    r.CoefA[piece] = 0.3125;
    r.CoefB[piece] = -1.7;
    r.CoefC[piece] = 2.9;
    r.CoefD[piece] = -0.61;
    r.SplineCount = kSplineSubPoints * piece;
    return r;
}

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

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
        const double A = r.CoefA[i], B = r.CoefB[i], C = r.CoefC[i], D = r.CoefD[i];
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
};

VELMORA_TEST(SplineSamplesTest)
#include "spline_samples_test.moc"
