// The demonstration mode with real windows: "Demonstration" in the start
// window reads the sample workbook beside the program, the demonstration
// window's three buttons set a page up and start its animated run, and a
// failed read or a close request keeps the start window's run on screen.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"

#include "app/demo_window.h"
#include "app/management_window.h"
#include "app/start_window.h"
#include "app/window_flow.h"
#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/page_ui.h"
#include "main/schedule_page.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace velmora;

namespace {

// Each test drives real windows through a Script, whose steps click buttons while flow.start() or
// the "mwaction" trigger blocks in a modal run. A script has to be armed before that blocking
// call, because its steps only get their turn from the event loop the call spins. What the steps
// see is mostly stored in locals and compared after the run has returned. The portrait and
// schedule tests share demonstrate(), then stop the page's timers and call the timer handlers by
// hand, so that the number of drawn points does not depend on real time.
const QString kSampleDir = QStringLiteral(VELMORA_BIN_DIR);
// The order counts: with "t" first, a column's index equals the number in its name, so "X4" is
// expected at index 4 of a selector without a blank entry.
const QStringList kSampleColumns{"t", "X1", "X2", "X3", "X4", "X5", "X6"};

// Gives null, with a warning that names the control, when the window is null or has no such child
// of type T. press() copes with that; callers that dereference the result at once need the control
// to exist.
template <class T> T *child(QWidget *window, const char *name)
{
    auto *c = window ? window->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    if (!c)
        qWarning("no control %s", name);
    return c;
}

// A button that is not found only leaves a warning, so the step still returns. The failure then
// shows in the later state checks or through the watchdog.
void press(QWidget *window, const char *name)
{
    if (auto *b = child<QPushButton>(window, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Steps run one after another from the event loop, so that they can drive a
// modal run from inside it; a watchdog ends a run the steps failed to end.
class Script : public QObject {
public:
    // The script keeps a reference to the flow, so the flow has to be declared first and outlive
    // it. The watchdog is single-shot and covers the whole run, not one step.
    explicit Script(WindowFlow &flow) : m_flow(flow)
    {
        m_watchdog.setSingleShot(true);
        // Closing the visible dialogs and then the start window lets the blocked call return, so a
        // stuck script ends as a failed check on timedOut instead of a hung test program. The
        // start window is closed even when hidden, since it can be in its modal run without being
        // on screen.
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            timedOut = true;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
                    dialog->close();
            if (m_flow.startWindow())
                m_flow.startWindow()->close();
        });
    }
    // Steps run in the order they were added. They capture the test's locals by reference, so
    // those locals have to live until the run has ended.
    void then(std::function<void()> step) { m_steps.push_back(std::move(step)); }
    // Starts from the first step with a fresh time limit of 15 seconds.
    void arm()
    {
        m_next = 0;
        timedOut = false;
        m_watchdog.start(15000);
        // A zero timeout does not call the step from here: it waits for the event loop, which is
        // the one of the modal run started next.
        QTimer::singleShot(0, this, [this] { runNext(); });
    }
    // The index is raised before a step is called, so this is already true while the last step is
    // still running. It says that each step was started, not that each one succeeded.
    bool finished() const { return m_next >= m_steps.size(); }
    bool timedOut = false;

private:
    void runNext()
    {
        if (m_next >= m_steps.size()) {
            // This extra tick after the last step comes only if an event loop is still running.
            // When the last step ends the modal run, the watchdog is instead stopped by the
            // destruction of the script, which also drops the pending single shot because the
            // script is its context object.
            m_watchdog.stop();
            return;
        }
        // The next step is scheduled only after this one returns. A step that opened a nested
        // blocking run would therefore hold up all later steps until the watchdog fires.
        m_steps[m_next++]();
        QTimer::singleShot(5, this, [this] { runNext(); });
    }
    WindowFlow &m_flow;
    std::vector<std::function<void()>> m_steps;
    std::size_t m_next = 0;
    QTimer m_watchdog;
};

// Joins the object names of the visible windows in the fixed order main, start, management,
// demonstration, whatever their stacking. "Form1 Form2" thus means that the main window and the
// demonstration window are both shown; a null or hidden window adds nothing.
QString onScreen(WindowFlow &flow)
{
    QStringList shown;
    const QList<QWidget *> windows{flow.mainWindow(), flow.startWindow(), flow.managementWindow(),
                                   flow.demonstrationWindow()};
    for (QWidget *w : windows)
        if (w && w->isVisible())
            shown << w->objectName();
    return shown.join(' ');
}

// True only if all four pages can start a run. Its negation is too weak to prove that the pages
// are blocked: with three buttons off and one on it gives false, and so does the case of four off.
bool constructButtonsEnabled(TForm1 *main)
{
    return main->schedulePage()->consGraphButton()->isEnabled() && main->phasePage()->constructButton()->isEnabled() &&
           main->pseudoPhasePage()->constructButton()->isEnabled() &&
           main->fiveSchedulesPage()->constructButton()->isEnabled();
}

// The counterpart for proving that no page can start a run: one enabled button is enough to make
// it true, so the tests negate this one.
bool anyConstructButtonEnabled(TForm1 *main)
{
    return main->schedulePage()->consGraphButton()->isEnabled() || main->phasePage()->constructButton()->isEnabled() ||
           main->pseudoPhasePage()->constructButton()->isEnabled() ||
           main->fiveSchedulesPage()->constructButton()->isEnabled();
}

// Start-up through "Worker" and the management window's close box: the
// main window on screen, nothing loaded.
bool startToMainWindow(WindowFlow &flow)
{
    Script script(flow);
    script.then([&] { press(flow.startWindow(), "Button1"); });
    script.then([&] { flow.managementWindow()->close(); });
    script.arm();
    // The order of the operands matters: start() blocks until the steps have ended the run, and
    // timedOut has its meaning only after that.
    return flow.start() && !script.timedOut;
}

} // namespace

// QtTest runs the private slots and feeds each from the slot of the same name with "_data", once
// per row. demonstrate() is an ordinary member, so it is not taken for a test.
class DemoFlowTest : public QObject {
    Q_OBJECT

