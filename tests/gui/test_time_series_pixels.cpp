// Dense time series drawn column by column give exactly the pixels of every
// segment drawn one by one by the chart's pixel rule: for the series' own
// points, values read in place and a spline evaluated from its
// coefficients, thin and wide pens, whole and zoomed views, points beyond
// the view and NaN gaps.  Both lie within a pixel of QPainter's polyline
// through every point.
#include "common/test_registry.h"
#include "gui/pixel_compare.h"
#include "main/charts/chart_view.h"
#include "main/charts/series_values.h"
#include "numeric/spline.h"

#include <QtTest>

#include <cmath>
#include <memory>
#include <random>
#include <set>

using velmora::ArrayValues;
using velmora::ChartView;
using velmora::SplineResult;
using velmora::SplineSamples;
using Axis = velmora::ChartView::Axis;
using PixelSet = std::set<std::pair<int, int>>;

Q_DECLARE_METATYPE(PixelSet)

namespace {

enum class Kind { OwnPoints, InPlace, Spline, SplineDerivative };
enum class View { Whole, Zoomed, Beyond };

std::unique_ptr<ChartView> plainChart(QSize size)
{
    auto chart = std::make_unique<ChartView>();
    chart->resize(size);
    chart->show();
    chart->setBackgroundColor(Qt::black);
    chart->setAxisLineColor(Qt::blue); // drawn over the line: seen where it hides it
    chart->setValueRange(-1.05, 1.05);
    chart->setTimeRange(0.0, 1.0);
    chart->replotNow();
    return chart;
}

velmora::test::PlotGeometry geometryOf(const ChartView &chart)
{
    return {chart.plotRect(), chart.axisMinimum(Axis::Bottom), chart.axisMaximum(Axis::Bottom),
            chart.axisMinimum(Axis::Left), chart.axisMaximum(Axis::Left)};
}

// Noisy oscillation with lone spikes: many points per pixel column, spans
// of every height, columns that jump.
std::vector<double> noisyValues(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::vector<double> v(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double x = double(k) / double(n);
        v[k] = 3.0 * (0.6 * std::sin(30 * x) * std::cos(2.5 * x) + noise(rng));
        if (k % 9973 == 17)
            v[k] = -3.1;
    }
    return v;
}

// Gaps of every kind: a long one, lone NaNs, a point alone between two, a
// stretch where every other value is missing (several runs in a column),
// and a gap across a column's edge.
void punchGaps(std::vector<double> &v)
{
    const std::size_t n = v.size();
    for (std::size_t k = n / 5; k < n / 5 + 3000; ++k)
        v[k] = std::nan("");
    for (std::size_t k = 1013; k < n; k += 1013)
        v[k] = std::nan("");
    v[n / 3 - 1] = v[n / 3 + 1] = std::nan("");
    for (std::size_t k = 3 * n / 5; k < 3 * n / 5 + 2000; k += 2)
        v[k] = std::nan("");
    for (std::size_t k = 2 * n / 5 - 301; k < 2 * n / 5 + 17; ++k)
        v[k] = std::nan("");
}

// The red pixels of an image.
PixelSet redPixels(const QImage &image)
{
    PixelSet set;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == 0xff0000)
                set.emplace(x, y);
    return set;
}

} // namespace

