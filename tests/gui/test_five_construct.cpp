// The "5 Schedules" page's construction and its two kinds of step: which
// charts get points, labels and axis maxima, the time label and progress bar
// tick by tick, smoothing, columns of different lengths, the failures that
// give every control back, and one run at a time.
#include "common/test_registry.h"
#include "gui/test_undo_state.h"
#include "gui/test_five_fixture.h"

#include "numeric/lsm.h"
#include "numeric/spline.h"

#include <QAction>
#include <QTimer>

using namespace velmora;
using velmora::test::FiveFixture;
using velmora::test::normalised;
using velmora::test::sameValues;

namespace {

// The text a maximum label should show, always taken from the raw column and not from the smoothed
// curve. Up to 15 significant digits are printed and trailing zeros are dropped, so a maximum of
// 11 reads "11".
QString maxText(const std::vector<double> &raw) { return QString::number(kvt::Maxm(raw, raw.size()), 'g', 15); }

// Every control a construction takes away is back, and no run is left.
void verifyIdle(const FiveFixture &f)
{
    // The page and the form each have their own idea of a run, and both must have ended. The
    // checks return from this helper only, so a caller goes on after a failure here.
    QVERIFY(!f.page()->runActive());
    QVERIFY(!f.form->runInProgress());
    QVERIFY(!f.page()->Timer4->isActive());
    QVERIFY(!f.page()->Timer5->isActive());
    QVERIFY(!f.page()->stopButton()->isEnabled());
    QVERIFY(!f.page()->abortButton()->isEnabled());
    for (QPushButton *b : f.constructButtons())
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    // Selectors, charts and labels are numbered from 1 to 5, unlike the columns, which count from
    // 0.
    for (int k = 1; k <= 5; ++k)
        QVERIFY(f.page()->selector(k)->isEnabled());
    QVERIFY(f.ui()->RadioButton8->isEnabled());
    QVERIFY(f.ui()->RadioButton9->isEnabled());
    QVERIFY(f.ui()->RadioButton10->isEnabled());
}

} // namespace

// The tests call the timer handlers by hand instead of waiting for the timers, so that the state
// can be checked after each single step. Timer4Timer draws one row per call and serves the raw and
// least-squares curves; Timer5Timer draws one spline interval per call. The usual order is open,
// smoothing, choose, construct, then the steps.
class FiveConstructTest : public QObject {
    Q_OBJECT

    FiveFixture f;

private slots:
    // QtTest calls this after each test function and after each data row, also when one failed.
    // The fixture object itself lives as long as the class, so dropping the form is what keeps a
    // run or a setting from reaching the next test.
    void cleanup() { f.form.reset(); }

