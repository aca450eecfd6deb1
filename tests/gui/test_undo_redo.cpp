// Undo and Redo of Schedule constructions: down to an empty chart and back,
// the remembered settings, after an animated run, in a saved project, when
// they are not available, during runs and with six series drawn.
#include "common/test_registry.h"
#include "gui/test_project_fixture.h"

#include "kvt/kvt.h"
#include "numeric/cm.h"
#include "numeric/lsm.h"

#include <QTemporaryDir>

using namespace velmora;
using namespace velmora::test;

namespace {

// Drops the x coordinates, so a drawn series can be compared with a curve computed straight from
// the table, which has only heights.
std::vector<double> ysOf(const std::vector<QPointF> &points)
{
    std::vector<double> ys;
    for (const QPointF &p : points)
        ys.push_back(p.y());
    return ys;
}

// The normalised least-squares curve of a table column.
std::vector<double> lsmCurve(const TableStore &table, int column, int degree)
{
    // The expected curve comes straight from mnk and kvt::Normir and never passes through the page
    // or the chart. Each value is scaled with the fit's own LsmMax.
    const LsmResult r = mnk(CM(table.column(std::size_t(column))).Values, degree);
    std::vector<double> ys;
    for (std::size_t i = 0; i < r.LsmValues.size(); ++i)
        ys.push_back(kvt::Normir(r.LsmValues, i, r.LsmMax));
    return ys;
}

} // namespace

// Each test builds its own ProjectFixture, constructs series through the Schedule page and then
// checks the chart, the workspace state and the enabled actions together. The undo and redo
// helpers trigger the window's actions, and a disabled QAction ignores trigger(). Tests that must
// prove the handlers refuse by themselves therefore also call UndoActionExecute or
// RedoActionExecute directly.
class UndoRedoTest : public QObject {
    Q_OBJECT

    static void undo(ProjectFixture &f) { f.action("UndoAction")->trigger(); }
    static void redo(ProjectFixture &f) { f.action("RedoAction")->trigger(); }

private slots:
    // Three constructions are undone one by one. A single Redo then brings back only the newest of
    // them, because one construction is remembered, not a stack.
    void undoToAnEmptyChartAndRedo()
    {
        ProjectFixture f;
        QVERIFY(f.open());
        f.constructSchedule(1, 'L');
        f.constructSchedule(2, 'N');
        f.constructSchedule(3, 'S', 7, true);
        // Taken before any Undo, since the Redo below must reproduce exactly these points in
        // series 0 instead of series 2.
        const std::vector<QPointF> third = f.chart1()->seriesData(2);
        const QString thirdTitle = f.chart1()->seriesTitle(2);
        QCOMPARE(thirdTitle, QStringLiteral("d(Pitch-S)"));
        const QString info = f.schedule().Label4->text();

        // After each Undo, left is both the number of series remaining and the index of the slot
        // just emptied. On the first pass it is 2: series 0 and 1 stay, and slot 2 has no points
        // and a blank title.
        for (int left = 2; left >= 0; --left) {
            undo(f);
            QCOMPARE(f.state().SeriesNo, left);
            QCOMPARE(f.chart1()->pointCount(left), std::size_t(0));
            QCOMPARE(f.chart1()->seriesTitle(left), QStringLiteral(" "));
            // History holds four entries per series, so it shrinks from 12 to 8, 4 and 0.
            QCOMPARE(f.state().History.size(), std::size_t(4 * left));
            QCOMPARE(f.action("UndoAction")->isEnabled(), left > 0);
            QCOMPARE(f.action("ClearAction")->isEnabled(), left > 0);
            QVERIFY(f.action("RedoAction")->isEnabled());
            QVERIFY(f.schedule().consGraph->isEnabled());
        }
        QCOMPARE(f.picture().schedulePoints(), std::size_t(0));
        QCOMPARE(f.schedule().Label4->text(), info); // the information labels keep their text
        undo(f);                                     // disabled: nothing happens
        QCOMPARE(f.state().SeriesNo, 0);

        // Redo draws the last construction's settings into the first series.
        f.chooseSchedule(0, 'L', 3, false, true); // whatever the controls show now
        redo(f);
        QCOMPARE(f.state().SeriesNo, 1);
        QVERIFY(f.chart1()->seriesData(0) == third);
        QCOMPARE(f.chart1()->seriesTitle(0), thirdTitle);
        // The four entries are column, method, derivative flag and degree. Column 3, 'S',
        // derivative on and degree 7 give 3, 3, 1, 7, not the column 0, 'L' and degree 3 chosen
        // just before.
        QCOMPARE(toQStrings(f.state().History), (QStringList{"3", "3", "1", "7"}));
        QVERIFY(!f.schedule().CheckBox1->isChecked());
        QVERIFY(!f.form->schedulePage()->runActive());
        // Three constructions were undone, yet one Redo uses up what there was to repeat.
        QVERIFY(!f.action("RedoAction")->isEnabled());
        QVERIFY(f.action("UndoAction")->isEnabled());
        QVERIFY(f.action("ClearAction")->isEnabled());
        QVERIFY(f.action("SaveProjectAction")->isEnabled());
    }

