// Schedule page constructions drawn at once: points, titles, labels, the
// history record, the last-construction fields, the six series, the
// failures that give every control back, and the option handlers.
#include "common/test_registry.h"
#include "database/number_syntax.h"
#include "gui/test_schedule_fixture.h"
#include "numeric/lsm.h"
#include "numeric/spline.h"

#include <QPushButton>
#include <QtTest>

using namespace velmora;
using velmora::test::Smooth;

// Tests what a press of the Schedule page's Construct button leaves behind when nothing is
// animated. The fixture opens a project with known columns before each test, and f.construct sets
// the options and clicks the button. The tests then compare the chart, the series count, the
// history, the Last fields and the enabled controls, working out the expected curves again with
// mnk and spline. A failed construction must leave the series, the history and the Last fields as
// they were. The declaration here lets Smooth serve as a column type in the data tables.
Q_DECLARE_METATYPE(velmora::test::Smooth)

class ScheduleConstructTest : public QObject {
    Q_OBJECT

    test::ScheduleFixture f;

    // Turns the history into Qt strings so that it compares directly with the expected lists. A
    // construction adds four entries: column, smoothing (1 none, 2 LSM, 3 spline), derivative flag
    // and degree. A spline derivative of column 5 with the spinner at 7 is thus 5, 3, 1, 7.
    QStringList history() const
    {
        QStringList l;
        for (const std::string &line : f.state().History)
            l << QString::fromStdString(line);
        return l;
    }

private slots:
    // A failed open fails init, and Qt Test then skips the test function, so no test body works on
    // a window without its table.
    void init() { QVERIFY(f.create()); }
    void cleanup() { f.reset(); }

    void pageAtStart()
    {
        ChartView *c = f.chart();
        QCOMPARE(c->gridStyle(ChartView::Axis::Left), Qt::DashDotLine);
        QVERIFY(!c->axisTicksVisible(ChartView::Axis::Bottom));
        QVERIFY(c->axisVisible(ChartView::Axis::Bottom));
        QCOMPARE(c->axisMinimum(ChartView::Axis::Bottom), 0.0);
        QCOMPARE(f.ui->Label12->text(), QStringLiteral("50 ms/p"));
        QCOMPARE(f.ui->Label11->text(), QStringLiteral("7"));
        QVERIFY(f.ui->Label4->text().isEmpty() && f.ui->Label5->text().isEmpty());
        QVERIFY(!f.page->Timer1->isActive());
        QCOMPARE(f.page->Timer1->timerType(), Qt::PreciseTimer);
        QCOMPARE(f.action("SSAction")->text(), QStringLiteral("Stop"));
        QVERIFY(!f.page->runActive());
        // The run handlers do nothing without a run.
        f.page->SSActionExecute();
        // These handlers are called directly and not through their actions, so it is their own
        // check for a run that is tested.
        f.page->AbortActionExecute();
        f.page->Timer1Timer();
        // Had the pause handler toggled without a run, the caption would now be "Start".
        QCOMPARE(f.action("SSAction")->text(), QStringLiteral("Stop"));
        QVERIFY(!f.page->Timer1->isActive());
        QCOMPARE(f.chart()->pointCount(0), std::size_t(0));
        QVERIFY(f.ui->consGraph->isEnabled()); // the table is open
    }

