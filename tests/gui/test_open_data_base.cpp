// Open data base through the window's dialogs: the reader chosen by the
// filter, the selectors, the caption and the Construct buttons; a second open
// resets the previous work; a failed or cancelled open changes nothing.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"

#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace velmora;

namespace {

// Drives a main window through its Open action, with scripted answers in place of the dialogs, and
// reads the result from the state, the widgets and the grid model. Each test function starts with
// a window built by init(), and open() queues an answer before it triggers the action. Tests of an
// open that replaces earlier work call openFlightWithWork() first. Tests of an open that must
// change nothing take a Snapshot after that and hand it with a second one to compareSnapshots().
// Some tests write to the window's state directly to reach a condition without running a
// construction.
QString data(const char *name) { return QStringLiteral(VELMORA_TEST_DATA "/") + QString::fromLatin1(name); }

// Texts in index order, with an empty entry kept as an empty string, so a comparison also catches
// a missing or misplaced blank.
QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Everything an open may change, to compare before and after.
struct Snapshot {
    // Held by value: a reference into the window's state would follow the change it has to reveal.
    TableStore table;
    // TableRows and TableCols of the state, which can differ from the table's own counts: the
    // Excel file gives 13 table rows but a TableRows of 11.
    std::size_t rows = 0, cols = 0;
    QList<QStringList> selectors;
    QList<int> selected;
    std::vector<std::string> history;
    std::string project;
    bool dataLoaded = false, phaseBuilt = false, pseudoBuilt = false;
    QString caption;
    std::vector<QPointF> chart1, chart2, chart3;
    QString chart2Title;
    bool redo = false, saveAs = false;
    // In the order Schedule, phase, pseudo phase, five schedules; a failed comparison names an
    // index in this list.
    QList<bool> construct;
    // Taken from the grid's model rather than from the table, so a grid that went out of step with
    // the table is noticed too.
    int gridRows = 0, gridCols = 0;

    // A new field has to be filled here and compared in compareSnapshots(); left out of either, it
    // checks nothing.
    static Snapshot of(TForm1 &f)
    {
        Snapshot s;
        const MainState &st = f.state();
        s.table = st.Table;
        s.rows = st.TableRows;
        s.cols = st.TableCols;
        for (QComboBox *box : f.selectors()) {
            s.selectors << items(box);
            s.selected << box->currentIndex();
        }
        s.history = st.History;
        s.project = st.ProjectFileName;
        s.dataLoaded = st.DataLoaded;
        s.phaseBuilt = st.PhaseBuilt;
        s.pseudoBuilt = st.PseudoBuilt;
        s.caption = f.windowTitle();
        // Series 0 is the one openFlightWithWork() puts a point on in each of the three charts, so
        // a chart emptied by mistake differs from the snapshot.
        s.chart1 = f.schedulePage()->Chart1()->seriesData(0);
        s.chart2 = f.phasePage()->Chart2()->seriesData(0);
        s.chart3 = f.pseudoPhasePage()->Chart3()->seriesData(0);
        s.chart2Title = f.phasePage()->Chart2()->seriesTitle(0);
        s.redo = f.action("RedoAction")->isEnabled();
        s.saveAs = f.action("SaveProjectasAction")->isEnabled();
        s.construct = {f.schedulePage()->consGraphButton()->isEnabled(), f.phasePage()->constructButton()->isEnabled(),
                       f.pseudoPhasePage()->constructButton()->isEnabled(),
                       f.fiveSchedulesPage()->constructButton()->isEnabled()};
        // Looked up by object name; findChild gives null for an unknown name, so renaming the grid
        // crashes here instead of failing a check.
        auto *model = f.findChild<QTableView *>("StringGrid1")->model();
        s.gridRows = model->rowCount();
        s.gridCols = model->columnCount();
        return s;
    }
};

// A failed check returns from this function, not from the test that called it. The test is still
// marked as failed, but its next statements would run, which is why the callers make this their
// last step.
void compareSnapshots(const Snapshot &a, const Snapshot &b)
{
    QVERIFY(a.table == b.table);
    QCOMPARE(a.rows, b.rows);
    QCOMPARE(a.cols, b.cols);
    QCOMPARE(a.selectors, b.selectors);
    QCOMPARE(a.selected, b.selected);
    QCOMPARE(a.history, b.history);
    QCOMPARE(a.project, b.project);
    QCOMPARE(a.dataLoaded, b.dataLoaded);
    QCOMPARE(a.phaseBuilt, b.phaseBuilt);
    QCOMPARE(a.pseudoBuilt, b.pseudoBuilt);
    QCOMPARE(a.caption, b.caption);
    QCOMPARE(a.chart1, b.chart1);
    QCOMPARE(a.chart2, b.chart2);
    QCOMPARE(a.chart3, b.chart3);
    QCOMPARE(a.chart2Title, b.chart2Title);
    QCOMPARE(a.redo, b.redo);
    QCOMPARE(a.saveAs, b.saveAs);
    QCOMPARE(a.construct, b.construct);
    QCOMPARE(a.gridRows, b.gridRows);
    QCOMPARE(a.gridCols, b.gridCols);
}

} // namespace

