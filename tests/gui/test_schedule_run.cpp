// Animated Schedule runs: the ticks, the end of a run, Stop/Start, Abort,
// Clear, the speed slider, one run at a time and the slider's promise.
#include "common/test_registry.h"
#include "gui/test_schedule_fixture.h"
#include "main/phase_page.h"
#include "numeric/lsm.h"
#include "numeric/spline.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace velmora;
using velmora::test::Smooth;

// Tests animated Schedule runs, mostly by calling the page's tick methods by hand so that each
// step can be checked without waiting. f.construct with its last argument true starts a run;
// Timer1Timer then takes one step, while animationTick takes as many as the animation clock says
// are due. The history record is written at the start but the series is counted only at the end,
// so Abort has to take the record back. verifyRunControls holds the checks shared by the running
// and the idle state.
class ScheduleRunTest : public QObject {
    Q_OBJECT

    test::ScheduleFixture f;

    // The controls a run takes, all disabled while it goes or is paused.
    void verifyRunControls(bool running)
    {
        QCOMPARE(f.page->runActive(), running);
        QCOMPARE(f.form->runInProgress(), running);
        // With six series drawn the button stays off even when no run is going.
        QCOMPARE(f.ui->consGraph->isEnabled(), !running && f.state().SeriesNo < 6);
        QCOMPARE(f.form->phasePage()->constructButton()->isEnabled(), !running);
        QCOMPARE(f.ui->CheckBox1->isEnabled(), !running);
        QCOMPARE(f.ui->RadioButton1->isEnabled(), !running);
        QCOMPARE(f.ui->RadioButton2->isEnabled(), !running);
        QCOMPARE(f.ui->RadioButton3->isEnabled(), !running);
        QCOMPARE(f.action("SSAction")->isEnabled(), running);
        QCOMPARE(f.action("AbortAction")->isEnabled(), running);
        // Checked only during a run; afterwards these depend on the smoothing and on what there is
        // to clear, undo or redo, so the tests look at them one by one.
        if (running) {
            QVERIFY(!f.ui->UpDown2->isEnabled());
            QVERIFY(!f.ui->CheckBox5->isEnabled());
            QVERIFY(!f.action("ClearAction")->isEnabled());
            QVERIFY(!f.action("UndoAction")->isEnabled());
            QVERIFY(!f.action("RedoAction")->isEnabled());
        }
    }

private slots:
    void init() { QVERIFY(f.create()); }
    void cleanup() { f.reset(); }

