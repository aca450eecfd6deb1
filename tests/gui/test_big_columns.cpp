// Long columns on the Schedule and 5 Schedules pages: the construction is
// drawn from the arrays in place (a spline from its coefficients), its
// picture is the one every segment drawn by the chart's pixel rule gives,
// thin and fat, whole and zoomed; a long smoothing shows its progress and can be cancelled.
#include "common/test_registry.h"
#include "gui/pixel_compare.h"
#include "gui/scripted_dialogs.h"
#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/schedule_page.h"

#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <random>

using namespace velmora;

namespace {

// A .ksdb table of one noisy column named "Long".
QString writeLongColumn(const QTemporaryDir &dir, int values)
{
    // The file lies in the caller's temporary directory and goes away with it, so the path is good
    // only while that QTemporaryDir lives.
    const QString file = dir.filePath(QStringLiteral("long.ksdb"));
    QFile out(file);
    // A file that cannot be created gives an empty path, which open() hands on to openDataBase().
    if (!out.open(QIODevice::WriteOnly))
        return {};
    // The second header line counts the name line too: 20,001 values are announced as 20,002
    // lines, the name and then one value a line.
    out.write("1\r\n" + QByteArray::number(values + 1) + "\r\nLong\r\n");
    // The fixed seed gives the same noise on each run, so a pixel difference can be reproduced.
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 4.0);
    for (int i = 0; i < values; ++i) {
        const double t = double(i) / values;
        // A slow wave, a fast one of about 20 periods and noise, with single-row spikes of 90 at
        // rows 7, 5010, 10013 and so on. A drawing that thinned the points out by skipping rows
        // could lose such a spike, and the pixel comparison would show it.
        const double v = 100.0 * std::sin(9 * t) + 30 * std::sin(130 * t) + noise(rng) + (i % 5003 == 7 ? 90 : 0);
        out.write(QByteArray::number(v, 'f', 3) + "\r\n");
    }
    return file;
}

// The directory is declared before the form, so it is destroyed after it: the table file outlasts
// the window that opened it.
struct Window {
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
    test::ScriptedDialogs *dialogs = nullptr;

    // Opens a fresh table of the given length on the given tab, 1 for Schedule and 4 for 5
    // Schedules. True needs both a successful open and an empty error log.
    bool open(int values, int page)
    {
        form = std::make_unique<TForm1>();
        // The scripted dialogs go in before anything is opened, so that an error raised by the
        // opening lands in the log read below.
        dialogs = test::installScriptedDialogs(*form);
        form->resize(1100, 700);
        form->PageControl1->setCurrentIndex(page);
        form->show();
        form->setProgressDelay(1'000'000); // no progress dialog for the open
        return form->openDataBase(writeLongColumn(dir, values), DataBaseKind::Ksdb) && dialogs->log->errors.isEmpty();
    }
};

