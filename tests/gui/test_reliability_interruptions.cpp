// A run interrupted by another action: aborted while going or paused, a new
// table or project opened under it, a failed open, Clear, Undo/Redo
// shortcuts, a save, the other Construct buttons.  Afterwards no control is
// stuck, every chart holds a whole construction or nothing, and the labels
// agree with the charts; an interruption that does not end the run leaves it
// exactly as it was, and it goes on to its normal end.
#include "common/test_registry.h"
#include "gui/test_reliability_fixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace velmora;
using namespace velmora::test;

namespace {

// What can happen to a run in progress. A value takes effect through three places: its row in
// interruption_data(), which pairs it with an Outcome, its case in the first switch of
// interruption(), which carries it out, and the second switch there, which checks the history
// afterwards. A value without a case in that second switch gets the default: the run must have
// finished normally.
enum class Interruption {
    AbortRunning,
    AbortPaused,
    PauseResume,
    OpenDataBase,
    FailedOpen,
    Clear,
    OpenProject,
    FailedProjectOpen,
    FailingReplay,
    CancelledOpen,
    DemonstrationTable,
    UndoRedoShortcuts,
    SaveProject,
    SavePicture,
    OtherConstructButtons,
};

// What an interruption does to the run.
enum class Outcome { Ends, GoesOn };

// Reads the window without changing it and returns one text for each broken rule, so an empty list
// means the window is at rest. The rules are collected instead of stopping at the first, because a
// stuck run usually breaks several at once and the whole set shows where it stuck.
QStringList problemsAtRest(const ReliabilityWindow &w)
{
    QStringList problems;
    // The message is built even when the check passes, so its expression must be valid in both
    // cases.
    const auto expect = [&](bool ok, const QString &what) {
        if (!ok)
            problems << what;
    };
    TForm1 &form = *w.form;
    const MainState &s = w.state();
    expect(!form.runInProgress(), QStringLiteral("a run is still in progress"));
    // The window's run control and the pages keep separate notions of a run. Both are asked, so
    // that one ending without the other is noticed.
    for (RunPage page : {RunPage::Schedule, RunPage::Phase, RunPage::Pseudo, RunPage::Five})
        expect(!w.pageRunning(page), QStringLiteral("the %1 page still runs").arg(QLatin1String(pageName(page))));
    // The pages' runs use timers 1, 2, 3 and 5; the loop takes in Timer4 as well.
    for (int n = 1; n <= 5; ++n)
        expect(!form.timer(n)->isActive(), QStringLiteral("Timer%1 still ticks").arg(n));

    // Construct buttons as the rules say.
    expect(w.schedule().consGraph->isEnabled() == (s.SeriesNo <= 5), QStringLiteral("consGraph"));
    expect(w.phase().Button5->isEnabled(), QStringLiteral("Button5 disabled"));
    expect(w.pseudo().Button6->isEnabled(), QStringLiteral("Button6 disabled"));
    expect(w.five().Button9->isEnabled(), QStringLiteral("Button9 disabled"));
    // Stop and Abort controls off, their captions back at "Stop".
    expect(!w.stopAction()->isEnabled(), QStringLiteral("SSAction enabled"));
    expect(!w.abortAction()->isEnabled(), QStringLiteral("AbortAction enabled"));
    // Both controls of the three pages that have buttons of their own; Schedule's are the two
    // actions checked above.
    for (QPushButton *b : {w.phase().Button3, w.phase().Button4, w.pseudo().Button7, w.pseudo().Button8,
                           w.five().Button10, w.five().Button11})
        expect(!b->isEnabled(), b->objectName() + QStringLiteral(" enabled"));
    expect(w.stopAction()->text() == QLatin1String("Stop"), QStringLiteral("SSAction reads ") + w.stopAction()->text());
    for (QPushButton *b : {w.phase().Button3, w.pseudo().Button8, w.five().Button10})
        expect(b->text() == QLatin1String("Stop"), b->objectName() + QStringLiteral(" reads ") + b->text());
    // The choices of every page are free again; no progress bar is left
    // half way.
    for (QWidget *c : std::initializer_list<QWidget *>{
             w.schedule().RadioButton1, w.schedule().RadioButton2, w.schedule().RadioButton3, w.schedule().CheckBox1,
             w.phase().RadioButton4, w.phase().RadioButton5, w.phase().CheckBox2, w.pseudo().RadioButton6,
             w.pseudo().RadioButton7, w.pseudo().CheckBox3, w.five().RadioButton8, w.five().RadioButton9,
             w.five().RadioButton10})
        expect(c->isEnabled(), c->objectName() + QStringLiteral(" disabled"));
    for (int k = 1; k <= 5; ++k)
        expect(form.fiveSchedulesPage()->selector(k)->isEnabled(),
               QStringLiteral("5 Schedules selector %1 disabled").arg(k));
    // These two depend on the smoothing chosen, not on the run alone: the degree control is free
    // only with least squares (RadioButton1), and CheckBox5 only when something other than the
    // unsmoothed drawing (RadioButton3) is chosen. A plain "enabled" check would fail for valid
    // choices.
    expect(w.schedule().UpDown2->isEnabled() == w.schedule().RadioButton1->isChecked(), QStringLiteral("UpDown2"));
    expect(w.schedule().CheckBox5->isEnabled() == !w.schedule().RadioButton3->isChecked(), QStringLiteral("CheckBox5"));
    // Either 0 or the bar's minimum counts as reset, so a bar whose range starts elsewhere passes
    // too.
    for (QProgressBar *bar :
         {w.schedule().ProgressBar1, w.phase().ProgressBar2, w.pseudo().ProgressBar3, w.five().ProgressBar4})
        expect(bar->value() == 0 || bar->value() == bar->minimum(),
               bar->objectName() + QStringLiteral(" left at %1").arg(bar->value()));

    // Schedule: SeriesNo finished series, in order, one history record each;
    // Clear and Undo only with something to take away, no Redo of a seventh.
    const PagesPicture p = w.picture();
    // Series fill the slots from 0 without gaps. With SeriesNo 2, slots 0 and 1 must hold points
    // and 2 to 5 must be empty; a run that was aborted but left its points behind shows up here as
    // a drawn slot at or above SeriesNo.
    for (int k = 0; k < SchedulePage::kSeriesCount; ++k) {
        const bool drawn = !p.series.value(ReliabilityWindow::key("Chart1", k)).empty();
        expect(drawn == (k < s.SeriesNo), QStringLiteral("Chart1 series %1 %2 with SeriesNo %3")
                                              .arg(k)
                                              .arg(drawn ? "drawn" : "empty")
                                              .arg(s.SeriesNo));
        // Trimmed because a cleared series is titled with a single space, not with an empty
        // string.
        const QString title = p.labels.value(QStringLiteral("Chart1/%1 title").arg(k)).trimmed();
        expect(drawn == !title.isEmpty(), QStringLiteral("Chart1 series %1 titled '%2'").arg(k).arg(title));
    }
    // A construction is recorded as four lines, so two series need eight. The check waits for
    // DataLoaded, which the demonstration table leaves false.
    if (s.DataLoaded)
        expect(s.History.size() == 4 * std::size_t(s.SeriesNo),
               QStringLiteral("%1 history lines for %2 series").arg(s.History.size()).arg(s.SeriesNo));
    // Clear must match the series count exactly. Undo and Redo below are checked in one direction
    // only: being enabled needs something to undo or a free slot, but being disabled is acceptable
    // at any count.
    expect(w.action("ClearAction")->isEnabled() == (s.SeriesNo > 0), QStringLiteral("ClearAction"));
    expect(!w.action("UndoAction")->isEnabled() || s.SeriesNo > 0, QStringLiteral("Undo with nothing drawn"));
    expect(!w.action("RedoAction")->isEnabled() || s.SeriesNo < 6, QStringLiteral("Redo with six series"));

    // Every chart whole or empty.
    const QString broken = notWhole(p);
    expect(broken.isEmpty(), QStringLiteral("charts cut: ") + broken);

    // The labels agree with the charts.
    const WholePictures &whole = WholePictures::get();
    // True when the label reads what it reads in one of the two reference pictures, at once or
    // animated. Both are accepted because the page may last have finished either kind of
    // construction. With blankAllowed, whitespace alone also passes.
    const auto oneOf = [&](const QString &label, bool blankAllowed) {
        const QString text = p.labels.value(label);
        return (blankAllowed && text.trimmed().isEmpty()) || text == whole.atOnce.labels.value(label) ||
               text == whole.animated.labels.value(label);
    };
    // Ties labels to one series in both directions: points demand a reference text, no points
    // demand a strictly empty text. A label that outlives its chart, or a chart that lost its
    // labels, is reported.
    const auto pairAgrees = [&](const char *chart, const QStringList &labels) {
        const bool drawn = !p.series.value(QString::fromLatin1(chart)).empty();
        for (const QString &label : labels) {
            const QString text = p.labels.value(label);
            expect(
                drawn ? oneOf(label, false) : text.isEmpty(),
                QStringLiteral("%1 reads '%2' by %3 %4")
                    .arg(label, text, QLatin1String(chart), drawn ? QStringLiteral("drawn") : QStringLiteral("empty")));
        }
    };
    // These two may be blank whatever the Schedule chart holds, so they are not tied to a series
    // as the labels below are.
    expect(oneOf(QStringLiteral("Label4"), true), QStringLiteral("Label4 reads ") + p.labels.value("Label4"));
    expect(oneOf(QStringLiteral("Label5"), true), QStringLiteral("Label5 reads ") + p.labels.value("Label5"));
    // Series 0 stands for the whole chart here; whether series 1 is complete has been checked by
    // notWhole() above.
    pairAgrees("Chart9/0", {QStringLiteral("Label32"), QStringLiteral("Label33")});
    pairAgrees("Chart10/0", {QStringLiteral("Label34"), QStringLiteral("Label35")});
    FiveSchedulesPage *five = form.fiveSchedulesPage();
    // Selector k belongs to Chart(k + 3): 1 to Chart4, 5 to Chart8. The temporary string behind
    // qPrintable lives until the end of the call, and pairAgrees() does not keep the pointer.
    for (int k = 1; k <= 5; ++k)
        pairAgrees(qPrintable(QStringLiteral("Chart%1/0").arg(k + 3)),
                   {five->nameLabel(k)->objectName(), five->maximumLabel(k)->objectName()});
    // The time labels are never blank at rest. They show either the starting text or the time a
    // finished construction left; a time from the middle of a run matches neither.
    for (const char *time : {"Label2", "Label1", "Label20"}) {
        const QString label = QString::fromLatin1(time);
        expect(p.labels.value(label) == QLatin1String("T= 0 s.") || oneOf(label, false),
               label + QStringLiteral(" reads ") + p.labels.value(label));
    }
    // Like pairAgrees(), but an undrawn series may keep a title of spaces.
    const auto titleAgrees = [&](const char *chart, const char *title) {
        const bool drawn = !p.series.value(QString::fromLatin1(chart)).empty();
        const QString text = p.labels.value(QString::fromLatin1(title));
        expect(drawn ? oneOf(QString::fromLatin1(title), false) : text.trimmed().isEmpty(),
               QStringLiteral("%1 titled '%2'").arg(QLatin1String(chart), text));
    };
    titleAgrees("Chart2/0", "Chart2 title");
    titleAgrees("Chart3/0", "Chart3 title");
    return problems;
}

// Reads the caption of the very control that pressStop() presses: an action for Schedule, a button
// for the others. It says "Stop" while the run goes and "Start" while it is paused.
QString stopControlText(const ReliabilityWindow &w, RunPage page)
{
    switch (page) {
    case RunPage::Schedule:
        return w.stopAction()->text();
    case RunPage::Phase:
        return w.phase().Button3->text();
    case RunPage::Pseudo:
        return w.pseudo().Button8->text();
    case RunPage::Five:
        return w.five().Button10->text();
    }
    return {};
}

// The rules that hold from Construct to the end of a run, paused or going alike. The timer and the
// Stop caption differ between those two states, so the callers check them separately.
QStringList problemsDuringRun(const ReliabilityWindow &w, RunPage page)
{
    QStringList problems;
    const auto expect = [&](bool ok, const QString &what) {
        if (!ok)
            problems << what;
    };
    // The owner is compared too, since a run taken over by another page would still count as a run
    // in progress.
    expect(w.form->runInProgress() && w.form->runControl().owner() == controlPage(page), QStringLiteral("not the run"));
    expect(w.pageRunning(page), QStringLiteral("the page's run has ended"));
    // The page's own button is included: a second press must not restart the run under way.
    for (RunPage other : {RunPage::Schedule, RunPage::Phase, RunPage::Pseudo, RunPage::Five})
        expect(!w.constructButton(other)->isEnabled(),
               QStringLiteral("Construct of %1 enabled").arg(QLatin1String(pageName(other))));
    expect(!w.action("UndoAction")->isEnabled(), QStringLiteral("Undo enabled"));
    expect(!w.action("RedoAction")->isEnabled(), QStringLiteral("Redo enabled"));
    return problems;
}

} // namespace

