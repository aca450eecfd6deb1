// The chart widget of the pages: series, fixed axes, zoom, context menu,
// coalesced redraws, pictures, and the portrait's decimated drawing.
#include "common/test_registry.h"
#include "main/charts/chart_view.h"

#include <QPainter>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

using velmora::ChartView;
using Axis = velmora::ChartView::Axis;

namespace {

// Builds a chart that is laid out and drawn once before a test touches it. The caller owns it, and
// the widget closes when the pointer goes out of scope.
std::unique_ptr<ChartView> shownChart(QSize size = QSize(400, 300))
{
    auto chart = std::make_unique<ChartView>();
    chart->resize(size);
    // Showing comes before the redraw because replotNow() on a hidden chart leaves the drawing for
    // later, as hiddenChartRedrawsWhenShown() checks. Swapped, plotRect() and coordToPixel() would
    // be read before the first layout.
    chart->show();
    chart->replotNow();
    return chart;
}

// A chart with nothing but the plot: black, no axes, no grid, no legend.
std::unique_ptr<ChartView> bareChart(QSize size)
{
    auto chart = shownChart(size);
    chart->setBackgroundColor(Qt::black);
    chart->setAxisVisible(Axis::Left, false);
    chart->setAxisVisible(Axis::Bottom, false);
    // Both ranges reach one hundredth beyond the unit square, so curves with coordinates from -1
    // to 1 keep clear of the plot's border and are not cut by the clip there.
    chart->setValueRange(-1.01, 1.01);
    chart->setTimeRange(-1.01, 1.01);
    // Hiding the axes changes the layout, so a second redraw is needed before plotRect() gives the
    // rectangle that referenceDrawing() maps into.
    chart->replotNow();
    return chart;
}

// Counts exact matches only. The mask drops the alpha byte, so images with and without an alpha
// channel compare alike, while a pixel blended with its neighbours does not count.
int countColor(const QImage &image, QRgb color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (color & 0xffffff);
    return n;
}

// Pixels of `color` in a that have no pixel of that colour within `reach`
// pixels in b.
int unmatched(const QImage &a, const QImage &b, QRgb color, int reach)
{
    // The test runs in one direction: it finds pixels of a that b lacks, not the reverse. Callers
    // therefore ask twice with the images swapped, once for pixels drawn where none belong and
    // once for pixels left out. A reach of 1 searches the 3 by 3 square around a pixel, which
    // forgives a line rounded to the neighbouring pixel.
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if ((a.pixel(x, y) & 0xffffff) != (color & 0xffffff))
                continue;
            // Both inner loops stop at the first match, so the whole square is searched only for
            // pixels that have none.
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy)
                for (int dx = -reach; dx <= reach && !found; ++dx) {
                    // The bounds are tested before pixel() is called, since QImage::pixel() must
                    // not be asked for a position outside the image. Near a border the search
                    // square simply gets smaller.
                    const int xx = x + dx, yy = y + dy;
                    found = xx >= 0 && yy >= 0 && xx < b.width() && yy < b.height() &&
                            (b.pixel(xx, yy) & 0xffffff) == (color & 0xffffff);
                }
            if (!found && qEnvironmentVariableIsSet("VELMORA_DEBUG_PIXELS"))
                qInfo("unmatched %d,%d", x, y);
            // Adds one for a pixel without a partner, because the negated bool converts to 0 or 1.
            n += !found;
        }
    }
    return n;
}

// Every point drawn with plain QPainter lines through the chart's own axis
// transform: what the chart must look like.
QImage referenceDrawing(const ChartView &chart, const std::vector<QPointF> &points, QColor color)
{
    // The rendered picture only supplies size and format here; its content is wiped at once, so
    // nothing the chart drew can leak into the reference.
    QImage image = chart.renderImage();
    image.fill(Qt::black);
    // The rectangle and the axis ranges are read at the time of the call. The chart must therefore
    // already be in the view that is to be compared, with its layout up to date, and both ranges
    // must be wider than zero because they are divided by.
    const QRect r = chart.plotRect();
    const double x0 = chart.axisMinimum(Axis::Bottom), x1 = chart.axisMaximum(Axis::Bottom);
    const double y0 = chart.axisMinimum(Axis::Left), y1 = chart.axisMaximum(Axis::Left);
    // Coordinates stay fractional until QPainter rounds them. With a plot 400 pixels wide starting
    // at 0 and a range of -1.01 to 1.01, x = 0 maps to 1.01 / 2.02 * 400 = 200. The vertical axis
    // counts up from the bottom row, as pixel rows grow downwards.
    QPolygonF poly;
    poly.reserve(qsizetype(points.size()));
    for (const QPointF &p : points)
        poly << QPointF(r.left() + (p.x() - x0) / (x1 - x0) * r.width(),
                        r.bottom() - (p.y() - y0) / (y1 - y0) * r.height());
    QPainter painter(&image);
    painter.setClipRect(r.translated(0, -1)); // QCustomPlot's own clip of plottables
    // One pixel wide and without antialiasing, which QPainter leaves off by default, so line
    // pixels have exactly the given colour and countColor() and unmatched() can find them. Series
    // compared with this drawing have to keep a line width of 1.
    painter.setPen(QPen(color, 1));
    painter.drawPolyline(poly);
    return image;
}

} // namespace

// QtTest runs each private slot as a test of its own, and a slot ending in _data supplies the rows
// for the slot of the same name. The class has no members: each test builds its own chart, so none
// depends on what another left behind or on their order.
class ChartViewTest : public QObject {
    Q_OBJECT

private slots:
    // Series are addressed by the index returned when they are added. Time series and curves share
    // one numbering from 0, so the second series gets 1 although it is the first curve.
    void seriesBasics()
    {
        ChartView chart;
        const int t = chart.addTimeSeries(Qt::red);
        const int c = chart.addCurveSeries(QColor(205, 200, 7), QStringLiteral("X1"));
        QCOMPARE(t, 0);
        QCOMPARE(c, 1);
        QCOMPARE(chart.seriesCount(), 2);
        QVERIFY(!chart.isCurveSeries(t));
        QVERIFY(chart.isCurveSeries(c));
        // A series added without a title reports a single blank, not an empty string.
        QCOMPARE(chart.seriesTitle(t), QStringLiteral(" "));
        QCOMPARE(chart.seriesTitle(c), QStringLiteral("X1"));
        QCOMPARE(chart.seriesColor(c), QColor(205, 200, 7));
        chart.setSeriesTitle(t, QStringLiteral("d(X1-S)"));
        QCOMPARE(chart.seriesTitle(t), QStringLiteral("d(X1-S)"));
        QCOMPARE(chart.lineWidth(t), 1);
        chart.setLineWidth(t, 2);
        chart.setLineWidth(c, 2);
        QCOMPARE(chart.lineWidth(t), 2);
        QCOMPARE(chart.lineWidth(c), 2);
        chart.setLineWidth(t, 1);
        QCOMPARE(chart.lineWidth(t), 1);
        // Colour and width belong to the same pen, so changing the colour must not reset the
        // width. The width is read again afterwards for that reason.
        chart.setSeriesColor(t, Qt::blue);
        QCOMPARE(chart.seriesColor(t), QColor(Qt::blue));
        QCOMPARE(chart.lineWidth(t), 1);
    }

