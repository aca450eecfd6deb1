// The points a portrait reads in place: a spline's samples computed from its
// coefficients and divided by their normaliser as they are read must be the
// very numbers the stored samples divided by it give, whatever part of the
// curve is read; and a portrait curve drawn from such a source shows the
// same pixels as the same points added to the curve one array at a time.
#include "common/test_registry.h"

#include "main/charts/chart_readout.h"
#include "main/charts/chart_view.h"
#include "main/charts/portrait_curve.h"
#include "main/charts/portrait_points.h"
#include "main/charts/series_values.h"
#include "numeric/spline.h"

#include <QMouseEvent>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <vector>

using namespace velmora;

namespace {

std::vector<double> wobble(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-0.3, 0.3);
    std::vector<double> v(n);
    for (std::size_t k = 0; k < n; ++k)
        v[k] = 5.0 * std::sin(double(k) * 0.37) + noise(rng);
    return v;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The phase portrait's points of a spline: its samples over their largest
// magnitude against its derivatives over theirs.
std::shared_ptr<const ScaledPoints> phasePoints(const std::shared_ptr<const SplineResult> &s)
{
    return std::make_shared<const ScaledPoints>(std::make_shared<const SplineSamples>(s, false), s->SplineMax,
                                                std::make_shared<const SplineSamples>(s, true), s->SplineDerivMax);
}

} // namespace

class PortraitPointsTest : public QObject {
    Q_OBJECT
private slots:
    void splineSamplesAsStored_data()
    {
        QTest::addColumn<int>("nodes");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("count");
        QTest::newRow("two nodes, all") << 2 << 0 << 50;
        QTest::newRow("three nodes, across the node") << 3 << 37 << 40;
        QTest::newRow("whole pieces") << 301 << 500 << 1000;
        QTest::newRow("parts of pieces") << 301 << 1234 << 4321;
        QTest::newRow("the last sample") << 301 << 14999 << 1;
        QTest::newRow("everything") << 1000 << 0 << 49950;
    }
    void splineSamplesAsStored()
    {
        QFETCH(int, nodes);
        QFETCH(int, from);
        QFETCH(int, count);
        const std::vector<double> values = wobble(std::size_t(nodes), unsigned(nodes));
        const SplineResult stored = spline(values);
        const auto coefs = std::make_shared<const SplineResult>(spline(values, false));
        QVERIFY(coefs->SplineValues.empty());
        const auto points = phasePoints(coefs);
        QCOMPARE(points->size(), stored.SplineCount);
        const std::size_t len = std::size_t(count);
        std::vector<double> xs(len), ys(len);
        points->read(std::size_t(from), std::size_t(count), xs.data(), ys.data());
        for (std::size_t k = 0; k < std::size_t(count); ++k) {
            const std::size_t s = std::size_t(from) + k;
            QVERIFY2(sameBits(xs[k], stored.SplineValues[s] / stored.SplineMax), qPrintable(QString::number(s)));
            QVERIFY2(sameBits(ys[k], stored.SplineDerivs[s] / stored.SplineDerivMax), qPrintable(QString::number(s)));
            double x = 0, y = 0;
            points->at(s, x, y);
            QVERIFY(sameBits(x, xs[k]) && sameBits(y, ys[k]));
        }
    }

    // The pages' normalising rule: 0 gives 0, 1 the value itself; the
    // points end with the shorter source.
    void normalisers()
    {
        auto a = std::make_shared<const std::vector<double>>(std::vector<double>{3.0, -6.0, 1.5, 9.0});
        auto b = std::make_shared<const std::vector<double>>(std::vector<double>{2.0, 4.0, -8.0});
        const ScaledPoints points(std::make_shared<const ArrayValues>(a), 3.0, std::make_shared<const ArrayValues>(b),
                                  0.0);
        QCOMPARE(points.size(), std::size_t(3));
        double xs[3], ys[3];
        points.read(0, 3, xs, ys);
        QCOMPARE(xs[0], 1.0);
        QCOMPARE(xs[1], -2.0);
        QCOMPARE(xs[2], 0.5);
        for (double y : ys)
            QCOMPARE(y, 0.0);
        const ScaledPoints asTheyAre(a, b, 2);
        QCOMPARE(asTheyAre.size(), std::size_t(2));
        asTheyAre.read(1, 1, xs, ys);
        QCOMPARE(xs[0], -6.0);
        QCOMPARE(ys[0], 4.0);
        std::vector<double> v{1.0, -2.0, 4.0};
        scaleValues(v.data(), v.size(), -4.0);
        QCOMPARE(v, (std::vector<double>{-0.25, 0.5, -1.0}));
    }