    void lsmRunDrawsOnePointPerTick()
    {
        f.construct(0, Smooth::Lsm, false, true);
        // The run has started; the record and Save come at once.
        QCOMPARE(f.state().SeriesNo, 0);
        // Four entries are one construction's record, already there while the series is not yet
        // counted.
        QCOMPARE(f.state().History.size(), std::size_t(4));
        QVERIFY(f.action("SaveProjectAction")->isEnabled());
        QVERIFY(f.page->Timer1->isActive());
        QCOMPARE(f.page->Timer1->interval(), 50);
        QCOMPARE(f.chart()->seriesTitle(0), QStringLiteral("X1-L7"));
        QCOMPARE(f.ui->ProgressBar1->maximum(), 101);
        verifyRunControls(true);

        // One tick short of the 101 points, so that the ending can be seen on its own below.
        for (int t = 0; t < 100; ++t) {
            f.page->Timer1Timer();
            QCOMPARE(int(f.chart()->pointCount(0)), t + 1);
            // The label gives the time of the point just drawn, index t, at 0.5 s a row: for t =
            // 21 that is 10.5 s, shown as 10.
            QCOMPARE(f.ui->Label5->text(), QStringLiteral("T= %1 s.").arg(t / 2));
            QCOMPARE(f.ui->ProgressBar1->value(), t + 1);
            // CurIndex is the next point to draw, one past the last one drawn.
            QCOMPARE(f.state().CurIndex, std::size_t(t + 1));
        }
        QVERIFY(f.page->runActive());
        QCOMPARE(f.state().SeriesNo, 0);
        f.page->Timer1Timer(); // the 101st: the last point and the end
        QCOMPARE(f.ui->Label5->text(), QStringLiteral("T= 50 s."));

        QCOMPARE(f.state().SeriesNo, 1);
        QCOMPARE(f.ui->ProgressBar1->value(), 0);
        QVERIFY(!f.page->Timer1->isActive());
        verifyRunControls(false);
        // Series are still free here, so Redo is on; the test of the sixth construction shows it
        // off once they are full.
        QVERIFY(f.action("RedoAction")->isEnabled());
        QVERIFY(f.action("UndoAction")->isEnabled());
        QVERIFY(f.action("ClearAction")->isEnabled());
        QVERIFY(f.ui->UpDown2->isEnabled());
        QVERIFY(f.ui->CheckBox5->isEnabled());

        // The animated curve is the one drawn at once.
        const LsmResult r = mnk(f.columnValues(0), 7);
        const std::vector<QPointF> data = f.chart()->seriesData(0);
        QCOMPARE(data.size(), std::size_t(101));
        for (std::size_t i = 0; i < data.size(); ++i) {
            // 101 points span 100 intervals, so the last one lies at exactly 1.
            QCOMPARE(data[i].x(), double(i) / 100);
            QCOMPARE(data[i].y(), r.LsmValues[i] / r.LsmMax);
        }
        // A stray tick after the end draws nothing.
        f.page->Timer1Timer();
        QCOMPARE(f.chart()->pointCount(0), std::size_t(101));
        // Nor may the stray tick begin drawing into the next series.
        QCOMPARE(f.chart()->pointCount(1), std::size_t(0));
    }

    void splineRunDrawsFortyNinePointsPerTick()
    {
        f.construct(0, Smooth::Spline, true, true);
        // 100 intervals between 101 values, with 50 samples each.
        QCOMPARE(f.state().PointCount, std::size_t(5000));
        const SplineResult r = spline(f.columnValues(0));
        int maxProgress = 0;
        int ticks = 0;
        // The bound keeps a run that fails to end from hanging the test.
        while (f.page->runActive() && ticks < 1000) {
            // Until the first tick the label shows the whole duration; after that it gives the
            // time of the row just drawn, so 22 ticks stand at row 21, which is 10 s.
            QCOMPARE(f.ui->Label5->text(),
                     ticks == 0 ? QStringLiteral("T= 50 s.") : QStringLiteral("T= %1 s.").arg((ticks - 1) / 2));
            f.page->Timer1Timer();
            ++ticks;
            // The last tick ends the run and resets the progress bar, so the count and the
            // progress are read only while it is still going.
            if (f.page->runActive()) {
                QCOMPARE(int(f.chart()->pointCount(0)), 49 * ticks);
                maxProgress = f.ui->ProgressBar1->value();
            }
        }
        QCOMPARE(ticks, 100);
        QCOMPARE(maxProgress, 99); // and the last tick makes it 100 of 101 before the reset
        QCOMPARE(f.ui->ProgressBar1->maximum(), 101);
        QCOMPARE(f.ui->ProgressBar1->value(), 0);
        QCOMPARE(f.state().SeriesNo, 1);
        QCOMPARE(f.state().PointCount, std::size_t(5000)); // left as the run set it

        const std::vector<QPointF> data = f.chart()->seriesData(0);
        // 100 ticks of 49 points; drawing at once gives 5000.
        QCOMPARE(data.size(), std::size_t(4900));
        for (std::size_t p = 0; p < data.size(); ++p) {
            // Maps a drawn point back to its sample: p = 48 is sample 48, but p = 49 is already
            // sample 50, the first of the next interval.
            const std::size_t k = (p / 49) * 50 + p % 49; // the 50th of each interval is left out
            QCOMPARE(data[p].x(), double(k) / 5000);
            QCOMPARE(data[p].y(), r.SplineDerivs[k] / r.SplineDerivMax);
        }
    }