    // Both kinds of series go through the same steps, because appending, counting, clearing and
    // the errors have to behave alike whichever kind stores the points.
    void appendAddAndClear_data()
    {
        QTest::addColumn<bool>("curve");
        QTest::newRow("time series") << false;
        QTest::newRow("curve") << true;
    }
    void appendAddAndClear()
    {
        QFETCH(bool, curve);
        ChartView chart;
        // The chart is never shown here: adding and reading points needs neither a layout nor a
        // redraw.
        const int s = curve ? chart.addCurveSeries(Qt::red) : chart.addTimeSeries(Qt::red);
        // appendValue puts each value at the next whole-number position.
        chart.appendValue(s, 0.5);
        chart.appendValue(s, -0.25);
        chart.appendValue(s, 1.0);
        QCOMPARE(chart.pointCount(s), std::size_t(3));
        QCOMPARE(chart.pointAt(s, 0), QPointF(0, 0.5));
        QCOMPARE(chart.pointAt(s, 1), QPointF(1, -0.25));
        QCOMPARE(chart.pointAt(s, 2), QPointF(2, 1.0));
        // The three ways of adding can be mixed. After the appended positions 0 to 2 come 3 and 4
        // as a batch and 5 alone, so the next appended value has to land at 6.
        chart.addPoints(s, {3.0, 4.0}, {0.1, 0.2});
        chart.addPoint(s, 5.0, 0.3);
        chart.appendValue(s, 0.4);
        QCOMPARE(chart.pointCount(s), std::size_t(7));
        QCOMPARE(chart.pointAt(s, 6), QPointF(6, 0.4));
        QCOMPARE(chart.seriesData(s).size(), std::size_t(7));
        // Seven points have the indices 0 to 6, so 7 is the first one out of range and must throw
        // instead of reading past the end.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, chart.pointAt(s, 7));
        // One position without a value is refused: the two lists of a batch must have the same
        // length.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, chart.addPoints(s, {1.0}, {}));
        // Cleared, the series counts from 0 again and keeps title and pen.
        chart.setSeriesTitle(s, QStringLiteral("X1-L7"));
        chart.clearSeries(s);
        QCOMPARE(chart.pointCount(s), std::size_t(0));
        QVERIFY(chart.seriesData(s).empty());
        chart.appendValue(s, 0.7);
        QCOMPARE(chart.pointAt(s, 0), QPointF(0, 0.7));
        QCOMPARE(chart.seriesTitle(s), QStringLiteral("X1-L7"));
        // Only series 0 exists. An index that is too large and a negative one are both refused,
        // for reading as well as for adding.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, chart.pointCount(5));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, chart.addPoint(-1, 0, 0));
    }

    // The middle series is a curve, so clearing has to reach both kinds. The series themselves
    // stay: pointCount() still accepts the indices 0 to 2 and returns 0 instead of throwing.
    void clearAllSeries()
    {
        ChartView chart;
        for (int k = 0; k < 3; ++k) {
            const int s = k == 1 ? chart.addCurveSeries(Qt::red) : chart.addTimeSeries(Qt::red);
            chart.addPoints(s, {0.0, 1.0}, {0.0, 1.0});
        }
        chart.clearAllSeries();
        for (int k = 0; k < 3; ++k)
            QCOMPARE(chart.pointCount(k), std::size_t(0));
    }

    void curveKeepsInsertionOrder()
    {
        // A loop: x runs forward and back, as in a phase portrait.
        ChartView chart;
        // The loop has 41 points, with x falling from 1 to -1 over the first half and rising again
        // over the second. Storage sorted by x would interleave the halves and turn the circle
        // into a zigzag.
        const int c = chart.addCurveSeries(Qt::red);
        std::vector<QPointF> loop;
        for (int k = 0; k <= 40; ++k) {
            const double a = 2 * std::numbers::pi * k / 40;
            loop.emplace_back(std::cos(a), std::sin(a));
        }
        // The first 20 points go in one by one and the other 21 as a batch, so both ways of adding
        // have to keep the order, also across the seam at index 20.
        for (std::size_t k = 0; k < 20; ++k)
            chart.addPoint(c, loop[k].x(), loop[k].y());
        std::vector<double> xs, ys;
        for (std::size_t k = 20; k < loop.size(); ++k) {
            xs.push_back(loop[k].x());
            ys.push_back(loop[k].y());
        }
        chart.addPoints(c, xs, ys);
        QCOMPARE(chart.seriesData(c), loop);
        QCOMPARE(chart.pointAt(c, 20), loop[20]);
    }

    // Unlike a curve, a time series orders its points by time, whatever order they arrive in.
    void timeSeriesIsSorted()
    {
        ChartView chart;
        const int t = chart.addTimeSeries(Qt::red);
        chart.addPoint(t, 0.5, 5);
        chart.addPoint(t, 0.1, 1);
        chart.addPoint(t, 0.3, 3);
        // This batch is unsorted in itself and also falls between and before the points already
        // held: 0.0 goes to the front, 0.4 between 0.3 and 0.5. The batch after it is sorted and
        // lies wholly behind the end.
        chart.addPoints(t, {0.4, 0.0, 0.6}, {4, 0, 6});
        chart.addPoints(t, {0.7, 0.8}, {7, 8});
        const std::vector<QPointF> data = chart.seriesData(t);
        QCOMPARE(data.size(), std::size_t(8));
        for (std::size_t k = 0; k < data.size(); ++k) {
            // Each value was entered as ten times its time, so this shows that a value moved
            // together with its time while sorting. Checking the order of the times alone would
            // miss values left behind.
            QCOMPARE(data[k].y(), data[k].x() * 10);
            if (k > 0)
                QVERIFY(data[k - 1].x() < data[k].x());
        }
    }

    // Ranges belong to the caller, not to the data. The points lie far outside them on purpose:
    // time up to 10 on an axis ending at 1, and a curve point at (40, -40).
    void fixedAxesDoNotRescale()
    {
        auto chart = shownChart();
        chart->setValueRange(-1.01, 1.01);
        chart->setTimeRange(0, 1);
        const int t = chart->addTimeSeries(Qt::red);
        const int c = chart->addCurveSeries(Qt::blue);
        chart->addPoints(t, {0.0, 5.0, 10.0}, {-3.0, 7.0, 2.0});
        chart->addPoint(c, 40, -40);
        chart->replotNow();
        QCOMPARE(chart->axisMinimum(Axis::Left), -1.01);
        QCOMPARE(chart->axisMaximum(Axis::Left), 1.01);
        QCOMPARE(chart->axisMinimum(Axis::Bottom), 0.0);
        QCOMPARE(chart->axisMaximum(Axis::Bottom), 1.0);
        // Moves the upper end only; the lower end has to stay at 0.
        chart->setAxisMaximum(Axis::Bottom, 24);
        QCOMPARE(chart->axisMinimum(Axis::Bottom), 0.0);
        QCOMPARE(chart->axisMaximum(Axis::Bottom), 24.0);
    }

