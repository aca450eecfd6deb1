// Least-squares smoothing: exact cases, agreement with the plain normal
// equations where those are well conditioned, and the optimality of the fit on
// long columns at degree 10.
#include "common/test_registry.h"
#include "numeric/lsm.h"
#include "test_inputs.h"

#include "kvt/kvt.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <vector>

// Lets QTest carry vectors in data columns and QFETCH take them out again.
Q_DECLARE_METATYPE(std::vector<double>)

using velmora::FitError;
using velmora::LsmResult;
using velmora::mnk;
using velmora::TArray;

namespace {

// The fit by the normal equations in powers of the raw index, Gaussian
// elimination without pivoting and back substitution, in that order of
// operations.  Only sound for short columns and low degrees.
struct ReferenceFit {
    // coef[l] multiplies j to the power l; values and derivs have one entry for each sample.
    TArray coef, values, derivs;
};

// Fills M with the sums of j^(r + c) and B with the sums of y * j^d, then solves for the
// coefficients. For 0, 1, 5 at degree 1, M is (3, 3; 3, 5) and B is (6, 11). Elimination leaves 5
// - 9 / 3 = 2 and 11 - 18 / 3 = 5, so coef[1] = 2.5 and coef[0] = (6 - 3 * 2.5) / 3 = -0.5. It
// needs more values than the degree, or a pivot becomes zero.
ReferenceFit referenceFit(const TArray &y, int m)
{
    const std::size_t n = y.size();
    const int size = m + 1;
    std::vector<TArray> M(size, TArray(size, 0.0));
    TArray B(size, 0.0);
    for (int r = 0; r <= m; ++r)
        for (int c = r; c <= m; ++c) {
            double sum = 0.0;
            for (std::size_t j = 0; j < n; ++j) {
                // Starting from 1 makes the zeroth power 1 even at j = 0, so M[0][0] is the number
                // of samples.
                double p = 1.0;
                for (int e = 0; e < r + c; ++e)
                    p *= double(j);
                sum += p;
            }
            M[r][c] = sum;
            // The sum depends only on r + c, so the matrix is symmetric and the lower half is
            // copied.
            M[c][r] = sum;
        }
    for (int d = 0; d <= m; ++d)
        for (std::size_t j = 0; j < n; ++j) {
            double t = y[j];
            for (int e = 0; e < d; ++e)
                t *= double(j);
            B[d] += t;
        }
    // Removes unknown k from the rows below it. The inner loop starts at k + 1 and leaves M[r][k]
    // unchanged, because the update of B[r] after it still needs that factor.
    for (int k = 0; k < m; ++k)
        for (int r = k + 1; r <= m; ++r) {
            for (int c = k + 1; c <= m; ++c)
                M[r][c] = M[r][c] - (M[r][k] * M[k][c]) / M[k][k];
            B[r] = B[r] - (B[k] * M[r][k]) / M[k][k];
        }
    ReferenceFit out;
    out.coef.assign(size, 0.0);
    // Runs from the highest power down, as row r uses the coefficients above r. Entries below the
    // diagonal still hold old numbers, but c starts at r + 1 and does not read them.
    for (int r = m; r >= 0; --r) {
        out.coef[r] = B[r];
        for (int c = r + 1; c <= m; ++c)
            out.coef[r] -= M[r][c] * out.coef[c];
        out.coef[r] /= M[r][r];
    }
    for (std::size_t k = 0; k < n; ++k) {
        double v = out.coef[0], d = 0.0;
        for (int l = 1; l <= m; ++l) {
            // pl becomes k^l and pl1 becomes k^(l - 1). At k = 0 and l = 1 the empty product
            // leaves pl1 at 1, so the derivative at the first sample is coef[1] and not 0.
            double pl = 1.0, pl1 = 1.0;
            for (int e = 0; e < l; ++e)
                pl *= double(k);
            for (int e = 0; e < l - 1; ++e)
                pl1 *= double(k);
            v += pl * out.coef[l];
            d += pl1 * (l * out.coef[l]);
        }
        out.values.push_back(v);
        out.derivs.push_back(d);
    }
    return out;
}

double maxAbs(const TArray &a) { return kvt::Maxa(a, a.size()); }

// Compares the indices both arrays have, so equal lengths have to be checked separately; two empty
// arrays give 0.
double maxAbsDiff(const TArray &a, const TArray &b)
{
    double m = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

// Legendre polynomials L_0 .. L_m at x.
std::vector<double> legendre(double x, int m)
{
    std::vector<double> p(m + 1);
    p[0] = 1.0;
    if (m >= 1)
        p[1] = x;
    // The three-term recurrence: each polynomial follows from the two before it. At x = 0.5, L_2
    // is (3 * 0.5 * 0.5 - 1) / 2 = -0.125.
    for (int k = 1; k < m; ++k)
        p[k + 1] = ((2.0 * k + 1.0) * x * p[k] - k * p[k - 1]) / (k + 1.0);
    return p;
}

// Legendre polynomials' derivatives at x.
std::vector<double> legendreDeriv(double x, int m)
{
    const std::vector<double> p = legendre(x, m);
    std::vector<double> d(m + 1, 0.0);
    if (m >= 1)
        d[1] = 1.0;
    // The recurrence for the polynomials differentiated by x, which is why it needs p as well as
    // the earlier derivatives. d[0] stays 0. At x = 0.5, d[2] is (3 * (0.5 + 0.5 * 1) - 0) / 2 =
    // 1.5.
    for (int k = 1; k < m; ++k)
        d[k + 1] = ((2.0 * k + 1.0) * (p[k] + x * d[k]) - k * d[k - 1]) / (k + 1.0);
    return d;
}

// Maps the indices 0 to n - 1 evenly onto -1 to 1, where the Legendre polynomials stay within -1
// and 1. For n = 5 the places are -1, -0.5, 0, 0.5 and 1. It needs n of at least 2, or the divisor
// is 0.
double mapped(std::size_t j, std::size_t n) { return (2.0 * double(j) - double(n - 1)) / double(n - 1); }

} // namespace

// Checks mnk from several independent sides, since no single reference covers its whole range.
// Short columns are compared with hand-made answers and with referenceFit; long ones, where raw
// powers are useless, through Legendre polynomials. The remaining tests cover derivatives that
// must be exactly zero or must survive although tiny, and the refusals.
class LsmTest : public QObject {
    Q_OBJECT

private slots:
    void exactCases_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<int>("m");
        // An empty list here, in derivs or in coefB means that this result is not compared.
        QTest::addColumn<std::vector<double>>("fitted");
        QTest::addColumn<std::vector<double>>("derivs");
        QTest::addColumn<std::vector<double>>("coefB");