    // Start-up, "Demonstration", then `choose` on the demonstration window
    // and its button `button`.  Checks the demonstration start on the way.
    void demonstrate(WindowFlow &flow, const char *button, const std::function<void(TForm2 *)> &choose)
    {
        flow.setSampleDirectory(kSampleDir);
        Script script(flow);
        // Filled in by the steps and checked after start() returns. A QVERIFY inside a step would
        // leave only that lambda, and the script would go on.
        QString duringDemo;
        QWidget *modalDuringDemo = nullptr;
        bool loaded = false;
        test::ScriptedDialogs *dialogs = nullptr;
        script.then([&] {
            // Installed before the click, so that an error raised by reading the sample lands in
            // the log that is checked below.
            dialogs = test::installScriptedDialogs(*flow.mainWindow());
            press(flow.startWindow(), "Button2"); // "Demonstration"
        });
        script.then([&] {
            TForm1 *main = flow.mainWindow();
            duringDemo = onScreen(flow);
            modalDuringDemo = QApplication::activeModalWidget();
            // Read before the button is pressed, as the press ends this state. "Save as" is on and
            // "Save" is off because the sample has no project file yet. The start window is hidden
            // at this moment, yet its modal run has to be going on.
            loaded = items(main->selectors()[0]) == kSampleColumns && constructButtonsEnabled(main) &&
                     main->action("SaveProjectasAction")->isEnabled() &&
                     !main->action("SaveProjectAction")->isEnabled() && flow.startWindow()->inModalRun();
            choose(flow.demonstrationWindow());
            press(flow.demonstrationWindow(), button);
        });
        script.arm();
        QVERIFY(flow.start());
        QVERIFY(!script.timedOut);
        QVERIFY(script.finished());
        // The check of finished() above has to come first: it shows that the first step ran and
        // set this pointer.
        QVERIFY2(dialogs->log->errors.isEmpty(), qPrintable(dialogs->log->errors.join('\n')));
        // The demonstration window stood in for the start window, modal.
        QCOMPARE(duringDemo, QString("Form2"));
        QCOMPARE(modalDuringDemo, flow.demonstrationWindow());
        QVERIFY(loaded);
        // The main window took over: the start window's run has ended.
        QCOMPARE(onScreen(flow), QString("Form1"));
        QVERIFY(!flow.startWindow()->inModalRun());
        TForm1 *main = flow.mainWindow();
        QCOMPARE(main->windowTitle(), QString("VELMORA"));
        // The sample fills the selectors but does not count as loaded data. The title without a
        // file name and the empty history go with that.
        QVERIFY(!main->state().DataLoaded);
    }

private slots:
    void phasePortrait_data()
    {
        QTest::addColumn<QString>("smoothing"); // demo ComboBox9's text ("" keeps the default)
        QTest::addColumn<QString>("column");    // demo ComboBox1's text
        QTest::addColumn<QString>("radio");     // the main page's radio button then selected
        QTest::addColumn<int>("selector");      // main ComboBox2's index
        QTest::addColumn<QString>("title");
        // The expected title is the column's name, a dash and the smoothing. The default choice
        // gives index 1, hence "X1-Spline"; the next row gives index 4 and "X4-LSM".
        QTest::newRow("defaults") << ""
                                  << ""
                                  << "RadioButton5" << 1 << "X1-Spline";
        QTest::newRow("LSM, X4") << "LSM"
                                 << "X4"
                                 << "RadioButton4" << 4 << "X4-LSM";
        // Typed over: the smoothing is left as the page had it (LSM at
        // start), the column box stands at no item and gives index 0.
        QTest::newRow("typed over") << "fast"
                                    << "speed"
                                    << "RadioButton4" << 0 << "t-LSM";
    }
    void phasePortrait()
    {
        QFETCH(QString, smoothing);
        QFETCH(QString, column);
        QFETCH(QString, radio);
        QFETCH(int, selector);
        QFETCH(QString, title);
        WindowFlow flow;
        demonstrate(flow, "Button1", [&](TForm2 *demo) {
            if (!smoothing.isEmpty())
                child<QComboBox>(demo, "ComboBox9")->setEditText(smoothing);
            if (!column.isEmpty())
                child<QComboBox>(demo, "ComboBox1")->setEditText(column);
        });
        // A failed check in demonstrate() returns only from that function. Without this test the
        // code below would go on with a page whose run may not have started.
        if (QTest::currentTestFailed())
            return;
        TForm1 *main = flow.mainWindow();
        PhasePage *page = main->phasePage();
        Ui::PhasePage *ui = page->ui();
        // Animated, at one millisecond per point, on the shown page.
        QVERIFY(page->running());
        // Stopping the timer leaves the run itself open. From here on points come only from the
        // direct calls of Timer2Timer(), so no tick can slip in between two counts.
        page->Timer2->stop();
        // The tab index tells which page was brought up: 2 is the phase portrait, 3 the
        // pseudo-phase portrait and 4 the five schedules.
        QCOMPARE(main->PageControl1->currentIndex(), 2);
        QVERIFY(ui->CheckBox2->isChecked());
        QVERIFY(child<QRadioButton>(page, radio.toLatin1().constData())->isChecked());
        QCOMPARE(ui->ComboBox2->currentIndex(), selector);
        QCOMPARE(ui->TrackBar2->value(), 1);
        QCOMPARE(ui->Label14->text(), QString("1 ms/p"));
        QCOMPARE(page->clock().msPerStep(), 1);
        QCOMPARE(page->Chart2()->seriesTitle(PhasePage::Series6), title);
        // Drawn step by step from here on.
        for (int i = 0; i < 5; ++i) {
            // Counted anew in each round, so every one of the five ticks has to add something. The
            // check asks for growth, not for exactly one point.
            const std::size_t before = page->Chart2()->pointCount(PhasePage::Series6);
            page->Timer2Timer();
            QVERIFY(page->Chart2()->pointCount(PhasePage::Series6) > before);
        }
        // One run at a time: the Construct buttons wait for its end.
        QVERIFY(!anyConstructButtonEnabled(main));
        page->abortButton()->click();
        // No event loop runs between the click and this check, so the abort has to release the
        // buttons before click() returns.
        QVERIFY(constructButtonsEnabled(main));
    }