    // What the axis settings draw: the background, the axis lines in their
    // colour, the tick labels in theirs, the grid in its pen, the title
    // above the plot; hiding an axis or its labels takes them off the
    // picture and leaves the other axis as it was.
    void axisStyleIsDrawn()
    {
        auto chart = shownChart();
        // Each part gets a colour of its own, so that counting pixels of one colour in one area
        // tells which part was drawn there.
        const QRgb yellow = QColor(Qt::yellow).rgb(), cyan = QColor(Qt::cyan).rgb(), green = QColor(Qt::green).rgb();
        chart->setBackgroundColor(Qt::black);
        chart->setAxisLineColor(Qt::yellow);
        // The grid is switched off for the first checks, so that its lines cannot add to the
        // colours counted inside the plot.
        chart->setGridStyle(Axis::Left, Qt::NoPen);
        chart->setGridStyle(Axis::Bottom, Qt::NoPen);
        chart->setAxisLabelStyle(Axis::Left, Qt::cyan, false);
        chart->setAxisLabelStyle(Axis::Bottom, Qt::cyan, false);
        chart->replotNow();

        // Pixels of a colour in a part of the picture.
        const auto count = [&](QRect area, QRgb color) {
            // Each count renders the chart anew and so shows its present settings. The area must
            // overlap the picture: QImage::copy() takes a null rectangle, which an empty
            // intersection gives, as a request for the whole image.
            const QImage image = chart->renderImage();
            area = area.intersected(image.rect());
            return countColor(image.copy(area), color);
        };
        const auto leftOfPlot = [&] {
            // The plot rectangle is fetched on each call, here and in the helpers below, because
            // hiding an axis or its labels can move the edges. The strip stops short of the column
            // next to the plot, which belongs to the axis line.
            const QRect r = chart->plotRect();
            return QRect(0, r.top(), r.left() - 1, r.height());
        };
        const auto belowPlot = [&] {
            const QRect r = chart->plotRect();
            return QRect(r.left(), r.bottom() + 2, r.width(), chart->height() - r.bottom() - 2);
        };
        // The edges less their ends, where the other axis' ticks stand.
        const auto leftEdge = [&] {
            // Three columns, from one left of the plot's first column to one right of it, so the
            // line is found even if it is drawn a pixel to either side. The bottom edge is treated
            // the same way with three rows.
            const QRect r = chart->plotRect();
            return QRect(r.left() - 1, r.top() + 8, 3, r.height() - 16);
        };
        const auto bottomEdge = [&] {
            const QRect r = chart->plotRect();
            return QRect(r.left() + 8, r.bottom() - 1, r.width() - 16, 3);
        };
        // The plot less the ticks, which point inwards.
        const auto inside = [&] { return chart->plotRect().adjusted(8, 8, -8, -8); };

        QRect r = chart->plotRect();
        QCOMPARE(chart->renderImage().pixel(r.center()) & 0xffffff, QColor(Qt::black).rgb() & 0xffffff);
        // The strip is shortened by 8 pixels at each end, 16 together, so an unbroken axis line
        // gives at least height - 16 yellow pixels. More is allowed, since ticks starting in the
        // strip add to the count.
        QVERIFY(count(leftEdge(), yellow) >= r.height() - 16);
        QVERIFY(count(bottomEdge(), yellow) >= r.width() - 16);
        QVERIFY(count(leftOfPlot(), cyan) > 10);
        QVERIFY(count(belowPlot(), cyan) > 10);
        QCOMPARE(count(inside(), yellow), 0);

        // The bottom axis hidden: no line, no labels there; the left stays.
        chart->setAxisVisible(Axis::Bottom, false);
        // A setting reaches plotRect() with the redraw, so replotNow() has to come before the
        // areas are measured. The plot's height is fetched again below instead of being taken from
        // r, which still holds the earlier layout.
        chart->replotNow();
        QCOMPARE(count(bottomEdge(), yellow), 0);
        QCOMPARE(count(belowPlot(), cyan), 0);
        QVERIFY(count(leftEdge(), yellow) >= chart->plotRect().height() - 16);
        QVERIFY(count(leftOfPlot(), cyan) > 10);

        // The left axis' labels hidden: its line stays.
        chart->setAxisLabelsVisible(Axis::Left, false);
        chart->replotNow();
        QCOMPARE(count(leftOfPlot(), cyan), 0);
        QVERIFY(count(leftEdge(), yellow) >= chart->plotRect().height() - 16);

        // A dash-dot grid: green lines across the plot, broken by gaps.
        chart->setGridStyle(Axis::Left, Qt::DashDotLine, Qt::green);
        chart->replotNow();
        const QImage image = chart->renderImage();
        // Refreshed, because r dates from before the bottom axis and the left labels were hidden.
        r = chart->plotRect();
        int gridRows = 0;
        for (int y = r.top() + 3; y < r.bottom() - 3; ++y) {
            int greens = 0;
            for (int x = r.left() + 3; x < r.right() - 3; ++x)
                greens += (image.pixel(x, y) & 0xffffff) == (green & 0xffffff);
            // A row counts as a grid line when more than a quarter of the plot's width is green.
            // The scan covers width - 7 pixels, so a solid line would exceed the limit of width -
            // 20 and fail. For a width of 360, 353 pixels are scanned, more than 90 make a grid
            // line, and fewer than 340 must be green.
            if (greens > r.width() / 4) {
                ++gridRows;
                QVERIFY2(greens < r.width() - 20, "a dash-dot line has gaps");
            }
        }
        QVERIFY(gridRows >= 2);

        // The title takes a row above the plot, in the legend's readable
        // colour on the black.
        const int plotTop = r.top();
        // Text and visibility are separate settings. The plot must move down to make room for the
        // title and return to exactly its former top once the title is hidden.
        chart->setTitle(QStringLiteral("Run"));
        chart->setTitleVisible(true);
        chart->replotNow();
        QVERIFY(chart->plotRect().top() > plotTop);
        QVERIFY(count(QRect(0, 0, chart->width(), chart->plotRect().top() - 1), QColor(Qt::white).rgb()) > 10);
        chart->setTitleVisible(false);
        chart->replotNow();
        QCOMPARE(chart->plotRect().top(), plotTop);
    }

    void centeredTimeAxisIsDrawnAcrossTheMiddle()
    {
        // The time axis of the schedule chart: a yellow line at half the
        // plot's height, gone while the axis is hidden (as during a zoom).
        auto chart = shownChart();
        chart->setBackgroundColor(Qt::black);
        chart->setAxisLineColor(Qt::yellow);
        chart->setGridStyle(Axis::Left, Qt::NoPen);
        chart->setGridStyle(Axis::Bottom, Qt::NoPen);
        // Labels and ticks of the time axis are off, so the only yellow that can cross the middle
        // column inside the plot is the axis line itself. The left axis line is yellow too, but
        // stands far from that column.
        chart->setAxisLabelsVisible(Axis::Bottom, false);
        chart->setAxisTicksVisible(Axis::Bottom, false);
        chart->setAxisCentered(Axis::Bottom, true);
        chart->replotNow();
        const QRect r = chart->plotRect();
        const int midX = r.center().x();
        // Collects the yellow rows in the middle column. Two rows at the top and the bottom are
        // left out, so a line on the plot's edge cannot pass for the centred one.
        auto yellowRowsAt = [&](const QImage &image) {
            QList<int> rows;
            for (int y = r.top() + 2; y < r.bottom() - 2; ++y)
                if ((image.pixel(midX, y) & 0xffffff) == (QColor(Qt::yellow).rgb() & 0xffffff))
                    rows << y;
            return rows;
        };
        const QList<int> rows = yellowRowsAt(chart->renderImage());
        QCOMPARE(rows.size(), 1);
        // Half of an even height falls between two rows, so one row either way is accepted.
        QVERIFY(std::abs(rows[0] - (r.top() + r.height() / 2)) <= 1);
        // The bottom edge carries no axis line of its own.
        QVERIFY((chart->renderImage().pixel(midX, r.bottom() + 1) & 0xffffff) != (QColor(Qt::yellow).rgb() & 0xffffff));
        chart->setAxisVisible(Axis::Bottom, false);
        chart->replotNow();
        QVERIFY(yellowRowsAt(chart->renderImage()).isEmpty());
    }

