// Natural cubic spline: coefficients, resampling and end conditions.
#include "common/test_registry.h"
#include "numeric/spline.h"
#include "test_inputs.h"

#include "kvt/kvt.h"

#include <QtTest>
#include <cstring>
#include <cmath>
#include <vector>

Q_DECLARE_METATYPE(std::vector<double>)

using velmora::F3;
using velmora::F3p;
using velmora::spline;
using velmora::SplineResult;
using velmora::TArray;

namespace {

// Checks that the pieces join with equal value, slope and curvature at every
// interior node, that the tridiagonal rows hold, and that both ends are free
// (zero second derivative).
void checkSplineConditions(const TArray &y, const SplineResult &r, double tol)
{
    const std::size_t n = y.size();
    const TArray &A = r.CoefA, &C = r.CoefC;
    const auto B = [&r](std::size_t i) { return r.CoefB(i); };
    const auto D = [&r](std::size_t i) { return r.CoefD(i); };
    QCOMPARE(A.size(), n);
    for (std::size_t i = 1; i < n; ++i) {
        QCOMPARE(A[i], y[i]);
        // The left end of piece i (t = -1) is node i-1.
        const double left = A[i] - B(i) + C[i] - D(i);
        QVERIFY2(std::fabs(left - y[i - 1]) <= tol,
                 qPrintable(QString("piece %1 starts at %2, not %3").arg(i).arg(left).arg(y[i - 1])));
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // Slope and curvature of piece i at its right end (t = 0) against
        // those of piece i+1 at its left end (t = -1).
        const double slopeLeft = B(i), slopeRight = B(i + 1) - 2 * C[i + 1] + 3 * D(i + 1);
        const double curvLeft = 2 * C[i], curvRight = 2 * C[i + 1] - 6 * D(i + 1);
        QVERIFY2(std::fabs(slopeLeft - slopeRight) <= tol, qPrintable(QString("slope at node %1").arg(i)));
        QVERIFY2(std::fabs(curvLeft - curvRight) <= tol, qPrintable(QString("curvature at node %1").arg(i)));
    }
    QCOMPARE(2 * C[n - 1], 0.0);
    QVERIFY(std::fabs(2 * C[1] - 6 * D(1)) <= tol);
}

// The coefficients as the textbook sweep gives them: the whole tridiagonal
// system through System_3D, then every piece's four coefficients from the
// solution at its two nodes.
struct Sweep {
    TArray A, B, C, D;
};
Sweep textbookSweep(const TArray &y)
{
    const std::size_t n = y.size();
    const double h = -1.0;
    TArray a(n, h / 3), b(n, (h + h) * 2 / 3), c(n, h / 3), d(n, 0.0);
    for (std::size_t j = 1; j + 1 < n; ++j)
        d[j] = (y[j + 1] - y[j]) / h + (y[j - 1] - y[j]) / h;
    velmora::System_3D(a, b, c, d);
    Sweep s;
    s.A = y;
    s.C = d;
    s.C[0] = s.C[n - 1] = 0.0;
    s.B.assign(n, 0.0);
    s.D.assign(n, 0.0);
    for (std::size_t l = 2; l < n; ++l) {
        const double left = s.C[l - 1], right = s.C[l];
        s.D[l] = (left - right) / (3 * h);
        s.B[l] = (y[l - 1] - y[l]) / h - h * left / 3 - 2 * h * right / 3;
    }
    s.B[1] = (y[0] - y[1]) / h - (2 * s.C[1] * h) / 3;
    s.D[1] = -s.C[1] / (3 * h);
    return s;
}

// Bit for bit, a NaN matching any NaN: which sign a NaN carries depends on
// whether the compiler divides by the step -1 or negates, and means nothing.
bool sameBits(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

class SplineTest : public QObject {
    Q_OBJECT

private slots:
    void zeroOneZero()
    {
        const TArray y{0, 1, 0};
        const SplineResult r = spline(y);
        const double eps = 1e-15;
        QVERIFY(std::fabs(r.CoefC[1] + 1.5) <= eps);
        QCOMPARE(r.CoefA[1], 1.0);
        QVERIFY(std::fabs(r.CoefB(1)) <= eps);
        QVERIFY(std::fabs(r.CoefD(1) + 0.5) <= eps);
        QCOMPARE(r.CoefA[2], 0.0);
        QVERIFY(std::fabs(r.CoefB(2) + 1.5) <= eps);
        QCOMPARE(r.CoefC[2], 0.0);
        QVERIFY(std::fabs(r.CoefD(2) - 0.5) <= eps);
        QCOMPARE(r.SplineCount, std::size_t(100));
        QCOMPARE(r.SplineValues.size(), std::size_t(100));
        QCOMPARE(r.SplineDerivs.size(), std::size_t(100));
        QCOMPARE(r.SplineValues[49], 1.0);
        QVERIFY(std::fabs(r.SplineDerivs[49]) <= eps);
        QCOMPARE(r.SplineValues[99], 0.0);
        // S_1(0.02) = 1 - 1.5 * 0.98^2 + 0.5 * 0.98^3
        QVERIFY(std::fabs(r.SplineValues[0] - 0.029996) <= 1e-12);
        // Symmetric data, symmetric curve: sample s of piece 1 mirrors piece 2.
        for (std::size_t s = 0; s < 49; ++s)
            QVERIFY(std::fabs(r.SplineValues[s] - r.SplineValues[98 - s]) <= 1e-12);
        QCOMPARE(r.SplineMax, 1.0);
        QCOMPARE(r.SplineDerivMax, kvt::Maxa(r.SplineDerivs, r.SplineCount));
        checkSplineConditions(y, r, 1e-14);
    }

    void straightLine()
    {
        TArray y;
        for (int j = 0; j < 8; ++j)
            y.push_back(2.0 * j);
        const SplineResult r = spline(y);
        for (std::size_t i = 1; i < y.size(); ++i) {
            QCOMPARE(r.CoefC[i], 0.0);
            QCOMPARE(r.CoefD(i), 0.0);
            QCOMPARE(r.CoefB(i), 2.0);
        }
        QCOMPARE(r.SplineCount, std::size_t(350));
        for (std::size_t s = 0; s < r.SplineCount; ++s) {
            QVERIFY2(std::fabs(r.SplineValues[s] - 2.0 * double(s + 1) / 50.0) <= 1e-13,
                     qPrintable(QString::number(s)));
            QCOMPARE(r.SplineDerivs[s], 2.0);
        }
        QCOMPARE(r.SplineMax, 14.0);
        QCOMPARE(r.SplineDerivMax, 2.0);
    }

    void twoValues()
    {
        const TArray y{3, -1};
        const SplineResult r = spline(y);
        QCOMPARE(r.CoefA[1], -1.0);
        QCOMPARE(r.CoefB(1), -4.0);
        QCOMPARE(r.CoefC[1], 0.0);
        QCOMPARE(r.CoefD(1), 0.0);
        QCOMPARE(r.SplineCount, std::size_t(50));
        QVERIFY(std::fabs(r.SplineValues[0] - (3 + 0.02 * -4)) <= 1e-14);
        QCOMPARE(r.SplineValues[49], -1.0);
        for (std::size_t s = 0; s < 50; ++s) {
            QVERIFY(std::fabs(r.SplineValues[s] - (3 - 4 * double(s + 1) / 50.0)) <= 1e-14);
            QCOMPARE(r.SplineDerivs[s], -4.0);
        }
        QCOMPARE(r.SplineMax, 2.92);
        QCOMPARE(r.SplineDerivMax, 4.0);
    }

    void noPiece_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        QTest::newRow("one value") << std::vector<double>{5};
        QTest::newRow("no value") << std::vector<double>{};
    }
    void noPiece()
    {
        QFETCH(std::vector<double>, values);
        const SplineResult r = spline(values);
        QCOMPARE(r.SplineCount, std::size_t(0));
        QVERIFY(r.SplineValues.empty());
        QVERIFY(r.SplineDerivs.empty());
        QCOMPARE(r.SplineMax, 0.0);
        QCOMPARE(r.SplineDerivMax, 0.0);
    }

    // On noisy data: every 50th sample is exactly its node, every sample is the
    // piece evaluated at u = (s + 1) / 50, and the pieces join smoothly.
    void samplesAndJoins_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("N=3") << 3;
        QTest::newRow("N=4") << 4;
        QTest::newRow("N=257") << 257;
        QTest::newRow("N=1312") << 1312;
    }
    void samplesAndJoins()
    {
        QFETCH(int, n);
        const TArray y = velmora::test::noisySine(std::size_t(n), 7.0, 0.3);
        const SplineResult r = spline(y);
        QCOMPARE(r.SplineCount, 50 * (y.size() - 1));
        for (std::size_t s = 49; s < r.SplineCount; s += 50)
            QCOMPARE(r.SplineValues[s], y[(s + 1) / 50]);
        for (std::size_t s = 0; s < r.SplineCount; ++s) {
            const std::size_t piece = s / 50 + 1;
            const double u = double(s + 1) / 50.0;
            QVERIFY(std::fabs(r.SplineValues[s] - F3(r, piece, u)) <= 1e-12);
            QVERIFY(std::fabs(r.SplineDerivs[s] - F3p(r, piece, u)) <= 1e-12);
        }
        checkSplineConditions(y, r, 1e-12);
        QCOMPARE(r.SplineMax, kvt::Maxa(r.SplineValues, r.SplineCount));
        QCOMPARE(r.SplineDerivMax, kvt::Maxa(r.SplineDerivs, r.SplineCount));
    }