    void pseudoPhasePortrait_data()
    {
        QTest::addColumn<QString>("smoothing");
        QTest::addColumn<QString>("columnX");
        QTest::addColumn<QString>("columnY");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("selectorX");
        QTest::addColumn<int>("selectorY");
        // Without any choice the two axes stand at X2 and X5, which are indexes 2 and 5 of the
        // table.
        QTest::newRow("defaults") << ""
                                  << ""
                                  << ""
                                  << "RadioButton7" << 2 << 5;
        QTest::newRow("LSM, X6 against X1") << "LSM"
                                            << "X6"
                                            << "X1"
                                            << "RadioButton6" << 6 << 1;
        // The boxes fall back independently. The unknown smoothing leaves RadioButton6 selected,
        // the untouched first column stays at 2, and only the second column, whose text matches no
        // item, drops to 0, which is "t".
        QTest::newRow("typed over") << "?"
                                    << ""
                                    << "speed"
                                    << "RadioButton6" << 2 << 0;
    }
    void pseudoPhasePortrait()
    {
        QFETCH(QString, smoothing);
        QFETCH(QString, columnX);
        QFETCH(QString, columnY);
        QFETCH(QString, radio);
        QFETCH(int, selectorX);
        QFETCH(int, selectorY);
        WindowFlow flow;
        demonstrate(flow, "Button3", [&](TForm2 *demo) {
            if (!smoothing.isEmpty())
                child<QComboBox>(demo, "ComboBox10")->setEditText(smoothing);
            if (!columnX.isEmpty())
                child<QComboBox>(demo, "ComboBox2")->setEditText(columnX);
            if (!columnY.isEmpty())
                child<QComboBox>(demo, "ComboBox3")->setEditText(columnY);
        });
        if (QTest::currentTestFailed())
            return;
        TForm1 *main = flow.mainWindow();
        PseudoPhasePage *page = main->pseudoPhasePage();
        Ui::PseudoPhasePage *ui = page->ui();
        QVERIFY(page->running());
        // As with the phase portrait, the run stays open and only the three direct calls below
        // move it on.
        page->Timer3->stop();
        QCOMPARE(main->PageControl1->currentIndex(), 3);
        QVERIFY(ui->CheckBox3->isChecked());
        QVERIFY(child<QRadioButton>(page, radio.toLatin1().constData())->isChecked());
        QCOMPARE(ui->ComboBox3->currentIndex(), selectorX);
        QCOMPARE(ui->ComboBox4->currentIndex(), selectorY);
        QCOMPARE(ui->TrackBar3->value(), 1);
        QCOMPARE(page->clock().msPerStep(), 1);
        for (int i = 0; i < 3; ++i) {
            const std::size_t before = page->Chart3()->pointCount(PseudoPhasePage::LineSeries1);
            page->Timer3Timer();
            QVERIFY(page->Chart3()->pointCount(PseudoPhasePage::LineSeries1) > before);
        }
        page->abortButton()->click();
    }

