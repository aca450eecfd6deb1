// One run at a time, for the two portrait pages: while a portrait animates
// or is paused no page's Construct button is enabled, a construction started
// anyway changes nothing, the run draws what it was given whatever happens to
// the shared arrays meanwhile, and its end or abort gives every button back.
#include "common/test_registry.h"
#include "gui/test_undo_state.h"
#include "gui/scripted_dialogs.h"

#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"

#include <QAction>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace velmora;

namespace {
// Starts an animated construction on one of the two portrait pages and steps it by hand through
// pause, resume and its end or abort, checking the Construct buttons of four pages at each stage.
// In mid-run it wipes the shared MainState arrays and cursor, so that only data the run holds
// itself can finish the drawing. A second test marks a run of a further page in runControl()
// without starting one, and expects both portrait pages to refuse until that mark is lifted. Every
// test row gets a new window, so runs and state do not carry over.
enum Column { S21 = 0, L11 = 1, C21 = 3 };
}

class PortraitRunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    test::ScriptedDialogs *dialogs = nullptr;

    QList<QPushButton *> constructButtons() const
    {
        return {form->schedulePage()->consGraphButton(), form->phasePage()->constructButton(),
                form->pseudoPhasePage()->constructButton(), form->fiveSchedulesPage()->constructButton()};
    }
    void verifyConstruct(bool enabled)
    {
        for (QPushButton *b : constructButtons())
            QVERIFY2(b->isEnabled() == enabled, qPrintable(b->objectName()));
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        dialogs = test::installScriptedDialogs(*form);
        QVERIFY(form->openDataBase(QStringLiteral(VELMORA_TEST_DATA "/portrait_columns.ksdb"), DataBaseKind::Ksdb));
    }
    void cleanup() { form.reset(); }

    void oneRunAtATime_data()
    {
        QTest::addColumn<bool>("phase");
        QTest::addColumn<bool>("lsm");
        QTest::addColumn<bool>("abort");
        // Each page and each kind of smoothing gets one run that ends and one that is aborted, so
        // four rows stand for the eight combinations.
        QTest::newRow("phase LSM run ends") << true << true << false;
        QTest::newRow("phase spline run aborted") << true << false << true;
        QTest::newRow("pseudo spline run ends") << false << false << false;
        QTest::newRow("pseudo LSM run aborted") << false << true << true;
    }
    void oneRunAtATime()
    {
        QFETCH(bool, phase);
        QFETCH(bool, lsm);
        QFETCH(bool, abort);
        PhasePage *pp = form->phasePage();
        PseudoPhasePage *ps = form->pseudoPhasePage();
        const int column = lsm ? L11 : S21;
        // A least squares run ends with 11 points after 11 ticks. A spline run of 20 ticks leaves
        // 980 points, 49 a tick, while the cursor checked at the end counts 50 a tick and stops at
        // 1000.
        const int ticks = lsm ? 11 : 20;
        const std::size_t points = lsm ? 11 : 980;
        // Undo on and Redo off are told apart at the end: a run that simply enabled both actions
        // again would fail there.
        test::setUndoRedoAvailable(*form, true, false);
        verifyConstruct(true);

        if (phase) {
            pp->ui()->ComboBox2->setCurrentIndex(column);
            (lsm ? pp->ui()->RadioButton4 : pp->ui()->RadioButton5)->setChecked(true);
            pp->ui()->CheckBox2->setChecked(true);
            pp->ui()->Button5->click();
        } else {
            ps->ui()->ComboBox3->setCurrentIndex(column);
            ps->ui()->ComboBox4->setCurrentIndex(column);
            (lsm ? ps->ui()->RadioButton6 : ps->ui()->RadioButton7)->setChecked(true);
            ps->ui()->CheckBox3->setChecked(true);
            ps->ui()->Button6->click();
        }
        QVERIFY(dialogs->log->errors.isEmpty());
        ChartView *portrait = phase ? pp->Chart2() : ps->Chart3();
        ChartView *other = phase ? ps->Chart3() : pp->Chart2();
        // Calling the timer's handler directly makes the number of steps exact and needs no
        // waiting.
        auto tick = [&] { phase ? pp->Timer2Timer() : ps->Timer3Timer(); };
        auto running = [&] { return phase ? pp->running() : ps->running(); };
        QVERIFY(running());
        QVERIFY(form->runInProgress());
        verifyConstruct(false);
        QVERIFY(!form->action("UndoAction")->isEnabled());
        QVERIFY(!form->action("RedoAction")->isEnabled());

        tick();
        // Paused is still a run.
        (phase ? pp->ui()->Button3 : ps->ui()->Button8)->click();
        verifyConstruct(false);

        // Constructions started anyway (their buttons are disabled) change
        // nothing: neither the other portrait nor the shared cursor.
        MainState &st = form->state();
        const std::size_t cursor = st.CurIndex, limit = st.PointCount;
        // Qt ignores click() on a disabled button, so the slots are called directly to reach the
        // pages' own refusal.
        pp->Button5Click();
        ps->Button6Click();
        QCOMPARE(st.CurIndex, cursor);
        QCOMPARE(st.PointCount, limit);
        QCOMPARE(other->pointCount(0), std::size_t(0));
        QVERIFY(dialogs->log->errors.isEmpty());
        // Even a direct request to enable the buttons must leave them disabled during a run.
        form->enableConstructButtons();
        verifyConstruct(false);

        // The run draws from its own copies.
        const auto drawnSoFar = portrait->seriesData(0);
        st.Lsm.LsmValues.clear();
        st.Lsm.LsmDerivs.clear();
        st.Spline.SplineValues.clear();
        st.Spline.SplineDerivs.clear();
        st.PseudoX.clear();
        st.PseudoY.clear();
        st.PointCount = 0;
        // One tick is already done. A run that counted in this shared field would now finish at 10
        // or 950, not at the 11 or 1000 expected below.
        st.CurIndex = 0;
        (phase ? pp->ui()->Button3 : ps->ui()->Button8)->click();

        if (abort) {
            // One more step over the emptied arrays, so that the abort too meets a run that has
            // lost its shared data.
            tick();
            (phase ? pp->ui()->Button4 : ps->ui()->Button7)->click();
            QCOMPARE(portrait->pointCount(0), std::size_t(0));
        } else {
            // Starts at 1 because one tick came before the pause: 1 + 10 for least squares, 1 + 19
            // for a spline. Checking running() ahead of each tick catches a run that ends early.
            for (int t = 1; t < ticks; ++t) {
                QVERIFY(running());
                verifyConstruct(false);
                tick();
            }
            QCOMPARE(portrait->pointCount(0), points);
            const auto drawn = portrait->seriesData(0);
            for (std::size_t k = 0; k < drawnSoFar.size(); ++k)
                QCOMPARE(drawn[k], drawnSoFar[k]);
            QCOMPARE(st.CurIndex, std::size_t(lsm ? 11 : 20 * 50));
        }
        QVERIFY(!running());
        QVERIFY(!form->runInProgress());
        verifyConstruct(true);
        QVERIFY(form->action("UndoAction")->isEnabled());
        QVERIFY(!form->action("RedoAction")->isEnabled());
    }

    // A run of the other portrait page, or of any page, keeps this page's
    // Construct disabled too: the page refuses to start while one is going.
    void noConstructionDuringAnotherPagesRun()
    {
        form->runControl().begin(RunControl::Page::Five);
        PhasePage *pp = form->phasePage();
        PseudoPhasePage *ps = form->pseudoPhasePage();
        pp->ui()->ComboBox2->setCurrentIndex(S21);
        ps->ui()->ComboBox3->setCurrentIndex(S21);
        ps->ui()->ComboBox4->setCurrentIndex(C21);
        pp->Button5Click();
        ps->Button6Click();
        QCOMPARE(pp->Chart2()->pointCount(0), std::size_t(0));
        QCOMPARE(ps->Chart3()->pointCount(0), std::size_t(0));
        QVERIFY(!form->state().PhaseBuilt);
        QVERIFY(!form->state().PseudoBuilt);
        form->runControl().end(RunControl::Page::Five);
        // The same calls with the same selections now build both portraits, so the refusal above
        // came from the run alone.
        pp->Button5Click();
        ps->Button6Click();
        QCOMPARE(pp->Chart2()->pointCount(0), std::size_t(21));
        QCOMPARE(ps->Chart3()->pointCount(0), std::size_t(21));
    }
};

VELMORA_TEST(PortraitRunTest)
#include "test_phase_runs.moc"