class TimeSeriesPixelsTest : public QObject {
    Q_OBJECT

private slots:
    // The extremes a source gives for a run of its values (the ends of a
    // pixel column) are those of the values it reads: runs within a piece,
    // across pieces, whole pieces, a NaN gap in an array.
    void sourceExtremesOfRuns()
    {
        auto values = std::make_shared<std::vector<double>>(noisyValues(1000, 4));
        (*values)[321] = std::nan("");
        const std::shared_ptr<const SplineResult> coefs =
            std::make_shared<const SplineResult>(velmora::spline(noisyValues(41, 8), false));
        const ArrayValues array{std::shared_ptr<const std::vector<double>>(values)};
        const SplineSamples samples(coefs, false), derivs(coefs, true);
        const velmora::SeriesValues *sources[] = {&array, &samples, &derivs};
        const std::pair<std::size_t, std::size_t> runs[] = {{0, 1},    {7, 30},   {49, 2},   {50, 50},
                                                            {50, 400}, {13, 977}, {300, 40}, {0, 1000}};
        for (const velmora::SeriesValues *source : sources) {
            for (const auto &[from, count] : runs) {
                std::vector<double> read(count);
                source->read(from, count, read.data());
                velmora::SampleRange expected{HUGE_VAL, -HUGE_VAL};
                for (double v : read) {
                    expected.lo = v < expected.lo ? v : expected.lo;
                    expected.hi = v > expected.hi ? v : expected.hi;
                }
                velmora::SampleRange m{HUGE_VAL, -HUGE_VAL};
                source->extremes(from, count, m);
                QVERIFY2(m.lo == expected.lo && m.hi == expected.hi,
                         qPrintable(QStringLiteral("%1 values from %2: %3 .. %4, not %5 .. %6")
                                        .arg(count)
                                        .arg(from)
                                        .arg(m.lo)
                                        .arg(m.hi)
                                        .arg(expected.lo)
                                        .arg(expected.hi)));
                // Folded into what is already there.
                velmora::SampleRange wide{-1e9, 1e9};
                source->extremes(from, count, wide);
                QVERIFY(wide.lo == -1e9 && wide.hi == 1e9);
            }
        }
        // A spline with finite coefficients has no gap; one through a NaN
        // may, and the chart then looks for them.
        QVERIFY(!samples.mayHoldGaps() && !derivs.mayHoldGaps());
        QVERIFY(array.mayHoldGaps());
        std::vector<double> broken = noisyValues(41, 8);
        broken[20] = std::nan("");
        const SplineSamples brokenSamples(std::make_shared<const SplineResult>(velmora::spline(broken, false)), false);
        QVERIFY(brokenSamples.mayHoldGaps());
    }