    void fiveSchedules_data()
    {
        QTest::addColumn<bool>("smoothing");
        QTest::addColumn<QString>("typedOver"); // a demo column box whose text is typed over
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QList<int>>("selectors");
        // These selectors begin with a blank entry, so an index is one higher than the column's
        // place in the table: 1 is "t" and 2 is "X1". The list 2 to 6 therefore means X1 to X5.
        QTest::newRow("unticked") << false << ""
                                  << "RadioButton8" << QList<int>{2, 3, 4, 5, 6};
        QTest::newRow("ticked") << true << ""
                                << "RadioButton9" << QList<int>{2, 3, 4, 5, 6};
        // No item: -1 + 2 gives the first column of the table, "t".
        QTest::newRow("typed over") << false << "ComboBox6"
                                    << "RadioButton8" << QList<int>{2, 3, 1, 5, 6};
    }
    void fiveSchedules()
    {
        QFETCH(bool, smoothing);
        QFETCH(QString, typedOver);
        QFETCH(QString, radio);
        QFETCH(QList<int>, selectors);
        WindowFlow flow;
        demonstrate(flow, "Button2", [&](TForm2 *demo) {
            child<QCheckBox>(demo, "CheckBox3")->setChecked(smoothing);
            if (!typedOver.isEmpty())
                child<QComboBox>(demo, typedOver.toLatin1().constData())->setEditText("altitude");
        });
        if (QTest::currentTestFailed())
            return;
        TForm1 *main = flow.mainWindow();
        FiveSchedulesPage *page = main->fiveSchedulesPage();
        QVERIFY(page->runActive());
        // This page has two timers. Both are stopped, so that the single Timer4Timer() call below
        // is the only tick between the two counts.
        page->Timer4->stop();
        page->Timer5->stop();
        QCOMPARE(main->PageControl1->currentIndex(), 4);
        QVERIFY(child<QRadioButton>(page, radio.toLatin1().constData())->isChecked());
        QList<int> shown;
        for (int k = 1; k <= 5; ++k)
            shown << page->selector(k)->currentIndex();
        QCOMPARE(shown, selectors);
        QCOMPARE(page->ui()->TrackBar4->value(), 1);
        QCOMPARE(page->clock().msPerStep(), 1);
        // The five charts draw in step from the chosen columns.
        QList<std::size_t> before, after;
        // The expected count is stored, not the present one. A chart that holds 3 points puts 4 in
        // the list, so a tick that skips one chart or adds two points to it fails the comparison.
        for (int k = 1; k <= 5; ++k)
            before << page->chart(k)->pointCount(FiveSchedulesPage::kFirstSeries) + 1;
        page->Timer4Timer();
        for (int k = 1; k <= 5; ++k)
            after << page->chart(k)->pointCount(FiveSchedulesPage::kFirstSeries);
        QCOMPARE(after, before);
        page->abortButton()->click();
    }

