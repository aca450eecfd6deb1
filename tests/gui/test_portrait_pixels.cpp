// The long portrait drawn pixel for pixel: a spline construction of two
// 65 535-value columns on the pseudo-phase page (3 276 700 points in loops
// lying over one another), at both pen widths of the page, in the whole
// view, zoomed, panned at the zoom's scale by whole pixels (as a mouse drag
// pans) and back, and during an animated run redrawn between ticks.  What
// the portrait shows must be every segment drawn by the curve's pixel rule,
// exactly, and lie within a pixel of QPainter's lines through every point.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"

#include "database/data_base.h"
#include "main/charts/chart_view.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/pseudo_phase_page.h"

#include <QPainter>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>

using namespace velmora;

namespace {

using Axis = ChartView::Axis;

constexpr std::size_t kRows = 65'535;
const QRgb kRed = qRgb(255, 0, 0);

// Two columns of a long recording: an oscillation of 30 rows a period whose
// amplitude drifts slowly, and its companion a quarter period later.
LoadedTable recording(std::size_t rows)
{
    LoadedTable t;
    char buf[32];
    for (std::size_t c = 0; c < 2; ++c) {
        TableStore::ColumnWriter w(t.table, c);
        w.reserve(rows * 10, rows + 1);
        w.append(c == 0 ? "X" : "Y");
        for (std::size_t k = 0; k < rows; ++k) {
            const double phase = 2 * std::numbers::pi * double(k) / 30.0;
            const double amp = 0.75 + 0.25 * std::sin(phase / 97.0);
            const double v = c == 0 ? amp * std::sin(phase) : amp * std::cos(phase) * (0.9 + 0.1 * std::sin(3 * phase));
            const int n = std::snprintf(buf, sizeof buf, "%.6f", v);
            w.append(std::string_view(buf, std::size_t(n)));
        }
    }
    t.TableRows = rows + 1;
    t.TableCols = 2;
    return t;
}

// The chart's data-to-pixel mapping, computed as its axes compute it.
struct Mapping {
    double ax, bx, ay, by;
};

Mapping mappingOf(const ChartView &chart)
{
    const QRect r = chart.plotRect();
    const double x0 = chart.axisMinimum(Axis::Bottom), x1 = chart.axisMaximum(Axis::Bottom);
    const double y0 = chart.axisMinimum(Axis::Left), y1 = chart.axisMaximum(Axis::Left);
    Mapping m;
    m.bx = double(r.width()) / (x1 - x0);
    m.ax = double(r.left()) - m.bx * x0;
    m.by = -double(r.height()) / (y1 - y0);
    m.ay = double(r.bottom()) - m.by * y0;
    return m;
}

// The pixels the portrait must show: every point's pixel, and along every
// segment, at each pixel centre between its ends on the longer axis, the
// pixel the line crosses there; a pen of width w paints the w x w square
// from -(w - 1) / 2 about each.  Only the plot's pixels show (one row up,
// as the chart clips its plottables).
QImage everySegment(const ChartView &chart, int pen)
{
    QImage image(chart.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    const QRect clip = chart.plotRect().translated(0, -1);
    const Mapping m = mappingOf(chart);
    const auto light = [&](std::int64_t x, std::int64_t y) {
        for (std::int64_t yy = y - (pen - 1) / 2; yy <= y + pen / 2; ++yy)
            for (std::int64_t xx = x - (pen - 1) / 2; xx <= x + pen / 2; ++xx)
                if (xx >= clip.left() && xx <= clip.right() && yy >= clip.top() && yy <= clip.bottom())
                    image.setPixel(int(xx), int(yy), kRed);
    };
    const auto segment = [&](double ax, double ay, double bx, double by) {
        light(std::int64_t(std::floor(bx)), std::int64_t(std::floor(by)));
        const double dx = bx - ax, dy = by - ay;
        const bool alongX = std::abs(dx) >= std::abs(dy);
        const double a = alongX ? ax : ay, b = alongX ? bx : by, d = alongX ? dx : dy;
        if (d == 0.0)
            return;
        const double across = alongX ? ay : ax, slope = (alongX ? dy : dx) / d;
        for (double c = std::ceil(std::min(a, b) - 0.5); c + 0.5 <= std::max(a, b); c += 1.0) {
            const double other = std::floor(across + (c + 0.5 - a) * slope);
            if (alongX)
                light(std::int64_t(c), std::int64_t(other));
            else
                light(std::int64_t(other), std::int64_t(c));
        }
    };
    const std::size_t n = chart.pointCount(0);
    bool has = false;
    double cx = 0, cy = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const QPointF p = chart.pointAt(0, k);
        const double px = m.ax + m.bx * p.x(), py = m.ay + m.by * p.y();
        if (std::isnan(px) || std::isnan(py)) {
            has = false;
            continue;
        }
        if (has)
            segment(cx, cy, px, py);
        else
            light(std::int64_t(std::floor(px)), std::int64_t(std::floor(py)));
        has = true;
        cx = px;
        cy = py;
    }
    return image;
}

// QPainter's lines through every point, with the chart's clip.
QImage painterLines(const ChartView &chart, int pen)
{
    QImage image(chart.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    const Mapping m = mappingOf(chart);
    QPolygonF line;
    const std::size_t n = chart.pointCount(0);
    line.reserve(qsizetype(n));
    for (std::size_t k = 0; k < n; ++k) {
        const QPointF p = chart.pointAt(0, k);
        line << QPointF(m.ax + m.bx * p.x(), m.ay + m.by * p.y());
    }
    QPainter painter(&image);
    painter.setClipRect(chart.plotRect().translated(0, -1));
    painter.setPen(QPen(QColor(kRed), pen));
    painter.drawPolyline(line);
    return image;
}

bool isRed(const QImage &image, int x, int y) { return (image.pixel(x, y) & 0xffffff) == (kRed & 0xffffff); }

// Pixels of the plot red in one image and not in the other.
int differing(const QImage &drawn, const QImage &expected, const QRect &clip)
{
    int n = 0;
    for (int y = clip.top(); y <= clip.bottom(); ++y)
        for (int x = clip.left(); x <= clip.right(); ++x)
            if (isRed(drawn, x, y) != isRed(expected, x, y)) {
                if (n < 5)
                    qInfo("pixel %d,%d: drawn %s", x, y, isRed(drawn, x, y) ? "red" : "not red");
                ++n;
            }
    return n;
}

// Red pixels of `a` with no red pixel of `b` within `reach` pixels, away
// from the clip's edges (what lies beyond them is not drawn).
int unmatched(const QImage &a, const QImage &b, const QRect &clip, int reach)
{
    int n = 0;
    for (int y = clip.top() + reach; y <= clip.bottom() - reach; ++y)
        for (int x = clip.left() + reach; x <= clip.right() - reach; ++x) {
            if (!isRed(a, x, y))
                continue;
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy)
                for (int dx = -reach; dx <= reach && !found; ++dx)
                    found = clip.contains(x + dx, y + dy) && isRed(b, x + dx, y + dy);
            if (!found && n < 5)
                qInfo("pixel %d,%d unmatched", x, y);
            n += !found;
        }
    return n;
}

int redCount(const QImage &image, const QRect &clip)
{
    int n = 0;
    for (int y = clip.top(); y <= clip.bottom(); ++y)
        for (int x = clip.left(); x <= clip.right(); ++x)
            n += isRed(image, x, y);
    return n;
}

} // namespace

class PortraitPixelsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    PseudoPhasePage *page = nullptr;
    Ui::PseudoPhasePage *ui = nullptr;

    // The portrait as drawn against every segment by the pixel rule (exact)
    // and against QPainter's lines through every point, both ways: within a
    // pixel for the thin pen; QPainter centres its 2-pixel stroke on the
    // line where the rule's squares start at the line's pixel, so two.
    void compareWithEverySegment(int pen, int minimumPixels)
    {
        ChartView *chart = ui->Chart3;
        // The centre lines are drawn over the curve: hidden for the count.
        chart->setAxisVisible(Axis::Left, false);
        chart->setAxisVisible(Axis::Bottom, false);
        const QImage drawn = chart->renderImage();
        const QRect clip = chart->plotRect().translated(0, -1);
        const QImage expected = everySegment(*chart, pen);
        QVERIFY2(redCount(expected, clip) > minimumPixels, qPrintable(QString::number(redCount(expected, clip))));
        QCOMPARE(differing(drawn, expected, clip), 0);
        const QImage lines = painterLines(*chart, pen);
        QCOMPARE(unmatched(drawn, lines, clip, pen), 0);
        QCOMPARE(unmatched(lines, drawn, clip, pen), 0);
    }

private slots:
    void initTestCase()
    {
        form = std::make_unique<TForm1>();
        test::installScriptedDialogs(*form);
        form->replaceTable(recording(kRows));
        form->resize(1200, 900);
        form->PageControl1->setCurrentIndex(3);
        form->show();
        page = form->pseudoPhasePage();
        ui = page->ui();
        ui->ComboBox3->setCurrentIndex(0);
        ui->ComboBox4->setCurrentIndex(1);
        ui->RadioButton7->setChecked(true);
        ui->CheckBox3->setChecked(false);
        ui->Button6->click();
        QCOMPARE(ui->Chart3->pointCount(PseudoPhasePage::LineSeries1), 50 * (kRows - 1));
    }
    void cleanupTestCase() { form.reset(); }

    void views_data()
    {
        QTest::addColumn<bool>("fat");
        // 0 whole, 1 zoomed, 2 panned, 3 panned back, 4 zoom undone, 5 far out
        QTest::addColumn<int>("view");
        for (const bool fat : {false, true}) {
            const char *pen = fat ? "fat" : "thin";
            QTest::addRow("%s, whole view", pen) << fat << 0;
            QTest::addRow("%s, zoomed", pen) << fat << 1;
            QTest::addRow("%s, panned by whole pixels", pen) << fat << 2;
            QTest::addRow("%s, panned back", pen) << fat << 3;
            QTest::addRow("%s, zoom undone", pen) << fat << 4;
            QTest::addRow("%s, far out (many points a pixel)", pen) << fat << 5;
        }
    }
    void views()
    {
        QFETCH(bool, fat);
        QFETCH(int, view);
        ChartView *chart = ui->Chart3;
        ui->CheckBox8->setChecked(fat);
        QCOMPARE(chart->lineWidth(PseudoPhasePage::LineSeries1), fat ? 2 : 1);
        // A zoom into a quarter of each range, where the loops cross.
        const double x0 = -0.7, x1 = -0.195, y0 = -0.5, y1 = 0.0;
        if (view == 0) {
            chart->undoZoom();
        } else if (view == 1) {
            chart->zoomTo(x0, x1, y0, y1);
            chart->finishZoomAnimation();
        } else if (view == 5) {
            chart->zoomTo(-43.0, 41.0, -40.0, 44.0);
            chart->finishZoomAnimation();
        } else if (view == 4) {
            chart->zoomTo(x0, x1, y0, y1);
            chart->finishZoomAnimation();
            chart->replotNow();
            chart->undoZoom();
        } else {
            chart->zoomTo(x0, x1, y0, y1);
            chart->finishZoomAnimation();
            chart->replotNow();
            // 37 pixels right and 23 down, in data units of this scale.
            const QRect r = chart->plotRect();
            const double dx = 37 * (x1 - x0) / r.width(), dy = 23 * (y1 - y0) / r.height();
            chart->zoomTo(x0 + dx, x1 + dx, y0 - dy, y1 - dy);
            chart->finishZoomAnimation();
            if (view == 3) {
                chart->replotNow();
                chart->zoomTo(x0, x1, y0, y1);
                chart->finishZoomAnimation();
            }
        }
        chart->replotNow();
        QCOMPARE(chart->isZoomed(), view != 0 && view != 4);
        compareWithEverySegment(fat ? 2 : 1, view == 5 ? 30 : 2000);
    }

    void animatedRun_data()
    {
        QTest::addColumn<bool>("zoom");
        QTest::newRow("whole view") << false;
        QTest::newRow("zoomed") << true;
    }
    void animatedRun()
    {
        // Points come in between redraws: they go into what was drawn.
        QFETCH(bool, zoom);
        ChartView *chart = ui->Chart3;
        ui->CheckBox8->setChecked(false);
        chart->undoZoom();
        ui->CheckBox3->setChecked(true);
        ui->Button6->click();
        QVERIFY(page->running());
        if (zoom) {
            chart->zoomTo(-0.6, -0.1, -0.6, -0.1);
            chart->finishZoomAnimation();
        }
        for (int round = 0; round < 3; ++round) {
            for (int tick = 0; tick < 250; ++tick) {
                page->Timer3Timer();
                if (tick % 50 == 0)
                    chart->replotNow();
            }
            chart->replotNow();
            QCOMPARE(chart->pointCount(PseudoPhasePage::LineSeries1), std::size_t(49 * 250 * (round + 1)));
            compareWithEverySegment(1, 500);
        }
        ui->Button7->click();
        ui->CheckBox3->setChecked(false);
        QVERIFY(!page->running());
    }

    // A construction has the raster of the home view built before the
    // portrait's first paint: on the pool while the page goes on, or with
    // the curve off the window's thread when the table counts as long (here
    // by the switch), least squares and spline alike.  That paint builds no
    // tile, and its pixels are every segment's, exactly.
    void preparedRaster_data()
    {
        QTest::addColumn<bool>("lsm");
        QTest::addColumn<bool>("longTable");
        QTest::addColumn<bool>("fat");
        QTest::newRow("least squares, long table") << true << true << false;
        QTest::newRow("spline, long table, fat") << false << true << true;
        QTest::newRow("least squares, short table, fat") << true << false << true;
        QTest::newRow("spline, short table") << false << false << false;
    }
    void preparedRaster()
    {
        QFETCH(bool, lsm);
        QFETCH(bool, longTable);
        QFETCH(bool, fat);
        ChartView *chart = ui->Chart3;
        ui->CheckBox8->setChecked(fat);
        // Zoomed before the press: the construction goes back home first.
        chart->zoomTo(-0.7, -0.195, -0.5, 0.0);
        chart->finishZoomAnimation();
        chart->replotNow();
        page->setLongRows(longTable ? 0 : 100'000);
        (lsm ? ui->RadioButton6 : ui->RadioButton7)->setChecked(true);
        ui->Button6->click();
        page->setLongRows(100'000);
        QVERIFY(!chart->isZoomed());
        QCOMPARE(chart->pointCount(PseudoPhasePage::LineSeries1), lsm ? kRows : 50 * (kRows - 1));
        QVERIFY(chart->curveRasterPrepared(PseudoPhasePage::LineSeries1));
        chart->replotNow();
        QCOMPARE(chart->lastPaintBuiltTiles(PseudoPhasePage::LineSeries1), std::size_t(0));
        // A least-squares fit of degree 7 is one smooth loop drawn over itself.
        compareWithEverySegment(fat ? 2 : 1, lsm ? 1000 : 2000);
        ui->CheckBox8->setChecked(false);
    }
};

VELMORA_TEST(PortraitPixelsTest)
#include "test_portrait_pixels.moc"