    // The rule on a few segments worked out by hand (pixels relative to the
    // plot's top left corner): a level and a steep segment of a thin pen,
    // lone points between gaps of a 2-px pen (its square half a pixel on),
    // a 3-px pen's squares about the pixels.
    void ruleByHand_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QPointF>>("points"); // plot pixels; NaN y is a gap
        QTest::addColumn<PixelSet>("expected");
        const double gap = std::nan("");
        QTest::newRow("level, 1 px") << 1 << QList<QPointF>{{10.2, 20.7}, {15.6, 22.1}}
                                     << PixelSet{{10, 20}, {11, 21}, {12, 21}, {13, 21}, {14, 21}, {15, 22}};
        QTest::newRow("steep, 1 px") << 1 << QList<QPointF>{{30.3, 10.2}, {32.8, 16.6}}
                                     << PixelSet{{30, 10}, {30, 11}, {31, 12}, {31, 13}, {31, 14}, {32, 15}, {32, 16}};
        QTest::newRow("points between gaps, 2 px")
            << 2 << QList<QPointF>{{45.2, 30.2}, {47.0, gap}, {50.7, 31.4}}
            << PixelSet{{44, 29}, {45, 29}, {44, 30}, {45, 30}, {50, 30}, {51, 30}, {50, 31}, {51, 31}};
        PixelSet wide;
        for (int x = 59; x <= 63; ++x)
            for (int y = 39; y <= 41; ++y)
                wide.emplace(x, y);
        QTest::newRow("level, 3 px") << 3 << QList<QPointF>{{60.2, 40.4}, {62.9, 40.6}} << wide;
    }
    void ruleByHand()
    {
        QFETCH(int, width);
        QFETCH(QList<QPointF>, points);
        QFETCH(PixelSet, expected);
        auto chart = plainChart(QSize(200, 150));
        const int s = chart->addTimeSeries(Qt::red);
        chart->setLineWidth(s, width);
        chart->setDrawEveryPoint(true);
        const velmora::test::PlotGeometry g = geometryOf(*chart);
        std::vector<double> xs, ys;
        for (const QPointF &p : points) {
            xs.push_back(g.x0 + p.x() / g.plot.width() * (g.x1 - g.x0));
            ys.push_back(std::isnan(p.y())
                             ? p.y()
                             : g.y0 + (g.plot.bottom() - g.plot.top() - p.y()) / g.plot.height() * (g.y1 - g.y0));
        }
        chart->addPoints(s, xs, ys);
        chart->replotNow();
        PixelSet drawn;
        for (const auto &[x, y] : redPixels(chart->renderImage()))
            drawn.emplace(x - g.plot.left(), y - g.plot.top());
        if (drawn != expected) {
            QStringList list;
            for (const auto &[x, y] : drawn)
                list << QStringLiteral("%1,%2").arg(x).arg(y);
            QFAIL(qPrintable(QStringLiteral("drawn: ") + list.join(u' ')));
        }
    }

    // A long series in place builds its first level of extremes on several
    // threads; the columns it draws are those the same points give as the
    // graph's own (whose levels are built on one), whole and zoomed, across
    // NaN gaps, and those of every segment drawn by the rule.
    void longSourceLevelsMatchOwnPoints()
    {
        const QSize size(500, 200);
        const std::size_t n = 3'000'017;
        auto values = std::make_shared<std::vector<double>>(noisyValues(n, 6));
        for (std::size_t k = 1'234'567; k < 1'240'000; ++k)
            (*values)[k] = std::nan("");
        (*values)[2'500'001] = std::nan("");
        std::vector<double> xs(n), ys(n);
        const double max = 3.1;
        for (std::size_t i = 0; i < n; ++i) {
            xs[i] = double(i) / double(n - 1);
            ys[i] = (*values)[i] / max;
        }
        auto chart = plainChart(size);
        auto own = plainChart(size);
        const int s = chart->addTimeSeries(Qt::red);
        const int o = own->addTimeSeries(Qt::red);
        chart->setSeriesValues(s, std::shared_ptr<const std::vector<double>>(values), max, 0.0, double(n - 1));
        own->addPoints(o, xs, ys);
        for (const auto &[x0, x1] : {std::pair{0.0, 1.0}, std::pair{0.4, 0.43}, std::pair{0.8333, 0.8334}}) {
            chart->zoomTo(x0, x1, -1.05, 1.05);
            own->zoomTo(x0, x1, -1.05, 1.05);
            chart->replotNow();
            own->replotNow();
            const QImage drawn = chart->renderImage();
            const QImage expected = own->renderImage();
            QVERIFY(velmora::test::inkPixels(expected, qRgb(255, 0, 0)) > 200);
            QCOMPARE(velmora::test::comparePixels(drawn, expected, qRgb(255, 0, 0)).pixels, 0);
            // Where the view is dense, the rule's every segment too (the last
            // view holds fewer points than columns: QPainter's lines).
            if (x1 - x0 > 0.01) {
                own->setDrawEveryPoint(true);
                own->replotNow();
                QCOMPARE(velmora::test::comparePixels(drawn, own->renderImage(), qRgb(255, 0, 0)).pixels, 0);
                own->setDrawEveryPoint(false);
            }
        }
    }

    void columnsMatchEveryPoint_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("gaps");
        const struct {
            const char *name;
            Kind kind;
        } kinds[] = {{"own points", Kind::OwnPoints},
                     {"in place", Kind::InPlace},
                     {"spline", Kind::Spline},
                     {"spline derivative", Kind::SplineDerivative}};
        const char *views[] = {"whole view", "zoomed", "points beyond the view"};
        for (const auto &k : kinds) {
            const bool values = k.kind == Kind::OwnPoints || k.kind == Kind::InPlace;
            for (bool gaps : {false, true}) {
                if (gaps && !values)
                    continue;
                for (int width : {1, 2, 3})
                    for (int view : {0, 1, 2}) {
                        // The 3-px pen on the whole view of each source.
                        if (width == 3 && view != 0)
                            continue;
                        QTest::addRow("%s%s, %d px, %s", k.name, gaps ? " with gaps" : "", width, views[view])
                            << int(k.kind) << width << view << gaps;
                    }
            }
        }
    }
    void columnsMatchEveryPoint()
    {
        QFETCH(int, kind);
        QFETCH(int, width);
        QFETCH(int, view);
        QFETCH(bool, gaps);
        const Kind k = Kind(kind);
        const QSize size(420, 260);
        auto chart = plainChart(size);
        auto reference = plainChart(size);
        const int s = chart->addTimeSeries(Qt::red);
        const int r = reference->addTimeSeries(Qt::red);
        chart->setLineWidth(s, width);
        reference->setLineWidth(r, width);

        // The points as the reference draws them, worked out here from the
        // stored arrays; the chart under test gets them its own way.
        std::vector<double> xs, ys;
        if (k == Kind::OwnPoints || k == Kind::InPlace) {
            const std::size_t n = 200'000;
            auto values = std::make_shared<std::vector<double>>(noisyValues(n, 5));
            if (gaps)
                punchGaps(*values);
            const double max = 3.1;
            for (std::size_t i = 0; i < n; ++i) {
                xs.push_back(double(i) / double(n - 1));
                ys.push_back((*values)[i] / max);
            }
            if (k == Kind::OwnPoints)
                chart->addPoints(s, xs, ys);
            else
                chart->setSeriesValues(s, std::shared_ptr<const std::vector<double>>(values), max, 0.0, double(n - 1));
        } else {
            const bool derivative = k == Kind::SplineDerivative;
            // 4 001 nodes: 200 000 samples.
            const std::vector<double> nodes = noisyValues(4001, 9);
            const SplineResult stored = velmora::spline(nodes);
            auto coefs = std::make_shared<const SplineResult>(velmora::spline(nodes, false));
            QCOMPARE(coefs->SplineCount, stored.SplineCount);
            QVERIFY(coefs->SplineValues.empty());
            const std::vector<double> &samples = derivative ? stored.SplineDerivs : stored.SplineValues;
            const double max = derivative ? stored.SplineDerivMax : stored.SplineMax;
            QCOMPARE(derivative ? coefs->SplineDerivMax : coefs->SplineMax, max);
            const std::size_t n = stored.SplineCount;
            for (std::size_t i = 0; i < n; ++i) {
                xs.push_back(double(i) / double(n));
                ys.push_back(samples[i] / max);
            }
            chart->setSeriesValues(s, std::make_shared<SplineSamples>(coefs, derivative), max, 0.0, double(n));
        }
        reference->addPoints(r, xs, ys);
        reference->setDrawEveryPoint(true);
        if (View(view) == View::Zoomed) {
            chart->zoomTo(0.31, 0.47, -0.7, 0.6);
            reference->zoomTo(0.31, 0.47, -0.7, 0.6);
        } else if (View(view) == View::Beyond) {
            // The line leaves the view at the top and bottom and runs on
            // beyond both sides.
            chart->zoomTo(0.52, 0.58, -0.2, 0.15);
            reference->zoomTo(0.52, 0.58, -0.2, 0.15);
        }
        chart->replotNow();
        reference->replotNow();
        // The chart under test drew columns, far fewer vertices than points.
        QVERIFY2(chart->lastPaintVertexCount(s) < xs.size() / 20,
                 qPrintable(QString::number(chart->lastPaintVertexCount(s))));
        QVERIFY(reference->lastPaintVertexCount(r) > xs.size() / 2);

        const QImage drawn = chart->renderImage();
        const QImage expected = reference->renderImage();
        const QRgb red = qRgb(255, 0, 0);
        QVERIFY(velmora::test::inkPixels(expected, red) > 3000);
        QCOMPARE(velmora::test::comparePixels(drawn, expected, red).pixels, 0);

        // Near QPainter's polyline through every point, both ways: within a
        // pixel for a thin pen, within two for wider ones, whose squares
        // keep the tips of spikes that a stroke's joins cut off.  The
        // chart's axes, drawn over the line, hide what is under them.
        std::vector<QPointF> points(xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i)
            points[i] = QPointF(xs[i], ys[i]);
        const QImage lines = velmora::test::polylinePicture(size, geometryOf(*chart), points, Qt::red, width);
        QVERIFY(velmora::test::inkPixels(lines, red) > 3000);
        const int reach = width == 1 ? 1 : 2;
        // The chart without its line: what covers it.
        auto blank = plainChart(size);
        if (View(view) != View::Whole)
            blank->zoomTo(chart->axisMinimum(Axis::Bottom), chart->axisMaximum(Axis::Bottom),
                          chart->axisMinimum(Axis::Left), chart->axisMaximum(Axis::Left));
        blank->replotNow();
        const QImage cover = blank->renderImage();
        QCOMPARE(blank->plotRect(), chart->plotRect());
        // A pixel by the plot's edge may stand for the line just beyond it.
        const QImage beyond = velmora::test::polylinePicture(size, geometryOf(*chart), points, Qt::red, width, reach);
        QCOMPARE(velmora::test::unmatchedInk(drawn, beyond, red, reach, &cover, qRgb(0, 0, 0)), 0);
        QCOMPARE(velmora::test::unmatchedInk(lines, drawn, red, reach, &cover, qRgb(0, 0, 0)), 0);

        // On screen the rectangles go through the painter (the plot draws
        // into its own buffers, not a plain image) and give the same picture
        // as written straight into an image.
        const QImage shown = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage shownReference = reference->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), drawn.size());
        QCOMPARE(velmora::test::comparePixels(shown, drawn, red).pixels, 0);
        QCOMPARE(velmora::test::comparePixels(shownReference, expected, red).pixels, 0);
    }
};

VELMORA_TEST(TimeSeriesPixelsTest)

#include "test_time_series_pixels.moc"