    void missingOrUnreadableSample_data()
    {
        QTest::addColumn<QString>("sample"); // copied as sin.xls; empty: none
        QTest::newRow("no sin.xls") << "";
        QTest::newRow("damaged sin.xls") << VELMORA_TEST_DATA "/xls_corrupt.xls";
    }
    void missingOrUnreadableSample()
    {
        QFETCH(QString, sample);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Copied under the name the flow looks for, so the damaged file is really opened. In the
        // other row the folder stays empty and the read fails for want of a file.
        if (!sample.isEmpty())
            QVERIFY(QFile::copy(sample, folder.filePath("sin.xls")));
        WindowFlow flow;
        flow.setSampleDirectory(folder.path());
        QCOMPARE(flow.sampleFileName(), folder.filePath("sin.xls"));
        Script script(flow);
        test::ScriptedDialogs *dialogs = nullptr;
        QString afterFailure;
        QWidget *modalAfterFailure = nullptr;
        bool nothingEnabled = false;
        bool noTable = false;
        script.then([&] {
            dialogs = test::installScriptedDialogs(*flow.mainWindow());
            press(flow.startWindow(), "Button2");
        });
        script.then([&] {
            TForm1 *main = flow.mainWindow();
            afterFailure = onScreen(flow);
            modalAfterFailure = QApplication::activeModalWidget();
            // A failed read has to leave the main window as it was at start-up, so the stricter
            // check is used: not one Construct button may be on.
            nothingEnabled = !anyConstructButtonEnabled(main) && !main->action("SaveProjectasAction")->isEnabled();
            // Both sides are checked, the boxes the user sees and the column count in the state,
            // so that a half-read table would show.
            noTable = main->selectors()[0]->count() == 0 && main->state().TableCols == 0;
            press(flow.startWindow(), "Button1"); // the start window still works
        });
        // Closing the management window ends the start window's run in the regular way, so start()
        // is expected to return true in spite of the failed demonstration.
        script.then([&] { flow.managementWindow()->close(); });
        script.arm();
        QVERIFY(flow.start());
        QVERIFY(!script.timedOut);
        // Exactly one message, naming the file: the failure may neither pass in silence nor be
        // reported twice.
        QCOMPARE(dialogs->log->errors.size(), 1);
        QVERIFY2(dialogs->log->errors[0].contains("sin.xls"), qPrintable(dialogs->log->errors[0]));
        QCOMPARE(afterFailure, QString("Form5"));
        QCOMPARE(modalAfterFailure, flow.startWindow());
        QVERIFY(nothingEnabled);
        QVERIFY(noTable);
        QCOMPARE(flow.mainWindow()->windowTitle(), QString("VELMORA"));
    }

