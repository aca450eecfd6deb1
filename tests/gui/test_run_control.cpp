// One run at a time: a run on any page disables every Construct button and
// Undo/Redo, and its end gives them back as they were.
#include "common/test_registry.h"
#include "gui/test_undo_state.h"
#include "gui/scripted_dialogs.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"

#include "main/charts/chart_view.h"
#include "main/page_ui.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QPushButton>
#include <QtTest>

using namespace velmora;

// Tests the lock that a construction run puts on the four Construct buttons and on Undo and Redo.
// Each test works on a new main window with a project already opened; it then calls begin and end
// on the form's RunControl directly, or starts a real animated run on the phase page. The main
// test reads the controls before, during and after a run, because the end must bring back what was
// there at begin and not simply enable everything.
class RunControlTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    // Asks the current form for its buttons at each call; the pointers are good only until cleanup
    // destroys that form.
    QList<QPushButton *> constructButtons() const
    {
        return {form->schedulePage()->consGraphButton(), form->phasePage()->constructButton(),
                form->pseudoPhasePage()->constructButton(), form->fiveSchedulesPage()->constructButton()};
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        test::ScriptedDialogs *dialogs = test::installScriptedDialogs(*form);
        dialogs->answer(QStringLiteral(VELMORA_TEST_DATA "/gui_flight.ksdb"), 2);
        form->action("OpenAction")->trigger();
        QVERIFY(dialogs->log->errors.isEmpty());
    }
    void cleanup() { form.reset(); }

    void runDisablesAndRestores_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<bool>("redo");
        // The four rows pair each page with a different combination of Undo and Redo, so a restore
        // that always enables or always disables them fails somewhere.
        QTest::newRow("schedule") << int(RunControl::Page::Schedule) << true << false;
        QTest::newRow("phase") << int(RunControl::Page::Phase) << false << true;
        QTest::newRow("pseudo") << int(RunControl::Page::Pseudo) << true << true;
        QTest::newRow("five") << int(RunControl::Page::Five) << false << false;
    }
    void runDisablesAndRestores()
    {
        QFETCH(int, page);
        QFETCH(bool, undo);
        QFETCH(bool, redo);
        for (QPushButton *b : constructButtons())
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        test::setUndoRedoAvailable(*form, undo, redo);
        QCOMPARE(form->action("UndoAction")->isEnabled(), undo);
        QCOMPARE(form->action("RedoAction")->isEnabled(), redo);

        const auto p = RunControl::Page(page);
        form->runControl().begin(p);
        QVERIFY(form->runInProgress());
        for (QPushButton *b : constructButtons())
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(!form->action("UndoAction")->isEnabled());
        QVERIFY(!form->action("RedoAction")->isEnabled());
        // An open during the run does not hand the Construct buttons back.
        form->enableConstructButtons();
        for (QPushButton *b : constructButtons())
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        // Another page's end does not end this run.
        form->runControl().end(p == RunControl::Page::Phase ? RunControl::Page::Five : RunControl::Page::Phase);
        // The page just passed to end differs from p in each row: Five when p is Phase, and Phase
        // otherwise.
        QVERIFY(form->runInProgress());

        form->runControl().end(p);
        QVERIFY(!form->runInProgress());
        for (QPushButton *b : constructButtons())
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        // Compared with the fetched values and not with true: in the "five" row both actions must
        // still be off.
        QCOMPARE(form->action("UndoAction")->isEnabled(), undo);
        QCOMPARE(form->action("RedoAction")->isEnabled(), redo);
    }

    void clearDuringAnotherRunKeepsUndoRedoAway()
    {
        test::setUndoRedoAvailable(*form, true, true);
        // Enabled by hand, since this test makes no construction that would offer Clear.
        form->action("ClearAction")->setEnabled(true);
        form->runControl().begin(RunControl::Page::Phase);
        form->action("ClearAction")->trigger();
        form->runControl().end(RunControl::Page::Phase);
        QCOMPARE(form->state().SeriesNo, 0);
        // Both actions were available at begin, but Clear has since left nothing to undo or redo,
        // so end must not bring that earlier state back.
        QVERIFY(!form->action("UndoAction")->isEnabled());
        QVERIFY(!form->action("RedoAction")->isEnabled());
    }

    // A new table ends the old table's run: nothing goes on drawing the old
    // table's points over the new one.
    void openingATableAbortsTheRun()
    {
        form->phasePage()->ui()->RadioButton5->setChecked(true); // Spline: five values are enough
        form->phasePage()->ui()->CheckBox2->setChecked(true);
        form->phasePage()->ComboBox2()->setCurrentIndex(1);
        form->phasePage()->constructButton()->click();
        QVERIFY(form->runInProgress());
        // Ticked by hand so that points exist without waiting for the event loop; without them the
        // zero count after the opening would prove nothing.
        form->phasePage()->Timer2Timer();
        QVERIFY(form->phasePage()->Chart2()->pointCount(0) > 0);

        QVERIFY(form->openDataBase(QStringLiteral(VELMORA_TEST_DATA "/gui_speed.txt"), DataBaseKind::Txt));
        QVERIFY(!form->runInProgress());
        // The flag alone is not enough: a timer left running could still tick into the emptied
        // chart.
        QVERIFY(!form->phasePage()->Timer2->isActive());
        QCOMPARE(form->phasePage()->Chart2()->pointCount(0), std::size_t(0));
        for (QPushButton *b : constructButtons())
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    }

    void sixSeriesKeepScheduleConstructDisabled()
    {
        // Six is the full set of Schedule series, set here without drawing them. The limit
        // concerns that page alone, so end gives the phase button back and leaves this one off.
        form->state().SeriesNo = 6;
        form->runControl().begin(RunControl::Page::Phase);
        form->runControl().end(RunControl::Page::Phase);
        QVERIFY(!form->schedulePage()->consGraphButton()->isEnabled());
        QVERIFY(form->phasePage()->constructButton()->isEnabled());
    }
};

VELMORA_TEST(RunControlTest)
#include "test_run_control.moc"