    // Redo smooths with the degree of the construction it repeats, and the
    // label shows it again.
    void redoKeepsTheDegree()
    {
        ProjectFixture f;
        QVERIFY(f.open());
        f.constructSchedule(1, 'L', 7);
        const std::vector<double> seven = ysOf(f.chart1()->seriesData(0));
        QCOMPARE(seven, lsmCurve(f.state().Table, 1, 7));
        // Guards the test itself: if degrees 5 and 7 gave the same curve, the comparison after
        // Redo could not tell which degree was used.
        QVERIFY(seven != lsmCurve(f.state().Table, 1, 5));
        // Moves the control from 7 to 5 after the construction, so Redo has to restore the 7 and
        // cannot just read what is shown.
        f.schedule().UpDown2->stepBy(-2);
        QCOMPARE(f.schedule().Label11->text(), QStringLiteral("5"));
        undo(f);
        redo(f);
        QCOMPARE(f.schedule().UpDown2->position(), 7);
        QCOMPARE(f.schedule().Label11->text(), QStringLiteral("7"));
        QCOMPARE(ysOf(f.chart1()->seriesData(0)), seven);
        QCOMPARE(f.chart1()->seriesTitle(0), QStringLiteral("Alt-L7"));
        QCOMPARE(toQStrings(f.state().History), (QStringList{"1", "2", "0", "7"}));
    }

    // After an animated construction has run to its end, Redo draws it a
    // second time, at once, as the next series.
    void redoAfterAnAnimatedRun()
    {
        ProjectFixture f;
        QVERIFY(f.open());
        f.constructSchedule(3, 'N');
        f.constructSchedule(2, 'L', 6, true, true);
        SchedulePage *page = f.form->schedulePage();
        QVERIFY(page->runActive());
        QVERIFY(!f.action("RedoAction")->isEnabled());
        int ticks = 0;
        // The ticks are called by hand, so the test does not wait for the timer. The limit of 100
        // keeps a run that never ends from hanging the test, and the exact count is checked
        // afterwards.
        while (page->runActive() && ticks < 100) {
            page->Timer1Timer();
            ++ticks;
        }
        QCOMPARE(ticks, 21);
        QCOMPARE(f.state().SeriesNo, 2);
        QVERIFY(f.action("RedoAction")->isEnabled());

        redo(f);
        QVERIFY(!page->runActive());
        QVERIFY(!page->Timer1->isActive());
        QCOMPARE(f.state().SeriesNo, 3);
        // No Undo came first, so this is a second copy: series 2 must match series 1 point for
        // point, although one was animated and the other drawn at once.
        QVERIFY(f.chart1()->seriesData(2) == f.chart1()->seriesData(1));
        QCOMPARE(f.chart1()->seriesTitle(2), QStringLiteral("d(Speed-L6)"));
        QCOMPARE(f.state().History.size(), std::size_t(12));
    }

