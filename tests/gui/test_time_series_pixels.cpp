// Dense time series drawn column by column (pen-wide filled spans) give the
// same pixels as every point drawn as one polyline with the same pen: for
// the series' own points, values read in place and a spline evaluated from
// its coefficients, thin and fat pens, whole and zoomed views.
#include "common/test_registry.h"
#include "gui/pixel_compare.h"
#include "main/charts/chart_view.h"
#include "main/charts/series_values.h"
#include "numeric/spline.h"

#include <QtTest>

#include <cmath>
#include <memory>
#include <random>

using velmora::ArrayValues;
using velmora::ChartView;
using velmora::SplineResult;
using velmora::SplineSamples;
using Axis = velmora::ChartView::Axis;

namespace {

enum class Kind { OwnPoints, InPlace, Spline, SplineDerivative };

std::unique_ptr<ChartView> plainChart(QSize size)
{
    auto chart = std::make_unique<ChartView>();
    chart->resize(size);
    chart->show();
    chart->setBackgroundColor(Qt::black);
    chart->setValueRange(-1.05, 1.05);
    chart->setTimeRange(0.0, 1.0);
    chart->replotNow();
    return chart;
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
    }

    // A long series in place builds its first level of extremes on several
    // threads; the columns it draws are those the same points give as the
    // graph's own (whose levels are built on one), whole and zoomed, across
    // NaN gaps.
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
        }
    }

    void columnsMatchEveryPoint_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("zoom");
        const struct {
            const char *name;
            Kind kind;
        } kinds[] = {{"own points", Kind::OwnPoints},
                     {"in place", Kind::InPlace},
                     {"spline", Kind::Spline},
                     {"spline derivative", Kind::SplineDerivative}};
        for (const auto &k : kinds)
            for (int width : {1, 2})
                for (bool zoom : {false, true})
                    QTest::addRow("%s, %d px, %s", k.name, width, zoom ? "zoomed" : "whole view")
                        << int(k.kind) << width << zoom;
    }
    void columnsMatchEveryPoint()
    {
        QFETCH(int, kind);
        QFETCH(int, width);
        QFETCH(bool, zoom);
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
        if (zoom) {
            chart->zoomTo(0.31, 0.47, -0.7, 0.6);
            reference->zoomTo(0.31, 0.47, -0.7, 0.6);
        }
        chart->replotNow();
        reference->replotNow();
        // The chart under test drew columns, far fewer vertices than points.
        QVERIFY2(chart->lastPaintVertexCount(s) < xs.size() / 20,
                 qPrintable(QString::number(chart->lastPaintVertexCount(s))));
        QVERIFY(reference->lastPaintVertexCount(r) > xs.size() / 20);

        const QImage drawn = chart->renderImage();
        const QImage expected = reference->renderImage();
        QVERIFY(velmora::test::inkPixels(expected, qRgb(255, 0, 0)) > 3000);
        const int ink = velmora::test::inkPixels(expected, qRgb(255, 0, 0));
        const velmora::test::PixelDifference d = velmora::test::comparePixels(drawn, expected, qRgb(255, 0, 0));
        // The raster engine decides single pixels at the end or side of a
        // column's span from segments the column drawing does not keep: the
        // one-pixel pen skips every point whose segment from the last drawn
        // point covers no pixel (so the segment that reaches a span's end
        // row depends on every point before it in the column), and a 2-px
        // stroke's outline corners follow the slope of each segment at the
        // span's ends.  Both are found only by visiting every point, which
        // the column drawing is there to avoid.  Every other difference is a
        // fault: each differing pixel lies by the line in both pictures, and
        // they are few.  On this machine noisy values differ by at most 4
        // pixels of 15 000 thin and 21 of 16 000 fat (checked against 1 in
        // 2 000 and 1 in 600); a smooth spline, whose sub-pixel segments
        // turn inside nearly every column, by at most 6.5 % thin and 5.4 %
        // fat (checked against 1 in 14 and 1 in 16).
        QCOMPARE(d.strays, 0);
        const bool noisy = k == Kind::OwnPoints || k == Kind::InPlace;
        const int share = noisy ? (width == 1 ? 2000 : 600) : (width == 1 ? 14 : 16);
        QVERIFY2(d.pixels * share <= ink, qPrintable(QStringLiteral("%1 of %2").arg(d.pixels).arg(ink)));

        // On screen the spans go through the painter (the plot draws into
        // its own buffers, not a plain image) and give the same picture as
        // written straight into an image.
        const QImage shown = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage shownReference = reference->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), drawn.size());
        QCOMPARE(velmora::test::comparePixels(shown, drawn, qRgb(255, 0, 0)).pixels, 0);
        QCOMPARE(velmora::test::comparePixels(shownReference, expected, qRgb(255, 0, 0)).pixels, 0);
    }
};

VELMORA_TEST(TimeSeriesPixelsTest)

#include "test_time_series_pixels.moc"
