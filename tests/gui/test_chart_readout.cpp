// The value read-out of a chart (the box beside the cursor, the cursor line,
// linked charts), wheel and keyboard zoom, and the centred axis line kept in
// view through zooms and pans.
#include "common/test_registry.h"
#include "main/charts/chart_readout.h"
#include "main/charts/chart_view.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>
#include <optional>
#include <random>

using velmora::ChartReadout;
using velmora::ChartView;
using Axis = velmora::ChartView::Axis;

namespace {

std::unique_ptr<ChartView> shownChart(QSize size = QSize(500, 360))
{
    auto chart = std::make_unique<ChartView>();
    chart->resize(size);
    chart->show();
    chart->replotNow();
    return chart;
}

// A mouse move without a button, as the window system delivers it.
void hover(QWidget *widget, QPoint pixel)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pixel), QPointF(widget->mapToGlobal(pixel)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

void wheel(QWidget *widget, QPoint pixel, int angle, Qt::KeyboardModifiers modifiers = {})
{
    QWheelEvent event(QPointF(pixel), QPointF(widget->mapToGlobal(pixel)), QPoint(), QPoint(0, angle), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

QString number(double v) { return QString::number(v, 'g', 8); }

QLabel *box(const ChartView *chart) { return chart->findChild<QLabel *>(QStringLiteral("readoutBox")); }
QWidget *cursorLine(const ChartView *chart) { return chart->findChild<QWidget *>(QStringLiteral("readoutLine")); }
QWidget *mark(const ChartView *chart) { return chart->findChild<QWidget *>(QStringLiteral("readoutMark")); }

// The nearest point of a curve to the cursor within the read-out's reach,
// looked for among every point: what the read-out must find.
std::optional<std::size_t> nearestByHand(const ChartView &chart, int series, QPoint pixel)
{
    const QRect r = chart.plotRect();
    const double sx = r.width() / (chart.axisMaximum(Axis::Bottom) - chart.axisMinimum(Axis::Bottom));
    const double sy = r.height() / (chart.axisMaximum(Axis::Left) - chart.axisMinimum(Axis::Left));
    const QPointF at = chart.pixelToCoord(pixel);
    std::optional<std::size_t> best;
    double bestD2 = ChartReadout::curveReach * ChartReadout::curveReach;
    for (std::size_t k = 0; k < chart.pointCount(series); ++k) {
        const QPointF p = chart.pointAt(series, k);
        const double dx = (p.x() - at.x()) * sx, dy = (p.y() - at.y()) * sy;
        if (dx * dx + dy * dy < bestD2) {
            bestD2 = dx * dx + dy * dy;
            best = k;
        }
    }
    return best;
}

// The box's text for point k of a curve drawn from real values divided by
// their normalisers.
QString curveText(const ChartView &chart, std::size_t k, double xMax, double yMax, double secondsPerPoint)
{
    const QPointF p = chart.pointAt(0, k);
    return QStringLiteral("t = %1 s\nX1 = %2\nY1 = %3")
        .arg(number(double(k) * secondsPerPoint), number(p.x() * xMax), number(p.y() * yMax));
}

// Rows of the plot rectangle where at least 90 % of the pixels have `color`.
QList<int> fullRows(const QImage &image, const QRect &plot, QColor color)
{
    QList<int> rows;
    for (int y = plot.top() - 1; y <= plot.bottom() + 2; ++y) {
        int n = 0;
        for (int x = plot.left(); x <= plot.right(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (color.rgb() & 0xffffff);
        if (n >= plot.width() * 9 / 10)
            rows << y;
    }
    return rows;
}

} // namespace

class ChartReadoutTest : public QObject {
    Q_OBJECT

private slots:
    // A time series: the box shows the time of the nearest point and the
    // series' real value there, the cursor line stands on that point.
    void timeSeriesShowsRealValueAndTime_data()
    {
        QTest::addColumn<double>("xStep");          // x of point k is k * xStep
        QTest::addColumn<double>("samplesPerUnit"); // the series' sample steps
        QTest::addColumn<double>("normaliser");
        QTest::addColumn<int>("point");
        QTest::addColumn<QString>("seconds");
        // Pressures 1008 .. 1018 drawn divided by 1018.
        QTest::newRow("x counts samples") << 1.0 << 1.0 << 1018.0 << 17 << QStringLiteral("8.5");
        QTest::newRow("x 0 .. 1 over 40 intervals") << 1.0 / 40 << 40.0 << 1018.0 << 33 << QStringLiteral("16.5");
        QTest::newRow("spline samples, 50 a row") << 1.0 << 1.0 / 50 << 1018.0 << 37 << QStringLiteral("0.37");
        QTest::newRow("negative normaliser") << 1.0 << 1.0 << -1018.0 << 3 << QStringLiteral("1.5");
    }
    void timeSeriesShowsRealValueAndTime()
    {
        QFETCH(double, xStep);
        QFETCH(double, samplesPerUnit);
        QFETCH(double, normaliser);
        QFETCH(int, point);
        QFETCH(QString, seconds);
        auto chart = shownChart();
        chart->setTimeRange(0.0, 40 * xStep);
        chart->setValueRange(-1.01, 1.01);
        const int s = chart->addTimeSeries(Qt::red, QStringLiteral("legend title"));
        std::vector<double> xs, ys, real;
        for (int k = 0; k <= 40; ++k) {
            real.push_back(1013.0 + 5.0 * std::sin(k / 4.0));
            xs.push_back(k * xStep);
            ys.push_back(real.back() / normaliser);
        }
        chart->addPoints(s, xs, ys);
        velmora::describeTimeSeries(chart.get(), s, QStringLiteral("P"), normaliser, samplesPerUnit);
        QCOMPARE(chart->seriesScale(s), normaliser);
        chart->replotNow();
        ChartReadout readout(chart.get());
        QSignalSpy status(&readout, &ChartReadout::statusTextChanged);

        const QPoint at = chart->coordToPixel(xs[std::size_t(point)], ys[std::size_t(point)]);
        hover(chart.get(), QPoint(at.x(), chart->plotRect().center().y())); // the height does not matter
        QVERIFY(readout.isShown());
        const QString expected = QStringLiteral("t = %1 s\nP = %2").arg(seconds, number(real[std::size_t(point)]));
        QCOMPARE(readout.text(), expected);
        QVERIFY(box(chart.get())->isVisible());
        QCOMPARE(box(chart.get())->text(), expected);
        QVERIFY(cursorLine(chart.get())->isVisible());
        QCOMPARE(cursorLine(chart.get())->x(), at.x());
        QCOMPARE(readout.cursorX(), at.x());
        QVERIFY(!mark(chart.get())->isVisible());
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.last().at(0).toString(), QString(expected).replace(QLatin1Char('\n'), QStringLiteral(";  ")));

        // Leaving the chart takes it all away and empties the status text.
        leave(chart.get());
        QVERIFY(!readout.isShown());
        QVERIFY(!box(chart.get())->isVisible());
        QVERIFY(!cursorLine(chart.get())->isVisible());
        QCOMPARE(status.last().at(0).toString(), QString());
    }

    // Several series: each that reaches the cursor's time gives its value;
    // one of another length gives its own time; one that ends before the
    // cursor is left out.
    void seriesNearTheTime()
    {
        auto chart = shownChart();
        chart->setTimeRange(0.0, 1.0);
        const int a = chart->addTimeSeries(Qt::red), b = chart->addTimeSeries(Qt::green),
                  c = chart->addTimeSeries(Qt::blue), empty = chart->addTimeSeries(Qt::white);
        Q_UNUSED(empty);
        std::vector<double> xa, ya, xb, yb, xc, yc;
        for (int k = 0; k <= 20; ++k) { // 21 samples over 0 .. 1
            xa.push_back(k / 20.0);
            ya.push_back(k / 20.0);
        }
        for (int k = 0; k <= 10; ++k) { // 11 samples over 0 .. 1
            xb.push_back(k / 10.0);
            yb.push_back(-k / 10.0);
        }
        for (int k = 0; k <= 5; ++k) { // ends at 0.25
            xc.push_back(k / 20.0);
            yc.push_back(0.5);
        }
        chart->addPoints(a, xa, ya);
        chart->addPoints(b, xb, yb);
        chart->addPoints(c, xc, yc);
        chart->setSeriesTitle(a, QStringLiteral("A-L7"));
        chart->setSeriesTitle(b, QStringLiteral("d(B)"));
        velmora::describeTimeSeries(chart.get(), a, QString(), 10.0, 20.0); // the title names it
        velmora::describeTimeSeries(chart.get(), b, QStringLiteral("B"), 4.0, 10.0);
        velmora::describeTimeSeries(chart.get(), c, QStringLiteral("C"), 1.0, 20.0);
        QCOMPARE(chart->seriesName(a), QStringLiteral("A-L7"));
        chart->replotNow();
        ChartReadout readout(chart.get());

        // At x = 0.7: A's sample 14 (7 s), B's sample 7 (3.5 s).
        hover(chart.get(), chart->coordToPixel(0.7, 0.0));
        QCOMPARE(readout.text(), QStringLiteral("t = 7 s\nA-L7 = 7\nB = -2.8 (t = 3.5 s)"));
        // At x = 0.2 the short series C is there too.
        hover(chart.get(), chart->coordToPixel(0.2, 0.0));
        QCOMPARE(readout.text(), QStringLiteral("t = 2 s\nA-L7 = 2\nB = -0.8 (t = 1 s)\nC = 0.5"));
    }

    // A curve: the read-out finds the drawn point nearest to the cursor, as a
    // look at every point finds it, on sparse and on dense curves, zoomed,
    // grown after the first hover and replaced by another curve.
    void curveFindsTheNearestPoint_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("zoomed");
        QTest::addColumn<int>("grownBy");   // points added after a first hover
        QTest::addColumn<bool>("replaced"); // the curve replaced by another as long
        QTest::newRow("sparse") << 300 << false << 0 << false;
        QTest::newRow("dense") << 200000 << false << 0 << false;
        QTest::newRow("dense, zoomed in") << 200000 << true << 0 << false;
        QTest::newRow("grown after hovering") << 20000 << false << 3000 << false;
        QTest::newRow("grown past the grid") << 2000 << false << 5000 << false;
        QTest::newRow("replaced") << 20000 << false << 0 << true;
    }
    void curveFindsTheNearestPoint()
    {
        QFETCH(int, points);
        QFETCH(bool, zoomed);
        QFETCH(int, grownBy);
        QFETCH(bool, replaced);
        auto chart = shownChart(QSize(420, 400));
        chart->setTimeRange(-1.01, 1.01);
        chart->setValueRange(-1.01, 1.01);
        chart->setZoomAnimationSteps(0);
        const int s = chart->addCurveSeries(Qt::red);
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 0.01);
        auto addCurve = [&](int n, double phase) {
            std::vector<double> xs, ys;
            for (int k = 0; k < n; ++k) {
                const double t = k * 0.001 + phase;
                xs.push_back(std::clamp(0.9 * std::sin(3 * t) + noise(random), -1.0, 1.0));
                ys.push_back(std::clamp(0.9 * std::cos(5 * t) + noise(random), -1.0, 1.0));
            }
            chart->addPoints(s, xs, ys);
        };
        addCurve(points, 0.0);
        velmora::describeCurve(chart.get(), s, QStringLiteral("X1"), 250.0, QStringLiteral("Y1"), -3.0, 0.02);
        if (zoomed)
            chart->zoomTo(0.1, 0.4, -0.6, -0.2);
        chart->replotNow();
        ChartReadout readout(chart.get());
        const QRect r = chart->plotRect();
        auto checkAt = [&](QPoint pixel) {
            hover(chart.get(), pixel);
            // Outside the plot (a point out of the zoomed view) nothing is read.
            const std::optional<std::size_t> expected =
                r.contains(pixel) ? nearestByHand(*chart, s, pixel) : std::nullopt;
            if (!expected) {
                QVERIFY2(!readout.isShown(), qPrintable(readout.text()));
                return;
            }
            QVERIFY(readout.isShown());
            QCOMPARE(readout.text(), curveText(*chart, *expected, 250.0, -3.0, 0.01));
            const QPointF p = chart->pointAt(s, *expected);
            QCOMPARE(mark(chart.get())->geometry().center(), chart->coordToPixel(p.x(), p.y()));
        };
        // The cursor at drawn points and at pixels in between.
        for (int i = 1; i <= 6; ++i)
            for (int j = 1; j <= 6; ++j)
                checkAt(QPoint(r.left() + r.width() * i / 7, r.top() + r.height() * j / 7));
        for (std::size_t k = 0; k < chart->pointCount(s); k += chart->pointCount(s) / 7) {
            const QPointF p = chart->pointAt(s, k);
            checkAt(chart->coordToPixel(p.x(), p.y()));
        }
        if (grownBy > 0) {
            addCurve(grownBy, 10.0);
            chart->replotNow();
        }
        if (replaced) {
            chart->clearSeries(s);
            addCurve(points, 20.0);
            chart->replotNow();
        }
        for (int i = 1; i <= 6; ++i)
            for (int j = 1; j <= 6; ++j)
                checkAt(QPoint(r.left() + r.width() * i / 7 + 3, r.top() + r.height() * j / 7 + 5));
        const std::size_t n = chart->pointCount(s);
        for (std::size_t k = n - 1; k > n / 2; k -= n / 9) {
            const QPointF p = chart->pointAt(s, k);
            checkAt(chart->coordToPixel(p.x(), p.y()));
        }
    }

    // Far from every point, or outside the plot, nothing is shown.
    void nothingOutOfReach()
    {
        auto chart = shownChart();
        chart->setTimeRange(0.0, 10.0);
        const int s = chart->addTimeSeries(Qt::red);
        chart->addPoints(s, {2.0, 3.0, 4.0}, {0.1, 0.2, 0.3});
        const int c = chart->addCurveSeries(Qt::blue);
        Q_UNUSED(c);
        chart->replotNow();
        ChartReadout readout(chart.get());
        hover(chart.get(), chart->coordToPixel(3.0, 0.0));
        QVERIFY(readout.isShown());
        QVERIFY(readout.text().contains(QStringLiteral(" = 0.2")));
        hover(chart.get(), chart->coordToPixel(8.0, 0.0)); // beyond the series' end
        QVERIFY(!readout.isShown());
        QVERIFY(!box(chart.get())->isVisible());
        hover(chart.get(), chart->coordToPixel(3.0, 0.0));
        QVERIFY(readout.isShown());
        hover(chart.get(), chart->plotRect().topLeft() - QPoint(5, 5)); // outside the plot
        QVERIFY(!readout.isShown());
        // A press (a zoom being dragged) hides it as well.
        hover(chart.get(), chart->coordToPixel(3.0, 0.0));
        QVERIFY(readout.isShown());
        QTest::mousePress(chart.get(), Qt::LeftButton, {}, chart->coordToPixel(3.0, 0.0));
        QVERIFY(!readout.isShown());
        QTest::mouseRelease(chart.get(), Qt::LeftButton, {}, chart->coordToPixel(3.0, 0.0));
    }

    // Linked charts show the moment hovered on one of them, each with its own
    // value, and the hovered one's status text names them all.
    void linkedChartsShowTheSameMoment()
    {
        auto a = shownChart(QSize(500, 150));
        auto b = shownChart(QSize(500, 150));
        a->setTimeRange(0.0, 40.0);
        b->setTimeRange(0.0, 1.0);
        const int sa = a->addTimeSeries(Qt::red), sb = b->addTimeSeries(Qt::red);
        std::vector<double> xa, ya, xb, yb;
        for (int k = 0; k <= 40; ++k) {
            xa.push_back(k);
            ya.push_back(k / 40.0);
            xb.push_back(k / 40.0);
            yb.push_back(-k / 40.0);
        }
        a->addPoints(sa, xa, ya);
        b->addPoints(sb, xb, yb);
        velmora::describeTimeSeries(a.get(), sa, QStringLiteral("A"), 40.0, 1.0);
        velmora::describeTimeSeries(b.get(), sb, QStringLiteral("B"), 2.0, 40.0);
        a->replotNow();
        b->replotNow();
        auto *ra = new ChartReadout(a.get());
        auto *rb = new ChartReadout(b.get());
        ChartReadout::link({ra, rb});
        QCOMPARE(ChartReadout::of(a.get()), ra);
        QSignalSpy statusA(ra, &ChartReadout::statusTextChanged);
        QSignalSpy statusB(rb, &ChartReadout::statusTextChanged);

        hover(a.get(), a->coordToPixel(10.0, 0.0));
        QCOMPARE(ra->text(), QStringLiteral("t = 5 s\nA = 10"));
        QVERIFY(rb->isShown());
        QCOMPARE(rb->text(), QStringLiteral("t = 5 s\nB = -0.5"));
        QCOMPARE(rb->cursorX(), b->coordToPixel(0.25, 0.0).x());
        QVERIFY(cursorLine(b.get())->isVisible());
        QCOMPARE(statusA.last().at(0).toString(), QStringLiteral("t = 5 s;  A = 10;  B = -0.5"));
        QCOMPARE(statusB.count(), 0); // only the chart under the mouse speaks

        // The other way round, then away.
        hover(b.get(), b->coordToPixel(0.5, 0.0));
        QCOMPARE(ra->text(), QStringLiteral("t = 10 s\nA = 20"));
        QCOMPARE(statusB.last().at(0).toString(), QStringLiteral("t = 10 s;  B = -1;  A = 20"));
        leave(b.get());
        QVERIFY(!ra->isShown());
        QVERIFY(!rb->isShown());
        QVERIFY(!cursorLine(a.get())->isVisible());
    }

    // A run adds points while the mouse stands still: the chart's redraw
    // reads the values under it again, without a move.
    void redrawReadsAgain()
    {
        auto chart = shownChart();
        chart->setTimeRange(0.0, 10.0);
        const int s = chart->addTimeSeries(Qt::red, QStringLiteral("R"));
        chart->addPoints(s, {0.0, 1.0, 2.0}, {0.1, 0.2, 0.3});
        chart->replotNow();
        ChartReadout readout(chart.get());
        hover(chart.get(), chart->coordToPixel(5.0, 0.0));
        QVERIFY(!readout.isShown());
        for (int k = 3; k <= 6; ++k)
            chart->addPoint(s, k, k / 10.0);
        chart->replotNow();
        QVERIFY(readout.isShown());
        QCOMPARE(readout.text(), QStringLiteral("t = 2.5 s\nR = 0.5"));
    }

    // The wheel zooms about the cursor: the data point under it stays under
    // it; Ctrl zooms the value axis only, Shift the time axis only.
    void wheelZoomsAboutTheCursor_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("angle");
        QTest::addColumn<bool>("timeZoomed");
        QTest::addColumn<bool>("valueZoomed");
        QTest::newRow("wheel in") << int(Qt::NoModifier) << 120 << true << true;
        QTest::newRow("two notches") << int(Qt::NoModifier) << 240 << true << true;
        QTest::newRow("half a notch") << int(Qt::NoModifier) << 60 << true << true;
        QTest::newRow("Ctrl: value axis") << int(Qt::ControlModifier) << 120 << false << true;
        QTest::newRow("Shift: time axis") << int(Qt::ShiftModifier) << 120 << true << false;
    }
    void wheelZoomsAboutTheCursor()
    {
        QFETCH(int, modifiers);
        QFETCH(int, angle);
        QFETCH(bool, timeZoomed);
        QFETCH(bool, valueZoomed);
        auto chart = shownChart();
        chart->setTimeRange(0.0, 1.0);
        chart->setValueRange(-1.01, 1.01);
        chart->replotNow();
        QSignalSpy zoomed(chart.get(), &ChartView::zoomed);
        const QPoint cursor = chart->coordToPixel(0.3, 0.6);
        const QPointF before = chart->pixelToCoord(cursor);
        wheel(chart.get(), cursor, angle, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(zoomed.count(), 1);
        QVERIFY(chart->isZoomed());
        const double f = std::pow(ChartView::wheelZoomFactor, angle / 120.0);
        const double timeSpan = chart->axisMaximum(Axis::Bottom) - chart->axisMinimum(Axis::Bottom);
        const double valueSpan = chart->axisMaximum(Axis::Left) - chart->axisMinimum(Axis::Left);
        QVERIFY(std::abs(timeSpan - (timeZoomed ? f : 1.0)) < 1e-12);
        QVERIFY(std::abs(valueSpan - (valueZoomed ? 2.02 * f : 2.02)) < 1e-12);
        // On the zoomed axes the data under the cursor stays under it; the
        // other keeps its range.
        const QPointF after = chart->pixelToCoord(cursor);
        if (timeZoomed)
            QVERIFY2(std::abs(after.x() - before.x()) < 1e-9, qPrintable(QString::number(after.x() - before.x())));
        else
            QCOMPARE(chart->axisMinimum(Axis::Bottom), 0.0);
        if (valueZoomed)
            QVERIFY2(std::abs(after.y() - before.y()) < 1e-9, qPrintable(QString::number(after.y() - before.y())));
        else
            QCOMPARE(chart->axisMinimum(Axis::Left), -1.01);

        // Turned back as far, it returns to the home view.
        QSignalSpy undone(chart.get(), &ChartView::undoZoomed);
        wheel(chart.get(), cursor, -angle - 120, Qt::KeyboardModifiers(modifiers));
        QVERIFY(!chart->isZoomed());
        QCOMPARE(undone.count(), 1);
        QCOMPARE(chart->axisMinimum(Axis::Bottom), 0.0);
        QCOMPARE(chart->axisMaximum(Axis::Bottom), 1.0);
        QCOMPARE(chart->axisMinimum(Axis::Left), -1.01);
        // Out from the home view: nothing happens.
        wheel(chart.get(), cursor, -120, Qt::KeyboardModifiers(modifiers));
        QVERIFY(!chart->isZoomed());
        QCOMPARE(zoomed.count(), 1);
    }

    // + and - zoom about the middle of the view, 0 goes home; a chart
    // without zoom takes neither the wheel nor the keys.
    void keysZoomAndGoHome_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("zoom allowed") << true;
        QTest::newRow("zoom not allowed") << false;
    }
    void keysZoomAndGoHome()
    {
        QFETCH(bool, allowed);
        auto chart = shownChart();
        chart->setTimeRange(0.0, 10.0);
        chart->setValueRange(-1.0, 1.0);
        chart->setZoomAllowed(allowed);
        QCOMPARE(chart->focusPolicy(), allowed ? Qt::ClickFocus : Qt::NoFocus);
        chart->replotNow();
        QSignalSpy zoomed(chart.get(), &ChartView::zoomed);
        QSignalSpy undone(chart.get(), &ChartView::undoZoomed);
        wheel(chart.get(), chart->plotRect().center(), 120);
        QCOMPARE(chart->isZoomed(), allowed);
        chart->undoZoom();
        undone.clear();
        zoomed.clear();

        QTest::keyClick(chart.get(), Qt::Key_Plus);
        QTest::keyClick(chart.get(), Qt::Key_Plus);
        QCOMPARE(zoomed.count(), allowed ? 2 : 0);
        const double f = allowed ? ChartView::wheelZoomFactor * ChartView::wheelZoomFactor : 1.0;
        QVERIFY(std::abs(chart->axisMaximum(Axis::Bottom) - chart->axisMinimum(Axis::Bottom) - 10.0 * f) < 1e-9);
        QVERIFY(std::abs((chart->axisMaximum(Axis::Bottom) + chart->axisMinimum(Axis::Bottom)) / 2 - 5.0) < 1e-9);
        QVERIFY(std::abs(chart->axisMaximum(Axis::Left) - chart->axisMinimum(Axis::Left) - 2.0 * f) < 1e-9);
        QTest::keyClick(chart.get(), Qt::Key_Minus);
        QVERIFY(std::abs(chart->axisMaximum(Axis::Bottom) - chart->axisMinimum(Axis::Bottom) -
                         10.0 * (allowed ? ChartView::wheelZoomFactor : 1.0)) < 1e-9);
        QTest::keyClick(chart.get(), Qt::Key_0);
        QCOMPARE(undone.count(), allowed ? 1 : 0);
        QVERIFY(!chart->isZoomed());
        QCOMPARE(chart->axisMinimum(Axis::Bottom), 0.0);
        QCOMPARE(chart->axisMaximum(Axis::Bottom), 10.0);
    }

    // The centred time axis line stays in the picture: at value 0 while 0 is
    // in view, at the plot's edge nearest to it otherwise.
    void centredAxisStaysInView_data()
    {
        QTest::addColumn<double>("low"); // the value axis' range shown
        QTest::addColumn<double>("high");
        QTest::addColumn<QString>("where"); // "zero", "bottom" or "top"
        QTest::newRow("home") << -1.0 << 1.0 << QStringLiteral("zero");
        QTest::newRow("zoomed, zero low in view") << -0.3 << 0.9 << QStringLiteral("zero");
        QTest::newRow("zoomed above zero") << 0.2 << 0.8 << QStringLiteral("bottom");
        QTest::newRow("zoomed below zero") << -0.8 << -0.2 << QStringLiteral("top");
        QTest::newRow("panned, zero in view") << -0.4 << 1.6 << QStringLiteral("zero");
    }
    void centredAxisStaysInView()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(QString, where);
        auto chart = shownChart();
        chart->setBackgroundColor(Qt::black);
        chart->setAxisLineColor(Qt::yellow);
        chart->setGridStyle(Axis::Left, Qt::NoPen);
        chart->setGridStyle(Axis::Bottom, Qt::NoPen);
        chart->setAxisLabelsVisible(Axis::Bottom, false);
        chart->setAxisTicksVisible(Axis::Bottom, false);
        chart->setAxisCentered(Axis::Bottom, true);
        chart->setValueRange(-1.0, 1.0);
        chart->setTimeRange(0.0, 1.0);
        chart->setZoomAnimationSteps(0);
        chart->replotNow();
        if (where == QStringLiteral("zero") && low == -0.4) {
            // A middle-button drag moves the view down by 0.6.
            const QPoint from = chart->plotRect().center();
            const QPoint to = from + QPoint(0, int(std::lround(0.3 * chart->plotRect().height())));
            QTest::mousePress(chart.get(), Qt::MiddleButton, {}, from);
            QTest::mouseMove(chart.get(), to);
            QTest::mouseRelease(chart.get(), Qt::MiddleButton, {}, to);
            QVERIFY(std::abs(chart->axisMinimum(Axis::Left) - low) < 0.02);
        } else if (low != -1.0) {
            chart->zoomTo(0.2, 0.7, low, high);
        }
        chart->replotNow();
        const QRect r = chart->plotRect();
        const int expected = where == QStringLiteral("zero")     ? chart->coordToPixel(0.5, 0.0).y()
                             : where == QStringLiteral("bottom") ? r.bottom() + 1
                                                                 : r.top();
        const QList<int> rows = fullRows(chart->renderImage(), r, Qt::yellow);
        QVERIFY2(
            rows.size() == 1 && std::abs(rows[0] - expected) <= 1,
            qPrintable(QStringLiteral("rows %1, expected %2").arg(QString::number(rows.value(0, -1))).arg(expected)));
    }
};

VELMORA_TEST(ChartReadoutTest)
#include "test_chart_readout.moc"