    // A project saved after Undo holds only the series left on the chart.
    void saveAfterUndoOmitsTheUndone()
    {
        QTemporaryDir dir;
        ProjectFixture f;
        QVERIFY(f.open());
        f.constructSchedule(1, 'L', 4);
        f.constructSchedule(2, 'S', 7, true);
        f.constructSchedule(3, 'N');
        undo(f);
        const ChartsPicture shown = f.picture();
        const QString path = dir.filePath("undone.ksp");
        f.saveAs(path);
        // Skips the first two lines and reads nine: four for each remaining series, then -1
        // directly after them. The undone third construction would have stood where the -1 is.
        QCOMPARE(fileLines(path).mid(2, 9), (QStringList{"1", "2", "0", "4", "2", "3", "1", "7", "-1"}));

        // A second fixture loads the file, so the picture compared can only come from what was
        // saved.
        ProjectFixture g;
        g.create();
        g.openProject(path);
        QVERIFY(g.dialogs->log->errors.isEmpty());
        QCOMPARE(g.state().SeriesNo, 2);
        QVERIFY(g.picture() == shown);
    }

    void redoUnavailable_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::newRow("after Clear") << true;
        QTest::newRow("after opening a project") << false;
    }
    void redoUnavailable()
    {
        QFETCH(bool, clear);
        QTemporaryDir dir;
        const QString path = dir.filePath("one.ksp");
        ProjectFixture f;
        QVERIFY(f.open());
        f.constructSchedule(0, 'N');
        f.saveAs(path);
        // The file already holds one series. Two more and an Undo leave two on the chart with Redo
        // available, so Clear (0 series) and opening the project (1 series) end in different
        // counts.
        f.constructSchedule(1, 'L');
        f.constructSchedule(2, 'S');
        undo(f);
        QVERIFY(f.action("RedoAction")->isEnabled());
        if (clear)
            f.action("ClearAction")->trigger();
        else
            f.openProject(path);
        QVERIFY(!f.action("RedoAction")->isEnabled());
        const int series = f.state().SeriesNo;
        QCOMPARE(series, clear ? 0 : 1);
        redo(f);
        // The disabled action swallows the trigger above, so the handler is called directly to
        // show that it also draws nothing.
        f.form->RedoActionExecute();
        QCOMPARE(f.state().SeriesNo, series);
        // The index equal to the series count is the next free slot, where a Redo would have
        // drawn.
        QCOMPARE(f.chart1()->pointCount(series), std::size_t(0));
    }

    // While a run is going or paused, Undo and Redo are unavailable and do
    // nothing; the run's end gives them back.
    void disabledDuringARun_data()
    {
        QTest::addColumn<bool>("schedule");
        QTest::addColumn<bool>("paused");
        QTest::newRow("schedule running") << true << false;
        QTest::newRow("schedule paused") << true << true;
        QTest::newRow("phase running") << false << false;
        QTest::newRow("phase paused") << false << true;
    }
    void disabledDuringARun()
    {
        QFETCH(bool, schedule);
        QFETCH(bool, paused);
        ProjectFixture f;
        QVERIFY(f.open());
        f.constructSchedule(1, 'L');
        f.constructSchedule(2, 'N');
        // Leaves one series with both actions available, so their being disabled below can only
        // come from the run.
        undo(f);
        QVERIFY(f.action("UndoAction")->isEnabled());
        QVERIFY(f.action("RedoAction")->isEnabled());

        if (schedule) {
            f.constructSchedule(3, 'L', 7, false, true);
            f.form->schedulePage()->Timer1Timer();
            if (paused)
                f.form->schedulePage()->SSActionExecute();
        } else {
            f.constructPhase(1, 'S', 7, true);
            f.form->phasePage()->Timer2Timer();
            if (paused)
                f.form->phasePage()->Button3Click();
        }
        QVERIFY(f.form->runInProgress());
        QVERIFY(!f.action("UndoAction")->isEnabled());
        QVERIFY(!f.action("RedoAction")->isEnabled());
        const ChartsPicture during = f.picture();
        const std::vector<std::string> history = f.state().History;
        undo(f);
        redo(f);
        f.form->UndoActionExecute();
        f.form->RedoActionExecute();
        // The curve being drawn by a Schedule run is not counted yet, so the number stays at 1.
        QCOMPARE(f.state().SeriesNo, 1);
        QVERIFY(f.picture() == during);
        QCOMPARE(f.state().History, history);
        QVERIFY(!f.action("UndoAction")->isEnabled());
        QVERIFY(!f.action("RedoAction")->isEnabled());

        if (schedule)
            f.form->schedulePage()->AbortActionExecute();
        else
            f.form->phasePage()->Button4Click();
        QVERIFY(!f.form->runInProgress());
        QVERIFY(f.action("UndoAction")->isEnabled());
        QVERIFY(f.action("RedoAction")->isEnabled());
        // Redo repeats the newest construction: the aborted one, or the undone.
        redo(f);
        QCOMPARE(f.state().SeriesNo, 2);
        // An aborted Schedule run replaces what Redo repeats, hence column 1 with 'L' and degree
        // 7. A Phase run does not touch it, so the undone 'N' of column 2 returns as "Speed".
        QCOMPARE(f.chart1()->seriesTitle(1), schedule ? QStringLiteral("Pitch-L7") : QStringLiteral("Speed"));
    }

    // Six series drawn: Redo is unavailable and draws no seventh, however
    // the sixth was drawn; Undo brings both back.
    void noSeventhSeries_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("sixth drawn at once") << false;
        QTest::newRow("sixth animated") << true;
    }
    void noSeventhSeries()
    {
        QFETCH(bool, animated);
        ProjectFixture f;
        QVERIFY(f.open());
        // Columns 0, 1, 2, 3, 0 make five series. Undo leaves four, and the next two constructions
        // bring the count to six.
        for (int k = 0; k < 5; ++k)
            f.constructSchedule(k % 4, 'N');
        undo(f);
        f.constructSchedule(1, 'L');
        QVERIFY(f.action("RedoAction")->isEnabled()); // a construction after Undo leaves Redo
        f.constructSchedule(2, 'S', 7, false, animated);
        if (animated) {
            SchedulePage *page = f.form->schedulePage();
            for (int t = 0; t < 100 && page->runActive(); ++t)
                page->Timer1Timer();
        }
        QCOMPARE(f.state().SeriesNo, 6);
        QVERIFY(!f.schedule().consGraph->isEnabled());
        QVERIFY(!f.action("RedoAction")->isEnabled());
        const ChartsPicture six = f.picture();
        redo(f);
        f.form->RedoActionExecute();
        QCOMPARE(f.state().SeriesNo, 6);
        QVERIFY(f.picture() == six);
        // Six series of four entries; a refused Redo must not append to History either.
        QCOMPARE(f.state().History.size(), std::size_t(24));

        undo(f);
        QCOMPARE(f.state().SeriesNo, 5);
        QVERIFY(f.schedule().consGraph->isEnabled());
        QVERIFY(f.action("RedoAction")->isEnabled());
        redo(f);
        QCOMPARE(f.state().SeriesNo, 6);
        const ChartsPicture redone = f.picture();
        QCOMPARE(redone.scheduleTitles, six.scheduleTitles);
        // Only the first five series are compared point by point. The sixth may differ after an
        // animated run, so its title and size are checked instead.
        for (std::size_t k = 0; k < 5; ++k)
            QVERIFY(redone.schedule[k] == six.schedule[k]);
        // at once every spline sample is drawn; an animated run leaves out
        // the one on each sample
        QCOMPARE(redone.schedule[5].size(), std::size_t(1000));
        // The animated spline is 20 points shorter than the 1000 drawn at once, so Redo of an
        // animated sixth series does not give an identical picture.
        QCOMPARE(six.schedule[5].size(), std::size_t(animated ? 980 : 1000));
        QVERIFY(!f.action("RedoAction")->isEnabled());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included here, after its
// definition.
VELMORA_TEST(UndoRedoTest)
#include "test_undo_redo.moc"