    void constructionDrawsAtOnce_data()
    {
        // Without smoothing or with LSM there is one point per value; a spline gives 50 per
        // interval, so 101 values make 100 * 50 = 5000. The duration is the last row's time in
        // whole seconds at the default interval of 0.5 s.
        QTest::addColumn<int>("column");
        QTest::addColumn<Smooth>("smooth");
        QTest::addColumn<bool>("derivative");
        QTest::addColumn<int>("degree");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QStringList>("record");

        QTest::newRow("LSM 7") << 0 << Smooth::Lsm << false << 7 << "X1-L7" << 101 << "T= 50 s."
                               << QStringList{"0", "2", "0", "7"};
        QTest::newRow("LSM 3 derivative")
            << 0 << Smooth::Lsm << true << 3 << "d(X1-L3)" << 101 << "T= 50 s." << QStringList{"0", "2", "1", "3"};
        QTest::newRow("spline") << 0 << Smooth::Spline << false << 7 << "X1-S" << 5000 << "T= 50 s."
                                << QStringList{"0", "3", "0", "7"};
        QTest::newRow("spline derivative")
            << 5 << Smooth::Spline << true << 7 << "d(Y2-S)" << 5000 << "T= 50 s." << QStringList{"5", "3", "1", "7"};
        QTest::newRow("no smoothing") << 0 << Smooth::No << false << 7 << "X1" << 101 << "T= 50 s."
                                      << QStringList{"0", "1", "0", "7"};
        // The last of 100 values is row 99, at 49.5 s, which is shown as 49.
        QTest::newRow("100 values") << 1 << Smooth::No << false << 7 << "C100" << 100 << "T= 49 s."
                                    << QStringList{"1", "1", "0", "7"};
        // A single value has no interval after it, so the duration is zero and the lone point sits
        // at the left edge.
        QTest::newRow("one value") << 2 << Smooth::No << false << 7 << "One" << 1 << "T= 0 s."
                                   << QStringList{"2", "1", "0", "7"};
    }
    void constructionDrawsAtOnce()
    {
        QFETCH(int, column);
        QFETCH(Smooth, smooth);
        QFETCH(bool, derivative);
        QFETCH(int, degree);
        QFETCH(QString, title);
        QFETCH(int, points);
        QFETCH(QString, duration);
        QFETCH(QStringList, record);

        // Set separately because f.construct leaves the degree alone. The record and LastDegree
        // carry it even where the smoothing does not use it.
        f.ui->UpDown2->setPosition(degree);
        QCOMPARE(f.ui->Label11->text(), QString::number(degree));
        QCOMPARE(f.state().SeriesNo, 0);
        f.construct(column, smooth, derivative);

        ChartView *c = f.chart();
        QCOMPARE(f.state().SeriesNo, 1);
        QCOMPARE(c->seriesTitle(0), title);
        QCOMPARE(int(c->pointCount(0)), points);
        QCOMPARE(c->pointCount(1), std::size_t(0));
        QCOMPARE(f.ui->Label5->text(), duration);
        const TArray values = f.columnValues(column);
        // The label's maximum is taken from the raw column whatever the smoothing, while the curve
        // below is scaled by the maximum of the array it draws.
        QCOMPARE(f.ui->Label4->text(),
                 f.ui->ComboBox1->currentText() +
                     " max= " + QString::fromStdString(currentNumberSyntax().format(kvt::Maxm(values, values.size()))));

        // Every point where it belongs, scaled by its own array's maximum.
        TArray ys;
        double max = 0;
        if (smooth == Smooth::No) {
            ys = values;
            max = kvt::Maxa(values, values.size());
        } else if (smooth == Smooth::Lsm) {
            const LsmResult r = mnk(values, degree);
            ys = derivative ? r.LsmDerivs : r.LsmValues;
            max = derivative ? r.LsmDerivMax : r.LsmMax;
        } else {
            const SplineResult r = spline(values);
            ys = derivative ? r.SplineDerivs : r.SplineValues;
            max = derivative ? r.SplineDerivMax : r.SplineMax;
        }
        // Drawn from the construction's arrays in place; the scale turns a
        // drawn value back into the value.
        QVERIFY(c->isInPlaceSeries(0));
        QCOMPARE(c->seriesScale(0), max);
        const std::vector<QPointF> data = c->seriesData(0);
        for (int i = 0; i < points; ++i) {
            // Spline samples divide by their count, so the last of 5000 lies at 4999/5000 =
            // 0.9998. The others divide by the count less one, so point 50 of 101 lies at 0.5 and
            // the last at 1. A single point is set to 0, since the division would be 0/0.
            const double x = smooth == Smooth::Spline ? double(i) / points
                             : points > 1             ? double(i) / (points - 1)
                                                      : 0.0;
            QCOMPARE(data[i].x(), x);
            QCOMPARE(data[i].y(), ys[std::size_t(i)] / max);
        }
        // Splines are left out because their last sample stops short of 1.
        if (smooth != Smooth::Spline)
            QCOMPARE(data.back().x(), points > 1 ? 1.0 : 0.0);

        QCOMPARE(history(), record);
        QCOMPARE(f.state().LastColumn, column);
        QCOMPARE(f.state().LastDegree, degree);
        QCOMPARE(int(f.state().LastSmoothing), int(smooth)); // the same order: No, LSM, Spline
        QCOMPARE(f.state().LastDerivative, derivative);

        QVERIFY(f.ui->consGraph->isEnabled());
        QVERIFY(f.action("ClearAction")->isEnabled());
        QVERIFY(f.action("SaveProjectAction")->isEnabled());
        QVERIFY(f.action("UndoAction")->isEnabled());
        // Pause and Abort belong to an animated run, and a construction drawn at once must not
        // leave them on.
        QVERIFY(!f.action("SSAction")->isEnabled());
        QVERIFY(!f.action("AbortAction")->isEnabled());
        QVERIFY(f.ui->RadioButton1->isEnabled() && f.ui->RadioButton2->isEnabled() && f.ui->RadioButton3->isEnabled());
        // The degree matters to LSM alone, the derivative to both kinds of smoothing; the controls
        // come back according to the chosen option and not all enabled.
        QCOMPARE(f.ui->UpDown2->isEnabled(), smooth == Smooth::Lsm);
        QCOMPARE(f.ui->CheckBox5->isEnabled(), smooth != Smooth::No);
        QVERIFY(!f.form->runInProgress());
    }