// Qt Test runs the private slots as tests, apart from init(), cleanup() and the _data functions,
// which supply the rows for the slot of the same name. The private helpers above the slots are not
// run by themselves.
class OpenDataBase : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    // Tied to the window it was installed on and not deleted here; a test that replaces the window
    // must install the dialogs again before it calls open().
    test::ScriptedDialogs *dialogs = nullptr;

    // The answer must be queued first, because trigger() runs the handler before it returns. The
    // callers check the result right after the call. The filter index picks the reader: 1 for the
    // workbook, 2 for ksdb, 3 for text.
    void open(const QString &file, int filterIndex)
    {
        dialogs->answer(file, filterIndex);
        form->action("OpenAction")->trigger();
    }

    // A first table with some work on it: history, a project name, drawn
    // portraits and Schedule points, Redo available.
    void openFlightWithWork()
    {
        open(data("gui_flight.ksdb"), 2);
        // On failure this leaves the helper only, so the caller goes on without the work set up
        // below.
        QVERIFY(dialogs->log->errors.isEmpty());
        MainState &s = form->state();
        // The work is written straight into the state and charts instead of being produced by
        // runs. Each value differs from what a successful open leaves behind, so both a reset and
        // an unwanted reset can be seen.
        s.History = {"1", "2", "0", "7"};
        s.ProjectFileName = "/tmp/work.ksp";
        s.PhaseBuilt = true;
        s.PseudoBuilt = true;
        form->phasePage()->Chart2()->addPoint(0, 0.5, 0.25);
        form->phasePage()->Chart2()->setSeriesTitle(0, "X1-LSM");
        form->pseudoPhasePage()->Chart3()->addPoint(0, -0.5, 0.75);
        form->schedulePage()->Chart1()->addPoint(0, 0.0, 1.0);
        form->action("RedoAction")->setEnabled(true);
        // Choices other than 0, since an open puts the selectors back to 0. With the columns t, X1
        // and X2, index 2 here is X2.
        form->schedulePage()->ComboBox1()->setCurrentIndex(2);
        form->fiveSchedulesPage()->selector(1)->setCurrentIndex(3);
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        dialogs = test::installScriptedDialogs(*form);
    }
    // Runs after each test function and each data row, also after a failed one, so no window
    // outlives its test.
    void cleanup() { form.reset(); }

    // The column names and types must match the QFETCH calls in opens(). "rows" is the table's own
    // count and "tableRows" the state's TableRows; both count the row of column names.
    void opens_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("tableRows");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("caption");
        QTest::newRow("ksdb") << data("gui_flight.ksdb") << 2 << 3 << 6 << 6 << QStringList{"t", "X1", "X2"}
                              << "VELMORA - gui_flight.ksdb";
        QTest::newRow("txt") << data("gui_speed.txt") << 3 << 1 << 4 << 4 << QStringList{"speed"}
                             << "VELMORA - gui_speed.txt";
        // An Excel table: the sheet's 11 rows and two empty ones below.
        QTest::newRow("xlsx") << data("gui_small.xlsx") << 1 << 3 << 13 << 11 << QStringList{"time", "alt", "speed"}
                              << "VELMORA - gui_small.xlsx";
        // The filter chooses the reader, whatever the extension says: as a
        // one-column text every line of the table file is a row.
        QTest::newRow("ksdb read as txt")
            << data("gui_flight.ksdb") << 3 << 1 << 20 << 20 << QStringList{"3"} << "VELMORA - gui_flight.ksdb";
    }
    void opens()
    {
        QFETCH(QString, file);
        QFETCH(int, filterIndex);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(int, tableRows);
        QFETCH(QStringList, columns);
        QFETCH(QString, caption);
        // The spy has to exist before the open, as it counts only signals emitted after its
        // construction.
        QSignalSpy opened(form.get(), &TForm1::dataBaseOpened);
        open(file, filterIndex);
        QVERIFY2(dialogs->log->errors.isEmpty(), qPrintable(dialogs->log->errors.join('\n')));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(dialogs->log->openRequests.size(), 1);
        QCOMPARE(dialogs->log->openRequests[0].title, QStringLiteral("Open"));
        // The index the dialog was shown with, before the answer was applied; the next check reads
        // it afterwards. In the ksdb row the two are 1 and 2, while in the xlsx row both are 1 and
        // show no difference.
        QCOMPARE(dialogs->log->openRequests[0].filterIndex, 1);
        QCOMPARE(form->OpenDialog1.filterIndex, filterIndex); // the dialog keeps the choice

        const MainState &s = form->state();
        QCOMPARE(s.Table.columnCount(), std::size_t(cols));
        QCOMPARE(s.Table.rowCount(), std::size_t(rows));
        QCOMPARE(s.TableCols, std::size_t(cols));
        QCOMPARE(s.TableRows, std::size_t(tableRows));
        auto *model = form->findChild<QTableView *>("StringGrid1")->model();
        QCOMPARE(model->columnCount(), cols);
        QCOMPARE(model->rowCount(), rows);
        // Row 0 of the grid holds the column names, so gui_speed.txt with its 4 rows has "speed"
        // and three values.
        QCOMPARE(model->index(0, 0).data().toString(), columns[0]);

        const QList<QComboBox *> boxes = form->selectors();
        QStringList withEmpty = columns;
        withEmpty.prepend(QString());
        // The first four selectors need a column and list just the names; the other five start
        // with an empty entry, so index 0 means the first column in the former and no column in
        // the latter.
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(items(boxes[i]), i < 4 ? columns : withEmpty);
            QCOMPARE(boxes[i]->currentIndex(), 0);
        }
        QCOMPARE(boxes[4]->count(), boxes[0]->count() + 1);
        QVERIFY(boxes[4]->currentText().isEmpty());
        QCOMPARE(boxes[0]->currentText(), columns[0]);

        QCOMPARE(form->windowTitle(), caption);
        QVERIFY(s.DataLoaded);
        QVERIFY(s.History.empty());
        QVERIFY(s.ProjectFileName.empty());
        QVERIFY(form->action("SaveProjectasAction")->isEnabled());
        // Save stays disabled after an open, which leaves the project file name empty; Save as is
        // the one enabled.
        QVERIFY(!form->action("SaveProjectAction")->isEnabled());
        QVERIFY(form->schedulePage()->consGraphButton()->isEnabled());
        QVERIFY(form->phasePage()->constructButton()->isEnabled());
        QVERIFY(form->pseudoPhasePage()->constructButton()->isEnabled());
        QVERIFY(form->fiveSchedulesPage()->constructButton()->isEnabled());
    }

    // The model takes row before column, while TableStore takes column before row. So index(5, 2)
    // is the third column, fifth row below the names.
    void ksdbCellsReachTheGrid()
    {
        open(data("gui_flight.ksdb"), 2);
        auto *model = form->findChild<QTableView *>("StringGrid1")->model();
        QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("0.5"));
        QCOMPARE(model->index(5, 2).data().toString(), QStringLiteral("1"));
        QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("0.1"));
    }

    void secondOpenResetsThePreviousWork()
    {
        openFlightWithWork();
        QSignalSpy cleared(form->action("ClearAction"), &QAction::triggered);
        // Enabled by hand because an open triggers Clear only when it is enabled; without this
        // line the count below would be 0.
        form->action("ClearAction")->setEnabled(true);
        open(data("gui_speed.txt"), 3);
        QVERIFY(dialogs->log->errors.isEmpty());
        QCOMPARE(cleared.count(), 1); // the Schedule page's Clear ran
        const MainState &s = form->state();
        QCOMPARE(s.Table.columnCount(), std::size_t(1));
        // Column 1 no longer exists in the one-column table, and reading outside the table gives
        // an empty text.
        QVERIFY(s.Table.cell(1, 0).empty()); // no cell of the old table is left
        QCOMPARE(s.Table.cell(0, 3), std::string_view("30"));
        for (QComboBox *box : form->selectors())
            QVERIFY(!items(box).contains("X1"));
        QCOMPARE(items(form->schedulePage()->ComboBox1()), QStringList{"speed"});
        // It was 3 before; an index kept from the old table would point past the two entries left.
        QCOMPARE(form->fiveSchedulesPage()->selector(1)->currentIndex(), 0);
        QVERIFY(s.History.empty());
        QVERIFY(s.ProjectFileName.empty());
        QVERIFY(!form->action("RedoAction")->isEnabled());
        QVERIFY(!s.PhaseBuilt);
        QVERIFY(!s.PseudoBuilt);
        QCOMPARE(form->phasePage()->Chart2()->pointCount(0), std::size_t(0));
        // The reset title is a single space, not an empty string.
        QCOMPARE(form->phasePage()->Chart2()->seriesTitle(0), QStringLiteral(" "));
        QCOMPARE(form->pseudoPhasePage()->Chart3()->pointCount(0), std::size_t(0));
        QCOMPARE(form->windowTitle(), QStringLiteral("VELMORA - gui_speed.txt"));
    }

    // A disabled Clear (a Schedule run in progress) is not executed.
    void disabledClearIsNotRun()
    {
        openFlightWithWork();
        // Clear is left as openFlightWithWork() leaves it, disabled; this is the one difference in
        // setup from secondOpenResetsThePreviousWork().
        QSignalSpy cleared(form->action("ClearAction"), &QAction::triggered);
        open(data("gui_speed.txt"), 3);
        QCOMPARE(cleared.count(), 0);
        // The chart is emptied all the same: nothing of the old table stays
        // on screen.
        QCOMPARE(form->schedulePage()->Chart1()->pointCount(0), std::size_t(0));
    }

    // A table loaded without DataLoaded (the demonstration start) is replaced
    // just the same, selectors included.
    void openAfterATableWithoutDataLoaded()
    {
        LoadedTable sample;
        // Row 0 takes the names, so TableRows = 2 means the names and one row of values. The
        // second column has no value there.
        sample.table.setCell(0, 0, "X0");
        sample.table.setCell(1, 0, "X1");
        sample.table.setCell(0, 1, "1");
        sample.TableCols = 2;
        sample.TableRows = 2;
        // The table is moved in, so sample must not be read after this. The Demonstration origin
        // leaves DataLoaded false and the caption without a file name.
        form->replaceTable(std::move(sample), Workspace::TableOrigin::Demonstration);
        QVERIFY(!form->state().DataLoaded);
        QCOMPARE(items(form->schedulePage()->ComboBox1()), (QStringList{"X0", "X1"}));
        QCOMPARE(form->windowTitle(), QStringLiteral("VELMORA"));
        open(data("gui_speed.txt"), 3);
        QCOMPARE(items(form->schedulePage()->ComboBox1()), QStringList{"speed"});
        QCOMPARE(items(form->fiveSchedulesPage()->selector(5)), (QStringList{"", "speed"}));
        QCOMPARE(form->state().Table.columnCount(), std::size_t(1));
    }

    void constructButtonsKeepTheRunRule()
    {
        // Must be set before the open, which decides about the buttons at its end. Only the
        // Schedule page's button is held back by it.
        form->state().SeriesNo = 6; // no seventh series to fill
        open(data("gui_speed.txt"), 3);
        QVERIFY(!form->schedulePage()->consGraphButton()->isEnabled());
        QVERIFY(form->phasePage()->constructButton()->isEnabled());

        // While a page animates, no Construct button comes back.
        auto fresh = std::make_unique<TForm1>();
        // After the swap fresh owns the old window, and the reset destroys it. The new window also
        // drops the SeriesNo set above, so the checks below depend on the run alone.
        form.swap(fresh);
        fresh.reset();
        dialogs = test::installScriptedDialogs(*form);
        // Marks the phase page as running without constructing anything, so no timer can end the
        // run in the middle of the test.
        form->runControl().begin(RunControl::Page::Phase);
        open(data("gui_speed.txt"), 3);
        QVERIFY(form->runInProgress());
        // The run does not block the open itself: the new table is in place and just the buttons
        // wait.
        QCOMPARE(form->state().Table.cell(0, 0), std::string_view("speed"));
        QVERIFY(!form->schedulePage()->consGraphButton()->isEnabled());
        QVERIFY(!form->phasePage()->constructButton()->isEnabled());
        QVERIFY(!form->pseudoPhasePage()->constructButton()->isEnabled());
        QVERIFY(!form->fiveSchedulesPage()->constructButton()->isEnabled());
        // The run's end gives them back.
        form->runControl().end(RunControl::Page::Phase);
        QVERIFY(!form->runInProgress());
        QVERIFY(form->phasePage()->constructButton()->isEnabled());
        QVERIFY(form->fiveSchedulesPage()->constructButton()->isEnabled());
    }

    // Three failures at different points: a file whose content does not parse, a workbook that
    // cannot be read, and a file that is not there. The last two messages are recognised by the
    // file name in them.
    void failedOpenChangesNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("bad ksdb") << data("gui_bad.ksdb") << 2 << "is not a valid integer value";
        QTest::newRow("corrupt workbook") << data("gui_corrupt.xlsx") << 1 << "gui_corrupt.xlsx";
        QTest::newRow("missing file") << data("gui_no_such_file.txt") << 3 << "gui_no_such_file.txt";
    }
    void failedOpenChangesNothing()
    {
        QFETCH(QString, file);
        QFETCH(int, filterIndex);
        QFETCH(QString, messagePart);
        openFlightWithWork();
        const Snapshot before = Snapshot::of(*form);
        QSignalSpy opened(form.get(), &TForm1::dataBaseOpened);
        QSignalSpy cleared(form->action("ClearAction"), &QAction::triggered);
        // With Clear enabled, a count of 0 proves that the failed open did not trigger it; a
        // disabled action would give 0 in either case.
        form->action("ClearAction")->setEnabled(true);
        open(file, filterIndex);
        form->action("ClearAction")->setEnabled(false);
        QCOMPARE(dialogs->log->errors.size(), 1);
        QVERIFY2(dialogs->log->errors[0].contains(messagePart), qPrintable(dialogs->log->errors[0]));
        QCOMPARE(opened.count(), 0);
        QCOMPARE(cleared.count(), 0);
        compareSnapshots(Snapshot::of(*form), before);
    }

    void cancelledDialogChangesNothing()
    {
        openFlightWithWork();
        const Snapshot before = Snapshot::of(*form);
        dialogs->cancel();
        form->action("OpenAction")->trigger();
        // The first request comes from openFlightWithWork(), the second is the cancelled one.
        QCOMPARE(dialogs->log->openRequests.size(), 2);
        QVERIFY(dialogs->log->errors.isEmpty());
        compareSnapshots(Snapshot::of(*form), before);
    }

    // A read that takes long shows the progress dialog; its Cancel leaves
    // everything as it was, without a message.
    void progressCancelChangesNothing()
    {
        openFlightWithWork();
        const Snapshot before = Snapshot::of(*form);
        // Set after the first open, so that the flight table loads without a progress dialog and
        // the count below is 1.
        form->setProgressDelay(0);
        // Cancels at the first progress update, while the read is still under way and before the
        // new table replaces the old one.
        dialogs->cancelAtUpdate = 1;
        open(data("gui_speed.txt"), 3);
        QCOMPARE(dialogs->log->progressDialogs, 1);
        QVERIFY(dialogs->log->progressUpdates >= 1);
        QVERIFY(dialogs->log->errors.isEmpty());
        compareSnapshots(Snapshot::of(*form), before);
    }

    void progressThatRunsToTheEndOpens()
    {
        form->setProgressDelay(0);
        open(data("gui_speed.txt"), 3);
        QCOMPARE(dialogs->log->progressDialogs, 1);
        QCOMPARE(form->windowTitle(), QStringLiteral("VELMORA - gui_speed.txt"));
    }

    // Keeps the window's default delay; the small file is read before it runs out.
    void quickReadShowsNoProgress()
    {
        open(data("gui_flight.ksdb"), 2);
        QCOMPARE(dialogs->log->progressDialogs, 0);
        QVERIFY(form->state().DataLoaded);
    }

    // The open works from its shortcut as well.
    void ctrlOOpens()
    {
        form->show();
        // Qt delivers a shortcut to the active window only, so the key must not be sent before the
        // window is shown and active.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        dialogs->answer(data("gui_speed.txt"), 3);
        QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(form->windowTitle(), QStringLiteral("VELMORA - gui_speed.txt"));
    }
};

VELMORA_TEST(OpenDataBase)

#include "test_open_data_base.moc"