    void demonstrationReplacesAnOpenedDataBase()
    {
        // A data base of the user's, with a history, then "Management
        // window" and "Demonstration": the sample takes its place entirely.
        WindowFlow flow;
        flow.setSampleDirectory(kSampleDir);
        QVERIFY(startToMainWindow(flow));
        TForm1 *main = flow.mainWindow();
        test::ScriptedDialogs *dialogs = test::installScriptedDialogs(*main);
        QVERIFY(main->openDataBase(VELMORA_TEST_DATA "/demo_other.ksdb", DataBaseKind::Ksdb));
        QCOMPARE(main->windowTitle(), QString("VELMORA - demo_other.ksdb"));
        // Set by hand so that the history, the project file name and the "Save" action each hold
        // something that the demonstration has to clear. Were they still at their initial values,
        // the checks below would pass without any clearing.
        main->state().History = {"2", "1", "7", "0"};
        main->state().ProjectFileName = "/tmp/old.ksp";
        main->action("SaveProjectAction")->setEnabled(true);
        // A phase portrait built on that table, its run going on.
        main->phasePage()->ui()->ComboBox2->setCurrentIndex(1);
        main->phasePage()->ui()->CheckBox2->setChecked(true);
        main->phasePage()->constructButton()->click();
        QVERIFY(main->phasePage()->running());
        // The timer stops but the run stays open, so the demonstration meets a run in progress.
        // The one tick by hand is there to have a portrait built, which PhaseBuilt confirms.
        main->phasePage()->Timer2->stop();
        main->phasePage()->Timer2Timer();
        QVERIFY(main->state().PhaseBuilt);

        Script script(flow);
        bool replaced = false;
        script.then([&] { press(flow.startWindow(), "Button2"); });
        script.then([&] {
            const MainState &st = main->state();
            QList<QComboBox *> boxes = main->selectors();
            // The last selector has a blank entry before the seven columns, while boxes 0 and 3
            // hold the columns alone.
            QStringList five = kSampleColumns;
            five.prepend(QString());
            // All of this has to be in place as soon as the demonstration window is up, before a
            // button is chosen. Seven columns are "t" and X1 to X6. The cleared chart's series
            // title is a single space, not an empty string.
            replaced = items(boxes[0]) == kSampleColumns && items(boxes[3]) == kSampleColumns &&
                       items(boxes[8]) == five && st.TableCols == 7 && !st.DataLoaded && st.History.empty() &&
                       st.ProjectFileName.empty() && !st.PhaseBuilt && main->windowTitle() == "VELMORA" &&
                       !main->action("SaveProjectAction")->isEnabled() &&
                       main->action("SaveProjectasAction")->isEnabled() &&
                       main->phasePage()->Chart2()->seriesTitle(PhasePage::Series6) == " ";
            press(flow.demonstrationWindow(), "Button2"); // "5 schedules"
        });
        script.arm();
        // Brings the start window back and blocks until its run ends, just as start() does, so the
        // script is armed before it.
        main->action("mwaction")->trigger();
        QVERIFY(!script.timedOut);
        QVERIFY(replaced);
        QVERIFY2(dialogs->log->errors.isEmpty(), qPrintable(dialogs->log->errors.join('\n')));
        // The phase run of the old table gave way to the demonstration's.
        QVERIFY(!main->phasePage()->running());
        QVERIFY(main->fiveSchedulesPage()->runActive());
        // One page at a time owns the run. Ownership has to pass from the phase page to the five
        // schedules without an abort by the user.
        QCOMPARE(main->runControl().owner(), RunControl::Page::Five);
        QCOMPARE(main->PageControl1->currentIndex(), 4);
        main->fiveSchedulesPage()->abortButton()->click();
    }

