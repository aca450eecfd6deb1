// A long portrait built on several threads: its bounding boxes and its pixel
// raster must be those one thread builds, pixel for pixel and vertex for
// vertex, whatever the pen, the view, the gaps in the points (a value that is
// not a number breaks the line) and whether the points are the curve's own or
// read from a source.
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
#include <random>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

// A wandering loop of n points with runs of not-a-number every `gapEvery`
// points (none for 0) and a jump far out of the view now and then.  Every
// 4096 points (where the threads' shares of the points meet) it leaves for
// two points in the empty band above it, so the segments there show apart.
void trajectory(std::size_t n, std::size_t gapEvery, std::vector<double> &xs, std::vector<double> &ys)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> noise(-0.004, 0.004);
    xs.resize(n);
    ys.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double t = double(k) * 0.0021;
        const double amp = 0.55 + 0.25 * std::sin(t * 0.013);
        xs[k] = amp * std::sin(t) + noise(rng);
        ys[k] = amp * std::cos(t * 1.01) * (0.9 + 0.1 * std::sin(3 * t)) + noise(rng);
        if (k % 77'777 == 500)
            xs[k] = 40.0; // far out: a long segment across the view
        if (k % 4096 < 2) {
            const double u = double(k / 4096) * 0.618034;
            xs[k] = -0.9 + 1.8 * (u - std::floor(u)) + (k % 4096 == 1 ? 0.3 : 0.0);
            ys[k] = k % 4096 == 0 ? 0.97 : 0.9;
        }
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (gapEvery > 0)
        for (std::size_t k = gapEvery; k < n; k += gapEvery) {
            for (std::size_t j = k; j < std::min(n, k + 3); ++j)
                (j % 2 ? xs[j] : ys[j]) = nan;
        }
}

struct Drawn {
    QImage image;
    std::size_t vertices = 0;
};

Drawn draw(int threads, bool source, int pen, bool zoomed, std::size_t gapEvery)
{
    PortraitCurve::setWorkerThreads(threads);
    auto xs = std::make_shared<std::vector<double>>(), ys = std::make_shared<std::vector<double>>();
    trajectory(300'000, gapEvery, *xs, *ys);
    ChartView chart;
    test::setUpPortraitChart(chart, pen);
    if (source)
        chart.setCurvePoints(0, std::make_shared<const ScaledPoints>(xs, ys), xs->size());
    else
        chart.addPoints(0, *xs, *ys);
    if (zoomed)
        chart.zoomTo(-0.45, 0.2, -0.3, 0.55);
    Drawn d;
    d.image = chart.renderImage();
    d.vertices = chart.lastPaintVertexCount(0);
    PortraitCurve::setWorkerThreads(0);
    return d;
}

} // namespace

class PortraitThreadsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { PortraitCurve::setWorkerThreads(0); }

    void limit()
    {
        const int own = PortraitCurve::workerThreads();
        const int cores = std::max(1, int(std::thread::hardware_concurrency()));
        QCOMPARE(own, cores <= 8 ? cores : std::min(16, cores - 1));
        PortraitCurve::setWorkerThreads(3);
        QCOMPARE(PortraitCurve::workerThreads(), 3);
        PortraitCurve::setWorkerThreads(0);
        QCOMPARE(PortraitCurve::workerThreads(), own);
    }

    void sameAsOneThread_data()
    {
        QTest::addColumn<bool>("source");
        QTest::addColumn<int>("pen");
        QTest::addColumn<bool>("zoomed");
        QTest::addColumn<int>("gapEvery");
        QTest::newRow("own points, thin") << false << 1 << false << 0;
        QTest::newRow("source, thin, gaps") << true << 1 << false << 5'003;
        QTest::newRow("source, fat, zoomed") << true << 2 << true << 0;
        QTest::newRow("own points, fat, zoomed, gaps") << false << 2 << true << 4'099;
        QTest::newRow("source, pen 3, gaps at block ends") << true << 3 << false << 4'096;
    }
    void sameAsOneThread()
    {
        QFETCH(bool, source);
        QFETCH(int, pen);
        QFETCH(bool, zoomed);
        QFETCH(int, gapEvery);
        const Drawn one = draw(1, source, pen, zoomed, std::size_t(gapEvery));
        int red = 0;
        for (int y = 0; y < one.image.height(); ++y)
            for (int x = 0; x < one.image.width(); ++x)
                red += qRed(one.image.pixel(x, y)) > 128 && qGreen(one.image.pixel(x, y)) < 128;
        QVERIFY2(red > 2000, qPrintable(QString::number(red))); // the curve is there to compare
        QVERIFY(one.vertices > PortraitCurve::rasterThreshold); // drawn by the raster
        for (int threads : {2, 5, 8}) {
            const Drawn many = draw(threads, source, pen, zoomed, std::size_t(gapEvery));
            QCOMPARE(many.image.size(), one.image.size());
            QCOMPARE(test::differingPixels(one.image, many.image), 0);
            QCOMPARE(many.vertices, one.vertices);
        }
    }

    // A long curve set on a chart on screen has the raster of the view the
    // chart shows built in the background: a first paint at that view builds
    // no tile and shows what a chart that builds them at the paint shows,
    // pixel for pixel and vertex for vertex.  Whatever changes the points
    // or the view before the paint (the build is stopped, or its raster is
    // of no use) ends in the same picture as with no build at all.
    void backgroundRaster_data()
    {
        QTest::addColumn<int>("change"); // 0 none, 1 set again, 2 a point added, 3 zoomed, 4 pen, 5 cleared and set
        QTest::addColumn<int>("pen");
        QTest::newRow("painted at once, thin") << 0 << 1;
        QTest::newRow("painted at once, fat") << 0 << 2;
        QTest::newRow("points set again before the paint") << 1 << 1;
        QTest::newRow("a point added before the paint") << 2 << 1;
        QTest::newRow("zoomed before the paint") << 3 << 2;
        QTest::newRow("pen changed before the paint") << 4 << 1;
        QTest::newRow("cleared and set before the paint") << 5 << 2;
    }
    void backgroundRaster()
    {
        QFETCH(int, change);
        QFETCH(int, pen);
        auto xs = std::make_shared<std::vector<double>>(), ys = std::make_shared<std::vector<double>>();
        trajectory(300'000, 5'003, *xs, *ys);
        const auto make = [&](ChartView &chart) { test::showPortraitChart(chart, pen); };
        // The picture every change must end in, from the chart's own points
        // (no background build).
        ChartView reference;
        make(reference);
        reference.addPoints(0, *xs, *ys);
        if (change == 2)
            reference.addPoint(0, 0.25, -0.5);
        if (change == 3)
            reference.zoomTo(-0.45, 0.2, -0.3, 0.55);
        if (change == 4)
            reference.setLineWidth(0, 3);
        const QImage expected = reference.renderImage();
        QVERIFY(!reference.curveRasterPrepared(0));

        ChartView chart;
        make(chart);
        const auto source = std::make_shared<const ScaledPoints>(xs, ys);
        if (change == 1) {
            // Another curve first, replaced while its raster is built.
            auto other = std::make_shared<std::vector<double>>(*ys);
            chart.setCurvePoints(0, std::make_shared<const ScaledPoints>(other, xs), xs->size());
        }
        chart.setCurvePoints(0, source, xs->size());
        QVERIFY(chart.curveRasterPrepared(0));
        if (change == 2)
            chart.addPoint(0, 0.25, -0.5);
        if (change == 3)
            chart.zoomTo(-0.45, 0.2, -0.3, 0.55);
        if (change == 4)
            chart.setLineWidth(0, 3);
        if (change == 5) {
            chart.clearSeries(0);
            QVERIFY(!chart.curveRasterPrepared(0));
            chart.setCurvePoints(0, source, xs->size());
        }
        const QImage image = chart.renderImage();
        // (A zoom redraws at once: the tiles of its scale are built by then.)
        if (change == 0 || change == 1 || change == 5)
            QCOMPARE(chart.lastPaintBuiltTiles(0), std::size_t(0));
        else if (change != 3)
            QVERIFY(chart.lastPaintBuiltTiles(0) > 0);
        QCOMPARE(image.size(), expected.size());
        QCOMPARE(test::differingPixels(image, expected), 0);
        QCOMPARE(chart.lastPaintVertexCount(0), reference.lastPaintVertexCount(0));
        QCOMPARE(chart.pointCount(0), reference.pointCount(0));
    }
};

VELMORA_TEST(PortraitThreadsTest)
#include "test_portrait_threads.moc"