// The chart's picture drawn column by column is the one every segment drawn
// by the chart's pixel rule gives, to the pixel, and lies near QPainter's
// polyline through every point of the series.
void verifySamePicture(ChartView *chart, int series, QRgb color)
{
    // Each change of drawing mode or of shown points is followed by replotNow() before the picture
    // is taken, so that the image belongs to the mode just set. The chart is left in its usual
    // mode.
    chart->replotNow();
    const QImage drawn = chart->renderImage();
    chart->setDrawEveryPoint(true);
    chart->replotNow();
    const QImage every = chart->renderImage();
    chart->setDrawEveryPoint(false);
    chart->replotNow();
    // Two empty pictures would compare equal, so the reference must first hold a fair amount of
    // ink in the series' colour.
    const int ink = test::inkPixels(every, color);
    QVERIFY2(ink > 150, qPrintable(QString::number(ink)));
    QCOMPARE(test::comparePixels(drawn, every, color).pixels, 0);

    // Near QPainter's polyline, both ways (see test_time_series_pixels.cpp):
    // within a pixel for a thin pen, two for the fat one, a pixel by the
    // plot's edge matched with the line just beyond it; the chart's own
    // marks (the chart with none of its points shown) are left out.
    const std::size_t count = chart->pointCount(series);
    // The points are read back through the chart, so the reference line has the same coordinates,
    // already divided by the series' scale, even where the chart computes them on demand.
    std::vector<QPointF> points(count);
    for (std::size_t k = 0; k < count; ++k)
        points[k] = chart->pointAt(series, k);
    const test::PlotGeometry g{chart->plotRect(), chart->axisMinimum(ChartView::Axis::Bottom),
                               chart->axisMaximum(ChartView::Axis::Bottom), chart->axisMinimum(ChartView::Axis::Left),
                               chart->axisMaximum(ChartView::Axis::Left)};
    const int width = chart->lineWidth(series);
    const QImage lines = test::polylinePicture(drawn.size(), g, points, QColor(color), width);
    const int reach = width == 1 ? 1 : 2;
    const QImage beyond = test::polylinePicture(drawn.size(), g, points, QColor(color), width, reach);
    // With no point shown only the grid, axes and other marks remain. The full count must be put
    // back afterwards: the callers go on to use the chart, one of them in the middle of a run.
    chart->setShownPoints(series, 0);
    chart->replotNow();
    const QImage cover = chart->renderImage();
    chart->setShownPoints(series, count);
    chart->replotNow();
    QCOMPARE(chart->pointCount(series), count);
    // This way round finds ink the chart drew where no line passes; the next check finds parts of
    // the line the chart failed to draw.
    QCOMPARE(test::unmatchedInk(drawn, beyond, color, reach, &cover, chart->backgroundColor().rgb()), 0);
    QCOMPARE(test::unmatchedInk(lines, drawn, color, reach, &cover, chart->backgroundColor().rgb()), 0);
}

} // namespace

// Lets the test tables carry a Smoothing value through addColumn and QFETCH. The macro must stand
// outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(velmora::Smoothing)