    void openDataBaseAfterDemonstrationReplacesSample()
    {
        WindowFlow flow;
        demonstrate(flow, "Button1", [](TForm2 *) {});
        if (QTest::currentTestFailed())
            return;
        TForm1 *main = flow.mainWindow();
        // Ends the run that the demonstration started, so that the data base is opened with no
        // page drawing.
        main->phasePage()->abortButton()->click();
        auto *dialogs = test::installScriptedDialogs(*main);
        // The answer is queued before the trigger, because the action asks for its file while
        // trigger() is running.
        dialogs->answer(VELMORA_TEST_DATA "/demo_other.ksdb", 2);
        main->action("OpenAction")->trigger();
        QVERIFY2(dialogs->log->errors.isEmpty(), qPrintable(dialogs->log->errors.join('\n')));
        const QStringList columns{"time", "pressure", "heading"};
        QList<QComboBox *> boxes = main->selectors();
        // The first four selectors list the columns alone; the one after them starts with a blank
        // entry.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(items(boxes[i]), columns);
        QCOMPARE(items(boxes[4]), QStringList({"", "time", "pressure", "heading"}));
        QCOMPARE(main->state().TableCols, std::size_t(3));
        // The opposite of the state after a demonstration: a data base of the user's does count as
        // loaded, and its name joins the title.
        QVERIFY(main->state().DataLoaded);
        QCOMPARE(main->windowTitle(), QString("VELMORA - demo_other.ksdb"));
    }

    void scheduleOnSampleRecordsNoHistory()
    {
        WindowFlow flow;
        demonstrate(flow, "Button1", [](TForm2 *) {});
        if (QTest::currentTestFailed())
            return;
        TForm1 *main = flow.mainWindow();
        main->phasePage()->abortButton()->click();
        main->PageControl1->setCurrentIndex(1);
        main->schedulePage()->ComboBox1()->setCurrentIndex(1);
        main->schedulePage()->consGraphButton()->click();
        // The construction is drawn like any other; only the history stays
        // empty, as the sample is no data base of the user's.
        QVERIFY(main->schedulePage()->Chart1()->pointCount(0) > 0);
        // The series number and the enabled "Undo" show that the construction really took place.
        // Without them an empty history would prove nothing.
        QCOMPARE(main->state().SeriesNo, 1);
        QVERIFY(main->action("UndoAction")->isEnabled());
        QVERIFY(main->state().History.empty());
        QCOMPARE(main->windowTitle(), QString("VELMORA"));
    }

