// The points of a Schedule construction: the drawn array, its normaliser,
// the count and the places on the time axis, against CM, mnk and spline
// called directly; hand-made cases for the places and the refusals.
#include "common/test_registry.h"
#include "numeric/cm.h"
#include "numeric/construction_points.h"
#include "test_inputs.h"

#include "kvt/kvt.h"

#include <QtTest>
#include <cstring>
#include <string>
#include <vector>

// Lets QTest carry this type in a data column and QFETCH take it out again.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(velmora::Smoothing)

using namespace velmora;

namespace {

// A column as the table store keeps it: its name in row 0, texts below.
struct Column {
    std::string bytes;
    // The leading 0 is the start of the name, so cell i runs from offsets[i] to offsets[i + 1].
    std::vector<std::uint32_t> offsets{0};

    explicit Column(const std::vector<std::string> &cells)
    {
        for (const std::string &cell : cells) {
            bytes += cell;
            offsets.push_back(std::uint32_t(bytes.size()));
        }
    }
    ColumnView view() const { return ColumnView{bytes, offsets}; }
};

// Seventeen significant digits tell any two finite doubles apart, so writing the values as text
// loses nothing that CM would need to recover them.
std::vector<std::string> columnTexts(const std::vector<double> &values)
{
    std::vector<std::string> cells{"v"};
    for (double v : values)
        cells.push_back(QString::number(v, 'g', 17).toStdString());
    return cells;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

// The expected points are built here from the results of CM, mnk and spline and compared bit for
// bit with what constructionPoints gives. Cases worked out by hand then fix the places and the
// normaliser independently of those functions, and the last test checks that a fit's refusal
// reaches the caller unchanged.
class ConstructionPointsTest : public QObject {
    Q_OBJECT

private slots:
    // Every smoothing, derivative or not, on a noisy column read through CM.
    void sameAsTheAlgorithms_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<Smoothing>("smoothing");
        QTest::addColumn<int>("degree");
        QTest::addColumn<bool>("derivative");
        const std::vector<double> sine = test::noisySine(101, 2.0, 0.2, 0.5);
        const std::vector<double> negative = test::noisySine(37, 1.0, 0.05, -3.0);
        QTest::newRow("raw") << sine << Smoothing::No << 7 << false;
        // With no smoothing there is no derivative to draw: the expectation stays the column
        // itself, although the flag is set.
        QTest::newRow("raw, derivative asked") << negative << Smoothing::No << 7 << true;
        QTest::newRow("LSM 7") << sine << Smoothing::Lsm << 7 << false;
        QTest::newRow("LSM 1 derivative") << negative << Smoothing::Lsm << 1 << true;
        QTest::newRow("LSM 10 derivative") << sine << Smoothing::Lsm << 10 << true;
        QTest::newRow("spline") << sine << Smoothing::Spline << 7 << false;
        QTest::newRow("spline derivative") << negative << Smoothing::Spline << 7 << true;
        // Two values are the fewest a spline accepts; the refusals below cover one and none.
        QTest::newRow("spline through two") << std::vector<double>{1, -2} << Smoothing::Spline << 7 << false;
        // Gives a normaliser of 0, so the points must match what kvt::Normir makes of that case.
        QTest::newRow("zeros") << std::vector<double>{0, 0, 0} << Smoothing::No << 7 << false;
    }
    void sameAsTheAlgorithms()
    {
        QFETCH(std::vector<double>, values);
        QFETCH(Smoothing, smoothing);
        QFETCH(int, degree);
        QFETCH(bool, derivative);

        const Column column(columnTexts(values));
        const CmResult cm = CM(column.view());
        QVERIFY(!cm.NoNumber);
        QCOMPARE(cm.Values.size(), values.size());

        // Starts as the unsmoothed column; the branches below replace the array and its
        // normaliser, always as a pair from the same curve.
        TArray mass = cm.Values;
        double obmax = cm.ValuesMax;
        std::size_t count = cm.Values.size();
        LsmResult lsm;
        SplineResult s;
        if (smoothing == Smoothing::Lsm) {
            lsm = mnk(cm.Values, degree);
            mass = derivative ? lsm.LsmDerivs : lsm.LsmValues;
            obmax = derivative ? lsm.LsmDerivMax : lsm.LsmMax;
        } else if (smoothing == Smoothing::Spline) {
            s = spline(cm.Values);
            mass = derivative ? s.SplineDerivs : s.SplineValues;
            obmax = derivative ? s.SplineDerivMax : s.SplineMax;
            // Only the spline changes the number of points, because it draws samples between the
            // values; least squares gives one point for each value.
            count = s.SplineCount;
        }

        const ConstructionPoints p = constructionPoints(cm.Values, smoothing, degree, derivative);
        QCOMPARE(p.smoothing, smoothing);
        QCOMPARE(p.values, cm.Values);
        QVERIFY(sameBits(p.valuesMax, cm.ValuesMax));
        QCOMPARE(p.count(), count);
        QVERIFY(sameBits(p.obmax(), obmax));
        QCOMPARE(p.drawn(), mass);
        // The page keeps the whole smoothing result.
        QCOMPARE(p.lsm.CoefB, lsm.CoefB);
        // lsm and s stay default-constructed unless their own smoothing ran, so these comparisons
        // also check that the page leaves the result of the other smoothing unfilled.
        QCOMPARE(p.lsm.LsmValues, lsm.LsmValues);
        QCOMPARE(p.spline.CoefA, s.CoefA);
        QCOMPARE(p.spline.CoefC, s.CoefC);
        QCOMPARE(p.spline.SplineDerivs, s.SplineDerivs);
        for (std::size_t i = 0; i < count; ++i) {
            // Spline samples are divided by the count and stop short of 1: with 100 samples the
            // last stands at 0.99. The other curves are divided by count - 1 and end exactly at 1.
            // The data has no single-value column, so that divisor is not 0 here.
            const double x = smoothing == Smoothing::Spline ? double(i) / double(count) : double(i) / double(count - 1);
            if (!sameBits(p.x(i), x) || !sameBits(p.y(i), kvt::Normir(mass, i, obmax)))
                QFAIL(qPrintable(QStringLiteral("point %1: %2,%3").arg(i).arg(p.x(i)).arg(p.y(i))));
        }
        if (smoothing != Smoothing::Spline)
            return;
        // Keeping only the coefficients: the same points, and of the
        // samples' extremes by blocks only those of the curve drawn.
        const ConstructionPoints c = smoothedPoints(cm.Values, smoothing, degree, derivative, false);
        QVERIFY(!c.samplesStored());
        QCOMPARE(c.count(), count);
        QVERIFY(sameBits(c.obmax(), obmax));
        // No samples are stored in c, so each y is worked out from the coefficients, and it must
        // still equal the stored one to the last bit.
        for (std::size_t i = 0; i < count; ++i)
            if (!sameBits(c.y(i), p.y(i)))
                QFAIL(qPrintable(QStringLiteral("point %1 from the coefficients: %2").arg(i).arg(c.y(i))));
        // Called directly, spline fills the extremes of both curves, which gives a reference
        // whichever of the two is drawn.
        const SplineResult blocks = spline(cm.Values, false);
        const auto &kept = derivative ? c.spline.DerivBlocks : c.spline.ValueBlocks;
        const auto &expected = derivative ? blocks.DerivBlocks : blocks.ValueBlocks;
        QCOMPARE(kept.size(), expected.size());
        QVERIFY(!kept.empty());
        for (std::size_t b = 0; b < kept.size(); ++b)
            QVERIFY(sameBits(kept[b].lo, expected[b].lo) && sameBits(kept[b].hi, expected[b].hi));
        // The list of the curve that is not drawn must be left empty.
        QVERIFY((derivative ? c.spline.ValueBlocks : c.spline.DerivBlocks).empty());
    }

    // Places and values worked out by hand.
    void knownPoints()
    {
        // 0 1 5 unsmoothed: x 0, 0.5, 1; y divided by 5.
        ConstructionPoints p = constructionPoints({0, 1, 5}, Smoothing::No, 7, false);
        // The places divide by count - 1 = 2, giving 0, 0.5 and 1.
        QCOMPARE(p.count(), std::size_t(3));
        QCOMPARE(p.x(1), 0.5);
        QCOMPARE(p.x(2), 1.0);
        QCOMPARE(p.y(1), 0.2);
        QCOMPARE(p.obmax(), 5.0);

        // The normaliser is the largest absolute value.
        p = constructionPoints({2, -8, 4}, Smoothing::No, 7, false);
        QCOMPARE(p.obmax(), 8.0);
        // Dividing by an absolute value keeps the sign: -8 / 8 is -1, so drawn values lie between
        // -1 and 1.
        QCOMPARE(p.y(1), -1.0);

        // A single value stands at 0.
        p = constructionPoints({2.5}, Smoothing::No, 7, false);
        QCOMPARE(p.count(), std::size_t(1));
        // Here count - 1 is 0, and the general formula would give 0 / 0; the place must be 0
        // instead of not-a-number.
        QCOMPARE(p.x(0), 0.0);
        QCOMPARE(p.y(0), 1.0);

        // The least-squares line through (0, 0), (1, 1), (2, 5) is
        // -0.5 + 2.5 j; its derivative 2.5 everywhere.
        p = constructionPoints({0, 1, 5}, Smoothing::Lsm, 1, true);
        QCOMPARE(p.count(), std::size_t(3));
        for (std::size_t i = 0; i < 3; ++i) {
            // The tolerance leaves room for rounding in the fit. The normaliser is then 2.5 as
            // well, so each y is 1.
            QVERIFY(qAbs(p.drawn()[i] - 2.5) < 1e-12);
            QVERIFY(qAbs(p.y(i) - 1.0) < 1e-12);
        }
        p = constructionPoints({0, 1, 5}, Smoothing::Lsm, 1, false);
        // The fitted values are -0.5, 2 and 4.5; the normaliser is therefore taken from the fit
        // and not from the column, whose largest value is 5.
        QVERIFY(qAbs(p.obmax() - 4.5) < 1e-12);
        QVERIFY(qAbs(p.y(0) + 0.5 / 4.5) < 1e-12);

        // The spline through 0 1 0: 100 samples at k / 100, every 50th on
        // its node.
        p = constructionPoints({0, 1, 0}, Smoothing::Spline, 7, false);
        // Three values have two intervals of 50 samples each.
        QCOMPARE(p.count(), std::size_t(100));
        QCOMPARE(p.x(0), 0.0);
        QCOMPARE(p.x(49), 0.49);
        QCOMPARE(p.x(99), 0.99);
        // Index 49 is the fiftieth sample and carries the middle value exactly, although its place
        // is 0.49; index 99 carries the last value in the same way.
        QCOMPARE(p.drawn()[49], 1.0);
        QCOMPARE(p.y(49), 1.0);
        QCOMPARE(p.drawn()[99], 0.0);
    }

    // The refusals a construction meets, with the fit's own messages.
    void refusals_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<Smoothing>("smoothing");
        QTest::addColumn<int>("degree");
        QTest::addColumn<QString>("message"); // empty: mnk's own
        QTest::newRow("spline through one") << std::vector<double>{4} << Smoothing::Spline << 7
                                            << "A spline needs at least two values; the column has 1.";
        QTest::newRow("spline through none") << std::vector<double>{} << Smoothing::Spline << 7
                                             << "A spline needs at least two values; the column has 0.";
        // Degree 3 has four coefficients and needs four values; the column has three.
        QTest::newRow("too few for the degree") << std::vector<double>{1, 2, 3} << Smoothing::Lsm << 3 << QString();
    }
    void refusals()
    {
        QFETCH(std::vector<double>, values);
        QFETCH(Smoothing, smoothing);
        QFETCH(int, degree);
        QFETCH(QString, message);
        // Asks mnk directly for its wording, so this test checks only that the message is passed
        // on, whatever it says.
        if (message.isEmpty()) {
            try {
                mnk(values, degree);
                // QFAIL returns from the test, so the comparison below is not reached with an
                // empty message.
                QFAIL("mnk fitted too few values");
            } catch (const FitError &e) {
                message = QString::fromUtf8(e.what());
            }
        }
        try {
            constructionPoints(values, smoothing, degree, false);
            QFAIL("the construction was not refused");
        } catch (const FitError &e) {
            // Only FitError is caught; a refusal of another type would escape and fail the test.
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }
};

VELMORA_TEST(ConstructionPointsTest)
#include "construction_points_test.moc"