        QTest::newRow("line 2+3j, m=1") << std::vector<double>{2, 5, 8, 11, 14, 17} << 1
                                        << std::vector<double>{2, 5, 8, 11, 14, 17} << std::vector<double>(6, 3.0)
                                        << std::vector<double>{2, 3};
        QTest::newRow("constant, m=1") << std::vector<double>(7, 4.5) << 1 << std::vector<double>(7, 4.5)
                                       << std::vector<double>(7, 0.0) << std::vector<double>{4.5, 0};
        // The mean is 2 and the slope (1 * 2 + 1 * 3) / 2 = 2.5, so the line starts at 2 - 2.5 =
        // -0.5. Leaving out the last sample would give the line j instead.
        QTest::newRow("0 1 5, m=1: the last sample counts")
            << std::vector<double>{0, 1, 5} << 1 << std::vector<double>{-0.5, 2, 4.5}
            << std::vector<double>{2.5, 2.5, 2.5} << std::vector<double>{-0.5, 2.5};
        QTest::newRow("two values, m=1") << std::vector<double>{-1, 3} << 1 << std::vector<double>{-1, 3}
                                         << std::vector<double>{4, 4} << std::vector<double>{-1, 4};
        // 1 - 2j + 0.5j^2 on 9 samples, fitted at degree 2 and at degree 4.
        QTest::newRow("parabola, m=2") << std::vector<double>{1, -0.5, -1, -0.5, 1, 3.5, 7, 11.5, 17} << 2
                                       << std::vector<double>{1, -0.5, -1, -0.5, 1, 3.5, 7, 11.5, 17}
                                       << std::vector<double>{-2, -1, 0, 1, 2, 3, 4, 5, 6}
                                       << std::vector<double>{1, -2, 0.5};
        // The powers the data does not need must come out as 0 within the tolerance, not as large
        // terms that cancel each other.
        QTest::newRow("parabola, m=4") << std::vector<double>{1, -0.5, -1, -0.5, 1, 3.5, 7, 11.5, 17} << 4
                                       << std::vector<double>{1, -0.5, -1, -0.5, 1, 3.5, 7, 11.5, 17}
                                       << std::vector<double>{-2, -1, 0, 1, 2, 3, 4, 5, 6}
                                       << std::vector<double>{1, -2, 0.5, 0, 0};
        // N = m + 1: the polynomial passes through every sample.
        QTest::newRow("N = m+1 interpolates, m=3")
            << std::vector<double>{1, -2, 0.5, 3} << 3 << std::vector<double>{1, -2, 0.5, 3} << std::vector<double>{}
            << std::vector<double>{};
        // Eight values determine the eight coefficients of degree 7, so nothing is smoothed away.
        QTest::newRow("N = m+1 interpolates, m=7")
            << std::vector<double>{0.3, -1, 2, 2, 0, -0.25, 1, 4} << 7
            << std::vector<double>{0.3, -1, 2, 2, 0, -0.25, 1, 4} << std::vector<double>{} << std::vector<double>{};
    }
    void exactCases()
    {
        QFETCH(std::vector<double>, values);
        QFETCH(int, m);
        QFETCH(std::vector<double>, fitted);
        QFETCH(std::vector<double>, derivs);
        QFETCH(std::vector<double>, coefB);

        const LsmResult r = mnk(values, m);
        // Not less than 1, so the tolerance does not shrink to nothing for a column of small
        // values. The parabola reaches 17, which gives 1.7e-10.
        const double scale = std::max(1.0, maxAbs(values));
        const double tol = 1e-11 * scale;
        QCOMPARE(r.CoefB.size(), std::size_t(m) + 1);
        QCOMPARE(r.LsmValues.size(), values.size());
        QCOMPARE(r.LsmDerivs.size(), values.size());
        // Runs over the expected list, so an empty one skips the comparison; the sizes were
        // checked above.
        for (std::size_t i = 0; i < fitted.size(); ++i)
            QVERIFY2(std::fabs(r.LsmValues[i] - fitted[i]) <= tol,
                     qPrintable(QString("value %1: %2 vs %3").arg(i).arg(r.LsmValues[i], 0, 'g', 17).arg(fitted[i])));
        for (std::size_t i = 0; i < derivs.size(); ++i)
            QVERIFY2(std::fabs(r.LsmDerivs[i] - derivs[i]) <= tol,
                     qPrintable(QString("deriv %1: %2 vs %3").arg(i).arg(r.LsmDerivs[i], 0, 'g', 17).arg(derivs[i])));
        for (std::size_t i = 0; i < coefB.size(); ++i)
            QVERIFY2(std::fabs(r.CoefB[i] - coefB[i]) <= tol,
                     qPrintable(QString("CoefB[%1]: %2 vs %3").arg(i).arg(r.CoefB[i], 0, 'g', 17).arg(coefB[i])));
        // The derivative at the first sample is CoefB[1], not 0.
        QVERIFY(std::fabs(r.LsmDerivs[0] - r.CoefB[1]) <= tol);
        // The reported maxima must belong to the arrays returned with them, as the drawing divides
        // one by the other.
        QCOMPARE(r.LsmMax, kvt::Maxa(r.LsmValues, r.LsmValues.size()));
        QCOMPARE(r.LsmDerivMax, kvt::Maxa(r.LsmDerivs, r.LsmDerivs.size()));
    }