    // A curve read from a spline's samples draws what the same points
    // copied into the curve draw: short curves as lines, long ones through
    // the pixel raster, in the home view and zoomed; and so does one whose
    // boxes were prepared on another thread.
    void curveFromSource_data()
    {
        QTest::addColumn<int>("nodes");
        QTest::addColumn<int>("pen");
        QTest::addColumn<bool>("zoomed");
        QTest::newRow("lines") << 40 << 1 << false;
        QTest::newRow("lines, zoomed, fat") << 40 << 2 << true;
        QTest::newRow("raster") << 3000 << 1 << false;
        QTest::newRow("raster, zoomed, fat") << 3000 << 2 << true;
    }
    void curveFromSource()
    {
        QFETCH(int, nodes);
        QFETCH(int, pen);
        QFETCH(bool, zoomed);
        const auto coefs = std::make_shared<const SplineResult>(spline(wobble(std::size_t(nodes), 7), false));
        const auto points = phasePoints(coefs);
        std::vector<double> xs(points->size()), ys(points->size());
        points->read(0, xs.size(), xs.data(), ys.data());

        ChartView fromSource, copied, prepared;
        for (ChartView *chart : {&fromSource, &copied, &prepared}) {
            chart->resize(420, 400);
            chart->setValueRange(-1.01, 1.01);
            chart->setTimeRange(-1.01, 1.01);
            chart->setZoomAnimationSteps(0);
            chart->addCurveSeries(Qt::red);
            chart->setLineWidth(0, pen);
        }
        fromSource.setCurvePoints(0, points, points->size());
        copied.addPoints(0, xs, ys);
        PreparedCurve made =
            std::async(std::launch::async, [&points] { return PortraitCurve::prepare(points, points->size()); }).get();
        QCOMPARE(made.count(), points->size());
        prepared.setCurvePoints(0, std::move(made));
        QVERIFY(made.empty()); // taken
        QCOMPARE(fromSource.pointCount(0), copied.pointCount(0));
        QCOMPARE(prepared.pointCount(0), copied.pointCount(0));
        QCOMPARE(fromSource.pointAt(0, 777 % xs.size()), copied.pointAt(0, 777 % xs.size()));
        if (zoomed) {
            for (ChartView *chart : {&fromSource, &copied, &prepared})
                chart->zoomTo(-0.4, 0.3, -0.2, 0.6);
        }
        const QImage a = fromSource.renderImage(), b = copied.renderImage(), c = prepared.renderImage();
        QCOMPARE(a.size(), b.size());
        QVERIFY(c == b);
        int red = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                QCOMPARE(a.pixel(x, y), b.pixel(x, y));
                red += qRed(a.pixel(x, y)) > 128 && qGreen(a.pixel(x, y)) < 128;
            }
        QVERIFY2(red > 100, qPrintable(QString::number(red))); // the curve is there to compare
        QCOMPARE(fromSource.lastPaintVertexCount(0), copied.lastPaintVertexCount(0));
        QCOMPARE(prepared.lastPaintVertexCount(0), copied.lastPaintVertexCount(0));

        // Points added to a curve that reads a source: the source's points
        // become the curve's own and the new one follows them.
        fromSource.addPoint(0, 0.25, -0.5);
        QCOMPARE(fromSource.pointCount(0), xs.size() + 1);
        QCOMPARE(fromSource.pointAt(0, xs.size() - 1), QPointF(xs.back(), ys.back()));
        QCOMPARE(fromSource.pointAt(0, xs.size()), QPointF(0.25, -0.5));
    }

    // The read-out of a curve too long to list point by point finds, from
    // its runs of points, the point a look at every point finds.
    void readoutOfALongSource()
    {
        const auto coefs = std::make_shared<const SplineResult>(spline(wobble(100'001, 3), false));
        const auto points = phasePoints(coefs);
        const std::size_t n = points->size();
        QVERIFY(n > (std::size_t(1) << 22)); // runs of more than one point
        std::vector<double> xs(n), ys(n);
        points->read(0, n, xs.data(), ys.data());

        ChartView chart;
        chart.resize(420, 400);
        chart.setValueRange(-1.01, 1.01);
        chart.setTimeRange(-1.01, 1.01);
        chart.addCurveSeries(Qt::red);
        chart.setCurvePoints(0, points, n);
        describeCurve(&chart, 0, QStringLiteral("X1"), 250.0, QStringLiteral("Y1"), -3.0, 0.02);
        chart.show();
        chart.replotNow();
        ChartReadout readout(&chart);
        const QRect r = chart.plotRect();
        const double sx =
            r.width() / (chart.axisMaximum(ChartView::Axis::Bottom) - chart.axisMinimum(ChartView::Axis::Bottom));
        const double sy =
            r.height() / (chart.axisMaximum(ChartView::Axis::Left) - chart.axisMinimum(ChartView::Axis::Left));
        int found = 0;
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j) {
                const QPoint pixel(r.left() + r.width() * i / 5 + j, r.top() + r.height() * j / 5 + i);
                const QPointF at = chart.pixelToCoord(pixel);
                std::optional<std::size_t> best;
                double bestD2 = ChartReadout::curveReach * ChartReadout::curveReach;
                for (std::size_t k = 0; k < n; ++k) {
                    const double dx = (xs[k] - at.x()) * sx, dy = (ys[k] - at.y()) * sy;
                    if (dx * dx + dy * dy < bestD2) {
                        bestD2 = dx * dx + dy * dy;
                        best = k;
                    }
                }
                QMouseEvent move(QEvent::MouseMove, QPointF(pixel), QPointF(chart.mapToGlobal(pixel)), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&chart, &move);
                QCOMPARE(readout.isShown(), best.has_value());
                if (!best)
                    continue;
                ++found;
                const QString x = QStringLiteral("X1 = ") + QString::number(xs[*best] * 250.0, 'g', 8);
                const QString y = QStringLiteral("Y1 = ") + QString::number(ys[*best] * -3.0, 'g', 8);
                QVERIFY2(readout.text().contains(x + QLatin1Char('\n') + y), qPrintable(readout.text()));
            }
        QVERIFY(found > 8); // most places lie near the curve
    }
};

VELMORA_TEST(PortraitPointsTest)
#include "test_portrait_points.moc"