    void sixConstructionsFillTheSeriesInOrder()
    {
        const QColor colors[] = {Qt::red, Qt::white, Qt::green, QColor(205, 200, 7), Qt::blue, Qt::magenta};
        const int columns[] = {0, 1, 5, 0, 1, 5};
        for (int k = 0; k < 6; ++k) {
            f.construct(columns[k], k % 2 ? Smooth::No : Smooth::Lsm);
            QCOMPARE(f.state().SeriesNo, k + 1);
            // After the sixth construction, at k = 5, no series is free and the button stays off.
            QCOMPARE(f.ui->consGraph->isEnabled(), k < 5);
        }
        // Columns 0, 1 and 5 hold 101, 100 and 101 values, and neither LSM nor no smoothing
        // changes the number of points.
        const int counts[] = {101, 100, 101, 101, 100, 101};
        for (int k = 0; k < 6; ++k) {
            QCOMPARE(f.chart()->seriesColor(k), colors[k]);
            QCOMPARE(int(f.chart()->pointCount(k)), counts[k]);
            // A single space is the title of a series that holds no construction.
            QVERIFY(f.chart()->seriesTitle(k) != " ");
        }
        // Six constructions at four entries each.
        QCOMPARE(f.state().History.size(), std::size_t(24));
        // A seventh construction has no series to fill: nothing happens.
        f.page->consGraphClick();
        // The handler was called directly because a disabled button ignores clicks; its own check
        // of the series count is what holds the seventh back.
        QCOMPARE(f.state().SeriesNo, 6);
        QCOMPARE(f.state().History.size(), std::size_t(24));
        QVERIFY(f.dialogs->log->errors.isEmpty());
    }

