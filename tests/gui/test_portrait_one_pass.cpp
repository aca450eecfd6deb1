// A long curve set from a source on a chart that shows it gets its bounding
// boxes and the raster of the view on screen in one pass over its points.
// What it draws must be what boxes built first and a raster walked from them
// give, pixel for pixel and vertex for vertex: at the view it was built for,
// zoomed in (where the boxes decide what is passed over) and panned, also
// where whole top-level blocks lie outside the view or in one pixel, with
// gaps, on one thread or many, and when the pass is stopped before it walks.
#include "common/test_registry.h"
#include "gui/pixel_compare.h"
#include "gui/portrait_chart.h"

#include "main/charts/chart_view.h"
#include "main/charts/portrait_curve.h"
#include "main/charts/portrait_points.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace velmora;

namespace {

// n points of loops drifting over the view; with `outside`, points
// [300 000, 900 000) are far to the right of the view (two whole blocks of
// the top level among them) and points [1 000 000, 1 600 000) stand still
// in one pixel; with `gaps`, a not-a-number every 70 001 points.
struct Curve : test::SharedPoints {
    Curve(std::size_t n, bool outside, bool gaps)
    {
        xs->resize(n);
        ys->resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            const double t = double(k) * 0.0037;
            const double amp = 0.5 + 0.3 * std::sin(t * 0.011);
            (*xs)[k] = amp * std::sin(t);
            (*ys)[k] = amp * std::cos(t * 1.003) * (0.85 + 0.15 * std::sin(2 * t));
            if (outside && k >= 300'000 && k < 900'000)
                (*xs)[k] += 7.0;
            if (outside && k >= 1'000'000 && k < 1'600'000) {
                (*xs)[k] = 0.123;
                (*ys)[k] = -0.321;
            }
        }
        if (gaps)
            for (std::size_t k = 70'001; k < n; k += 70'001)
                (*ys)[k] = std::numeric_limits<double>::quiet_NaN();
    }
};

void makeChart(ChartView &chart, int pen) { test::showPortraitChart(chart, pen); }

struct Drawn {
    QImage image;
    std::size_t vertices = 0;
};

Drawn render(ChartView &chart)
{
    Drawn d;
    d.image = chart.renderImage();
    d.vertices = chart.lastPaintVertexCount(0);
    return d;
}

// The views compared: the one the curve was set at, a zoom and a pan of it.
std::vector<Drawn> views(ChartView &chart)
{
    std::vector<Drawn> out;
    out.push_back(render(chart));
    chart.zoomTo(-0.4, 0.25, -0.35, 0.3);
    out.push_back(render(chart));
    chart.zoomTo(-0.3, 0.35, -0.25, 0.4);
    out.push_back(render(chart));
    chart.undoZoom();
    return out;
}

void compare(const std::vector<Drawn> &got, const std::vector<Drawn> &expected)
{
    QCOMPARE(got.size(), expected.size());
    for (std::size_t v = 0; v < got.size(); ++v) {
        QCOMPARE(got[v].image.size(), expected[v].image.size());
        QCOMPARE(test::differingPixels(got[v].image, expected[v].image), 0);
        QCOMPARE(got[v].vertices, expected[v].vertices);
    }
}

} // namespace

class PortraitOnePassTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        PortraitCurve::setWorkerThreads(0);
        PortraitCurve::holdBackgroundBuilds(false);
        PortraitCurve::setDeferThreshold(0);
    }

    void sameAsBoxesFirst_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("pen");
        QTest::addColumn<bool>("outside");
        QTest::addColumn<bool>("gaps");
        QTest::addColumn<int>("points");
        QTest::newRow("default threads, thin, blocks outside and in one pixel") << 0 << 1 << true << false << 1'700'000;
        QTest::newRow("one thread, pen 3, blocks outside, gaps") << 1 << 3 << true << true << 1'700'000;
        QTest::newRow("three threads, fat, gaps, a part block at the end") << 3 << 2 << false << true << 1'234'567;
        QTest::newRow("default threads, fat, just past the raster's threshold")
            << 0 << 2 << false << false << int(PortraitCurve::rasterThreshold) + 1;
    }
    void sameAsBoxesFirst()
    {
        QFETCH(int, threads);
        QFETCH(int, pen);
        QFETCH(bool, outside);
        QFETCH(bool, gaps);
        QFETCH(int, points);
        PortraitCurve::setWorkerThreads(threads);
        const Curve curve(std::size_t(points), outside, gaps);
        const std::size_t n = curve.xs->size();

        // Boxes first (prepared with no view), the raster walked from them
        // at the first paint.
        ChartView reference;
        makeChart(reference, pen);
        reference.setCurvePoints(0, PortraitCurve::prepare(curve.source(), n));
        QVERIFY(!reference.curveRasterPrepared(0));
        const std::vector<Drawn> expected = views(reference);
        QVERIFY(expected[0].vertices > PortraitCurve::rasterThreshold || points < 100'000);
        QVERIFY(test::differingPixels(expected[0].image, QImage(expected[0].image.size(), expected[0].image.format())) >
                500);

        // In one pass on the chart's own build: the first paint only copies.
        ChartView chart;
        makeChart(chart, pen);
        chart.setCurvePoints(0, curve.source(), n);
        QVERIFY(chart.curveRasterPrepared(0));
        const Drawn first = render(chart);
        QCOMPARE(chart.lastPaintBuiltTiles(0), std::size_t(0));
        compare({first}, {expected[0]});
        compare(views(chart), expected);

        // In one pass by prepare, for the view the chart will show.
        ChartView prepared;
        makeChart(prepared, pen);
        prepared.setCurvePoints(0, PortraitCurve::prepare(curve.source(), n, prepared.curveTarget(0)));
        QVERIFY(prepared.curveRasterPrepared(0));
        const Drawn preparedFirst = render(prepared);
        QCOMPARE(prepared.lastPaintBuiltTiles(0), std::size_t(0));
        compare({preparedFirst}, {expected[0]});
        compare(views(prepared), expected);
    }

    // A pass stopped before it walks (the view changed first, or the curve
    // went) still leaves every box: the zoom, and the view the pass was for,
    // drawn afterwards are exact.
    void stoppedBeforeTheWalk_data()
    {
        QTest::addColumn<int>("change"); // 0 zoomed, 1 a point added, 2 set again
        QTest::newRow("zoomed") << 0;
        QTest::newRow("a point added") << 1;
        QTest::newRow("set again") << 2;
    }
    void stoppedBeforeTheWalk()
    {
        QFETCH(int, change);
        const Curve curve(1'700'000, true, true);
        const std::size_t n = curve.xs->size();
        ChartView reference;
        makeChart(reference, 2);
        reference.setCurvePoints(0, PortraitCurve::prepare(curve.source(), n));
        if (change == 1)
            reference.addPoint(0, 0.3, 0.2);
        const std::vector<Drawn> expected = views(reference);

        ChartView chart;
        makeChart(chart, 2);
        // The chart's own redraws hand their builds to the background, so
        // none waits for the held ones.
        PortraitCurve::setDeferThreshold(1000);
        PortraitCurve::holdBackgroundBuilds(true);
        chart.setCurvePoints(0, curve.source(), n);
        QVERIFY(chart.curveRasterPrepared(0));
        if (change == 0)
            chart.zoomTo(-0.4, 0.25, -0.35, 0.3);
        if (change == 1)
            chart.addPoint(0, 0.3, 0.2);
        if (change == 2)
            chart.setCurvePoints(0, curve.source(), n);
        PortraitCurve::holdBackgroundBuilds(false);
        if (change == 0)
            chart.undoZoom();
        compare(views(chart), expected);
    }
};

VELMORA_TEST(PortraitOnePassTest)

#include "test_portrait_one_pass.moc"