    // Counts are not 16-bit: a long column gives all its samples.
    void longColumn()
    {
        const std::size_t n = 70000;
        const TArray y = velmora::test::noisySine(n, 300.0, 0.2);
        const SplineResult r = spline(y);
        QCOMPARE(r.SplineCount, std::size_t(50) * (n - 1));
        QCOMPARE(r.SplineValues.size(), r.SplineCount);
        QCOMPARE(r.SplineDerivs.size(), r.SplineCount);
        for (std::size_t s = 49; s < r.SplineCount; s += 50)
            QCOMPARE(r.SplineValues[s], y[(s + 1) / 50]);
        QCOMPARE(r.SplineValues.back(), y.back());
        checkSplineConditions(y, r, 1e-11);
        // The rows of the system hold all along: C_{j-1} + 4 C_j + C_{j+1} = 3 (y_{j+1} - 2 y_j + y_{j-1}).
        for (std::size_t j = 1; j + 1 < n; ++j) {
            const double before = j > 1 ? r.CoefC[j - 1] : 0.0; // C_0 = 0
            const double lhs = before + 4 * r.CoefC[j] + r.CoefC[j + 1];
            const double rhs = 3 * (y[j + 1] - 2 * y[j] + y[j - 1]);
            QVERIFY2(std::fabs(lhs - rhs) <= 1e-11, qPrintable(QString::number(j)));
        }
        // Samples near the far end sit on their pieces too.
        for (std::size_t s = r.SplineCount - 120; s < r.SplineCount; ++s) {
            const std::size_t piece = s / 50 + 1;
            const double u = double(s + 1) / 50.0;
            QVERIFY(std::fabs(r.SplineValues[s] - F3(r, piece, u)) <= 1e-9);
        }
        QCOMPARE(r.SplineMax, kvt::Maxa(r.SplineValues, r.SplineCount));
    }