    void secondDemonstrationReadsSampleAgain()
    {
        // The sample is read at every "Demonstration": a changed file gives
        // the new table, in place of the old one.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A copy in a temporary folder, since this test replaces the file later and the other
        // tests read the original.
        QVERIFY(QFile::copy(kSampleDir + "/sin.xls", folder.filePath("sin.xls")));
        WindowFlow flow;
        flow.setSampleDirectory(folder.path());
        Script first(flow);
        first.then([&] {
            test::installScriptedDialogs(*flow.mainWindow());
            press(flow.startWindow(), "Button2");
        });
        first.then([&] { press(flow.demonstrationWindow(), "Button3"); });
        first.arm();
        QVERIFY(flow.start());
        QVERIFY(!first.timedOut);
        TForm1 *main = flow.mainWindow();
        QCOMPARE(items(main->selectors()[0]), kSampleColumns);
        main->pseudoPhasePage()->abortButton()->click();

        // QFile::copy() does not overwrite an existing file, so the old sample has to go first.
        QVERIFY(QFile::remove(folder.filePath("sin.xls")));
        // The new workbook is an .xlsx file behind an .xls name, so the read has to succeed in
        // spite of the extension.
        QVERIFY(QFile::copy(VELMORA_TEST_DATA "/xlsx_d11.xlsx", folder.filePath("sin.xls")));
        Script again(flow);
        QStringList seen;
        QList<int> counts;
        again.then([&] { press(flow.startWindow(), "Button2"); });
        again.then([&] {
            seen << onScreen(flow);
            for (QComboBox *box : main->selectors())
                counts << box->count();
            press(flow.demonstrationWindow(), "Button2");
        });
        again.arm();
        main->action("mwaction")->trigger();
        QVERIFY(!again.timedOut);
        // At start-up the demonstration window stood alone; now the main window is already on
        // screen and stays there beside it.
        QCOMPARE(seen, QStringList{"Form1 Form2"});
        // The new table has four columns: the first four selectors hold 4 items each, and the
        // other five hold 4 + 1 = 5 with their blank entry. Leftovers of the old seven columns
        // would raise these numbers.
        QCOMPARE(counts, (QList<int>{4, 4, 4, 4, 5, 5, 5, 5, 5}));
        QCOMPARE(main->state().TableCols, std::size_t(4));
        main->fiveSchedulesPage()->abortButton()->click();
    }

    void closeRequestLeadsBackToStartWindow()
    {
        // The demonstration window's close box or Alt+F4: back to the start
        // window, whose run goes on and whose buttons still work.
        WindowFlow flow;
        flow.setSampleDirectory(kSampleDir);
        Script script(flow);
        QStringList seen;
        QList<QWidget *> modal;
        script.then([&] {
            test::installScriptedDialogs(*flow.mainWindow());
            press(flow.startWindow(), "Button2");
        });
        script.then([&] {
            seen << onScreen(flow);
            flow.demonstrationWindow()->close();
        });
        script.then([&] {
            seen << onScreen(flow);
            modal << QApplication::activeModalWidget();
            // A failure here leaves only this step. The clicks below are then skipped, but the
            // later steps still run.
            QVERIFY(flow.startWindow()->inModalRun());
            QTest::keyClick(flow.startWindow(), Qt::Key_Escape); // does not slip past the buttons
            press(flow.startWindow(), "Button2");
        });
        script.then([&] {
            seen << onScreen(flow);
            // Escape on the demonstration window counts as a close request.
            QTest::keyClick(flow.demonstrationWindow(), Qt::Key_Escape);
        });
        script.then([&] {
            seen << onScreen(flow);
            modal << QApplication::activeModalWidget();
            press(flow.startWindow(), "Button2");
        });
        // Only a choice on the demonstration window ends the start window's run; the two close
        // requests before it led back to that window.
        script.then([&] { press(flow.demonstrationWindow(), "Button1"); });
        script.arm();
        QVERIFY(flow.start());
        QVERIFY(!script.timedOut);
        QVERIFY(script.finished());
        // One entry for each look at the screen: demonstration, start window after the close,
        // demonstration again, start window after Escape.
        QCOMPARE(seen, (QStringList{"Form2", "Form5", "Form2", "Form5"}));
        QCOMPARE(modal, (QList<QWidget *>{flow.startWindow(), flow.startWindow()}));
        QCOMPARE(onScreen(flow), QString("Form1"));
        QVERIFY(flow.mainWindow()->phasePage()->running());
        flow.mainWindow()->phasePage()->abortButton()->click();
    }
};

// Registers the class with the test program. The moc output is included after it because a class
// with Q_OBJECT defined in a .cpp file needs its meta-object code in the same translation unit.
VELMORA_TEST(DemoFlowTest)
#include "test_demo_flow.moc"