class BigColumnsTest : public QObject {
    Q_OBJECT

private slots:
    // Three smoothings, two pen widths and two views give 12 rows, named like "LSM, fat, zoomed".
    void scheduleDrawsInPlace_data()
    {
        QTest::addColumn<Smoothing>("smoothing");
        QTest::addColumn<bool>("fat");
        QTest::addColumn<bool>("zoom");
        for (Smoothing s : {Smoothing::No, Smoothing::Lsm, Smoothing::Spline})
            for (bool fat : {false, true})
                for (bool zoom : {false, true})
                    QTest::addRow("%s%s%s",
                                  s == Smoothing::No    ? "raw"
                                  : s == Smoothing::Lsm ? "LSM"
                                                        : "spline",
                                  fat ? ", fat" : "", zoom ? ", zoomed" : "")
                        << s << fat << zoom;
    }
    void scheduleDrawsInPlace()
    {
        QFETCH(Smoothing, smoothing);
        QFETCH(bool, fat);
        QFETCH(bool, zoom);
        Window w;
        QVERIFY(w.open(20'001, 1));
        SchedulePage *page = w.form->schedulePage();
        Ui::SchedulePage *ui = page->ui();
        ChartView *chart = page->Chart1();
        // Without animation zoomTo() reaches its final view at once, so no picture is taken
        // halfway through a zoom.
        chart->setZoomAnimationSteps(0);
        ui->ComboBox1->setCurrentIndex(0);
        (smoothing == Smoothing::No    ? ui->RadioButton3
         : smoothing == Smoothing::Lsm ? ui->RadioButton1
                                       : ui->RadioButton2)
            ->setChecked(true);
        ui->CheckBox12->setChecked(fat);
        ui->CheckBox1->setChecked(false);
        // The construction is finished when the click returns; the checks below read its results
        // without waiting.
        QTest::mouseClick(ui->consGraph, Qt::LeftButton);
        QVERIFY(w.dialogs->log->errors.isEmpty());
        QCOMPARE(w.form->state().SeriesNo, 1);
        QVERIFY(chart->isInPlaceSeries(0));
        QCOMPARE(chart->lineWidth(0), fat ? 2 : 1);
        // A spline has 50 samples for each interval between neighbouring values: 20,001 values
        // have 20,000 intervals, so 1,000,000 points. The other two have one point a value.
        const std::size_t n = smoothing == Smoothing::Spline ? 50 * 20'000 : 20'001;
        QCOMPARE(chart->pointCount(0), n);
        // The read-out's factor: drawn value times the scale is the value.
        const MainState &st = w.form->state();
        const double scale = smoothing == Smoothing::No    ? st.ValuesMax
                             : smoothing == Smoothing::Lsm ? st.Lsm.LsmMax
                                                           : st.Spline.SplineMax;
        // Each smoothing is normalised by its own maximum, so the factor has to come from the
        // array that was drawn.
        QCOMPARE(chart->seriesScale(0), scale);
        if (smoothing == Smoothing::No)
            QCOMPARE(chart->pointAt(0, 777).y() * scale, st.Values[777]);
        else if (smoothing == Smoothing::Lsm)
            QCOMPARE(chart->pointAt(0, 777).y() * scale, st.Lsm.LsmValues[777]);
        else
            QVERIFY(st.Spline.SplineValues.empty()); // the samples are not stored
        if (zoom)
            chart->zoomTo(0.3, 0.62, -0.6, 0.4); // still 6 values a column: the columns drawn
        verifySamePicture(chart, 0, QColor(Qt::red).rgb());
        // The last repaint in verifySamePicture() was in the usual mode, so this counts its
        // vertices: under 5,000 for 20,001 values, under 250,000 for the spline. Drawing every
        // point would exceed that.
        QVERIFY(chart->lastPaintVertexCount(0) < n / 4);
    }

    void fiveDrawsInPlace_data()
    {
        QTest::addColumn<Smoothing>("smoothing");
        QTest::addColumn<bool>("fat");
        for (Smoothing s : {Smoothing::No, Smoothing::Lsm, Smoothing::Spline})
            for (bool fat : {false, true})
                QTest::addRow("%s%s",
                              s == Smoothing::No    ? "raw"
                              : s == Smoothing::Lsm ? "LSM"
                                                    : "spline",
                              fat ? ", fat" : "")
                    << s << fat;
    }
    void fiveDrawsInPlace()
    {
        QFETCH(Smoothing, smoothing);
        QFETCH(bool, fat);
        Window w;
        QVERIFY(w.open(8'001, 4));
        FiveSchedulesPage *page = w.form->fiveSchedulesPage();
        Ui::FiveSchedulesPage *ui = page->ui();
        // Indexed by the enum's number, so the order here has to follow the order of the Smoothing
        // values.
        QRadioButton *buttons[] = {ui->RadioButton8, ui->RadioButton9, ui->RadioButton10};
        buttons[int(smoothing)]->setChecked(true);
        ui->CheckBox11->setChecked(fat);
        // Two charts that are not neighbours get the same column, so both must show the same run
        // correctly.
        page->selector(1)->setCurrentIndex(1);
        page->selector(3)->setCurrentIndex(1);
        QTest::mouseClick(page->constructButton(), Qt::LeftButton);
        // Here the click only starts a run. The test then calls the timer slots itself,
        // Timer5Timer for a spline and Timer4Timer otherwise, and so does not depend on real time.
        QVERIFY(page->runActive());
        const std::size_t n = smoothing == Smoothing::Spline ? 50 * 8'000 : 8'001;
        QCOMPARE(page->runLength(), n);
        // Half the run, then the picture of what is shown.
        while (page->cursor() < n / 2)
            smoothing == Smoothing::Spline ? page->Timer5Timer() : page->Timer4Timer();
        ChartView *chart = page->chart(1);
        QVERIFY(chart->isInPlaceSeries(FiveSchedulesPage::kFirstSeries));
        // A run in place only moves the end of what is shown: the chart has as many points as the
        // cursor has passed.
        QCOMPARE(chart->pointCount(FiveSchedulesPage::kFirstSeries), page->cursor());
        // On this page x counts the points themselves, so point 5 stands at 5, for spline samples
        // as well.
        QCOMPARE(chart->pointAt(FiveSchedulesPage::kFirstSeries, 5).x(), 5.0);
        verifySamePicture(chart, FiveSchedulesPage::kFirstSeries, QColor(Qt::yellow).rgb());
        verifySamePicture(page->chart(3), FiveSchedulesPage::kFirstSeries, QColor(Qt::yellow).rgb());
        // Carries the run on from the half to its end. This works only because verifySamePicture()
        // put the shown point count back.
        while (page->runActive())
            smoothing == Smoothing::Spline ? page->Timer5Timer() : page->Timer4Timer();
        QCOMPARE(chart->pointCount(FiveSchedulesPage::kFirstSeries), n);
        verifySamePicture(chart, FiveSchedulesPage::kFirstSeries, QColor(Qt::yellow).rgb());
    }

    void smoothingShowsProgressAndCancels_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Schedule") << 1 << false;
        QTest::newRow("Schedule, cancelled") << 1 << true;
        QTest::newRow("5 Schedules") << 4 << false;
        QTest::newRow("5 Schedules, cancelled") << 4 << true;
    }
    void smoothingShowsProgressAndCancels()
    {
        QFETCH(int, page);
        QFETCH(bool, cancel);
        Window w;
        // Long enough for more than one report (every 64 Ki pieces).
        QVERIFY(w.open(200'000, page));
        // A reference, not a copy, so the counters read below follow what happens after this line.
        const auto &log = *w.dialogs->log;
        // The opening showed no dialog, so one counted later belongs to the smoothing. Updates may
        // have been counted already, which is why the cancel point is set relative to the present
        // count.
        QCOMPARE(log.progressDialogs, 0);
        // Cancel at the smoothing's second report.
        w.dialogs->cancelAtUpdate = cancel ? log.progressUpdates + 2 : 0;
        if (page == 1) {
            SchedulePage *p = w.form->schedulePage();
            p->setProgressDelay(0);
            p->ui()->ComboBox1->setCurrentIndex(0);
            p->ui()->RadioButton2->setChecked(true);
            p->ui()->CheckBox1->setChecked(false);
            QTest::mouseClick(p->ui()->consGraph, Qt::LeftButton);
            QCOMPARE(log.progressDialogs, 1);
            // A cancelled smoothing draws nothing; a finished one shows 50 samples for each of the
            // 199,999 intervals, 9,999,950 points.
            QCOMPARE(p->Chart1()->pointCount(0), cancel ? std::size_t(0) : std::size_t(50 * 199'999));
            QCOMPARE(w.form->state().SeriesNo, cancel ? 0 : 1);
            // Cancelling must leave no trace in the state: no series counted, no history entry
            // and, below, nothing to clear.
            QCOMPARE(w.form->state().History.empty(), cancel);
            // The controls have to be usable again after either outcome.
            QVERIFY(p->ui()->RadioButton1->isEnabled() && p->ui()->consGraph->isEnabled());
            QCOMPARE(w.form->action(QStringLiteral("ClearAction"))->isEnabled(), !cancel);
        } else {
            FiveSchedulesPage *p = w.form->fiveSchedulesPage();
            p->setProgressDelay(0);
            p->ui()->RadioButton10->setChecked(true);
            p->selector(2)->setCurrentIndex(1);
            QTest::mouseClick(p->constructButton(), Qt::LeftButton);
            QCOMPARE(log.progressDialogs, 1);
            // The run starts only once the smoothing is complete. While it is active the construct
            // button and the selector are locked; after a cancel both are free for another try.
            QCOMPARE(p->runActive(), !cancel);
            QCOMPARE(p->constructButton()->isEnabled(), cancel);
            QCOMPARE(p->selector(2)->isEnabled(), cancel);
            // Zero in both cases: a cancelled run never began, and a started one has not yet had a
            // timer step.
            QCOMPARE(p->chart(2)->pointCount(FiveSchedulesPage::kFirstSeries), std::size_t(0));
            QVERIFY(p->nameLabel(2)->text().isEmpty() == cancel);
        }
        // The 199,999 pieces hold three full blocks of 65,536 (196,608 together), so an
        // uninterrupted smoothing reports at least three times, a cancelled one at least up to its
        // second report.
        QVERIFY(log.progressUpdates >= (cancel ? 2 : 3));
        QVERIFY(log.errors.isEmpty());
    }
};

VELMORA_TEST(BigColumnsTest)

#include "test_big_columns.moc"