    void legendSitsBesideThePlot()
    {
        auto chart = shownChart();
        chart->addTimeSeries(Qt::red, QStringLiteral("X1-L7"));
        // Measured with the series already added and the legend still hidden, so that the
        // difference in width comes from the legend alone.
        const int without = chart->plotRect().width();
        chart->setLegendVisible(true);
        QVERIFY(chart->legendVisible());
        chart->replotNow();
        const int with = chart->plotRect().width();
        // The legend takes its room from the plot and does not cover it. It needs more than the
        // width of the line samples, because the title stands beside them.
        QVERIFY2(with < without - ChartView::legendSymbolWidth,
                 qPrintable(QStringLiteral("%1 vs %2").arg(with).arg(without)));
        chart->setLegendVisible(false);
        chart->replotNow();
        QCOMPARE(chart->plotRect().width(), without);
    }

    void legendEntriesArePackedAtTheTop()
    {
        // Six entries on a tall chart: the legend's frame encloses them at the
        // top right, and the column below it stays empty.
        auto chart = shownChart(QSize(400, 600));
        // On black the legend is drawn in white, which the search below relies on.
        chart->setBackgroundColor(Qt::black);
        for (int i = 0; i < 6; ++i)
            chart->addTimeSeries(Qt::red, QStringLiteral("X%1").arg(i + 1));
        chart->setLegendVisible(true);
        chart->replotNow();
        const QImage image = chart->renderImage();
        const QRect plot = chart->plotRect();
        // The start values are the wrong way round on purpose: with no white pixel at all they
        // stay at 600 and -1, and the check that bottom lies below top fails with its own message.
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = plot.right() + 2; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(Qt::white)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        QVERIFY2(bottom > top, "no legend frame drawn");
        QVERIFY2(top <= plot.top() + 2, qPrintable(QString::number(top)));
        // Allows 30 pixels for an entry, 180 for the six, on a chart 600 pixels high. A legend
        // stretched over the full height would go far beyond that.
        QVERIFY2(bottom - top < 6 * 30, qPrintable(QStringLiteral("legend %1..%2").arg(top).arg(bottom)));
    }

    // A chart keeps a home view beside the visible one. A zoom changes only the visible view, and
    // undoing it shows the home view as it stands by then, not as it was when the zoom began.
    void zoomAndUndoZoom()
    {
        auto chart = shownChart();
        chart->setValueRange(-1.01, 1.01);
        chart->setTimeRange(0, 1);
        QSignalSpy zoomed(chart.get(), &ChartView::zoomed);
        QSignalSpy undone(chart.get(), &ChartView::undoZoomed);
        QVERIFY(!chart->isZoomed());
        chart->zoomTo(0.6, 0.2, 0.5, -0.5); // corners in any order
        // Without animation steps zoomTo() has finished when it returns, so the signal can be
        // counted without running the event loop.
        QCOMPARE(zoomed.count(), 1);
        QVERIFY(chart->isZoomed());
        QCOMPARE(chart->axisMinimum(Axis::Bottom), 0.2);
        QCOMPARE(chart->axisMaximum(Axis::Bottom), 0.6);
        QCOMPARE(chart->axisMinimum(Axis::Left), -0.5);
        QCOMPARE(chart->axisMaximum(Axis::Left), 0.5);
        // A new axis maximum while zoomed becomes the home view, not the view.
        chart->setAxisMaximum(Axis::Bottom, 2);
        QCOMPARE(chart->axisMaximum(Axis::Bottom), 0.6);
        chart->undoZoom();
        QCOMPARE(undone.count(), 1);
        QVERIFY(!chart->isZoomed());
        QCOMPARE(chart->axisMinimum(Axis::Bottom), 0.0);
        QCOMPARE(chart->axisMaximum(Axis::Bottom), 2.0);
        QCOMPARE(chart->axisMinimum(Axis::Left), -1.01);
        QCOMPARE(chart->axisMaximum(Axis::Left), 1.01);
        // Undo without a zoom still tells the listeners (they show axes).
        chart->undoZoom();
        QCOMPARE(undone.count(), 2);
        QCOMPARE(zoomed.count(), 1);
    }

    void mouseZoomPanAndUndo()
    {
        auto chart = shownChart();
        chart->setValueRange(-1, 1);
        chart->setTimeRange(0, 1);
        // The ranges were just changed, and the redraw brings the layout up to date with them
        // before coordToPixel() turns coordinates into mouse positions.
        chart->replotNow();
        QSignalSpy zoomed(chart.get(), &ChartView::zoomed);
        QSignalSpy undone(chart.get(), &ChartView::undoZoomed);
        const QPoint a = chart->coordToPixel(0.25, 0.5);
        const QPoint b = chart->coordToPixel(0.75, -0.5);

        // Left drag to the lower right zooms into the rectangle.
        QTest::mousePress(chart.get(), Qt::LeftButton, {}, a);
        QTest::mouseMove(chart.get(), b);
        QTest::mouseRelease(chart.get(), Qt::LeftButton, {}, b);
        QCOMPARE(zoomed.count(), 1);
        QVERIFY(chart->isZoomed());
        // Mouse positions are whole pixels, so the corners come back rounded. On a chart of 400 by
        // 300 a pixel is worth at least 1/400 = 0.0025 in time and 2/300, about 0.007, in value,
        // which is why the value axis gets the wider tolerance.
        QVERIFY(std::abs(chart->axisMinimum(Axis::Bottom) - 0.25) < 0.01);
        QVERIFY(std::abs(chart->axisMaximum(Axis::Bottom) - 0.75) < 0.01);
        QVERIFY(std::abs(chart->axisMinimum(Axis::Left) + 0.5) < 0.02);
        QVERIFY(std::abs(chart->axisMaximum(Axis::Left) - 0.5) < 0.02);

        // Middle drag pans by the distance dragged.
        const double width = chart->axisMaximum(Axis::Bottom) - chart->axisMinimum(Axis::Bottom);
        const double before = chart->axisMinimum(Axis::Bottom);
        const QPoint m0 = chart->plotRect().center();
        const QPoint m1 = m0 - QPoint(chart->plotRect().width() / 4, 0);
        QTest::mousePress(chart.get(), Qt::MiddleButton, {}, m0);
        QTest::mouseMove(chart.get(), m1);
        QTest::mouseRelease(chart.get(), Qt::MiddleButton, {}, m1);
        QVERIFY(std::abs(chart->axisMinimum(Axis::Bottom) - (before + width / 4)) < 0.01);
        // Panning moves the view without announcing a zoom.
        QCOMPARE(zoomed.count(), 1);

        // A drag to the left undoes the zoom and the panning.
        QTest::mousePress(chart.get(), Qt::LeftButton, {}, b);
        // Both points are pixel positions from before the zoom. Only the direction from b to a
        // matters now, not the coordinates under them.
        QTest::mouseMove(chart.get(), a);
        QTest::mouseRelease(chart.get(), Qt::LeftButton, {}, a);
        QCOMPARE(undone.count(), 1);
        QVERIFY(!chart->isZoomed());
        QCOMPARE(chart->axisMinimum(Axis::Bottom), 0.0);
        QCOMPARE(chart->axisMaximum(Axis::Bottom), 1.0);

        // A click without a drag does nothing.
        QTest::mouseClick(chart.get(), Qt::LeftButton, {}, a);
        QCOMPARE(zoomed.count(), 1);
        QCOMPARE(undone.count(), 1);
    }