    void onlyComboBox7()
    {
        QVERIFY(f.open("five_eleven.ksdb"));
        f.smoothing(FiveFixture::No);
        // Item 0 of a selector is the empty one, so item n means column n - 1: item 3 here is
        // column(2) below.
        f.choose({0, 0, 3, 0, 0}); // "wave"
        f.construct();
        QVERIFY(f.page()->runActive());
        QVERIFY(f.page()->Timer4->isActive());
        // One step per row, eleven for this table; the last one also ends the run.
        for (int t = 0; t < 11; ++t)
            f.page()->Timer4Timer();
        QVERIFY(!f.page()->runActive());

        const std::vector<double> wave = f.column(2);
        QCOMPARE(wave.size(), std::size_t(11));
        QVERIFY(sameValues(f.drawn(3), normalised(wave)));
        QCOMPARE(f.drawnX(3), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        // The x values are row indexes from 0, so the axis ends at the number of rows less one: 11
        // - 1 = 10.
        QCOMPARE(f.axisMax(3), 10.0);
        QCOMPARE(f.ui()->Label26->text(), QStringLiteral("wave"));
        QCOMPARE(f.ui()->Label27->text(), maxText(wave));
        for (int k : {1, 2, 4, 5}) {
            QCOMPARE(f.points(k), std::size_t(0));
            // 24 is the axis maximum of a chart that was given no column.
            QCOMPARE(f.axisMax(k), 24.0);
            QVERIFY(f.page()->nameLabel(k)->text().isEmpty());
            QVERIFY(f.page()->maximumLabel(k)->text().isEmpty());
        }
    }

    // A selector whose item is the empty one, or that has no item chosen,
    // counts as no column; with none chosen the page is idle at once.
    void noColumnChosen_data()
    {
        QTest::addColumn<std::vector<int>>("items");
        QTest::newRow("all empty items") << std::vector<int>{0, 0, 0, 0, 0};
        QTest::newRow("no item chosen") << std::vector<int>{-1, -1, -1, -1, -1};
        QTest::newRow("mixed") << std::vector<int>{-1, 0, -1, 0, 0};
    }
    void noColumnChosen()
    {
        QFETCH(std::vector<int>, items);
        QVERIFY(f.open("five_eleven.ksdb"));
        f.smoothing(FiveFixture::No);
        // A complete run with all five columns comes first, so that the second construction has
        // points and labels to clear. On a fresh page the checks below would pass without any
        // clearing.
        f.choose({1, 2, 3, 4, 5});
        f.construct();
        for (int t = 0; t < 11; ++t)
            f.page()->Timer4Timer();
        QCOMPARE(f.points(5), std::size_t(11));

        f.choose(items);
        f.construct();
        verifyIdle(f);
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(f.points(k), std::size_t(0));
            QVERIFY(f.page()->nameLabel(k)->text().isEmpty());
            QVERIFY(f.page()->maximumLabel(k)->text().isEmpty());
        }
        f.page()->Timer4Timer(); // a stray step draws nothing
        QCOMPARE(f.points(1), std::size_t(0));
        QVERIFY(f.dialogs->log->errors.isEmpty());
    }

    void elevenRowsNo()
    {
        QVERIFY(f.open("five_eleven.ksdb"));
        f.smoothing(FiveFixture::No);
        f.choose({1, 2, 3, 4, 5});
        f.construct();
        QVERIFY(f.page()->Timer4->isActive());
        QVERIFY(!f.page()->Timer5->isActive());
        QVERIFY(!f.form->state().FiveSplineRun);
        // The bar is scaled to the rows of the table, 11 here, also where a spline draws many more
        // points.
        QCOMPARE(f.ui()->ProgressBar4->maximum(), 11);
        QVERIFY(f.page()->stopButton()->isEnabled());
        QVERIFY(f.page()->abortButton()->isEnabled());

        QStringList seconds;
        for (int t = 0; t < 11; ++t) {
            f.page()->Timer4Timer();
            seconds << f.ui()->Label20->text();
            // All five charts advance together: after step t each holds t + 1 points.
            for (int k = 1; k <= 5; ++k)
                QCOMPARE(f.points(k), std::size_t(t + 1));
            // The shared index already points to the next row to be drawn, one ahead of the row
            // just added.
            QCOMPARE(f.form->state().CurIndex, std::size_t(t + 1));
            // The last step, t = 10, ends the run and sets the bar back to 0, so the two checks
            // hold only for the steps before it.
            if (t < 10) {
                QCOMPARE(f.ui()->ProgressBar4->value(), t);
                QVERIFY(f.page()->runActive());
            }
        }
        // Two rows make one second and the half is cut off: the row with index 7 shows 7 / 2 = 3
        // seconds.
        QCOMPARE(seconds, (QStringList{"T= 0 s.", "T= 0 s.", "T= 1 s.", "T= 1 s.", "T= 2 s.", "T= 2 s.", "T= 3 s.",
                                       "T= 3 s.", "T= 4 s.", "T= 4 s.", "T= 5 s."}));
        QCOMPARE(f.ui()->ProgressBar4->value(), 0);
        verifyIdle(f);

        // The shared channels in chart order, so that the loop can compare them by number. They
        // must hold the raw columns, although the charts draw normalised values.
        const std::vector<double> *channels[] = {&f.form->state().Channel1, &f.form->state().Channel2,
                                                 &f.form->state().Channel3, &f.form->state().Channel4,
                                                 &f.form->state().Channel5};
        for (int k = 1; k <= 5; ++k) {
            const std::vector<double> raw = f.column(k - 1);
            QVERIFY2(sameValues(f.drawn(k), normalised(raw)), qPrintable(QString::number(k)));
            QCOMPARE(*channels[k - 1], raw);
            QCOMPARE(f.axisMax(k), 10.0);
            QCOMPARE(f.page()->maximumLabel(k)->text(), maxText(raw));
        }
        QCOMPARE(f.ui()->Label28->text(), QStringLiteral("flat"));
        // A flat column draws at 1; a column of negatives stays in -1 .. 0.
        QCOMPARE(f.drawn(4), std::vector<double>(11, 1.0));
        QCOMPARE(f.drawn(5).back(), -1.0);
        // The curves and the last time stay after the end; a later step adds nothing.
        f.page()->Timer4Timer();
        QCOMPARE(f.points(1), std::size_t(11));
        QCOMPARE(f.ui()->Label20->text(), QStringLiteral("T= 5 s."));
    }