    // The two coefficients kept, and the two worked out from them, are bit
    // for bit those of the whole sweep.
    void coefficientsOfTheWholeSweep_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("shape");
        for (int n : {2, 3, 4, 5, 17, 40, 1000, 70000})
            for (int shape : {0, 1, 2})
                QTest::addRow("N=%d, %s", n,
                              shape == 0   ? "noisy"
                              : shape == 1 ? "zeros and signs"
                                           : "with a NaN")
                    << n << shape;
    }
    void coefficientsOfTheWholeSweep()
    {
        QFETCH(int, n);
        QFETCH(int, shape);
        TArray y = velmora::test::noisySine(std::size_t(n), 5.0, 0.4, -0.2);
        if (shape == 1)
            for (std::size_t i = 0; i < y.size(); ++i)
                y[i] = i % 3 == 0 ? 0.0 : i % 3 == 1 ? -0.0 : y[i] * 1e300;
        if (shape == 2)
            y[y.size() / 2] = std::nan("");
        const SplineResult r = spline(y, false);
        const Sweep s = textbookSweep(y);
        QCOMPARE(r.CoefA.size(), y.size());
        QCOMPARE(r.CoefC.size(), y.size());
        for (std::size_t i = 1; i < y.size(); ++i) {
            if (!sameBits(r.CoefA[i], s.A[i]) || !sameBits(r.CoefC[i], s.C[i]) || !sameBits(r.CoefB(i), s.B[i]) ||
                !sameBits(r.CoefD(i), s.D[i]))
                QFAIL(qPrintable(QString("piece %1: %2 %3 %4 %5 against %6 %7 %8 %9")
                                     .arg(i)
                                     .arg(r.CoefA[i], 0, 'g', 17)
                                     .arg(r.CoefB(i), 0, 'g', 17)
                                     .arg(r.CoefC[i], 0, 'g', 17)
                                     .arg(r.CoefD(i), 0, 'g', 17)
                                     .arg(s.A[i], 0, 'g', 17)
                                     .arg(s.B[i], 0, 'g', 17)
                                     .arg(s.C[i], 0, 'g', 17)
                                     .arg(s.D[i], 0, 'g', 17)));
        }
    }

    // The tridiagonal sweep on its own, against a system with a known answer.
    void tridiagonalSolve()
    {
        // Rows 1 .. 4 (n = 5), x[0] = x[5] = 0.
        const TArray x{0, 1.5, -2, 0.25, 3, 0};
        const TArray a{0, 0.5, -1, 0.3, 0.2, 0};
        TArray b{0, 4, -5, 3, 6, 0};
        const TArray c{0, 1, 2, -0.5, 0.7, 0};
        TArray d(6, 0.0);
        for (std::size_t j = 1; j <= 4; ++j)
            d[j] = a[j] * x[j - 1] + b[j] * x[j] + c[j] * x[j + 1];
        velmora::System_3D(a, b, c, d);
        QCOMPARE(d.size(), std::size_t(6));
        for (std::size_t j = 1; j <= 4; ++j)
            QVERIFY2(std::fabs(d[j] - x[j]) <= 1e-14, qPrintable(QString("%1: %2").arg(j).arg(d[j])));
        // No row: nothing changes.
        TArray b2{1, 2}, d2{7, 8};
        velmora::System_3D(TArray{0, 0}, b2, TArray{0, 0}, d2);
        QCOMPARE(d2, (TArray{7, 8}));
        QCOMPARE(b2, (TArray{1, 2}));
    }
};

VELMORA_TEST(SplineTest)

#include "spline_test.moc"