    // With both switches off, the same drags that work in mouseZoomPanAndUndo() must leave the
    // view exactly alone. The unchanged time axis of 0 to 1 also covers the middle drag, which
    // sends no signal that could be counted.
    void zoomAndPanCanBeForbidden()
    {
        auto chart = shownChart();
        chart->setZoomAllowed(false);
        chart->setPanAllowed(false);
        QVERIFY(!chart->zoomAllowed());
        QVERIFY(!chart->panAllowed());
        chart->replotNow();
        QSignalSpy zoomed(chart.get(), &ChartView::zoomed);
        const QPoint a = chart->coordToPixel(0.25, 0.5);
        const QPoint b = chart->coordToPixel(0.75, -0.5);
        QTest::mousePress(chart.get(), Qt::LeftButton, {}, a);
        QTest::mouseMove(chart.get(), b);
        QTest::mouseRelease(chart.get(), Qt::LeftButton, {}, b);
        QTest::mousePress(chart.get(), Qt::MiddleButton, {}, a);
        QTest::mouseMove(chart.get(), b);
        QTest::mouseRelease(chart.get(), Qt::MiddleButton, {}, b);
        QCOMPARE(zoomed.count(), 0);
        QVERIFY(!chart->isZoomed());
        QCOMPARE(chart->axisMinimum(Axis::Bottom), 0.0);
        QCOMPARE(chart->axisMaximum(Axis::Bottom), 1.0);
    }

    // The chart counts as zoomed as soon as the animation starts, but the signal waits until the
    // target is reached. Listeners therefore find the final axis ranges when they are called.
    void animatedZoom()
    {
        auto chart = shownChart();
        chart->setTimeRange(0, 1);
        chart->setZoomAnimationSteps(10);
        QSignalSpy zoomed(chart.get(), &ChartView::zoomed);
        chart->zoomTo(0.2, 0.4, -0.5, 0.5);
        QVERIFY(chart->zoomAnimating());
        QVERIFY(chart->isZoomed());
        QCOMPARE(zoomed.count(), 0);
        // The steps advance only while events are processed; wait() does that and gives up after
        // two seconds.
        QVERIFY(zoomed.wait(2000));
        QCOMPARE(zoomed.count(), 1);
        QVERIFY(!chart->zoomAnimating());
        QCOMPARE(chart->axisMinimum(Axis::Bottom), 0.2);
        QCOMPARE(chart->axisMaximum(Axis::Bottom), 0.4);

        // Finishing by hand lands on the target at once.
        chart->setZoomAnimationSteps(100);
        chart->zoomTo(0.25, 0.3, -0.1, 0.1);
        // Called right after zoomTo(), before any event could advance the 100 steps. The view must
        // jump to the target and the signal come out within this call.
        chart->finishZoomAnimation();
        QCOMPARE(zoomed.count(), 2);
        QCOMPARE(chart->axisMinimum(Axis::Bottom), 0.25);
        QCOMPARE(chart->axisMaximum(Axis::Left), 0.1);

        // Undo during an animation stops it at the home view.
        chart->zoomTo(0.5, 0.6, -0.1, 0.1);
        chart->undoZoom();
        // Gives a step still queued time to fire. If the undo left the animation running, the view
        // would move off the home range again or a third signal would arrive.
        QTest::qWait(400);
        QCOMPARE(zoomed.count(), 2);
        QCOMPARE(chart->axisMinimum(Axis::Bottom), 0.0);
        QCOMPARE(chart->axisMaximum(Axis::Bottom), 1.0);
    }

    void rightButtonAsksForTheMenu()
    {
        auto chart = shownChart();
        QSignalSpy menu(chart.get(), &ChartView::contextMenuRequested);
        const QPoint p(120, 80);
        QTest::mouseClick(chart.get(), Qt::RightButton, {}, p);
        QCOMPARE(menu.count(), 1);
        // The signal carries the position in screen coordinates, where a menu can open directly,
        // and not the position within the widget.
        QCOMPARE(menu.at(0).at(0).toPoint(), chart->mapToGlobal(p));
        // The right button never zooms.
        QVERIFY(!chart->isZoomed());
    }

    void replotsAreCoalesced()
    {
        auto chart = shownChart();
        const int s = chart->addTimeSeries(Qt::red);
        // Lets redraws still due from showing the chart run first; otherwise they could raise the
        // count after it has been noted.
        QTest::qWait(50);
        const int before = chart->replotCount();
        // The loop never returns to the event loop, so a thousand requests have to end up as one
        // pending redraw with nothing drawn in between.
        for (int k = 0; k < 1000; ++k) {
            chart->appendValue(s, 0.0);
            chart->requestReplot();
        }
        QVERIFY(chart->replotPending());
        QCOMPARE(chart->replotCount(), before);
        // Runs the event loop until the count changes. More than one redraw for the whole batch
        // would overshoot before + 1.
        QTRY_COMPARE(chart->replotCount(), before + 1);
        QVERIFY(!chart->replotPending());
        // Right after a redraw the next one waits for the frame interval.
        chart->requestReplot();
        QVERIFY(chart->replotPending());
        // Drawing at once also settles the waiting request, so the pending flag drops and the
        // count rises by one.
        chart->replotNow();
        QVERIFY(!chart->replotPending());
        QCOMPARE(chart->replotCount(), before + 2);
    }

    // A redraw asked for while hidden is not done but remembered: the count stays, and showing the
    // chart makes up for it with a single redraw, however much changed in the meantime.
    void hiddenChartRedrawsWhenShown()
    {
        auto chart = shownChart();
        const int s = chart->addTimeSeries(Qt::red);
        chart->hide();
        const int before = chart->replotCount();
        chart->appendValue(s, 0.5);
        chart->replotNow();
        QCOMPARE(chart->replotCount(), before);
        // Pictures do not wait for the chart to be shown.
        chart->setTimeRange(0, 1);
        chart->addPoints(s, {0.0, 1.0}, {0.5, 0.5});
        // The line at 0.5 runs across the plot, so a picture made from the current data has more
        // than 100 red pixels, even though the screen was never redrawn with these points.
        QVERIFY(countColor(chart->renderImage(), qRgb(255, 0, 0)) > 100);
        chart->show();
        QTRY_COMPARE(chart->replotCount(), before + 1);
    }