    void twentyOneRowsSpline()
    {
        QVERIFY(f.open("five_twentyone.ksdb"));
        f.smoothing(FiveFixture::Spline);
        f.choose({1, 2, 3, 4, 5});
        f.construct();
        QVERIFY(f.page()->Timer5->isActive());
        QVERIFY(!f.page()->Timer4->isActive());
        QVERIFY(f.form->state().FiveSplineRun);
        QCOMPARE(f.ui()->ProgressBar4->maximum(), 21);
        // 21 values have 20 intervals between them, and each interval gives 50 spline points: 20 *
        // 50 = 1000.
        QCOMPARE(f.page()->runLength(), std::size_t(1000));

        QStringList seconds;
        // Twenty steps and not 21, since a step draws an interval and not a row.
        for (int t = 0; t < 20; ++t) {
            f.page()->Timer5Timer();
            seconds << f.ui()->Label20->text();
            for (int k = 1; k <= 5; ++k)
                QCOMPARE(f.points(k), std::size_t(50 * (t + 1)));
            // The twentieth step finishes the run and resets the bar, so its value is not compared
            // inside the loop.
            if (t < 19)
                QCOMPARE(f.ui()->ProgressBar4->value(), t); // the interval number
        }
        QStringList expected;
        // A hundred spline points make one second, counted at the first point of the step and cut
        // to whole seconds: step 3 starts at point 150 and shows 1.
        for (int t = 0; t < 20; ++t)
            expected << QStringLiteral("T= %1 s.").arg(50 * t / 100);
        QCOMPARE(seconds, expected);
        QCOMPARE(f.ui()->ProgressBar4->value(), 0);
        verifyIdle(f);

        for (int k = 1; k <= 5; ++k) {
            const std::vector<double> raw = f.column(k - 1);
            // The expected curve is computed afresh from the raw column, independently of the
            // arrays the page used.
            const SplineResult sp = spline(raw);
            QCOMPARE(sp.SplineCount, std::size_t(1000));
            QVERIFY2(sameValues(f.drawn(k), normalised(sp.SplineValues)), qPrintable(QString::number(k)));
            // For a spline the axis ends at the number of points, 1000, while the last point lies
            // at 999; for the other kinds it ends at the last row's index.
            QCOMPARE(f.axisMax(k), 1000.0);
            // The maximum label shows the raw column's maximum.
            QCOMPARE(f.page()->maximumLabel(k)->text(), maxText(raw));
        }
        QCOMPARE(f.drawnX(2).back(), 999.0);
        QCOMPARE(f.form->state().Spline.SplineCount, std::size_t(1000));
    }

