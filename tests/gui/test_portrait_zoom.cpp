// A zoom of a long portrait on screen: the paint at a scale the curve has
// no raster for leaves the build of its tiles to the background and shows a
// stand-in; the chart then redraws by itself, and that picture is exactly
// the one a chart that builds the tiles at the paint shows, pixel for pixel
// and vertex for vertex.  A later view stops and replaces an earlier build,
// whatever changes the points meanwhile ends in the right picture, and
// pictures made meanwhile (renderImage) are exact at once.
#include "common/test_registry.h"
#include "gui/pixel_compare.h"
#include "gui/portrait_chart.h"

#include "main/charts/chart_view.h"
#include "main/charts/portrait_curve.h"
#include "main/charts/portrait_points.h"

#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

using namespace velmora;

namespace {

constexpr std::size_t kPoints = 300'000;
// Below kPoints: the charts under test hand their new scales to the
// background.  The reference charts paint with the threshold as it is by
// default (far above kPoints), so they build every tile at the paint.
constexpr std::size_t kLowThreshold = 100'000;

// A wandering loop that crosses the whole home view again and again.
void trajectory(std::size_t n, double phase, std::vector<double> &xs, std::vector<double> &ys)
{
    xs.resize(n);
    ys.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double t = double(k) * 0.0021 + phase;
        const double amp = 0.55 + 0.35 * std::sin(t * 0.013);
        xs[k] = amp * std::sin(t);
        ys[k] = amp * std::cos(t * 1.01) * (0.9 + 0.1 * std::sin(3 * t));
    }
}

struct Points : test::SharedPoints {
    explicit Points(double phase = 0.0) { trajectory(kPoints, phase, *xs, *ys); }
};

void makeChart(ChartView &chart, int pen) { test::showPortraitChart(chart, pen); }

void setPoints(ChartView &chart, const Points &p, bool source)
{
    if (source)
        chart.setCurvePoints(0, p.source(), kPoints);
    else
        chart.addPoints(0, *p.xs, *p.ys);
}

// What the screen shows: the chart's widgets as last painted.
QImage screen(ChartView &chart) { return chart.grab().toImage().convertToFormat(QImage::Format_RGB32); }

int redPixels(const QImage &image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            red += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
        }
    return red;
}

struct Rect {
    double x0, x1, y0, y1;
};

// Waits until the chart has redrawn by itself and shows the exact picture.
bool waitExact(ChartView &chart, int replotsBefore)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (chart.replotCount() > replotsBefore && !chart.lastPaintDeferred(0) && !chart.replotPending() &&
            !chart.curveRasterBuilding(0))
            return true;
        QThread::msleep(2);
    }
    return false;
}

} // namespace

class PortraitZoomTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        PortraitCurve::holdBackgroundBuilds(false);
        PortraitCurve::setDeferThreshold(0);
    }

    void threshold()
    {
        QCOMPARE(PortraitCurve::deferThreshold(), PortraitCurve::defaultDeferThreshold);
        PortraitCurve::setDeferThreshold(12'345);
        QCOMPARE(PortraitCurve::deferThreshold(), std::size_t(12'345));
        PortraitCurve::setDeferThreshold(0);
        QCOMPARE(PortraitCurve::deferThreshold(), PortraitCurve::defaultDeferThreshold);
    }

    // One zoom, or several in a row (each replacing the build before), or
    // an animated zoom: the last view ends exact, by a redraw of its own.
    void zoomThenExact_data()
    {
        QTest::addColumn<bool>("source");
        QTest::addColumn<int>("pen");
        QTest::addColumn<int>("steps"); // animation frames, 0 at once
        QTest::addColumn<int>("zooms"); // zooms one after another, the last one counts
        QTest::addColumn<bool>("defers");
        QTest::newRow("source, thin") << true << 1 << 0 << 1 << true;
        QTest::newRow("own points, fat") << false << 2 << 0 << 1 << true;
        QTest::newRow("source, pen 3, zoomed again while built") << true << 3 << 0 << 2 << true;
        QTest::newRow("own points, three zooms") << false << 1 << 0 << 3 << true;
        QTest::newRow("source, animated zoom") << true << 2 << 20 << 1 << true;
        QTest::newRow("source, animated zoom replaced by another") << true << 1 << 20 << 2 << true;
        QTest::newRow("below the threshold") << true << 1 << 0 << 1 << false;
    }
    void zoomThenExact()
    {
        QFETCH(bool, source);
        QFETCH(int, pen);
        QFETCH(int, steps);
        QFETCH(int, zooms);
        QFETCH(bool, defers);
        const Rect rects[] = {{-0.45, 0.2, -0.3, 0.55}, {-0.8, -0.1, 0.1, 0.7}, {0.05, 0.5, -0.6, -0.05}};
        const Rect last = rects[zooms - 1];
        const Points points;

        ChartView reference;
        makeChart(reference, pen);
        setPoints(reference, points, source);
        reference.zoomTo(last.x0, last.x1, last.y0, last.y1);
        QVERIFY(!reference.lastPaintDeferred(0));
        QVERIFY(reference.lastPaintBuiltTiles(0) > 0);
        const QImage expected = screen(reference);
        QVERIFY(redPixels(expected) > 1000); // the curve is there to compare
        const std::size_t expectedVertices = reference.lastPaintVertexCount(0);
        QVERIFY(expectedVertices > PortraitCurve::rasterThreshold);

        PortraitCurve::setDeferThreshold(defers ? kLowThreshold : 2 * kPoints);
        ChartView chart;
        makeChart(chart, pen);
        setPoints(chart, points, source);
        // The home view first: set, then drawn exact by itself.
        chart.replotNow();
        QVERIFY(waitExact(chart, chart.replotCount() - 1));
        const QImage home = screen(chart);
        QVERIFY(redPixels(home) > 1000);

        chart.setZoomAnimationSteps(steps);
        // Each zoom finds the build of the one before under way.
        PortraitCurve::holdBackgroundBuilds(defers);
        for (int z = 0; z < zooms; ++z) {
            const Rect &r = rects[z];
            chart.zoomTo(r.x0, r.x1, r.y0, r.y1);
            if (steps == 0) {
                QCOMPARE(chart.lastPaintDeferred(0), defers);
                if (defers) {
                    // No tile of the new scale was built on this thread; the
                    // home raster stands in, stretched to the view.
                    QCOMPARE(chart.lastPaintBuiltTiles(0), std::size_t(0));
                    QVERIFY(redPixels(screen(chart)) > 0);
                    QVERIFY(chart.curveRasterBuilding(0));
                } else {
                    QVERIFY(chart.lastPaintBuiltTiles(0) > 0);
                }
            } else {
                // Some frames of the animation go by before the next zoom.
                QTest::qWait(40);
            }
        }
        PortraitCurve::holdBackgroundBuilds(false);
        // A zoom at once leaves a build under way, and the redraw that ends
        // it is the chart's own; an animation ends in a paint at its last view.
        const int replots = chart.replotCount();
        QTRY_VERIFY_WITH_TIMEOUT(!chart.zoomAnimating(), 10'000);
        QVERIFY(waitExact(chart, steps == 0 && defers ? replots : replots - 1));
        QCOMPARE(chart.axisMinimum(ChartView::Axis::Bottom), last.x0);
        QCOMPARE(chart.axisMaximum(ChartView::Axis::Left), last.y1);
        // The paint that shows the picture built nothing: the tiles came
        // from the background.
        if (defers)
            QCOMPARE(chart.lastPaintBuiltTiles(0), std::size_t(0));
        QCOMPARE(test::differingPixels(screen(chart), expected), 0);
        QCOMPARE(chart.lastPaintVertexCount(0), expectedVertices);
    }

    // The stand-in of a new scale is the raster kept that covers more of
    // the view: the whole picture's, not a zoom's finer one of a corner.
    void standInCoversTheView()
    {
        PortraitCurve::setDeferThreshold(kLowThreshold);
        const Points points;
        ChartView chart;
        makeChart(chart, 1);
        setPoints(chart, points, true);
        chart.replotNow();
        QVERIFY(waitExact(chart, chart.replotCount() - 1));
        // A corner, zoomed and drawn exact: its raster and the whole view's
        // are the two kept.
        chart.zoomTo(-0.9, -0.05, -0.9, -0.05);
        QVERIFY(waitExact(chart, chart.replotCount() - 1));
        PortraitCurve::holdBackgroundBuilds(true);
        chart.zoomTo(-0.95, 0.95, -0.95, 0.95);
        QVERIFY(chart.lastPaintDeferred(0));
        QVERIFY(chart.curveRasterBuilding(0));
        // The corner lies within the view, yet the stand-in shows the curve
        // in the opposite corner too.
        const QRect plot = chart.plotRect();
        const QImage standIn = screen(chart);
        QVERIFY(redPixels(standIn.copy(QRect(plot.center().x() + 5, plot.top() + 5, plot.width() / 2 - 10,
                                             plot.height() / 2 - 10))) > 100);
        PortraitCurve::holdBackgroundBuilds(false);
        QVERIFY(waitExact(chart, chart.replotCount()));
    }

    // A new size of the chart is a new scale too: its first paint leaves the
    // tiles to the background as a zoom's does, and the chart then shows
    // what a chart of that size building them at the paint shows.
    void resizeThenExact_data()
    {
        QTest::addColumn<bool>("source");
        QTest::addColumn<int>("pen");
        QTest::addColumn<bool>("defers");
        QTest::addColumn<bool>("zoomed");
        QTest::newRow("source, thin, smaller") << true << 1 << true << false;
        QTest::newRow("own points, fat, smaller") << false << 2 << true << false;
        QTest::newRow("source, pen 3, zoomed, smaller") << true << 3 << true << true;
        QTest::newRow("below the threshold") << true << 1 << false << false;
    }
    void resizeThenExact()
    {
        QFETCH(bool, source);
        QFETCH(int, pen);
        QFETCH(bool, defers);
        QFETCH(bool, zoomed);
        const QSize newSize(430, 390);
        const Rect view{-0.45, 0.2, -0.3, 0.55};
        const Points points;
        const auto resizedTo = [&](ChartView &c) {
            c.resize(newSize);
            // The plot takes its size when the chart's layout runs.
            return QTest::qWaitFor([&] { return c.plotRect().width() < 400 && !c.replotPending(); }, 5'000);
        };

        ChartView reference;
        makeChart(reference, pen);
        setPoints(reference, points, source);
        if (zoomed)
            reference.zoomTo(view.x0, view.x1, view.y0, view.y1);
        QVERIFY(resizedTo(reference));
        QVERIFY(!reference.lastPaintDeferred(0));
        QVERIFY(reference.lastPaintBuiltTiles(0) > 0);
        const QImage expected = screen(reference);
        QCOMPARE(expected.size(), newSize);
        QVERIFY(redPixels(expected) > 1000);
        const std::size_t expectedVertices = reference.lastPaintVertexCount(0);

        PortraitCurve::setDeferThreshold(defers ? kLowThreshold : 2 * kPoints);
        ChartView chart;
        makeChart(chart, pen);
        setPoints(chart, points, source);
        chart.replotNow();
        QVERIFY(waitExact(chart, chart.replotCount() - 1));
        if (zoomed) {
            chart.zoomTo(view.x0, view.x1, view.y0, view.y1);
            QVERIFY(waitExact(chart, chart.replotCount() - 1));
        }
        const QImage before = screen(chart);
        QVERIFY(test::differingPixels(before.copy(QRect(QPoint(), newSize)), expected) > 0);

        PortraitCurve::holdBackgroundBuilds(defers);
        const int replots = chart.replotCount();
        QVERIFY(resizedTo(chart));
        QVERIFY(chart.replotCount() > replots);
        QCOMPARE(chart.lastPaintDeferred(0), defers);
        if (defers) {
            QCOMPARE(chart.lastPaintBuiltTiles(0), std::size_t(0));
            QVERIFY(chart.curveRasterBuilding(0));
            QVERIFY(redPixels(screen(chart)) > 0); // a stand-in meanwhile
        } else {
            QVERIFY(chart.lastPaintBuiltTiles(0) > 0);
        }
        PortraitCurve::holdBackgroundBuilds(false);
        QVERIFY(waitExact(chart, defers ? chart.replotCount() : chart.replotCount() - 1));
        if (defers)
            QCOMPARE(chart.lastPaintBuiltTiles(0), std::size_t(0));
        QCOMPARE(test::differingPixels(screen(chart), expected), 0);
        QCOMPARE(chart.lastPaintVertexCount(0), expectedVertices);
    }

    // Whatever changes the points or the pen while the build of a zoom's
    // tiles is under way stops it; the chart ends in the picture a chart
    // given the same changes with no background build shows.
    void changeWhileBuilt_data()
    {
        QTest::addColumn<int>("change"); // 0 cleared, 1 other points set, 2 a point added, 3 pen, 4 cleared and set
        QTest::newRow("cleared") << 0;
        QTest::newRow("other points set") << 1;
        QTest::newRow("a point added") << 2;
        QTest::newRow("pen changed") << 3;
        QTest::newRow("cleared and set again") << 4;
    }
    void changeWhileBuilt()
    {
        QFETCH(int, change);
        const Points points, other(1.3);
        const Rect z{-0.45, 0.2, -0.3, 0.55};
        const auto apply = [&](ChartView &chart) {
            switch (change) {
            case 0:
                chart.clearSeries(0);
                break;
            case 1:
                chart.setCurvePoints(0, other.source(), kPoints);
                break;
            case 2:
                chart.addPoint(0, 0.25, -0.5);
                break;
            case 3:
                chart.setLineWidth(0, 3);
                break;
            case 4:
                chart.clearSeries(0);
                chart.setCurvePoints(0, points.source(), kPoints);
                break;
            }
        };

        ChartView reference;
        makeChart(reference, 1);
        setPoints(reference, points, true);
        // Changed before the zoom: the raster of the zoom's scale is built
        // from all the points at once, as the background build does.
        apply(reference);
        reference.replotNow();
        reference.zoomTo(z.x0, z.x1, z.y0, z.y1);
        QVERIFY(!reference.lastPaintDeferred(0));
        const QImage expected = screen(reference);
        const std::size_t expectedVertices = reference.lastPaintVertexCount(0);

        PortraitCurve::setDeferThreshold(kLowThreshold);
        ChartView chart;
        makeChart(chart, 1);
        setPoints(chart, points, true);
        chart.replotNow();
        QVERIFY(waitExact(chart, chart.replotCount() - 1));
        PortraitCurve::holdBackgroundBuilds(true);
        chart.zoomTo(z.x0, z.x1, z.y0, z.y1);
        QVERIFY(chart.lastPaintDeferred(0));
        QVERIFY(chart.curveRasterBuilding(0));
        const int replots = chart.replotCount();
        apply(chart);
        // A change of the points stops the build; new points start their
        // own (of the view shown); the pen leaves it for another view.
        QCOMPARE(chart.curveRasterBuilding(0), change == 1 || change == 3 || change == 4);
        PortraitCurve::holdBackgroundBuilds(false);
        chart.replotNow();
        QVERIFY(waitExact(chart, replots));
        chart.replotNow();
        QCOMPARE(test::differingPixels(screen(chart), expected), 0);
        QCOMPARE(chart.lastPaintVertexCount(0), expectedVertices);
        QCOMPARE(chart.pointCount(0), reference.pointCount(0));
    }

    // A chart deleted while a build runs waits for it and goes quietly.
    void deletedWhileBuilt()
    {
        PortraitCurve::setDeferThreshold(kLowThreshold);
        PortraitCurve::holdBackgroundBuilds(true);
        const Points points;
        for (int round = 0; round < 3; ++round) {
            auto chart = std::make_unique<ChartView>();
            makeChart(*chart, 2);
            setPoints(*chart, points, round != 1);
            chart->zoomTo(-0.45, 0.2, -0.3, 0.55);
            chart->zoomTo(-0.3, 0.1, -0.2, 0.35);
            QVERIFY(chart->lastPaintDeferred(0));
            QVERIFY(chart->curveRasterBuilding(0));
            chart.reset();
            QCoreApplication::processEvents(); // a finished build's word finds no chart
        }
    }

    // Pictures made while the screen shows a stand-in are exact at once,
    // at the screen's view (the build under way is waited for) or at
    // another size (drawn whole besides), and leave the screen as it was;
    // the screen still ends exact by itself.
    void pictureWhileDeferred_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("the screen's view") << QSize();
        QTest::newRow("another size") << QSize(420, 390);
    }
    void pictureWhileDeferred()
    {
        QFETCH(QSize, size);
        const Points points;
        const Rect z{-0.45, 0.2, -0.3, 0.55};
        ChartView reference;
        makeChart(reference, 2);
        setPoints(reference, points, true);
        reference.zoomTo(z.x0, z.x1, z.y0, z.y1);
        const QImage expectedScreen = screen(reference);
        const QImage expectedPicture = reference.renderImage(size);
        const std::size_t pictureVertices = reference.lastPaintVertexCount(0);
        QVERIFY(redPixels(expectedPicture) > 1000);

        PortraitCurve::setDeferThreshold(kLowThreshold);
        ChartView chart;
        makeChart(chart, 2);
        setPoints(chart, points, true);
        chart.replotNow();
        QVERIFY(waitExact(chart, chart.replotCount() - 1));
        chart.zoomTo(z.x0, z.x1, z.y0, z.y1);
        QVERIFY(chart.lastPaintDeferred(0));
        const QImage preview = screen(chart);
        const int replots = chart.replotCount();
        const QImage picture = chart.renderImage(size);
        QVERIFY(!chart.lastPaintDeferred(0));
        QCOMPARE(test::differingPixels(picture, expectedPicture), 0);
        QCOMPARE(chart.lastPaintVertexCount(0), pictureVertices);
        QCOMPARE(chart.replotCount(), replots);
        QCOMPARE(test::differingPixels(screen(chart), preview), 0);
        QVERIFY(waitExact(chart, replots));
        QCOMPARE(test::differingPixels(screen(chart), expectedScreen), 0);
    }

    // A pan by whole pixels at a scale whose raster is built draws at once,
    // building the tiles it uncovers, as a chart with no background build.
    void panAtBuiltScale()
    {
        const Points points;
        const Rect z{-0.45, 0.2, -0.3, 0.55};
        ChartView reference;
        makeChart(reference, 1);
        setPoints(reference, points, true);
        reference.zoomTo(z.x0, z.x1, z.y0, z.y1);
        const double dx = 130 * (z.x1 - z.x0) / reference.plotRect().width();
        reference.zoomTo(z.x0 + dx, z.x1 + dx, z.y0, z.y1);
        const QImage expected = screen(reference);

        PortraitCurve::setDeferThreshold(kLowThreshold);
        ChartView chart;
        makeChart(chart, 1);
        setPoints(chart, points, true);
        chart.replotNow();
        QVERIFY(waitExact(chart, chart.replotCount() - 1));
        chart.zoomTo(z.x0, z.x1, z.y0, z.y1);
        QVERIFY(waitExact(chart, chart.replotCount()));
        QCOMPARE(chart.plotRect(), reference.plotRect());
        chart.zoomTo(z.x0 + dx, z.x1 + dx, z.y0, z.y1);
        QVERIFY(!chart.lastPaintDeferred(0));
        QVERIFY(chart.lastPaintBuiltTiles(0) > 0);
        QCOMPARE(test::differingPixels(screen(chart), expected), 0);
    }
};

VELMORA_TEST(PortraitZoomTest)
#include "test_portrait_zoom.moc"