    // A chart on a page in the background takes the page's size as the page
    // comes to the front (the window may have been resized meanwhile): it
    // is drawn once, at that size, before its first paint.
    void pageBroughtToFrontDrawsAtItsSize()
    {
        QStackedWidget pages;
        // The stack takes ownership of both pages, so the chart is held by a plain pointer and
        // must not be deleted here. The page added first is the current one, which leaves the
        // chart in the background.
        pages.addWidget(new QWidget);
        auto *chart = new ChartView;
        pages.addWidget(chart);
        pages.resize(400, 300);
        pages.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pages));
        chart->setValueRange(-1.01, 1.01);
        chart->setTimeRange(0, 1);
        const int s = chart->addTimeSeries(Qt::red);
        chart->setLineWidth(s, 2);
        chart->addPoints(s, {0.0, 1.0}, {0.5, 0.5});
        // Handles what the window and the new points have queued, so that the count noted next
        // belongs to a settled chart.
        QCoreApplication::processEvents();
        const int before = chart->replotCount();
        pages.resize(300, 200);
        QCoreApplication::processEvents();
        QCOMPARE(chart->replotCount(), before);
        // No events are processed between this call and the checks. The new size, the single
        // redraw and the empty queue must all be there when the page switch returns.
        pages.setCurrentWidget(chart);
        QCOMPARE(chart->size(), QSize(300, 200));
        QCOMPARE(chart->replotCount(), before + 1);
        QVERIFY(!chart->replotPending());
        // The line runs across the plot of the new size.
        const QImage shown = chart->grab().toImage();
        const QRect plot = chart->plotRect();
        QVERIFY(plot.right() < 300);
        // The line is 2 pixels thick, so the last 20 columns before the plot's right edge can hold
        // about 40 red pixels. A drawing scaled for another width could end too early or have its
        // edge elsewhere.
        QVERIFY(countColor(shown.copy(plot.right() - 20, 0, 20, 200), qRgb(255, 0, 0)) > 10);
    }

    // Pictures are rendered from the chart's present state, at the widget's size unless another is
    // given.
    void renderImageShowsTheChart()
    {
        auto chart = shownChart(QSize(320, 240));
        chart->setValueRange(-1.01, 1.01);
        chart->setTimeRange(0, 1);
        const int s = chart->addTimeSeries(Qt::red);
        chart->setLineWidth(s, 2);
        chart->addPoints(s, {0.0, 1.0}, {0.5, 0.5});
        chart->replotNow();
        QImage image = chart->renderImage();
        QCOMPARE(image.size(), QSize(320, 240));
        // Two pixels thick, the line needs only a little over 100 columns of the 320 to pass.
        QVERIFY(countColor(image, qRgb(255, 0, 0)) > 200);
        // White where the chart shows nothing (the default chart is white).
        QCOMPARE(image.pixel(2, 2) & 0xffffff, 0xffffffu);
        // An explicit size is honoured; the screen layout is left alone.
        const QRect before = chart->plotRect();
        // The chart is laid out anew for the requested size, not scaled from the screen: a line
        // across most of 800 columns, 2 pixels thick, passes 600. The screen's plot rectangle has
        // to be the same afterwards, or mouse positions would no longer fit the visible axes.
        image = chart->renderImage(QSize(800, 200));
        QCOMPARE(image.size(), QSize(800, 200));
        QVERIFY(countColor(image, qRgb(255, 0, 0)) > 600);
        QCOMPARE(chart->plotRect(), before);
        // A black chart stays black, the curve red.
        chart->setBackgroundColor(Qt::black);
        // Rendered without a redraw in between: the new background must show in the picture
        // straight away.
        image = chart->renderImage();
        QCOMPARE(image.pixel(2, 2) & 0xffffff, 0u);
        QVERIFY(countColor(image, qRgb(255, 0, 0)) > 200);
    }

    void saveBitmapWritesTheFile()
    {
        auto chart = shownChart(QSize(200, 150));
        const int s = chart->addCurveSeries(Qt::blue);
        chart->addPoints(s, {0.1, 0.9}, {-0.5, 0.5});
        chart->replotNow();
        QTemporaryDir dir;
        // The doubled ending is part of the name asked for, and the file has to appear under
        // exactly that name, with no ending added or removed.
        const QString file = dir.filePath(QStringLiteral("run1.bmp.bmp"));
        QString error;
        QVERIFY(chart->saveBitmap(file, &error));
        // Read back with the format given, so a file in some other format under this name would
        // not load.
        QImage read(file, "BMP");
        QCOMPARE(read.size(), QSize(200, 150));
        QVERIFY(countColor(read, qRgb(0, 0, 255)) > 50);
        // A directory that does not exist: reported, nothing written.
        const QString bad = dir.filePath(QStringLiteral("missing/run1.bmp"));
        // Failure is told by the return value together with a message, without an exception. The
        // missing directory is not created.
        QVERIFY(!chart->saveBitmap(bad, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(bad));
    }

    void renderToStretchesToTheTarget()
    {
        auto chart = shownChart(QSize(200, 200));
        chart->setBackgroundColor(Qt::black);
        chart->setAxisVisible(Axis::Left, false);
        chart->setAxisVisible(Axis::Bottom, false);
        chart->setTimeRange(0, 1);
        chart->setValueRange(-1, 1);
        const int s = chart->addTimeSeries(Qt::red);
        chart->addPoints(s, {0.0, 1.0}, {0.0, 0.0});
        chart->replotNow();
        // The page is larger than the target and has a third colour, so anything painted outside
        // the target would show against the grey.
        QImage page(1000, 400, QImage::Format_RGB32);
        page.fill(Qt::gray);
        {
            // The inner block ends the painter before the pixels of the page are read below.
            QPainter painter(&page);
            chart->renderTo(&painter, QRect(100, 50, 800, 300));
        }
        // Black over the whole target (stretched, not kept square), grey
        // outside it, and the red line reaching both ends of the target.
        QCOMPARE(page.pixel(104, 54) & 0xffffff, 0u);
        // The target covers columns 100 to 899 and rows 50 to 349, so this pixel lies 4 in from
        // the lower right corner, as the one before lies 4 in from the upper left.
        QCOMPARE(page.pixel(895, 345) & 0xffffff, 0u);
        QCOMPARE(page.pixel(50, 200), QColor(Qt::gray).rgb());
        QCOMPARE(page.pixel(950, 200), QColor(Qt::gray).rgb());
        int minX = 1000, maxX = -1;
        for (int y = 50; y < 350; ++y)
            for (int x = 100; x < 900; ++x)
                if (qRed(page.pixel(x, y)) > 200 && qGreen(page.pixel(x, y)) < 60) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        const QRect r = chart->plotRect();
        // The chart is 200 pixels wide and the target 800, so each chart pixel becomes 4. A plot
        // from column 0 to 199 would be expected from 100 to 900. The tolerances of 4 and 8 are
        // one and two chart pixels.
        const int expectMin = 100 + r.left() * 4, expectMax = 100 + (r.right() + 1) * 4;
        QVERIFY2(
            std::abs(minX - expectMin) <= 4 && std::abs(maxX - expectMax) <= 8,
            qPrintable(QStringLiteral("%1..%2, expected %3..%4").arg(minX).arg(maxX).arg(expectMin).arg(expectMax)));
        // Four times as wide, one and a half times as high: the line is drawn
        // 1.5 times as thick (stretched), not 4 times.
        int thick = 0;
        for (int y = 50; y < 350; ++y)
            thick += qRed(page.pixel(500, y)) > 200 && qGreen(page.pixel(500, y)) < 60;
        QVERIFY2(thick >= 1 && thick <= 3, qPrintable(QString::number(thick)));
    }

    void denseCurveIsDecimated()
    {
        // Three million points on three turns of a spiral: far more points
        // than pixels.  All are kept; far fewer vertices are drawn.
        auto chart = bareChart(QSize(500, 500));
        const int c = chart->addCurveSeries(Qt::red);
        // The radius grows from 0.3 to 0.9 over three turns, a path of about 11.3 units. At some
        // 250 pixels to the unit that is roughly 2800 pixels, or about a thousand points on each.
        const std::size_t n = 3'000'000;
        std::vector<double> xs(n), ys(n);
        for (std::size_t k = 0; k < n; ++k) {
            const double t = 6 * std::numbers::pi * double(k) / n;
            const double r = 0.3 + 0.6 * double(k) / n;
            xs[k] = r * std::cos(t);
            ys[k] = r * std::sin(t);
        }
        chart->addPoints(c, xs, ys);
        chart->replotNow();
        QCOMPARE(chart->pointCount(c), n);
        const std::size_t vertices = chart->lastPaintVertexCount(c);
        // The lower limit guards against a curve thinned until its shape suffers; the upper one,
        // 30,000 here, against drawing close to the full data.
        QVERIFY2(vertices > 1000 && vertices < n / 100, qPrintable(QString::number(vertices)));
        // Thinning applies to the drawing only: the last point is still stored with its exact
        // coordinates.
        QCOMPARE(chart->pointAt(c, n - 1), QPointF(xs[n - 1], ys[n - 1]));
        // What is drawn is the curve, to the pixel.
        std::vector<QPointF> points(n);
        for (std::size_t k = 0; k < n; ++k)
            points[k] = QPointF(xs[k], ys[k]);
        const QImage drawn = chart->renderImage();
        const QImage reference = referenceDrawing(*chart, points, Qt::red);
        // Without this an empty drawing would pass the first comparison below, because no red
        // pixels means none unmatched.
        QVERIFY(countColor(drawn, qRgb(255, 0, 0)) > 2000);
        QCOMPARE(unmatched(drawn, reference, qRgb(255, 0, 0), 1), 0);
        QCOMPARE(unmatched(reference, drawn, qRgb(255, 0, 0), 1), 0);
    }

    void decimatedCurveMatchesEveryPoint_data()
    {
        QTest::addColumn<bool>("zoom");
        QTest::addColumn<bool>("incremental");
        // The two switches are independent, and the four rows cover their combinations: the view
        // may be whole or zoomed, and the points may come before the only redraw or between many.
        QTest::newRow("whole view") << false << false;
        QTest::newRow("zoomed in") << true << false;
        QTest::newRow("points added between redraws") << false << true;
        QTest::newRow("zoomed, points added between redraws") << true << true;
    }
    void decimatedCurveMatchesEveryPoint()
    {
        // A noisy phase portrait: loops over loops, sparse and dense parts,
        // points leaving and re-entering a zoomed view.
        QFETCH(bool, zoom);
        QFETCH(bool, incremental);
        auto chart = bareChart(QSize(400, 300));
        const int c = chart->addCurveSeries(Qt::red);
        if (zoom)
            chart->zoomTo(0.2, 0.6, -0.9, -0.3);
        std::vector<QPointF> points;
        // A fixed seed repeats the same noise on each run, so a failure can be reproduced.
        std::mt19937 rng(7);
        std::normal_distribution<double> noise(0.0, 0.01);
        const std::size_t n = 200'000;
        for (std::size_t k = 0; k < n; ++k) {
            const double t = double(k) / 700.0;
            // The size of the loops swings slowly between 0.25 and 0.95, which fills a broad ring
            // and keeps it within the chart's range of 1.01.
            const double amp = 0.6 + 0.35 * std::sin(t / 37.0);
            points.emplace_back(amp * std::sin(t) + noise(rng), amp * std::cos(1.01 * t) + noise(rng));
        }
        // For the incremental rows the first redraw comes after a third of the points, at 66,666.
        // Otherwise split equals n, which the loop never reaches, and the chart first sees a
        // redraw when all points are in.
        const std::size_t split = incremental ? n / 3 : n;
        for (std::size_t k = 0; k < n; ++k) {
            if (k == split) {
                chart->replotNow();
                QVERIFY(chart->lastPaintVertexCount(c) > 0);
            }
            // Each further redraw follows 997 new points, so the drawing has to be carried on from
            // varying places in the data. A point lost or joined wrongly at one of these seams
            // would show in the comparisons.
            if (incremental && k > split && k % 997 == 0)
                chart->replotNow();
            chart->addPoint(c, points[k].x(), points[k].y());
        }
        chart->replotNow();
        QVERIFY(chart->lastPaintVertexCount(c) < n);
        const QImage drawn = chart->renderImage();
        const QImage reference = referenceDrawing(*chart, points, Qt::red);
        QVERIFY(countColor(reference, qRgb(255, 0, 0)) > 1000);
        QCOMPARE(unmatched(drawn, reference, qRgb(255, 0, 0), 1), 0);
        QCOMPARE(unmatched(reference, drawn, qRgb(255, 0, 0), 1), 0);
    }

    void zoomAndBackWithPointsAddedMeanwhile()
    {
        // The whole view drawn, a zoom, points added while zoomed, the zoom
        // undone: the whole view shows every point, old and new.
        auto chart = bareChart(QSize(400, 300));
        const int c = chart->addCurveSeries(Qt::red);
        std::vector<QPointF> points;
        // The first part only sets up what the whole view has already drawn: loops around the
        // centre with a radius between 0.05 and 0.95.
        for (std::size_t k = 0; k < 100'000; ++k) {
            const double t = double(k) / 300.0;
            const double amp = 0.5 + 0.45 * std::sin(t / 23.0);
            points.emplace_back(amp * std::sin(t), amp * std::cos(t));
        }
        // The new points: a small spiral of their own, partly in the zoom.
        for (std::size_t k = 0; k < 50'000; ++k) {
            const double t = double(k) / 2000.0;
            const double r = 0.05 + 0.2 * double(k) / 50'000;
            points.emplace_back(-0.25 + r * std::sin(t), 0.3 + r * std::cos(t));
        }
        for (std::size_t k = 0; k < 100'000; ++k)
            chart->addPoint(c, points[k].x(), points[k].y());
        // This redraw must come before the zoom: it makes the whole view one that was drawn
        // without the later points. Were it missing, there would be no earlier drawing for the
        // undo to come back to.
        chart->replotNow();
        chart->zoomTo(-0.5, 0.0, 0.0, 0.5);
        for (std::size_t k = 100'000; k < points.size(); ++k)
            chart->addPoint(c, points[k].x(), points[k].y());
        // Draws the new points in the zoomed view only. Whatever is prepared for that view must
        // not be taken for the whole one after the undo.
        chart->replotNow();
        chart->undoZoom();
        // The reference reads the axis ranges when called, so both pictures are made after the
        // undo and show the same home view.
        const QImage drawn = chart->renderImage();
        const QImage reference = referenceDrawing(*chart, points, Qt::red);
        QCOMPARE(unmatched(drawn, reference, qRgb(255, 0, 0), 1), 0);
        QCOMPARE(unmatched(reference, drawn, qRgb(255, 0, 0), 1), 0);
        // And the zoomed view again, now with the new points.
        chart->zoomTo(-0.5, 0.0, 0.0, 0.5);
        // Looks only for missing pixels: every red pixel of the reference needs a partner in the
        // chart's own picture.
        QCOMPARE(unmatched(referenceDrawing(*chart, points, Qt::red), chart->renderImage(), qRgb(255, 0, 0), 1), 0);
    }

    void pathOutsideTheViewStaysOutside()
    {
        // Blocks of points wholly outside the view are passed over, but the
        // way the path leaves them must stay as it was: here it leaves along
        // the bottom edge and must not cut across the view.
        auto chart = bareChart(QSize(300, 300));
        const int c = chart->addCurveSeries(Qt::red);
        // The view is the unit square, so the first 65 points all lie outside it and only the last
        // two are visible.
        chart->zoomTo(0, 1, 0, 1);
        std::vector<QPointF> points;
        points.emplace_back(-1, 2);
        for (int k = 1; k < 64; ++k) // the rest of the first block
            points.emplace_back(-1 - 0.001 * k, -1 - 0.001 * (k % 7));
        // The block ends at (-1.063, -1), and from there to (2, -1) the path runs below the view.
        // Were the block reduced to its first point (-1, 2), the line to (2, -1) would follow x +
        // y = 1, straight through the view from (0, 1) to (1, 0). The true path covers only the
        // lower half of that diagonal, on its way to (0.5, 0.5), so the upper half would be left
        // unmatched.
        points.emplace_back(2, -1);
        points.emplace_back(0.5, 0.5);
        points.emplace_back(0.9, 0.2);
        for (const QPointF &p : points)
            chart->addPoint(c, p.x(), p.y());
        chart->replotNow();
        const QImage drawn = chart->renderImage();
        const QImage reference = referenceDrawing(*chart, points, Qt::red);
        QVERIFY(countColor(reference, qRgb(255, 0, 0)) > 100);
        QCOMPARE(unmatched(drawn, reference, qRgb(255, 0, 0), 1), 0);
        QCOMPARE(unmatched(reference, drawn, qRgb(255, 0, 0), 1), 0);
    }

    void denseTimeSeriesMatchesEveryPoint_data()
    {
        // The mode decides three things in the test: how many points there are, whether the view
        // is zoomed, and in what order points and redraws alternate.
        QTest::addColumn<int>("mode");
        QTest::newRow("whole view") << 0;
        QTest::newRow("zoomed in") << 1;
        QTest::newRow("points appended between redraws") << 2;
        QTest::newRow("points inserted out of order") << 3;
        QTest::newRow("sparse: QCustomPlot's own drawing") << 4;
    }
    void denseTimeSeriesMatchesEveryPoint()
    {
        // A noisy oscillation with spikes, many points per pixel column.
        QFETCH(int, mode);
        auto chart = bareChart(QSize(400, 300));
        // Replaces the symmetric time range of the bare chart, since the times here run from 0 to
        // 1.
        chart->setTimeRange(0, 1);
        const int s = chart->addTimeSeries(Qt::red);
        // 300,000 points on at most 400 columns are 750 or more in each. With 500 there is hardly
        // more than one, too few to be worth thinning.
        const std::size_t n = mode == 4 ? 500 : 300'000;
        std::vector<QPointF> points;
        std::mt19937 rng(11);
        std::normal_distribution<double> noise(0.0, 0.02);
        for (std::size_t k = 0; k < n; ++k) {
            // Divided by n - 1, so the first point lies at exactly 0 and the last at exactly 1.
            const double x = double(k) / double(n - 1);
            double y = 0.7 * std::sin(40 * x) * std::cos(3 * x) + noise(rng);
            // One point in 40,000, at the indices 123, 40,123 and so on, eight in the dense series
            // and one in the sparse. Each is a single point among hundreds in its column, so a
            // drawing that averaged or skipped points would lose it.
            if (k % 40'000 == 123)
                y = -0.95; // a lone spike must show
            points.emplace_back(x, y);
        }
        if (mode == 1)
            chart->zoomTo(0.3, 0.45, -0.8, 0.2);
        if (mode == 3) {
            // Every other point first, then the rest in between.
            for (std::size_t k = 0; k < n; k += 2)
                chart->addPoint(s, points[k].x(), points[k].y());
            // The redraw between the halves matters: the chart has by then drawn a series into
            // which the second half is inserted, so what was prepared from the first half no
            // longer holds.
            chart->replotNow();
            std::vector<double> xs, ys;
            for (std::size_t k = 1; k < n; k += 2) {
                xs.push_back(points[k].x());
                ys.push_back(points[k].y());
            }
            // The reference joins the points in order of time, so the pictures can agree only if
            // these were sorted in between the earlier ones.
            chart->addPoints(s, xs, ys);
        } else {
            for (std::size_t k = 0; k < n; ++k) {
                // From the second half on, a redraw before each index divisible by 4999, thirty in
                // all, from 154,969 to 299,940. Points appended after a redraw have to join up
                // with what was drawn before.
                if (mode == 2 && k > n / 2 && k % 4999 == 0)
                    chart->replotNow();
                chart->addPoint(s, points[k].x(), points[k].y());
            }
        }
        chart->replotNow();
        QCOMPARE(chart->pointCount(s), n);
        // Dense series may use fewer than 6000 vertices, about 15 for each of 400 columns. The
        // sparse row is left out, as its 500 points would have to fit into 10.
        if (mode != 4)
            QVERIFY2(chart->lastPaintVertexCount(s) < n / 50,
                     qPrintable(QString::number(chart->lastPaintVertexCount(s))));
        const QImage drawn = chart->renderImage();
        const QImage reference = referenceDrawing(*chart, points, Qt::red);
        QVERIFY(countColor(reference, qRgb(255, 0, 0)) > 500);
        QCOMPARE(unmatched(drawn, reference, qRgb(255, 0, 0), 1), 0);
        QCOMPARE(unmatched(reference, drawn, qRgb(255, 0, 0), 1), 0);
    }

    // The curve is drawn once before it is cleared, so the test also covers vertices and pixels
    // left over from the earlier drawing, not just a series that was empty from the start.
    void clearedCurveDrawsNothing()
    {
        auto chart = bareChart(QSize(200, 200));
        const int c = chart->addCurveSeries(Qt::red);
        chart->addPoints(c, {-0.5, 0.5, 0.5}, {-0.5, 0.5, -0.5});
        chart->replotNow();
        QVERIFY(countColor(chart->renderImage(), qRgb(255, 0, 0)) > 50);
        chart->clearSeries(c);
        chart->replotNow();
        // The vertex count describes the latest redraw, so it falls to 0 with the replotNow() that
        // follows the clearing.
        QCOMPARE(chart->lastPaintVertexCount(c), std::size_t(0));
        QCOMPARE(countColor(chart->renderImage(), qRgb(255, 0, 0)), 0);
    }
};

// The class is defined in this source file and uses Q_OBJECT, so the moc output has to be included
// here as well, after the class it refers to.
VELMORA_TEST(ChartViewTest)

#include "test_chart_view.moc"