    // Where the normal equations in raw powers are well conditioned, the fit
    // agrees with them to rounding: coefficients, values and derivatives.
    void agreesWithNormalEquations_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("m");
        QTest::addColumn<double>("offset");
        QTest::newRow("N=5 m=1") << 5 << 1 << 0.0;
        QTest::newRow("N=8 m=2") << 8 << 2 << 0.0;
        QTest::newRow("N=12 m=3") << 12 << 3 << 0.0;
        QTest::newRow("N=20 m=2 offset 100") << 20 << 2 << 100.0;
        QTest::newRow("N=30 m=3") << 30 << 3 << 0.0;
        QTest::newRow("N=7 m=4") << 7 << 4 << 0.0;
        QTest::newRow("N=200 m=1") << 200 << 1 << 5.0;
    }
    void agreesWithNormalEquations()
    {
        QFETCH(int, n);
        QFETCH(int, m);
        QFETCH(double, offset);
        const TArray y = velmora::test::noisySine(std::size_t(n), 1.3, 0.2, offset);
        const LsmResult r = mnk(y, m);
        const ReferenceFit ref = referenceFit(y, m);
        // The tolerances below are relative to the largest value of the column, so an offset of
        // 100 widens them accordingly.
        const double scale = maxAbs(y);
        QCOMPARE(r.CoefB.size(), ref.coef.size());
        for (int l = 0; l <= m; ++l) {
            // Coefficient l multiplies j^l, which reaches (N-1)^l.
            const double weight = std::pow(double(n - 1), l);
            // The weight turns an error in a coefficient into the error it causes at the last
            // sample. With N = 30 and l = 3 it is 29^3 = 24389, so the cubic coefficient has to
            // agree far more closely than the constant one.
            QVERIFY2(
                std::fabs(r.CoefB[l] - ref.coef[l]) * weight <= 1e-9 * scale,
                qPrintable(
                    QString("CoefB[%1]: %2 vs %3").arg(l).arg(r.CoefB[l], 0, 'g', 17).arg(ref.coef[l], 0, 'g', 17)));
        }
        QVERIFY2(maxAbsDiff(r.LsmValues, ref.values) <= 1e-9 * scale,
                 qPrintable(QString::number(maxAbsDiff(r.LsmValues, ref.values))));
        QVERIFY2(maxAbsDiff(r.LsmDerivs, ref.derivs) <= 1e-9 * scale,
                 qPrintable(QString::number(maxAbsDiff(r.LsmDerivs, ref.derivs))));
    }

    // The defining property of the least-squares polynomial: the residual is
    // orthogonal to every polynomial of degree <= m.  Checked against the
    // Legendre polynomials on the mapped abscissa, which are well conditioned
    // on long columns, where the raw normal equations fail completely.
    void residualIsOrthogonal_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("m");
        QTest::addColumn<double>("offset");
        QTest::newRow("N=12 m=10") << 12 << 10 << 0.0;
        // One value for each coefficient: the curve passes through the samples and the residual is
        // only rounding.
        QTest::newRow("N=11 m=10") << 11 << 10 << 0.0;
        QTest::newRow("N=20000 m=10") << 20000 << 10 << 0.0;
        QTest::newRow("N=20000 m=7 offset 1e4") << 20000 << 7 << 1e4;
        QTest::newRow("N=65535 m=10") << 65535 << 10 << 0.0;
        QTest::newRow("N=200000 m=10") << 200000 << 10 << -3.0;
    }
    void residualIsOrthogonal()
    {
        QFETCH(int, n);
        QFETCH(int, m);
        QFETCH(double, offset);
        const TArray y = velmora::test::noisySine(std::size_t(n), 1.0, 0.1, offset);
        const LsmResult r = mnk(y, m);
        double yNorm = 0.0;
        for (double v : y)
            yNorm += v * v;
        yNorm = std::sqrt(yNorm);
        // dot[k] collects the residual times L_k, and norm[k] the square of L_k, over all samples.
        std::vector<double> dot(m + 1, 0.0), norm(m + 1, 0.0);
        for (std::size_t j = 0; j < y.size(); ++j) {
            const double res = y[j] - r.LsmValues[j];
            const std::vector<double> p = legendre(mapped(j, y.size()), m);
            for (int k = 0; k <= m; ++k) {
                dot[k] += res * p[k];
                norm[k] += p[k] * p[k];
            }
        }
        for (int k = 0; k <= m; ++k) {
            // Divided by the lengths of both vectors, the product no longer depends on the size of
            // the values or the number of samples, so one limit serves 11 values and 200000.
            const double rel = std::fabs(dot[k]) / (yNorm * std::sqrt(norm[k]));
            QVERIFY2(rel <= 1e-12, qPrintable(QString("degree %1: %2").arg(k).arg(rel)));
        }
        // The fit follows the sine: the residual is of the size of the noise.
        double resNorm = 0.0;
        // Despite its name, resNorm is the largest single residual. Orthogonality alone does not
        // say how large the residual is.
        for (std::size_t j = 0; j < y.size(); ++j)
            resNorm = std::max(resNorm, std::fabs(y[j] - r.LsmValues[j]));
        // Applied to the long columns only; at N = 11 or 12 a degree of 10 leaves hardly any
        // residual to judge.
        if (n > 1000)
            QVERIFY2(resNorm < 0.2, qPrintable(QString::number(resNorm)));
        // Overflow in high powers of a long index would show up here as infinity or not-a-number.
        QVERIFY(std::isfinite(r.LsmDerivMax) && std::isfinite(r.LsmMax));
    }

    // A long column lying on a degree-10 polynomial is reproduced with its
    // derivative per sample step.
    void reproducesLongPolynomial()
    {
        const std::size_t n = 30000;
        const int m = 10;
        // One weight for each of the degrees 0 to 10, so the length must stay m + 1.
        const std::vector<double> weights{0.5, -1, 0.75, 0.3, -0.2, 0.6, -0.4, 0.25, 0.1, -0.3, 0.2};
        TArray y(n), dy(n);
        for (std::size_t j = 0; j < n; ++j) {
            const double x = mapped(j, n);
            const std::vector<double> p = legendre(x, m);
            const std::vector<double> d = legendreDeriv(x, m);
            double v = 0, dv = 0;
            for (int k = 0; k <= m; ++k) {
                v += weights[k] * p[k];
                dv += weights[k] * d[k];
            }
            y[j] = v;
            // The derivative by x becomes one per sample by the chain rule: a step of one index
            // moves x by 2 / (n - 1), for example 0.5 when n is 5.
            dy[j] = dv * 2.0 / double(n - 1);
        }
        const LsmResult r = mnk(y, m);
        QVERIFY2(maxAbsDiff(r.LsmValues, y) <= 1e-12 * maxAbs(y),
                 qPrintable(QString::number(maxAbsDiff(r.LsmValues, y))));
        QVERIFY2(maxAbsDiff(r.LsmDerivs, dy) <= 1e-11 * maxAbs(dy),
                 qPrintable(QString::number(maxAbsDiff(r.LsmDerivs, dy))));
        // At j = 0 the derivatives of the higher powers vanish, which leaves CoefB[1].
        QVERIFY(std::fabs(r.LsmDerivs[0] - r.CoefB[1]) <= 1e-9 * maxAbs(dy));
        // CoefB, evaluated near j = 0 where powers of j are tame, gives the same curve.
        for (std::size_t j = 0; j < 5; ++j) {
            double v = 0, p = 1;
            // p is multiplied after use, so it holds j^l inside the loop. At j = 0 it is 1 for the
            // first term and 0 afterwards, and v is CoefB[0].
            for (int l = 0; l <= m; ++l, p *= double(j))
                v += r.CoefB[l] * p;
            QVERIFY2(std::fabs(v - y[j]) <= 1e-9 * maxAbs(y),
                     qPrintable(QString("%1: %2 vs %3").arg(j).arg(v).arg(y[j])));
        }
    }

    // A constant column has no derivative: exactly 0 everywhere, so the
    // normalised derivative is 0 and not a line at -1 or a wiggle of noise.
    void constantColumnHasNoDerivative_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("m");
        QTest::addColumn<double>("value");
        // Keeps only the pairs mnk accepts: n = 2 allows degree 1, n = 3 degrees 1 and 2, and the
        // longer columns all five. That makes 23 pairs with six values each, 138 rows.
        for (int n : {2, 3, 11, 101, 1000, 65536})
            for (int m : {1, 2, 3, 5, 10})
                if (n >= m + 1)
                    for (double value : {1.0, 0.1, -7.3, 123456.789, 3e-9, 0.0})
                        QTest::addRow("n=%d m=%d %g", n, m, value) << n << m << value;
    }
    void constantColumnHasNoDerivative()
    {
        QFETCH(int, n);
        QFETCH(int, m);
        QFETCH(double, value);
        const TArray y(std::size_t(n), value);
        const LsmResult r = mnk(y, m);
        QCOMPARE(r.LsmDerivs.size(), std::size_t(n));
        for (std::size_t j = 0; j < r.LsmDerivs.size(); ++j) {
            // QCOMPARE on doubles is relative, so against 0.0 only a zero passes; a tiny remainder
            // of rounding fails.
            QCOMPARE(r.LsmDerivs[j], 0.0);
            // The normaliser is 0 as well, so a plain division would give not-a-number.
            QCOMPARE(kvt::Normir(r.LsmDerivs, j, r.LsmDerivMax), 0.0);
        }
        QCOMPARE(r.LsmDerivMax, 0.0);
        // For the value 0.0 the tolerance is 0 too, and the fitted values must be exactly 0.
        QVERIFY(maxAbsDiff(r.LsmValues, y) <= 1e-12 * std::fabs(value));
    }

    // A column that rises very slowly, yet by far more than rounding, keeps
    // its derivative: the slope itself, normalised to 1.
    void slightSlopeIsKept_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("m");
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("slope");
        // The whole rise is about 0.001 on a base of 1000, one part in a million, while doubles
        // near 1000 are about 1e-13 apart. A fit that treats small slopes as rounding must not
        // reach this far.
        QTest::newRow("1000 + 1e-6 j, degree 1") << 1000 << 1 << 1000.0 << 1e-6;
        QTest::newRow("1000 + 1e-6 j, degree 3") << 1000 << 3 << 1000.0 << 1e-6;
        QTest::newRow("1 + 1e-10 j, degree 2") << 500 << 2 << 1.0 << 1e-10;
        QTest::newRow("-5e4 - 1e-6 j, degree 5") << 20000 << 5 << -5e4 << -1e-6;
    }
    void slightSlopeIsKept()
    {
        QFETCH(int, n);
        QFETCH(int, m);
        QFETCH(double, base);
        QFETCH(double, slope);
        // The static_cast is needed: written as std::size_t(n), the line would declare a function
        // named y with a parameter n, not an array.
        TArray y(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j)
            y[std::size_t(j)] = base + slope * j;
        const LsmResult r = mnk(y, m);
        // One part in a thousand is allowed, because the samples themselves carry rounding that is
        // noticeable against so small a slope.
        for (std::size_t j = 0; j < r.LsmDerivs.size(); ++j)
            QVERIFY2(std::fabs(r.LsmDerivs[j] - slope) <= 1e-3 * std::fabs(slope),
                     qPrintable(QString("%1: %2").arg(j).arg(r.LsmDerivs[j])));
        // The falling column is left out: its normalised derivative would be near -1, not 1.
        if (slope > 0) {
            QVERIFY(r.LsmDerivMax > 0);
            QVERIFY(std::fabs(kvt::Normir(r.LsmDerivs, std::size_t(n / 2), r.LsmDerivMax) - 1.0) <= 1e-2);
        }
    }

    void tooFewValues_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("m");
        QTest::addColumn<QString>("message");
        QTest::newRow("3 values, degree 7")
            << 3 << 7 << "Least squares of degree 7 needs at least 8 values; the column has 3.";
        QTest::newRow("1 value, degree 1")
            << 1 << 1 << "Least squares of degree 1 needs at least 2 values; the column has 1.";
        QTest::newRow("empty, degree 2") << 0 << 2
                                         << "Least squares of degree 2 needs at least 3 values; the column has 0.";
        // One value short, which pins down the limit: N = 11 at this degree is fitted in the
        // orthogonality test.
        QTest::newRow("10 values, degree 10")
            << 10 << 10 << "Least squares of degree 10 needs at least 11 values; the column has 10.";
        QTest::newRow("degree 0") << 5 << 0 << "The degree of least squares must be 1 to 10; 0 was given.";
        // Fifty values would be enough for degree 11, so the refusal comes from the degree alone.
        QTest::newRow("degree 11") << 50 << 11 << "The degree of least squares must be 1 to 10; 11 was given.";
    }
    void tooFewValues()
    {
        QFETCH(int, n);
        QFETCH(int, m);
        QFETCH(QString, message);
        // The contents do not matter here; only the number of values and the degree decide the
        // refusal.
        const TArray y(std::size_t(n), 1.0);
        try {
            mnk(y, m);
            QFAIL("no FitError");
        } catch (const FitError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file;
// without it the meta-object code would be undefined when linking.
VELMORA_TEST(LsmTest)

#include "lsm_test.moc"