    void noSmoothingTakesTheDerivativeAway()
    {
        // Ticked first, so that choosing no smoothing has to clear the box and not only disable
        // it.
        f.ui->CheckBox5->setChecked(true);
        f.ui->RadioButton3->setChecked(true);
        QVERIFY(!f.ui->CheckBox5->isChecked());
        QVERIFY(!f.ui->CheckBox5->isEnabled());
        QVERIFY(!f.ui->UpDown2->isEnabled());
        QCOMPARE(f.ui->Label11->palette().color(QPalette::WindowText), QColor(128, 128, 128));

        // A spline has a derivative but no degree, so the box comes back while the spinner stays
        // off and its label grey.
        f.ui->RadioButton2->setChecked(true);
        QVERIFY(f.ui->CheckBox5->isEnabled());
        QVERIFY(!f.ui->UpDown2->isEnabled());
        QCOMPARE(f.ui->Label11->palette().color(QPalette::WindowText), QColor(128, 128, 128));

        f.ui->RadioButton1->setChecked(true);
        QVERIFY(f.ui->CheckBox5->isEnabled());
        QVERIFY(f.ui->UpDown2->isEnabled());
        QCOMPARE(f.ui->Label11->palette().color(QPalette::WindowText), QColor(Qt::black));

        // Once more with a real click, followed by a construction, to show that the option holds
        // beyond a programmatic change.
        QTest::mouseClick(f.ui->RadioButton3, Qt::LeftButton);
        QVERIFY(f.ui->RadioButton3->isChecked());
        QVERIFY(!f.ui->CheckBox5->isEnabled());
        f.page->consGraphClick();
        QCOMPARE(f.chart()->seriesTitle(0), QStringLiteral("X1"));
        QCOMPARE(history(), (QStringList{"0", "1", "0", "7"}));
        // The end of a construction hands controls back; it must not enable the derivative box
        // while no smoothing is chosen.
        QVERIFY(!f.ui->CheckBox5->isEnabled());
    }

    void degreeLabelFollowsTheSpinner()
    {
        f.ui->UpDown2->stepBy(-2);
        QCOMPARE(f.ui->Label11->text(), QStringLiteral("5"));
        f.ui->UpDown2->setPosition(10);
        QCOMPARE(f.ui->Label11->text(), QStringLiteral("10"));
        f.ui->UpDown2->stepBy(1); // at the maximum
        QCOMPARE(f.ui->Label11->text(), QStringLiteral("10"));
        f.construct(0, Smooth::Lsm);
        QCOMPARE(f.chart()->seriesTitle(0), QStringLiteral("X1-L10"));
        QCOMPARE(history().last(), QStringLiteral("10"));
        QCOMPARE(f.state().LastDegree, 10);
        // The fit used the degree the label shows.
        const LsmResult r = mnk(f.columnValues(0), 10);
        // Charted values are divided by the maximum of their array, so the fitted value is divided
        // the same way before comparing.
        QCOMPARE(f.chart()->pointAt(0, 50).y(), r.LsmValues[50] / r.LsmMax);
    }

    void failuresGiveEveryControlBack_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("column");
        QTest::addColumn<Smooth>("smooth");
        QTest::addColumn<bool>("oneBefore"); // a drawn series before the failure
        QTest::addColumn<QString>("message");

