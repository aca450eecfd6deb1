// The pseudo-phase portrait page: one smoothed column against another, at
// once and animated, the title, the same column on both axes, columns of
// different lengths and the option handlers.  What both portrait pages do
// alike is in test_portrait_pages.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"
#include "gui/test_portrait_fixture.h"

#include "database/number_syntax.h"
#include "kvt/kvt.h"
#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"
#include "numeric/cm.h"
#include "numeric/lsm.h"
#include "numeric/spline.h"

#include <QAction>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace velmora;

namespace {

using namespace velmora::test;

// One column smoothed and divided by its largest absolute value.
std::vector<double> expectedColumn(const TableStore &table, int column, bool lsm, int degree = 7)
{
    return smoothedColumn(table, column, lsm, degree).value;
}

// The maximum comes from the column's raw values, not from the smoothed or normalised ones, and is
// formatted with the current number syntax so that the text can match the label exactly.
QString maxLabel(const TableStore &table, int column, const QString &name)
{
    const TArray raw = CM(table.column(std::size_t(column))).Values;
    return name + " max= " + QString::fromStdString(currentNumberSyntax().format(kvt::Maxm(raw, raw.size())));
}

} // namespace

// Each test function and data row gets a new window from init(), and page, ui and dialogs point
// into that set-up until cleanup() drops the window. Tests start a construction with the page's
// own button through construct(); animated ones are then advanced by calling Timer3Timer() by
// hand, one tick a call, and checked with compareDrawn() and verifyIdle().
class PseudoPhasePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    test::ScriptedDialogs *dialogs = nullptr;
    PseudoPhasePage *page = nullptr;
    Ui::PseudoPhasePage *ui = nullptr;

    // The degree spinner is left as it stands, while expectedColumn() assumes degree 7 by default;
    // a test that changes the degree before an LSM construction must pass the same degree there.
    void construct(int x, int y, bool lsm, bool animate)
    {
        ui->ComboBox3->setCurrentIndex(x);
        ui->ComboBox4->setCurrentIndex(y);
        (lsm ? ui->RadioButton6 : ui->RadioButton7)->setChecked(true);
        ui->CheckBox3->setChecked(animate);
        QTest::mouseClick(ui->Button6, Qt::LeftButton);
    }
    // The portrait holds (x[s], y[s]) for the given samples in that order;
    // the strip chart x in red and y in blue at 0, 1, 2 ...
    void compareDrawn(const std::vector<double> &x, const std::vector<double> &y,
                      const std::vector<std::size_t> &samples)
    {
        // The counts are checked first because the loop below indexes all three series by the
        // length of samples; a mismatch returns here before an element is read.
        QCOMPARE(ui->Chart3->pointCount(PseudoPhasePage::LineSeries1), samples.size());
        QCOMPARE(ui->Chart10->pointCount(PseudoPhasePage::LineSeries33), samples.size());
        QCOMPARE(ui->Chart10->pointCount(PseudoPhasePage::LineSeries34), samples.size());
        const auto points = ui->Chart3->seriesData(PseudoPhasePage::LineSeries1);
        const auto red = ui->Chart10->seriesData(PseudoPhasePage::LineSeries33);
        const auto blue = ui->Chart10->seriesData(PseudoPhasePage::LineSeries34);
        for (std::size_t k = 0; k < samples.size(); ++k) {
            const std::size_t s = samples[k];
            QVERIFY2(qAbs(points[k].x() - x[s]) < 1e-12 && qAbs(points[k].y() - y[s]) < 1e-12,
                     qPrintable(QStringLiteral("point %1 (sample %2)").arg(k).arg(s)));
            // The strip chart's abscissa is the drawing position k, not the sample number s. In an
            // animated spline, where sample 49 is left out, sample 50 stands at 49.
            QCOMPARE(red[k], QPointF(double(k), points[k].x()));
            QCOMPARE(blue[k], QPointF(double(k), points[k].y()));
        }
    }
    // upDown is the expected state of the degree spinner: enabled after LSM, disabled after a
    // spline, which has no degree to choose. The construct buttons of the other pages are checked
    // too, so a run that leaves one of them blocked fails here.
    void verifyIdle(bool upDown = true)
    {
        QVERIFY(!page->running());
        QVERIFY(!form->runInProgress());
        QVERIFY(!page->Timer3->isActive());
        QVERIFY(ui->Button6->isEnabled());
        QVERIFY(!ui->Button7->isEnabled());
        QVERIFY(!ui->Button8->isEnabled());
        QVERIFY(ui->CheckBox3->isEnabled());
        QVERIFY(ui->RadioButton6->isEnabled());
        QVERIFY(ui->RadioButton7->isEnabled());
        QCOMPARE(ui->UpDown1->isEnabled(), upDown);
        QCOMPARE(ui->ProgressBar3->value(), 0);
        QVERIFY(ui->ComboBox3->isEnabled());
        QVERIFY(ui->ComboBox4->isEnabled());
        QVERIFY(form->schedulePage()->consGraphButton()->isEnabled());
        QVERIFY(form->phasePage()->constructButton()->isEnabled());
        QVERIFY(form->fiveSchedulesPage()->constructButton()->isEnabled());
    }
    // The sample list of a drawing made at once, which leaves nothing out: 3 gives 0, 1, 2.
    std::vector<std::size_t> allSamples(std::size_t n)
    {
        std::vector<std::size_t> s(n);
        for (std::size_t k = 0; k < n; ++k)
            s[k] = k;
        return s;
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        dialogs = test::installScriptedDialogs(*form);
        // If a check in init() fails, Qt Test does not run the test function, so the tests can
        // rely on loaded data and valid pointers.
        QVERIFY(form->openDataBase(QStringLiteral(VELMORA_TEST_DATA "/portrait_columns.ksdb"), DataBaseKind::Ksdb));
        page = form->pseudoPhasePage();
        ui = page->ui();
        form->PageControl1->setCurrentIndex(3);
        // A click on a disabled button does nothing, so this is settled before a test calls
        // construct().
        QVERIFY(ui->Button6->isEnabled());
    }
    void cleanup() { form.reset(); }

    void construction_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("lsm");
        QTest::addColumn<bool>("animate");
        QTest::addColumn<int>("samples");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QList<int>>("seconds"); // after each tick
        QTest::newRow("spline at once") << int(S21) << int(C21) << false << false << 1000 << "T= 10 s." << QList<int>{};
        // Two ticks make a second, rounded down: tick t shows t / 2, so the twentieth tick (t =
        // 19) shows 9 although the full time is 10 s. Twenty ticks of 50 samples cover the 1000.
        QTest::newRow("spline animated") << int(S21) << int(C21) << false << true << 1000 << "T= 10 s."
                                         << QList<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9};
        // A fit has one sample per row and draws one per tick, so 11 samples need 11 ticks, and
        // the last (t = 10) shows 5.
        QTest::newRow("LSM animated") << int(L11) << int(L11) << true << true << 11 << "T= 5 s."
                                      << QList<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5};
        // With two rows to a second, 101 rows span 100 steps, which is 50 s.
        QTest::newRow("LSM at once, 101 rows")
            << int(W101) << int(W101) << true << false << 101 << "T= 50 s." << QList<int>{};
    }
    void construction()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, lsm);
        QFETCH(bool, animate);
        QFETCH(int, samples);
        QFETCH(QString, time);
        QFETCH(QList<int>, seconds);
        const TableStore &table = form->state().Table;
        const auto ex = expectedColumn(table, x, lsm), ey = expectedColumn(table, y, lsm);
        // This also guards the indexing in compareDrawn(), which reads the expected values by
        // sample number.
        QCOMPARE(ex.size(), std::size_t(samples));
        const QString nameX = ui->ComboBox3->itemText(x), nameY = ui->ComboBox4->itemText(y);

        construct(x, y, lsm, animate);
        QVERIFY(dialogs->log->errors.isEmpty());
        // The title names Y first and puts X in brackets, the reverse of the order in which
        // construct() takes them.
        QCOMPARE(ui->Chart3->seriesTitle(PseudoPhasePage::LineSeries1), nameY + " (" + nameX + ")");
        QCOMPARE(ui->Label34->text(), maxLabel(table, x, nameX));
        QCOMPARE(ui->Label35->text(), maxLabel(table, y, nameY));
        // This is read before the first tick, so an animated run also shows its full time here;
        // the first tick then sets the label back to 0.
        QCOMPARE(ui->Label1->text(), time);
        // The axis ends at the number of samples, not at the last index: 1000 for positions 0 to
        // 999.
        QCOMPARE(ui->Chart10->axisMaximum(ChartView::Axis::Bottom), double(samples));
        // A fit's values are kept for the portrait; a spline's samples are
        // computed where drawn and never stored, only their count and the
        // normalisers the charts divide by.
        const MainState &state = form->state();
        QCOMPARE(state.PseudoX.size(), lsm ? std::size_t(samples) : std::size_t(0));
        QCOMPARE(state.PseudoY.size(), lsm ? std::size_t(samples) : std::size_t(0));
        if (!lsm) {
            QVERIFY(state.Spline.SplineValues.empty());
            QVERIFY(state.Spline.SplineDerivs.empty());
            const SplineResult sx = spline(CM(table.column(std::size_t(x))).Values);
            const SplineResult sy = spline(CM(table.column(std::size_t(y))).Values);
            QCOMPARE(state.PseudoXMax, sx.SplineMax);
            QCOMPARE(state.PseudoYMax, sy.SplineMax);
            // One Spline state serves both axes, so its count is compared with the Y column's,
            // while each axis has a normaliser of its own in PseudoXMax and PseudoYMax.
            QCOMPARE(state.Spline.SplineCount, sy.SplineCount);
        }

        if (!animate) {
            compareDrawn(ex, ey, allSamples(std::size_t(samples)));
            // Passing lsm expects the degree spinner back only after a fit.
            verifyIdle(lsm);
            return;
        }
        QVERIFY(page->running());
        QVERIFY(page->Timer3->isActive());
        QVERIFY(ui->Button7->isEnabled() && ui->Button8->isEnabled());
        // The progress bar is scaled by the rows of the Y column, not by the number of samples,
        // which for a spline is far larger.
        const int rows = int(CM(table.column(std::size_t(y))).Values.size());
        QCOMPARE(ui->ProgressBar3->maximum(), rows);
        std::vector<std::size_t> drawn;
        for (int t = 0; t < seconds.size(); ++t) {
            QVERIFY2(page->running(), qPrintable(QStringLiteral("tick %1").arg(t)));
            // The slot is called directly and the loop itself processes no events, so the ticks
            // come from here and not from the real timer.
            page->Timer3Timer();
            // A spline tick moves on by 50 samples but draws the first 49 of them: tick 0 draws 0
            // to 48, tick 1 draws 50 to 98, and 20 ticks leave 980 of 1000. A fit's tick t draws
            // sample t alone.
            for (int k = 0; k < (lsm ? 1 : 49); ++k)
                drawn.push_back(std::size_t(t * (lsm ? 1 : 50) + k));
            QCOMPARE(ui->Label1->text(), QStringLiteral("T= %1 s.").arg(seconds[t]));
            // The last tick ends the run and puts the bar back to 0, so the count t + 1 holds only
            // while the page is still running.
            if (page->running())
                QCOMPARE(ui->ProgressBar3->value(), t + 1);
        }
        QVERIFY(!page->running());
        compareDrawn(ex, ey, drawn);
        verifyIdle(lsm);
        // A tick that arrives after the end must add no point.
        page->Timer3Timer();
        QCOMPARE(ui->Chart3->pointCount(PseudoPhasePage::LineSeries1), drawn.size());
    }

    // The same column on both axes: every point on the diagonal, the red
    // and blue strip curves one over the other.
    void sameColumnOnTheDiagonal_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("lsm");
        QTest::newRow("LSM") << int(W101) << true;
        QTest::newRow("spline") << int(S21) << false;
    }
    void sameColumnOnTheDiagonal()
    {
        QFETCH(int, column);
        QFETCH(bool, lsm);
        construct(column, column, lsm, false);
        const auto points = ui->Chart3->seriesData(PseudoPhasePage::LineSeries1);
        // Without a minimum number of points an empty series would pass the loop below unseen.
        QVERIFY(points.size() >= 101);
        bool spread = false;
        for (const QPointF &p : points) {
            QCOMPARE(p.x(), p.y());
            // Points that all lie at the origin are on the diagonal too. The values are divided by
            // their largest absolute value, so a real curve must come near 1 or -1 somewhere.
            spread = spread || qAbs(p.x()) > 0.9;
        }
        QVERIFY(spread);
        QCOMPARE(ui->Chart10->seriesData(PseudoPhasePage::LineSeries33),
                 ui->Chart10->seriesData(PseudoPhasePage::LineSeries34));
    }

    // Columns of different lengths: the portrait ends with the shorter one;
    // each maximum label and the time label speak of their own column.
    void differentLengths_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("lsm");
        QTest::addColumn<bool>("animate");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("time");
        // In the rows drawn at once the time is that of the X column, whether it is the longer or
        // the shorter one, while the number of points follows the shorter column.
        QTest::newRow("LSM, X longer") << int(S21) << int(L11) << true << false << 11 << "T= 10 s.";
        QTest::newRow("LSM, Y longer") << int(L11) << int(W101) << true << false << 11 << "T= 5 s.";
        QTest::newRow("spline, X longer") << int(W101) << int(S21) << false << false << 1000 << "T= 50 s.";
        QTest::newRow("spline, Y longer") << int(L11) << int(C21) << false << false << 500 << "T= 5 s.";
        // The shorter column has 500 spline samples, which is 10 ticks of 49 drawn points, hence
        // 490. The time stays empty because the animated branch does not compare it.
        QTest::newRow("spline animated, Y longer") << int(L11) << int(W101) << false << true << 490 << "";
        QTest::newRow("LSM animated, X longer") << int(W101) << int(L11) << true << true << 11 << "";
    }
    void differentLengths()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, lsm);
        QFETCH(bool, animate);
        QFETCH(int, points);
        QFETCH(QString, time);
        const TableStore &table = form->state().Table;
        const auto ex = expectedColumn(table, x, lsm), ey = expectedColumn(table, y, lsm);
        construct(x, y, lsm, animate);
        QVERIFY(dialogs->log->errors.isEmpty());
        QCOMPARE(ui->Label34->text(), maxLabel(table, x, ui->ComboBox3->itemText(x)));
        QCOMPARE(ui->Label35->text(), maxLabel(table, y, ui->ComboBox4->itemText(y)));
        if (!animate) {
            QCOMPARE(ui->Label1->text(), time);
            compareDrawn(ex, ey, allSamples(std::size_t(points)));
            // The strip chart's axis ends with the portrait, at the count of the shorter column,
            // even where the time label speaks of a longer X.
            QCOMPARE(ui->Chart10->axisMaximum(ChartView::Axis::Bottom), double(points));
            verifyIdle(lsm);
            return;
        }
        int ticks = 0;
        // The limit turns a run that never stops into a failed comparison below instead of a
        // hanging test; the rows here need at most 11 ticks.
        while (page->running() && ticks < 1000) {
            page->Timer3Timer();
            ++ticks;
        }
        std::vector<std::size_t> drawn;
        // The loop ends on the number of samples kept, not on s: for 490 points s runs up to 498,
        // passing over 49, 99 and so on.
        for (std::size_t s = 0; drawn.size() < std::size_t(points); ++s)
            if (lsm || s % 50 != 49)
                drawn.push_back(s);
        compareDrawn(ex, ey, drawn);
        // A fit needs one tick per point, 11 for 11; a spline needs 490 / 49 = 10.
        QCOMPARE(ticks, lsm ? points : points / 49);
        verifyIdle(lsm);
    }

    void optionHandlers()
    {
        // Choosing the spline first makes the later return to LSM a real change, since
        // setChecked() on a button already checked emits no signal and its handler would not run.
        ui->RadioButton7->setChecked(true);
        QVERIFY(!ui->UpDown1->isEnabled());
        for (QLabel *l : {ui->Label15, ui->Label8})
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(128, 128, 128));
        ui->RadioButton6->setChecked(true);
        QVERIFY(ui->UpDown1->isEnabled());
        for (QLabel *l : {ui->Label15, ui->Label8})
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::black));

        ui->TrackBar3->setValue(1);
        QCOMPARE(ui->Label16->text(), QStringLiteral("1 ms/p"));
        QCOMPARE(page->clock().msPerStep(), 1);

        // A check box, the series whose line width it switches, and the width that series starts
        // with.
        struct Width {
            QCheckBox *box;
            ChartView *chart;
            int series;
            int initial;
        };
        for (const Width &w : {Width{ui->CheckBox8, ui->Chart3, PseudoPhasePage::LineSeries1, 1},
                               Width{ui->CheckBox9, ui->Chart10, PseudoPhasePage::LineSeries33, 2},
                               Width{ui->CheckBox10, ui->Chart10, PseudoPhasePage::LineSeries34, 2}}) {
            QCOMPARE(w.chart->lineWidth(w.series), w.initial);
            w.box->setChecked(!w.box->isChecked());
            // The widths are 1 and 2, so 3 - initial is the other one: 1 becomes 2 and 2 becomes
            // 1. Toggling from the current state works whichever way the box starts, and the
            // second toggle restores it.
            QCOMPARE(w.chart->lineWidth(w.series), 3 - w.initial);
            w.box->setChecked(!w.box->isChecked());
            QCOMPARE(w.chart->lineWidth(w.series), w.initial);
        }

        // Zooming hides the axes, undoing shows them; a construction undoes
        // the zoom.  The degree label follows a press on the spinner.
        construct(S21, C21, true, false);
        ui->Chart3->zoomTo(-0.5, 0, -0.5, 0);
        // The zoom is animated; finishing it first lets the checks see its final state rather than
        // one on the way.
        ui->Chart3->finishZoomAnimation();
        QVERIFY(!ui->Chart3->axisVisible(ChartView::Axis::Left));
        QVERIFY(!ui->Chart3->axisVisible(ChartView::Axis::Bottom));
        construct(S21, C21, true, false);
        ui->Chart3->finishZoomAnimation();
        QVERIFY(!ui->Chart3->isZoomed());
        QVERIFY(ui->Chart3->axisVisible(ChartView::Axis::Left));
        QVERIFY(ui->Chart3->axisVisible(ChartView::Axis::Bottom));
        ui->UpDown1->setPosition(2);
        // The label is given a wrong text on purpose, so that the 2 expected below can come only
        // from the mouse handler reading the spinner, not from setPosition().
        ui->Label15->setText(QStringLiteral("8"));
        page->UpDown1MouseDown();
        QCOMPARE(ui->Label15->text(), QStringLiteral("2"));
    }
};

VELMORA_TEST(PseudoPhasePageTest)
#include "test_pseudo_page.moc"