// The macro specialises a Qt template and must therefore stand at global scope, outside the
// unnamed namespace. The enumerations travel through the QtTest data table as meta types.
Q_DECLARE_METATYPE(Interruption)
Q_DECLARE_METATYPE(Outcome)

class ReliabilityInterruptionTest : public QObject {
    Q_OBJECT

    ReliabilityWindow w;
    // One folder serves the whole class. The faulty files are written once in initTestCase(),
    // while everything.ksp is written anew by each row of interruption(), so no row may alter the
    // faulty ones.
    QTemporaryDir dir;

private slots:
    // Runs once before the tests; when a check fails here, QtTest runs none of them. That is
    // wanted, as their comparisons rest on the references and files prepared here. Asking for
    // WholePictures now also builds its separate window before any test window exists.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        const WholePictures &whole = WholePictures::get();
        // The references draw what the tests expect.
        QCOMPARE(whole.ticks[int(RunPage::Schedule)], 21);
        QCOMPARE(whole.ticks[int(RunPage::Phase)], 20);
        QCOMPARE(whole.ticks[int(RunPage::Pseudo)], 21);
        QCOMPARE(whole.ticks[int(RunPage::Five)], 20);
        // Comparing against an empty reference would let an empty chart pass as complete, so a
        // sample of the references is proved to hold points.
        for (const QString &key : QStringList{"Chart1/0", "Chart2/0", "Chart9/0", "Chart3/0", "Chart10/1", "Chart6/0"})
            QVERIFY2(!whole.atOnce.series.value(key).empty(), qPrintable(key));
        // buildEverything() fills slot 0 at once, so the animated Schedule run that follows lands
        // in slot 1. The tests below therefore use "Chart1/1" as the reference of that run,
        // whichever slot their own run takes.
        QVERIFY(!whole.animated.series.value("Chart1/1").empty());
        // The two ways of drawing give different points, so a finished run can be told from an
        // older construction drawn at once.
        QVERIFY(whole.animated.series.value("Chart2/0") != whole.atOnce.series.value("Chart2/0"));
        QVERIFY(QFile::copy(reliabilityData("gui_bad.ksdb"), dir.filePath("bad.ksdb")));
        // Announces 3 columns of 4 lines but ends after one more line, so reading fails before
        // there is a table to replace the old one.
        QVERIFY(test::writeBytesTo(dir.filePath("bad.ksp"), "3\r\n4\r\n-1\r\n"));
        // A good file whose first construction cannot be made: least squares
        // of degree 7 through three values.
        QByteArray replay = "3\r\n4\r\n1\r\n2\r\n0\r\n7\r\n";
        // The 4 numbers above and these 27 make up the 31 lines between the table's size and its
        // cells. Then come 3 columns of 4 lines, a name and three values each. A wrong count here
        // would make the file unreadable and turn this into the other failure, that of bad.ksp.
        for (int i = 0; i < 27; ++i)
            replay += "-1\r\n";
        replay += "t\r\n0\r\n0.5\r\n1\r\nX1\r\n12.5\r\n13\r\n13.75\r\nX2\r\n-0.25\r\n0\r\n0.25\r\n";
        QVERIFY(test::writeBytesTo(dir.filePath("failing.ksp"), replay));
    }
    // QtTest calls this after each row, also when a check has left the test early, so a run that
    // failed midway cannot reach the next row. w.dialogs is set again by the next create().
    void cleanup() { w.form.reset(); }

    // 15 interruptions going and 12 of them paused, for 4 pages: 108 rows.
    void interruption_data()
    {
        QTest::addColumn<RunPage>("page");
        QTest::addColumn<Interruption>("interruption");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("paused"); // the run is paused when interrupted
        const std::pair<const char *, std::pair<Interruption, Outcome>> cases[] = {
            {"Abort while running", {Interruption::AbortRunning, Outcome::Ends}},
            {"Abort while paused", {Interruption::AbortPaused, Outcome::Ends}},
            {"pause and resume", {Interruption::PauseResume, Outcome::GoesOn}},
            {"Open data base", {Interruption::OpenDataBase, Outcome::Ends}},
            {"a failed open", {Interruption::FailedOpen, Outcome::GoesOn}},
            {"Clear", {Interruption::Clear, Outcome::GoesOn}},
            {"Open project", {Interruption::OpenProject, Outcome::Ends}},
            {"a failed project open", {Interruption::FailedProjectOpen, Outcome::GoesOn}},
            {"a project whose replay fails", {Interruption::FailingReplay, Outcome::Ends}},
            {"an open cancelled while reading", {Interruption::CancelledOpen, Outcome::GoesOn}},
            {"the demonstration's sample table", {Interruption::DemonstrationTable, Outcome::Ends}},
            {"Undo and Redo shortcuts", {Interruption::UndoRedoShortcuts, Outcome::GoesOn}},
            {"Save project", {Interruption::SaveProject, Outcome::GoesOn}},
            {"Save as a picture", {Interruption::SavePicture, Outcome::GoesOn}},
            {"the other Construct buttons", {Interruption::OtherConstructButtons, Outcome::GoesOn}},
        };
        for (RunPage page : {RunPage::Schedule, RunPage::Phase, RunPage::Pseudo, RunPage::Five}) {
            for (const auto &[name, what] : cases)
                QTest::addRow("%s: %s", pageName(page), name) << page << what.first << what.second << false;
            // The three left out press Stop themselves. On a run already paused that press would
            // resume it, and the row would test something other than its name says.
            for (const auto &[name, what] : cases)
                if (what.first != Interruption::AbortRunning && what.first != Interruption::AbortPaused &&
                    what.first != Interruption::PauseResume)
                    QTest::addRow("%s, paused: %s", pageName(page), name) << page << what.first << what.second << true;
        }
    }
    // Each row goes the same way: finish something on every page, start the page's run, take a
    // picture, interrupt, compare with the picture or with an ended run, check the window at rest,
    // and last run the page once more from the start. The picture has to be taken after the pause
    // and right before the interruption, or the comparison would blame the interruption for
    // earlier changes.
    void interruption()
    {
        QFETCH(RunPage, page);
        QFETCH(Interruption, interruption);
        QFETCH(Outcome, outcome);
        QFETCH(bool, paused);
        QVERIFY(w.create());
        // Qt delivers keyboard shortcuts to an active window only; the other rows do without
        // showing it.
        if (interruption == Interruption::UndoRedoShortcuts) {
            w.form->show();
            QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        }
        // Something finished on every page, a project of it on disk; then the
        // page's animated run, a few steps in.
        w.buildEverything();
        // Written before the run starts, so the project holds the one finished Schedule series and
        // nothing of the run. The OpenProject row counts on that.
        const QString project = dir.filePath("everything.ksp");
        QVERIFY(w.form->writeProject(project));
        const int seriesBefore = w.state().SeriesNo;
        // buildEverything() draws a single Schedule series; the counts at the end of the test
        // start from this 1.
        QCOMPARE(seriesBefore, 1);
        w.startRun(page);
        QVERIFY2(problemsDuringRun(w, page).isEmpty(), qPrintable(problemsDuringRun(w, page).join("; ")));
        // Five steps of 20 or 21 leave the run well short of its end on each page.
        for (int i = 0; i < 5; ++i)
            w.tick(page);
        // The enumeration gives timers 1, 2 and 3 for the first three pages. Five has the value 3
        // and would get 4, but its run uses Timer5.
        QTimer *timer = w.form->timer(page == RunPage::Five ? 5 : int(page) + 1);
        QVERIFY(timer->isActive());
        if (paused) {
            w.pressStop(page);
            QVERIFY(!timer->isActive());
        }
        const QString stopCaption = stopControlText(w, page);
        QCOMPARE(stopCaption, paused ? QStringLiteral("Start") : QStringLiteral("Stop"));
        const PagesPicture before = w.picture();
        const int errorsBefore = int(w.dialogs->log->errors.size());

        switch (interruption) {
        case Interruption::AbortRunning:
            w.pressAbort(page);
            break;
        case Interruption::AbortPaused:
            w.pressStop(page);
            w.pressAbort(page);
            break;
        // The same control pauses and resumes, so two presses must bring the run back to where it
        // was.
        case Interruption::PauseResume:
            w.pressStop(page);
            QVERIFY(!timer->isActive());
            QCOMPARE(stopControlText(w, page), QStringLiteral("Start"));
            w.pressStop(page);
            QVERIFY(timer->isActive());
            break;
        case Interruption::OpenDataBase:
            // A table of three columns, unlike the flight table's four, so the column count proves
            // that the new one was taken. The same difference makes the test reopen the flight
            // table further down.
            w.dialogs->answer(reliabilityData("projgui_three.ksdb"), 2);
            w.action("OpenAction")->trigger();
            QCOMPARE(w.state().Table.columnCount(), std::size_t(3));
            break;
        case Interruption::FailedOpen:
            // Three ways to fail: bad contents, no such file, and a folder in place of a file.
            // Each must report exactly one error and leave the old table, and with it the run,
            // alone.
            w.dialogs->answer(dir.filePath("bad.ksdb"), 2);
            w.action("OpenAction")->trigger();
            w.dialogs->answer(dir.filePath("no such table.ksdb"), 2);
            w.action("OpenAction")->trigger();
            w.dialogs->answer(dir.path(), 3); // a folder
            w.action("OpenAction")->trigger();
            QCOMPARE(int(w.dialogs->log->errors.size()), errorsBefore + 3);
            break;
        case Interruption::Clear:
            w.action("ClearAction")->trigger();
            break;
        case Interruption::OpenProject:
            w.dialogs->answer(project);
            w.action("OpenProjectAction")->trigger();
            break;
        case Interruption::FailedProjectOpen:
            w.dialogs->answer(dir.filePath("bad.ksp"));
            w.action("OpenProjectAction")->trigger();
            w.dialogs->answer(dir.path()); // a folder
            w.action("OpenProjectAction")->trigger();
            QCOMPARE(int(w.dialogs->log->errors.size()), errorsBefore + 2);
            break;
        case Interruption::FailingReplay:
            w.dialogs->answer(dir.filePath("failing.ksp"));
            // Unlike bad.ksp this file is read in full, so its table replaces the old one and the
            // run ends; only then does the first construction fail. Hence one error together with
            // three columns.
            w.action("OpenProjectAction")->trigger();
            QCOMPARE(int(w.dialogs->log->errors.size()), errorsBefore + 1);
            QCOMPARE(w.state().Table.columnCount(), std::size_t(3));
            break;
        case Interruption::CancelledOpen:
            // A delay of 0 lets the progress dialog appear, which create() otherwise holds off
            // with its huge delay, and the scripted answer then cancels the reading. Cancelling is
            // no error, so the error count must stay, as must the four columns of the old table.
            // Both settings are put back below so that the rest of the test is not cancelled too.
            w.form->setProgressDelay(0);
            w.dialogs->cancelAtUpdate = 1;
            w.dialogs->answer(reliabilityData("projgui_three.ksdb"), 2);
            w.action("OpenAction")->trigger();
            w.dialogs->answer(dir.filePath("everything.ksp"));
            w.action("OpenProjectAction")->trigger();
            QVERIFY(w.dialogs->log->progressDialogs >= 1);
            QCOMPARE(int(w.dialogs->log->errors.size()), errorsBefore);
            QCOMPARE(w.state().Table.columnCount(), std::size_t(4));
            w.dialogs->cancelAtUpdate = 0;
            w.form->setProgressDelay(1000000);
            break;
        case Interruption::DemonstrationTable:
            // Goes in directly, with no file dialog. The window then has a table to show while
            // DataLoaded stays false.
            w.form->openDemonstrationTable(
                readDataBase(std::filesystem::path(VELMORA_BIN_DIR "/sin.xls"), DataBaseKind::Excel));
            QVERIFY(!w.state().DataLoaded);
            break;
        case Interruption::UndoRedoShortcuts: {
            // The spies count triggers, which tells a shortcut that was ignored from one that was
            // acted on and had no visible effect.
            QSignalSpy undone(w.action("UndoAction"), &QAction::triggered);
            QSignalSpy redone(w.action("RedoAction"), &QAction::triggered);
            for (int i = 0; i < 2; ++i) {
                QTest::keySequence(w.form.get(), QKeySequence(QStringLiteral("Ctrl+Z")));
                QTest::keySequence(w.form.get(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
            }
            // Called directly, the handlers refuse as well.
            w.form->UndoActionExecute();
            // A direct call passes by the disabled action, so the handlers need a guard of their
            // own. The comparison of pictures below shows whether they changed anything.
            w.form->RedoActionExecute();
            QCOMPARE(undone.count(), 0);
            QCOMPARE(redone.count(), 0);
            break;
        }
        case Interruption::SaveProject:
            w.dialogs->answer(dir.filePath("during.ksp"));
            w.action("SaveProjectasAction")->trigger();
            QVERIFY(QFile::exists(dir.filePath("during.ksp")));
            break;
        case Interruption::SavePicture:
            // The run's own page when it has a picture, else the Schedule chart.
            w.form->PageControl1->setCurrentIndex(page == RunPage::Five ? 1 : int(page) + 1);
            w.dialogs->answer(dir.filePath("during.bmp"), 1);
            w.action("SaveToBitmapAction")->trigger();
            QCOMPARE(int(w.dialogs->log->errors.size()), errorsBefore);
            // The wildcard also accepts a file name extended between "during" and ".bmp".
            QVERIFY(!QDir(dir.path()).entryList({QStringLiteral("during*.bmp")}).isEmpty());
            break;
        case Interruption::OtherConstructButtons:
            // The page's own button is clicked along with the other three; none of them may start
            // or restart anything.
            for (RunPage other : {RunPage::Schedule, RunPage::Phase, RunPage::Pseudo, RunPage::Five})
                QTest::mouseClick(w.constructButton(other), Qt::LeftButton);
            break;
        }

        if (outcome == Outcome::GoesOn) {
            // The same run, exactly as it was (Clear empties the Schedule
            // chart when the run is another page's).
            QVERIFY2(problemsDuringRun(w, page).isEmpty(), qPrintable(problemsDuringRun(w, page).join("; ")));
            PagesPicture after = w.picture();
            PagesPicture expected = before;
            // During Schedule's own run Clear must do nothing, so the picture stays the expected
            // one unchanged. During another page's run it empties the Schedule chart and leaves
            // that run alone.
            if (interruption == Interruption::Clear && page != RunPage::Schedule) {
                for (const QString &key : pageSeries(RunPage::Schedule))
                    expected.series[key].clear();
                // A single space, not an empty string: the maps are compared exactly, and this is
                // what a cleared title reads.
                for (int k = 0; k < SchedulePage::kSeriesCount; ++k)
                    expected.labels[QStringLiteral("Chart1/%1 title").arg(k)] = QStringLiteral(" ");
                expected.labels["Label4"].clear();
                expected.labels["Label5"].clear();
                QCOMPARE(w.state().SeriesNo, 0);
            }
            // Series and labels are compared apart, so a failure tells which of them moved.
            QCOMPARE(after.series, expected.series);
            QCOMPARE(after.labels, expected.labels);
            // Paused or going, as before.
            QCOMPARE(timer->isActive(), !paused);
            QCOMPARE(stopControlText(w, page), stopCaption);
            // runToEnd() calls the tick handler itself and would finish a paused run as well; the
            // press is there to prove that Start still works after the interruption.
            if (paused)
                w.pressStop(page);
            QVERIFY(timer->isActive());
            // ... and it goes on to its normal end, drawing what a run
            // undisturbed draws.
            QVERIFY(w.runToEnd(page) > 0);
            const PagesPicture done = w.picture();
            for (const QString &key : pageSeries(page)) {
                // Slot 0 still holds the series drawn at once before the run, which differs from
                // the animated reference and must not be held against it.
                if (page == RunPage::Schedule && !done.series.value(key).empty() &&
                    done.series.value(key) == WholePictures::get().atOnce.series.value("Chart1/0"))
                    continue; // the series drawn before the run
                // Unused Schedule slots may be empty. On the other pages an empty series passes
                // only if the reference is empty too, so a chart lost by the run is caught.
                if (!done.series.value(key).empty() || page != RunPage::Schedule)
                    QVERIFY2(done.series.value(key) ==
                                 WholePictures::get().animated.series.value(
                                     page == RunPage::Schedule ? QStringLiteral("Chart1/1") : key),
                             qPrintable(key));
            }
        } else {
            QVERIFY(!w.form->runInProgress());
            // The interrupted run's page keeps nothing of it.
            const PagesPicture after = w.picture();
            // Starting the run gave up the page's earlier construction, so after the ending its
            // charts are empty instead of showing the old portrait. Opening the project may draw
            // them again, and then they must equal the reference drawn at once. Schedule keeps its
            // earlier series, so only slot 1, the run's own, must be empty.
            if (page != RunPage::Schedule)
                for (const QString &key : pageSeries(page))
                    QVERIFY2(after.series.value(key).empty() ||
                                 (interruption == Interruption::OpenProject &&
                                  after.series.value(key) == WholePictures::get().atOnce.series.value(key)),
                             qPrintable(key));
            else
                QVERIFY(after.series.value("Chart1/1").empty());
        }

        const QStringList problems = problemsAtRest(w);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        // History and Undo/Redo after each kind of ending.
        const MainState &s = w.state();
        switch (interruption) {
        case Interruption::AbortRunning:
        case Interruption::AbortPaused:
            // The aborted run adds no series and no history, and the one finished before it can
            // still be undone.
            QCOMPARE(s.SeriesNo, seriesBefore);
            QVERIFY(w.action("UndoAction")->isEnabled());
            break;
        case Interruption::OpenDataBase:
        case Interruption::FailingReplay:
        case Interruption::DemonstrationTable:
            // A new table makes the old constructions meaningless, so they go together with their
            // history. The failing project ends the same way because its very first construction
            // could not be made.
            QCOMPARE(s.SeriesNo, 0);
            QVERIFY(s.History.empty());
            QVERIFY(!w.action("UndoAction")->isEnabled());
            QVERIFY(!w.action("RedoAction")->isEnabled());
            break;
        case Interruption::OpenProject:
            QCOMPARE(s.SeriesNo, seriesBefore); // the project's one construction
            QCOMPARE(QString::fromStdString(s.ProjectFileName), project);
            QVERIFY(!w.action("RedoAction")->isEnabled());
            break;
        case Interruption::Clear:
            // With Schedule's own run Clear was refused and the run finished, so that case belongs
            // with the default below.
            if (page != RunPage::Schedule) {
                QCOMPARE(s.SeriesNo, 0);
                QVERIFY(!w.action("UndoAction")->isEnabled());
                QVERIFY(!w.action("RedoAction")->isEnabled());
                break;
            }
            [[fallthrough]];
        default:
            // The run went on to its end. On Schedule it adds a series, 1 + 1 = 2; runs of the
            // other pages leave the count at 1.
            QCOMPARE(s.SeriesNo, seriesBefore + (page == RunPage::Schedule ? 1 : 0));
            QVERIFY(w.action("UndoAction")->isEnabled());
            break;
        }
        if (interruption == Interruption::UndoRedoShortcuts) {
            // Once the run is over the shortcut takes the newest series off.
            const int n = s.SeriesNo;
            // The count is copied first because s refers to the live state and changes with the
            // shortcut. This also proves that the keys reach the window, so their silence during
            // the run was a refusal.
            QTest::keySequence(w.form.get(), QKeySequence(QStringLiteral("Ctrl+Z")));
            QCOMPARE(w.state().SeriesNo, n - 1);
        }

        // The page works again: its run from the start draws a whole
        // construction, and every control comes back.
        if (w.state().Table.columnCount() != 4)
            QVERIFY(w.open());
        // With the six slots full Construct is disabled and startRun() would press it in vain;
        // undoing one series makes room.
        if (page == RunPage::Schedule && w.state().SeriesNo >= SchedulePage::kSeriesCount)
            w.form->UndoActionExecute();
        w.startRun(page);
        QVERIFY2(problemsDuringRun(w, page).isEmpty(), qPrintable(problemsDuringRun(w, page).join("; ")));
        // The full number of steps shows that the run began at its start. A position left over
        // from the interrupted run would make it shorter.
        QCOMPARE(w.runToEnd(page), WholePictures::get().ticks[int(page)]);
        const PagesPicture again = w.picture();
        // The newest series sits in slot SeriesNo - 1, which varies with the interruption: slot 0
        // after a new table, slot 2 after a Schedule run that went on. Its points are the same in
        // any slot, so the reference stays "Chart1/1".
        if (page == RunPage::Schedule)
            QCOMPARE(again.series.value(ReliabilityWindow::key("Chart1", w.state().SeriesNo - 1)),
                     WholePictures::get().animated.series.value("Chart1/1"));
        else
            for (const QString &key : pageSeries(page))
                QVERIFY2(again.series.value(key) == WholePictures::get().animated.series.value(key), qPrintable(key));
        const QStringList finalProblems = problemsAtRest(w);
        QVERIFY2(finalProblems.isEmpty(), qPrintable(finalProblems.join("; ")));
    }

    // The window closed and destroyed in the middle of a run, going or
    // paused: nothing of the run outlives it (the sanitizer build sees any
    // use of freed memory), and the process goes on with a new window.
    void windowDestroyedDuringRun_data()
    {
        QTest::addColumn<RunPage>("page");
        QTest::addColumn<bool>("paused");
        for (RunPage page : {RunPage::Schedule, RunPage::Phase, RunPage::Pseudo, RunPage::Five})
            for (bool paused : {false, true})
                QTest::addRow("%s%s", pageName(page), paused ? ", paused" : "") << page << paused;
    }
    // The new window at the end starts its run without buildEverything(), so the other pages are
    // still empty and Schedule draws into slot 0. problemsAtRest() accepts both.
    void windowDestroyedDuringRun()
    {
        QFETCH(RunPage, page);
        QFETCH(bool, paused);
        QVERIFY(w.create());
        w.form->show();
        w.buildEverything();
        w.startRun(page);
        for (int i = 0; i < 3; ++i)
            w.tick(page);
        if (paused)
            w.pressStop(page);
        // A paused run still counts as in progress, so both kinds of row destroy the window with a
        // run open.
        QVERIFY(w.form->runInProgress());
        w.form->close();
        w.form.reset();
        // Objects given to deleteLater() are not freed by processEvents() here, so their deletion
        // is sent explicitly. The call after it then delivers what is still queued, and anything
        // that refers to the dead window would be touched now and not in a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();

        QVERIFY(w.create());
        w.startRun(page);
        QCOMPARE(w.runToEnd(page), WholePictures::get().ticks[int(page)]);
        const QStringList problems = problemsAtRest(w);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output is included below, after the full
// definition it needs.
VELMORA_TEST(ReliabilityInterruptionTest)
#include "test_reliability_interruptions.moc"