        const QString columns = test::ScheduleFixture::columnsFile();
        const QString bad = QStringLiteral(VELMORA_TEST_DATA "/schedule_bad.txt");
        // Column 4 has no values. The later rows cover three values for degree 7, a single value,
        // and a cell that is not a number.
        QTest::newRow("no number") << columns << 4 << Smooth::Lsm << false << "There is no number in column!";
        QTest::newRow("no number after a series")
            << columns << 4 << Smooth::No << true << "There is no number in column!";
        // The text is taken from mnk itself through fitMessage, so this row checks that the page
        // passes the message on, not how it is worded.
        QTest::newRow("too few values for the degree")
            << columns << 3 << Smooth::Lsm << true << QString::fromStdString(fitMessage(3, 7));
        QTest::newRow("one value, LSM") << columns << 2 << Smooth::Lsm << false
                                        << QString::fromStdString(fitMessage(1, 7));
        QTest::newRow("one value, spline")
            << columns << 2 << Smooth::Spline << true << "A spline needs at least two values; the column has 1.";
        QTest::newRow("not a number") << bad << 0 << Smooth::Spline << false
                                      << "'abc' is not a valid floating point value (column P, row 3)";
        QTest::newRow("not a number after a series")
            << bad << 0 << Smooth::No << true << "'abc' is not a valid floating point value (column P, row 3)";
    }
    void failuresGiveEveryControlBack()
    {
        QFETCH(QString, file);
        QFETCH(int, column);
        QFETCH(Smooth, smooth);
        QFETCH(bool, oneBefore);
        QFETCH(QString, message);

        if (!file.endsWith(".ksdb")) {
            // Replaces the project that init opened. Only these rows need a second column with
            // numbers, for the constructions before and after the failure.
            QVERIFY(f.form->openDataBase(file, DataBaseKind::Txt));
            // The column's good part stands above the bad cell.
            f.state().Table.setCell(1, 0, "Good");
            f.state().Table.setCell(1, 1, "3");
            f.state().Table.setCell(1, 2, "4");
            // The cells were written straight into the table, so the column lists must be emptied
            // and filled again before column 1 can be chosen on the page.
            f.form->clearSelectors();
            f.form->ZapolnenieComboboxov();
        }
        if (oneBefore)
            f.construct(file.endsWith(".ksdb") ? 0 : 1, Smooth::No);
        // Noted after the optional first construction, so the same comparisons serve with no
        // series drawn and with one.
        const int seriesBefore = f.state().SeriesNo;
        const auto historyBefore = f.state().History;
        const Smoothing lastSmoothing = f.state().LastSmoothing;
        const int lastColumn = f.state().LastColumn;

        f.construct(column, smooth);
        QCOMPARE(f.dialogs->log->errors, QStringList{message});
        QCOMPARE(f.state().SeriesNo, seriesBefore);
        QCOMPARE(f.state().History, historyBefore);
        QCOMPARE(f.state().LastSmoothing, lastSmoothing);
        QCOMPARE(f.state().LastColumn, lastColumn);
        // The index seriesBefore is the series the failed construction would have filled; it must
        // hold neither points nor a title.
        QCOMPARE(f.chart()->pointCount(seriesBefore), std::size_t(0));
        QCOMPARE(f.chart()->seriesTitle(seriesBefore), QStringLiteral(" "));

        QVERIFY(f.ui->consGraph->isEnabled());
        QVERIFY(f.ui->RadioButton1->isEnabled() && f.ui->RadioButton2->isEnabled() && f.ui->RadioButton3->isEnabled());
        // The failure keeps the chosen smoothing, so these two follow it just as they do after a
        // success.
        QCOMPARE(f.ui->UpDown2->isEnabled(), smooth == Smooth::Lsm);
        QCOMPARE(f.ui->CheckBox5->isEnabled(), smooth != Smooth::No);
        QVERIFY(f.ui->CheckBox1->isEnabled());
        // Clear is as it was: available only with a series to clear.
        QCOMPARE(f.action("ClearAction")->isEnabled(), oneBefore);

        // Another column constructs at once.
        f.dialogs->log->errors.clear();
        f.construct(file.endsWith(".ksdb") ? 0 : 1, Smooth::Spline);
        QVERIFY(f.dialogs->log->errors.isEmpty());
        // Exactly one more: the failed attempt used up no series.
        QCOMPARE(f.state().SeriesNo, seriesBefore + 1);
    }

    void demonstrationConstructionsAreNotRecorded()
    {
        // With this flag off the construction is drawn and counted but writes no history.
        f.state().DataLoaded = false;
        f.construct(0, Smooth::Lsm);
        QCOMPARE(f.state().SeriesNo, 1);
        QVERIFY(f.state().History.empty());
        // Undo is offered all the same, so an enabled Undo does not mean that the history holds a
        // record.
        QVERIFY(f.action("UndoAction")->isEnabled());
    }

    void animateBoxMovesTheInfoGroup()
    {
        // Read from the form, because the positions below are checked as shifts from it: the upper
        // group grows from 102 to 149 and what lies beneath moves down by 48.
        const int top3 = f.ui->GroupBox3->y();
        QCOMPARE(f.ui->GroupBox2->height(), 102);
        QCOMPARE(f.ui->CheckBox12->y(), top3 + f.ui->GroupBox3->height() + 10);
        // Two rounds, because a shift not taken back exactly would add up the second time.
        for (int round = 0; round < 2; ++round) {
            f.ui->CheckBox1->setChecked(true);
            QCOMPARE(f.ui->GroupBox2->height(), 149);
            QCOMPARE(f.ui->GroupBox3->y(), top3 + 48);
            QCOMPARE(f.ui->CheckBox12->y(), top3 + 48 + f.ui->GroupBox3->height() + 10);
            // The taller group shows the slider and the progress bar.
            QVERIFY(f.ui->ProgressBar1->geometry().bottom() < f.ui->GroupBox2->height());
            f.ui->CheckBox1->setChecked(false);
            QCOMPARE(f.ui->GroupBox2->height(), 102);
            QCOMPARE(f.ui->GroupBox3->y(), top3);
            QCOMPARE(f.ui->CheckBox12->y(), top3 + f.ui->GroupBox3->height() + 10);
            // The low group does not reach the slider: its top lies at or beyond the group's
            // height of 102.
            QVERIFY(f.ui->TrackBar1->y() >= f.ui->GroupBox2->height());
        }
    }

    void fatSchedules()
    {
        f.construct(0, Smooth::Lsm);
        f.ui->CheckBox12->setChecked(true);
        // One series is drawn, yet the width must change on each of them, so that later
        // constructions get it too.
        for (int k = 0; k < SchedulePage::kSeriesCount; ++k)
            QCOMPARE(f.chart()->lineWidth(k), 2);
        f.ui->CheckBox12->setChecked(false);
        for (int k = 0; k < SchedulePage::kSeriesCount; ++k)
            QCOMPARE(f.chart()->lineWidth(k), 1);
    }

    // The time axis stays in view while zoomed (the chart keeps its line at
    // the plot's edge when its place is out of view).
    void zoomKeepsTheTimeAxis()
    {
        ChartView *c = f.chart();
        f.construct(0, Smooth::Lsm);
        // With no animation steps the zoom takes effect at once and can be checked without the
        // event loop.
        c->setZoomAnimationSteps(0);
        c->zoomTo(0.2, 0.4, -0.5, 0.5);
        QVERIFY(c->isZoomed());
        QVERIFY(c->axisVisible(ChartView::Axis::Bottom));
        c->undoZoom();
        QVERIFY(c->axisVisible(ChartView::Axis::Bottom));
        // A construction undoes the zoom first.
        c->zoomTo(0.2, 0.4, -0.5, 0.5);
        f.construct(1, Smooth::No);
        QVERIFY(!c->isZoomed());
        QVERIFY(c->axisVisible(ChartView::Axis::Bottom));
        // The full range is back: time runs from 0 to 1, and the left axis reaches a little past
        // the scaled extreme of -1.
        QCOMPARE(c->axisMaximum(ChartView::Axis::Bottom), 1.0);
        QCOMPARE(c->axisMinimum(ChartView::Axis::Left), -1.01);
    }

private:
    // Gets the fitting error's text by provoking it: mnk is given that many ones and the degree,
    // for example three values for degree 7. If the fit succeeds the result is "no error", which
    // then fails the caller's comparison visibly.
    static std::string fitMessage(std::size_t values, int degree)
    {
        try {
            mnk(TArray(values, 1.0), degree);
        } catch (const FitError &e) {
            // The text is copied into the returned string before the exception object goes away.
            return e.what();
        }
        return "no error";
    }
};

VELMORA_TEST(ScheduleConstructTest)
#include "test_schedule_construct.moc"