    void lsmDegreeFromUpDown4_data()
    {
        QTest::addColumn<int>("degree");
        QTest::newRow("1") << 1;
        QTest::newRow("3") << 3;
        QTest::newRow("7 (start)") << 7;
        QTest::newRow("10") << 10;
    }
    void lsmDegreeFromUpDown4()
    {
        QFETCH(int, degree);
        QVERIFY(f.open("five_twentyone.ksdb"));
        QVERIFY(f.ui()->RadioButton9->isChecked()); // "LSM" at start
        // Set through the control and not in the state, so that the path from the control to the
        // fit is covered as well.
        f.ui()->UpDown4->setPosition(degree);
        QCOMPARE(f.ui()->Label19->text(), QString::number(degree));
        // Only the first and the last chart are used, with columns 0 and 2, which also shows that
        // the fit goes to the right chart across the gap.
        f.choose({1, 0, 0, 0, 3});
        f.construct();
        for (int t = 0; t < 21; ++t)
            f.page()->Timer4Timer();
        QVERIFY(!f.page()->runActive());
        // Pairs of chart number and column index: chart 1 draws column 0, chart 5 draws column 2.
        for (auto [k, c] : {std::pair{1, 0}, std::pair{5, 2}}) {
            const std::vector<double> raw = f.column(c);
            const LsmResult fit = mnk(raw, degree);
            // The same fit is done here directly; the small tolerance allows for rounding between
            // the two computations.
            QVERIFY2(sameValues(f.drawn(k), normalised(fit.LsmValues), 1e-9), qPrintable(QString::number(k)));
            QCOMPARE(f.page()->maximumLabel(k)->text(), maxText(raw));
            QCOMPARE(f.axisMax(k), 20.0);
        }
        // A smooth curve differs from the raw column unless the degree fits it.
        if (degree < 7)
            QVERIFY(!sameValues(f.drawn(1), normalised(f.column(0)), 1e-6));
    }