    void progressReachesOneShortOfFullInASplineRun()
    {
        f.construct(0, Smooth::Spline, false, true);
        // The bar is back at 0 when runToEnd returns, so its highest value can only be seen in the
        // recorded signals.
        QSignalSpy progress(f.ui->ProgressBar1, &QProgressBar::valueChanged);
        f.runToEnd();
        QVERIFY(progress.count() >= 2);
        // The maximum is 101, the number of values, but a spline run has one tick per interval and
        // so stops at 100.
        QCOMPARE(progress.at(progress.count() - 2).at(0).toInt(), 100);
        QCOMPARE(progress.last().at(0).toInt(), 0);
    }

    void pauseAndResume_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("paused");
        // The action's caption itself is what changes between the two states, so each language
        // needs its own pair.
        QTest::newRow("English") << "Stop"
                                 << "Start";
        QTest::newRow("Russian") << "Пауза"
                                 << "Возобн.";
    }
    void pauseAndResume()
    {
        QFETCH(QString, running);
        QFETCH(QString, paused);
        QAction *ss = f.action("SSAction");
        ss->setText(running);
        f.construct(0, Smooth::No, false, true);
        for (int t = 0; t < 10; ++t)
            f.page->Timer1Timer();

        // Paused through the page's button and resumed through the action, so both ways in are
        // covered.
        QTest::mouseClick(f.ui->BStartStop, Qt::LeftButton);
        QCOMPARE(ss->text(), paused);
        QCOMPARE(f.ui->BStartStop->text(), paused);
        QVERIFY(!f.page->Timer1->isActive());
        QVERIFY(f.page->animationClock().isPaused());
        verifyRunControls(true); // paused is still a run
        QCOMPARE(f.chart()->pointCount(0), std::size_t(10));

        ss->trigger();
        QCOMPARE(ss->text(), running);
        QVERIFY(f.page->Timer1->isActive());
        QVERIFY(f.page->animationClock().isRunning());
        f.page->Timer1Timer();
        QCOMPARE(f.chart()->pointCount(0), std::size_t(11)); // continues where it paused
        // The eleventh point has index 10, and 10/100 is 0.1.
        QCOMPARE(f.chart()->pointAt(0, 10).x(), 0.1);

        // Another caption is left alone, the pause works all the same.
        ss->setText(QStringLiteral("Halt"));
        f.page->SSActionExecute();
        QCOMPARE(ss->text(), QStringLiteral("Halt"));
        // Pausing goes by the state of the run and not by the caption, so an unfamiliar text does
        // not get in its way.
        QVERIFY(!f.page->Timer1->isActive());
    }

    void pauseThenAbort_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("paused");
        QTest::newRow("English") << "Stop"
                                 << "Start";
        QTest::newRow("Russian") << "Пауза"
                                 << "Возобн.";
    }
    void pauseThenAbort()
    {
        QFETCH(QString, running);
        QFETCH(QString, paused);
        // A finished series comes first, so that Abort has a curve and a record it must leave
        // alone.
        f.construct(5, Smooth::No);
        const auto historyBefore = f.state().History;
        f.action("SSAction")->setText(running);
        f.construct(0, Smooth::Lsm, true, true);
        // Two records of four entries: the run's own is already in the history, and Abort has to
        // remove just that one.
        QCOMPARE(f.state().History.size(), std::size_t(8));
        for (int t = 0; t < 20; ++t)
            f.page->Timer1Timer();
        f.action("SSAction")->trigger();
        QCOMPARE(f.action("SSAction")->text(), paused);

        QTest::mouseClick(f.ui->Button1, Qt::LeftButton);
        // Abort during a pause must also put the running caption back, or the next run would begin
        // with the button reading as paused.
        QCOMPARE(f.action("SSAction")->text(), running);
        QCOMPARE(f.chart()->pointCount(1), std::size_t(0));
        QCOMPARE(f.chart()->seriesTitle(1), QStringLiteral(" "));
        QCOMPARE(f.chart()->pointCount(0), std::size_t(101)); // the finished one stays
        QCOMPARE(f.state().SeriesNo, 1);
        QCOMPARE(f.state().History, historyBefore);
        // The labels described the aborted construction, so they are emptied even though an older
        // series is still on the chart.
        QVERIFY(f.ui->Label4->text().isEmpty());
        QVERIFY(f.ui->Label5->text().isEmpty());
        QVERIFY(!f.page->Timer1->isActive());
        QCOMPARE(f.ui->ProgressBar1->value(), 0);
        verifyRunControls(false);
        QVERIFY(f.action("UndoAction")->isEnabled());
        QVERIFY(f.action("RedoAction")->isEnabled());
        QVERIFY(f.action("ClearAction")->isEnabled());

        // The next run starts afresh into the same series.
        f.construct(1, Smooth::No, false, true);
        // Column 1 has 100 values and each tick draws one, so the full count shows that nothing of
        // the aborted run's 20 ticks was carried over.
        QCOMPARE(f.runToEnd(), 100);
        QCOMPARE(f.chart()->pointCount(1), std::size_t(100));
        QCOMPARE(f.state().SeriesNo, 2);
    }

    void abortOfTheFirstConstructionAfterClear()
    {
        f.construct(0, Smooth::Lsm);
        f.action("ClearAction")->trigger();
        f.construct(0, Smooth::Spline, false, true);
        // One tick, so that there are points for Abort to remove.
        f.page->Timer1Timer();
        f.action("AbortAction")->trigger();
        // Clear had already removed the only finished construction, so after the abort nothing is
        // left to clear or to undo.
        QVERIFY(!f.action("ClearAction")->isEnabled());
        QVERIFY(!f.action("UndoAction")->isEnabled());
        QVERIFY(f.action("RedoAction")->isEnabled());
        QVERIFY(f.state().History.empty());
        QCOMPARE(f.state().SeriesNo, 0);
        QCOMPARE(f.chart()->pointCount(0), std::size_t(0));
        verifyRunControls(false);
    }

    void abortOfADemonstrationRunKeepsTheHistory()
    {
        f.construct(0, Smooth::No);
        // Switched off only after the first construction, whose record therefore stands in the
        // history.
        f.state().DataLoaded = false;
        f.construct(1, Smooth::No, false, true);
        QCOMPARE(f.state().History.size(), std::size_t(4));
        f.page->AbortActionExecute();
        // The run wrote no record, so Abort must not cut four entries off the end; they would be
        // the first construction's.
        QCOMPARE(f.state().History.size(), std::size_t(4));
        QCOMPARE(f.state().SeriesNo, 1);
    }

    void clearAfterThreeConstructions()
    {
        f.construct(0, Smooth::Lsm);
        f.construct(1, Smooth::Spline);
        // The last of the three is animated, so Clear is also tried after a run that came to its
        // own end.
        f.construct(5, Smooth::No, false, true);
        f.runToEnd();
        QCOMPARE(f.state().SeriesNo, 3);
        QVERIFY(f.action("RedoAction")->isEnabled());
        QVERIFY(f.action("SaveProjectAction")->isEnabled());

        QTest::mouseClick(f.ui->BClear, Qt::LeftButton);
        QCOMPARE(f.state().SeriesNo, 0);
        for (int k = 0; k < 6; ++k) {
            QCOMPARE(f.chart()->pointCount(k), std::size_t(0));
            // The three series that were never filled are checked together with the three that
            // were.
            QCOMPARE(f.chart()->seriesTitle(k), QStringLiteral(" "));
        }
        QVERIFY(f.state().History.empty());
        QVERIFY(f.ui->Label4->text().isEmpty());
        QVERIFY(f.ui->Label5->text().isEmpty());
        QVERIFY(!f.action("SaveProjectAction")->isEnabled());
        QVERIFY(!f.action("UndoAction")->isEnabled());
        QVERIFY(!f.action("RedoAction")->isEnabled());
        QVERIFY(!f.action("ClearAction")->isEnabled());
        QVERIFY(f.ui->consGraph->isEnabled());
        // The first series is filled again.
        f.construct(1, Smooth::No);
        QCOMPARE(f.chart()->pointCount(0), std::size_t(100));
    }

    void clearWaitsForTheRun()
    {
        f.construct(0, Smooth::No);
        f.construct(1, Smooth::No, false, true);
        f.page->ClearActionExecute(); // disabled during the run: it does nothing
        QCOMPARE(f.state().SeriesNo, 1);
        QCOMPARE(f.chart()->pointCount(0), std::size_t(101));
        // The second record belongs to the run still going, whose series is not counted yet.
        QCOMPARE(f.state().History.size(), std::size_t(8));
        // The run goes on untouched to its last point.
        QCOMPARE(f.runToEnd(), 100);
        QCOMPARE(f.state().SeriesNo, 2);
    }

    void sixthConstructionAnimatedToItsEnd()
    {
        for (int k = 0; k < 5; ++k)
            f.construct(k % 2 ? 1 : 0, Smooth::No);
        // Switched on by hand so that the sixth construction has something to take away.
        f.action("RedoAction")->setEnabled(true); // as after an undo
        f.construct(5, Smooth::Lsm, false, true);
        verifyRunControls(true);
        QCOMPARE(f.runToEnd(), 101);
        QCOMPARE(f.state().SeriesNo, 6);
        QVERIFY(!f.ui->consGraph->isEnabled());
        QVERIFY(!f.action("RedoAction")->isEnabled());
        QVERIFY(f.action("UndoAction")->isEnabled());
        // The limit of six holds for the Schedule page; the phase page gets its button back.
        QVERIFY(f.form->phasePage()->constructButton()->isEnabled());
        QCOMPARE(f.chart()->pointCount(5), std::size_t(101));
    }

    void singleValueRun_data()
    {
        // A run can be advanced by Timer1Timer or by animationTick, and a single point has to end
        // it either way.
        QTest::addColumn<bool>("viaTimer");
        QTest::newRow("tick") << false;
        QTest::newRow("timer slot") << true;
    }
    void singleValueRun()
    {
        QFETCH(bool, viaTimer);
        f.construct(2, Smooth::No, false, true);
        if (viaTimer)
            f.page->animationTick();
        else
            f.page->Timer1Timer();
        // The first point is also the last, so one call ends the run; animationTick must draw it
        // even though hardly any time has passed.
        QVERIFY(!f.page->runActive());
        QCOMPARE(f.state().SeriesNo, 1);
        // The only value divided by its own maximum is 1, and with no interval to spread over it
        // lies at time 0.
        QCOMPARE(f.chart()->seriesData(0), (std::vector<QPointF>{QPointF(0.0, 1.0)}));
        verifyRunControls(false);
    }

    void runEndsThroughTheEventLoop()
    {
        // At 1 ms a point the 100 points need about a tenth of a second; the limit of 5000 ms
        // below leaves room for a slow machine.
        f.ui->TrackBar1->setValue(1);
        f.construct(1, Smooth::No, false, true);
        // The one test here that leaves the ticking to the real timer, whose signals are delivered
        // while this macro waits.
        QTRY_VERIFY_WITH_TIMEOUT(!f.page->runActive(), 5000);
        QCOMPARE(f.chart()->pointCount(0), std::size_t(100));
        QCOMPARE(f.state().SeriesNo, 1);
        verifyRunControls(false);
    }

    void speedSlider()
    {
        QCOMPARE(f.ui->Label12->text(), QStringLiteral("50 ms/p"));
        f.construct(0, Smooth::No, false, true);
        f.page->Timer1Timer();
        f.ui->TrackBar1->setValue(1);
        QCOMPARE(f.ui->Label12->text(), QStringLiteral("1 ms/p"));
        // The new speed reaches the running timer at once and does not wait for the next run.
        QCOMPARE(f.page->Timer1->interval(), 1);
        QCOMPARE(f.page->animationClock().msPerStep(), 1);
        f.page->Timer1Timer();
        // A tick must not put the interval from the start of the run back.
        QCOMPARE(f.page->Timer1->interval(), 1);
        f.ui->TrackBar1->setValue(100);
        QCOMPARE(f.ui->Label12->text(), QStringLiteral("100 ms/p"));
        QCOMPARE(f.page->Timer1->interval(), 100);
        QVERIFY(f.ui->TrackBar1->isEnabled()); // usable during the run
        f.action("SSAction")->trigger();
        f.ui->TrackBar1->setValue(7); // also while paused
        f.action("SSAction")->trigger();
        // The value set during the pause is the one the timer resumes with.
        QCOMPARE(f.page->Timer1->interval(), 7);
        QCOMPARE(f.ui->Label12->text(), QStringLiteral("7 ms/p"));
    }

    void sliderPromise()
    {
        // A column long enough for several seconds at 1 ms a point.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("long.txt"));
        {
            // The surrounding block closes the file, and so writes out its buffer, before
            // openDataBase reads it.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("Long\r\n");
            for (int i = 0; i < 5000; ++i)
                out.write(QByteArray::number(i % 97) + "\r\n");
        }
        QVERIFY(f.form->openDataBase(file, DataBaseKind::Txt));

        // A hand-set time that makes the number of points exact. It starts above zero so that
        // elapsed time is tested and not the reading itself, and it is installed before the
        // construction so that the run begins on it.
        qint64 now = 1000;
        f.page->animationClock().setTimeSource([&now] { return now; });
        f.ui->TrackBar1->setValue(1);
        f.construct(0, Smooth::No, false, true);
        ChartView *c = f.chart();

        now += 1000;
        f.page->animationTick();
        // 1000 ms at 1 ms a point are drawn by this single call.
        QCOMPARE(c->pointCount(0), std::size_t(1000));
        QVERIFY(c->replotPending()); // one coalesced redraw
        now += 250;
        f.page->animationTick();
        QCOMPARE(c->pointCount(0), std::size_t(1250));

        // Paused time does not count.
        f.action("SSAction")->trigger();
        now += 5000;
        f.page->animationTick();
        QCOMPARE(c->pointCount(0), std::size_t(1250));
        f.action("SSAction")->trigger();
        now += 100;
        f.page->animationTick();
        // Only the 100 ms since the resume count; with the 5000 ms of the pause the curve would
        // already be complete.
        QCOMPARE(c->pointCount(0), std::size_t(1350));

        // At 4 ms a point a second brings 250 more.
        f.ui->TrackBar1->setValue(4);
        now += 1000;
        f.page->animationTick();
        // 1000 ms / 4 ms are 250 points on top of 1350; the time before the change is not counted
        // again at the new speed.
        QCOMPARE(c->pointCount(0), std::size_t(1600));

        // The slot stops at the run's end however much time is owed.
        now += 100000;
        f.page->animationTick();
        QVERIFY(!f.page->runActive());
        // 100000 ms at 4 ms a point would be 25000 points, but only 3400 were left to draw.
        QCOMPARE(c->pointCount(0), std::size_t(5000));
        // The surplus time must not spill over into the next series.
        QCOMPARE(c->pointCount(1), std::size_t(0));
        QCOMPARE(f.state().SeriesNo, 1);
    }
};

VELMORA_TEST(ScheduleRunTest)
#include "test_schedule_run.moc"