    // Each chart stops at its own array's end; the run lasts as long as the
    // last chosen column (in chart order) says.
    void differentLengths_data()
    {
        QTest::addColumn<int>("smoothing");
        QTest::addColumn<std::vector<int>>("items");
        QTest::addColumn<int>("steps");
        QTest::addColumn<std::vector<std::size_t>>("points");
        // five_mixed: long 11, short 4, empty, single 1, three 3
        QTest::newRow("long then short") << int(FiveFixture::No) << std::vector<int>{1, 2} << 4
                                         << std::vector<std::size_t>{4, 4, 0, 0, 0};
        // The same two columns the other way round: the run takes 11 steps, and chart 1 stops
        // adding points after its 4 while chart 2 goes on.
        QTest::newRow("short then long") << int(FiveFixture::No) << std::vector<int>{2, 1} << 11
                                         << std::vector<std::size_t>{4, 11, 0, 0, 0};
        QTest::newRow("three columns, one value last")
            << int(FiveFixture::No) << std::vector<int>{1, 0, 5, 0, 4} << 1 << std::vector<std::size_t>{1, 0, 1, 0, 1};
        // Four values have 3 intervals and so 3 * 50 = 150 points; eleven values have 10 and so
        // 500. The run lasts the 10 steps of the second.
        QTest::newRow("spline short then long")
            << int(FiveFixture::Spline) << std::vector<int>{2, 1} << 10 << std::vector<std::size_t>{150, 500, 0, 0, 0};
        QTest::newRow("spline long then short") << int(FiveFixture::Spline) << std::vector<int>{1, 0, 0, 0, 2} << 3
                                                << std::vector<std::size_t>{150, 0, 0, 0, 150};
        // Three values are exactly enough for the degree 2 that the test sets; a higher degree
        // would end in the error message instead.
        QTest::newRow("lsm long then three")
            << int(FiveFixture::Lsm) << std::vector<int>{1, 5} << 3 << std::vector<std::size_t>{3, 3, 0, 0, 0};
    }
    void differentLengths()
    {
        QFETCH(int, smoothing);
        QFETCH(std::vector<int>, items);
        QFETCH(int, steps);
        QFETCH(std::vector<std::size_t>, points);
        QVERIFY(f.open("five_mixed.ksdb"));
        f.smoothing(FiveFixture::Smoothing(smoothing));
        // Matters only for the least-squares row, and must agree with the degree passed to mnk()
        // further down.
        f.ui()->UpDown4->setPosition(2);
        f.choose(items);
        f.construct();
        QVERIFY(f.dialogs->log->errors.isEmpty());
        // This local name hides the function spline(), which is why the call below is written with
        // its namespace.
        const bool spline = FiveFixture::Smoothing(smoothing) == FiveFixture::Spline;
        for (int t = 0; t < steps; ++t) {
            // Asked before each step, so a run that ends too early fails with the step's number;
            // one that goes on too long is caught by verifyIdle after the loop.
            QVERIFY2(f.page()->runActive(), qPrintable(QString::number(t)));
            spline ? f.page()->Timer5Timer() : f.page()->Timer4Timer();
        }
        verifyIdle(f);
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(f.points(k), points[std::size_t(k - 1)]);
            // This also guards the index below: a row may list fewer than five items, and the
            // charts beyond its list expect 0 points and are left here.
            if (!points[std::size_t(k - 1)])
                continue;
            // What was drawn is the start of the chart's own curve.
            const std::vector<double> raw = f.column(items[std::size_t(k - 1)] - 1);
            std::vector<double> full = raw;
            if (spline)
                full = velmora::spline(raw).SplineValues;
            else if (FiveFixture::Smoothing(smoothing) == FiveFixture::Lsm)
                full = mnk(raw, 2).LsmValues;
            // The whole curve is normalised before it is cut. The scale comes from the full
            // column, so normalising only the drawn part could give other values when the largest
            // one lies further on.
            full = normalised(full);
            full.resize(points[std::size_t(k - 1)]);
            QVERIFY2(sameValues(f.drawn(k), full, 1e-9), qPrintable(QString::number(k)));
        }
    }

    void columnWithoutNumbersAtChart3()
    {
        QVERIFY(f.open("five_mixed.ksdb"));
        f.smoothing(FiveFixture::No);
        // Charts 4 and 5 are given good columns on purpose: they must stay empty, because the
        // construction goes through the charts in order and stops at the third.
        f.choose({1, 2, 3, 1, 2}); // chart 3: "empty"
        f.construct();
        QCOMPARE(f.dialogs->log->errors, QStringList{"There is no number in column!"});
        QVERIFY(f.form->state().NoNumber);
        verifyIdle(f);
        // Charts 1 and 2 keep what the construction gave them, but no points.
        QCOMPARE(f.ui()->Label6->text(), QStringLiteral("long"));
        QCOMPARE(f.ui()->Label7->text(), QStringLiteral("11"));
        QCOMPARE(f.ui()->Label24->text(), QStringLiteral("short"));
        QCOMPARE(f.ui()->Label25->text(), QStringLiteral("6"));
        // Set from the columns' lengths before the failure: 11 - 1 = 10 for "long" and 4 - 1 = 3
        // for "short".
        QCOMPARE(f.axisMax(1), 10.0);
        QCOMPARE(f.axisMax(2), 3.0);
        for (int k = 3; k <= 5; ++k) {
            QVERIFY(f.page()->nameLabel(k)->text().isEmpty());
            QVERIFY(f.page()->maximumLabel(k)->text().isEmpty());
            QCOMPARE(f.axisMax(k), 24.0);
        }
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(f.points(k), std::size_t(0));
        // A step after the failed construction must not draw the two charts that were already
        // prepared.
        f.page()->Timer4Timer();
        QCOMPARE(f.points(1), std::size_t(0));
    }

    // A construction that cannot go on shows a clear message and gives every
    // control back; no timer starts.
    void failureGivesControlsBack_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("smoothing");
        QTest::addColumn<int>("degree");
        QTest::addColumn<std::vector<int>>("items");
        QTest::addColumn<QString>("message");
        QTest::newRow("a cell that is not a number")
            << "five_bad_cell.txt" << int(FiveFixture::No) << 7 << std::vector<int>{1}
            << "'3x' is not a valid floating point value (column speed, row 3)";
        // A fit of degree n needs n + 1 values. Chart 1 with its 11 passes for degree 7, so the
        // error comes from chart 2, whose column has only 3.
        QTest::newRow("too few values for the degree")
            << "five_mixed.ksdb" << int(FiveFixture::Lsm) << 7 << std::vector<int>{1, 5}
            << "Least squares of degree 7 needs at least 8 values; the column has 3.";
        QTest::newRow("one value, least squares")
            << "five_mixed.ksdb" << int(FiveFixture::Lsm) << 1 << std::vector<int>{0, 4}
            << "Least squares of degree 1 needs at least 2 values; the column has 1.";
        // Chart 1 has a usable column and the failure comes at chart 3. The zero points expected
        // in all charts show that nothing is drawn until each chosen column has been worked out.
        QTest::newRow("a spline of one value")
            << "five_mixed.ksdb" << int(FiveFixture::Spline) << 7 << std::vector<int>{1, 0, 4}
            << "A spline needs at least two values; the column has 1.";
    }
    void failureGivesControlsBack()
    {
        QFETCH(QString, file);
        QFETCH(int, smoothing);
        QFETCH(int, degree);
        QFETCH(std::vector<int>, items);
        QFETCH(QString, message);
        // The ending of the file name decides how it is opened; the table with a bad cell is the
        // only text file among the rows.
        const DataBaseKind kind = file.endsWith(".txt") ? DataBaseKind::Txt : DataBaseKind::Ksdb;
        QVERIFY(f.open(file.toLatin1().constData(), kind));
        f.smoothing(FiveFixture::Smoothing(smoothing));
        f.ui()->UpDown4->setPosition(degree);
        f.choose(items);
        f.construct();
        // Exactly one message, so a failure must not be reported once more for a later chart.
        QCOMPARE(f.dialogs->log->errors, QStringList{message});
        verifyIdle(f);
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(f.points(k), std::size_t(0));
        // The page can construct again at once.
        f.choose({});
        f.construct();
        QCOMPARE(f.dialogs->log->errors.size(), 1);
        verifyIdle(f);
    }

    void oneRunAtATime()
    {
        QVERIFY(f.open("five_eleven.ksdb"));
        // Undo is made available first, so that its loss during the run and its return at the end
        // can both be seen.
        test::setUndoRedoAvailable(*f.form, true, false);
        f.smoothing(FiveFixture::No);
        f.choose({1, 2, 3, 4, 5});
        f.construct();
        QVERIFY(f.form->runInProgress());
        for (QPushButton *b : f.constructButtons())
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(!f.form->action("UndoAction")->isEnabled());
        QVERIFY(!f.form->action("RedoAction")->isEnabled());
        // The speed, degree and line width stay usable during the run.
        QVERIFY(f.ui()->TrackBar4->isEnabled());
        QVERIFY(f.ui()->CheckBox11->isEnabled());
        for (int k = 1; k <= 5; ++k)
            QVERIFY(!f.page()->selector(k)->isEnabled());
        QVERIFY(!f.ui()->RadioButton9->isEnabled());

        // Paused is still a run.
        f.page()->Button10Click();
        for (QPushButton *b : f.constructButtons())
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        f.page()->Button10Click();
        // Construct pressed from code during the run changes nothing.
        f.page()->Timer4Timer();
        // The handler is called directly because the button is disabled and a click would not
        // reach it. A cursor still at 1 shows that the run was not started over.
        f.page()->Button9Click();
        QCOMPARE(f.page()->cursor(), std::size_t(1));
        QCOMPARE(f.points(1), std::size_t(1));

        // Starts at 1 because one step was already made above; ten more complete the eleven rows.
        for (int t = 1; t < 11; ++t)
            f.page()->Timer4Timer();
        verifyIdle(f);
        QVERIFY(f.form->action("UndoAction")->isEnabled());
    }

    // The run draws from the page's own arrays and cursor: shared fields
    // changed behind its back change nothing drawn.  (A new table ends the
    // run: see RunControlTest.)
    void runKeepsItsOwnArrays()
    {
        QVERIFY(f.open("five_eleven.ksdb"));
        f.smoothing(FiveFixture::No);
        f.choose({1, 2, 3, 4, 5});
        f.construct();
        // The expected curves are collected before the shared state is changed, so the changes
        // cannot reach them.
        std::vector<std::vector<double>> expected;
        for (int k = 1; k <= 5; ++k)
            expected.push_back(normalised(f.column(k - 1)));
        for (int t = 0; t < 3; ++t)
            f.page()->Timer4Timer();

        // Done in the middle of the run, after 3 of 11 rows. A run that read these fields would
        // find channel 1 empty, channel 3 too short and a length of 2 already behind it, and would
        // stop early or draw other values.
        MainState &st = f.form->state();
        st.Channel1.clear();
        st.Channel3.assign(2, 9.0);
        st.CurIndex = 0;
        st.PointCount = 2;
        st.Spline.SplineCount = 0;
        for (int t = 3; t < 11; ++t) {
            QVERIFY(f.page()->runActive());
            f.page()->Timer4Timer();
        }
        QVERIFY(!f.page()->runActive());
        for (int k = 1; k <= 5; ++k)
            QVERIFY2(sameValues(f.drawn(k), expected[std::size_t(k - 1)]), qPrintable(QString::number(k)));
    }

    void noConstructionDuringAnotherPagesRun()
    {
        QVERIFY(f.open("five_eleven.ksdb"));
        f.choose({1, 2, 3, 4, 5});
        // The run is claimed for the Schedule page by hand, without drawing anything there;
        // ownership alone must keep this page from starting.
        f.form->runControl().begin(RunControl::Page::Schedule);
        f.page()->Button9Click();
        QVERIFY(!f.page()->runActive());
        QVERIFY(!f.page()->Timer4->isActive());
        QCOMPARE(f.form->runControl().owner(), RunControl::Page::Schedule);
        // An empty name label shows that the construction was refused before it filled anything
        // in, not begun and then taken back.
        QVERIFY(f.ui()->Label6->text().isEmpty());
        // Given back under the same page that claimed it; after that the construct buttons must be
        // usable again.
        f.form->runControl().end(RunControl::Page::Schedule);
        for (QPushButton *b : f.constructButtons())
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    }

    void sixSchedulesKeepConsGraphDisabled()
    {
        QVERIFY(f.open("five_eleven.ksdb"));
        // With six schedules present the Schedule page's button must stay disabled when a run
        // ends. It is the exception to the rule in verifyIdle; the other three construct buttons
        // do come back.
        f.form->state().SeriesNo = 6;
        f.choose({1});
        f.construct();
        // Ends the run before its first step, so the release of the controls is tested without a
        // run to the last row.
        f.page()->Button11Click();
        QVERIFY(!f.form->schedulePage()->consGraphButton()->isEnabled());
        QVERIFY(f.page()->constructButton()->isEnabled());
        QVERIFY(f.form->phasePage()->constructButton()->isEnabled());
        QVERIFY(f.form->pseudoPhasePage()->constructButton()->isEnabled());
    }

    void leavesProjectAndHistoryAlone()
    {
        QVERIFY(f.open("five_eleven.ksdb"));
        // Four made-up entries, so that an added, removed or reordered one would be noticed at the
        // end.
        f.form->state().History = {"1", "2", "3", "4"};
        const bool saveBefore = f.form->action("SaveProjectAction")->isEnabled();
        f.choose({1, 2});
        f.construct();
        for (int t = 0; t < 11; ++t)
            f.page()->Timer4Timer();
        QVERIFY(!f.page()->runActive());
        QCOMPARE(f.form->action("SaveProjectAction")->isEnabled(), saveBefore);
        // Makes the comparison above it meaningful: the action was disabled beforehand, so a
        // construction that marked the project as changed would have enabled it.
        QVERIFY(!saveBefore);
        QCOMPARE(f.form->state().History, (std::vector<std::string>{"1", "2", "3", "4"}));
    }
};

VELMORA_TEST(FiveConstructTest)
#include "test_five_construct.moc"
