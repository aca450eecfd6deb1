// What the two portrait pages do alike, each case run on both: Stop twice
// resumes, Abort while paused clears, the recorded settings, columns that
// cannot be drawn, the timer driving a run, and "Animate" uncovering the
// speed controls.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"
#include "gui/test_portrait_fixture.h"

#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"
#include "main/up_down.h"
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

enum PageKind { Phase, Pseudo };

const QString kStopRu = QStringLiteral("Пауза");
const QString kStartRu = QStringLiteral("Возобн.");

// One portrait page's controls, whichever page it is.
struct Portrait {
    PortraitPage *page = nullptr;
    QComboBox *x = nullptr, *y = nullptr; // y: none on the phase page
    QRadioButton *lsm = nullptr, *spline = nullptr;
    QCheckBox *animate = nullptr;
    UpDown *degree = nullptr;
    QLabel *degreeLabel = nullptr, *red = nullptr, *blue = nullptr, *time = nullptr;
    QPushButton *construct = nullptr, *stop = nullptr, *abort = nullptr;
    QSlider *speed = nullptr;
    QProgressBar *progress = nullptr;
    QGroupBox *runBox = nullptr;
    QTimer *timer = nullptr;
    ChartView *portrait = nullptr, *strip = nullptr;
    std::function<void()> tick;
    // The construction record.
    bool *built = nullptr;
    int *columnX = nullptr, *columnY = nullptr;
    Smoothing *smoothing = nullptr;
    int *degreeRecord = nullptr;
};

Portrait portraitOf(TForm1 &form, PageKind kind)
{
    MainState &st = form.state();
    Portrait p;
    if (kind == Phase) {
        PhasePage *page = form.phasePage();
        Ui::PhasePage *ui = page->ui();
        p = {page,
             ui->ComboBox2,
             nullptr,
             ui->RadioButton4,
             ui->RadioButton5,
             ui->CheckBox2,
             ui->UpDown3,
             ui->Label13,
             ui->Label32,
             ui->Label33,
             ui->Label2,
             ui->Button5,
             ui->Button3,
             ui->Button4,
             ui->TrackBar2,
             ui->ProgressBar2,
             ui->GroupBox1,
             page->Timer2,
             ui->Chart2,
             ui->Chart9,
             [page] { page->Timer2Timer(); },
             &st.PhaseBuilt,
             &st.PhaseColumn,
             nullptr,
             &st.PhaseSmoothing,
             &st.PhaseDegree};
    } else {
        PseudoPhasePage *page = form.pseudoPhasePage();
        Ui::PseudoPhasePage *ui = page->ui();
        p = {page,
             ui->ComboBox3,
             ui->ComboBox4,
             ui->RadioButton6,
             ui->RadioButton7,
             ui->CheckBox3,
             ui->UpDown1,
             ui->Label15,
             ui->Label34,
             ui->Label35,
             ui->Label1,
             ui->Button6,
             ui->Button8,
             ui->Button7,
             ui->TrackBar3,
             ui->ProgressBar3,
             ui->GroupBox4,
             page->Timer3,
             ui->Chart3,
             ui->Chart10,
             [page] { page->Timer3Timer(); },
             &st.PseudoBuilt,
             &st.PseudoColumnX,
             &st.PseudoColumnY,
             &st.PseudoSmoothing,
             &st.PseudoDegree};
    }
    return p;
}

void addPageRows(const char *name, const std::function<void(QTestData &)> &fill = {})
{
    for (const auto &[kind, page] : {std::pair{Phase, "phase"}, std::pair{Pseudo, "pseudo"}}) {
        QTestData &row = QTest::addRow("%s, %s", page, name) << int(kind);
        if (fill)
            fill(row);
    }
}

} // namespace

class PortraitPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    test::ScriptedDialogs *dialogs = nullptr;
    Portrait p;

    // The phase page draws column x; the pseudo page x against y.
    void construct(int x, int y, bool lsm, bool animate)
    {
        p.x->setCurrentIndex(x);
        if (p.y)
            p.y->setCurrentIndex(y);
        (lsm ? p.lsm : p.spline)->setChecked(true);
        p.animate->setChecked(animate);
        QTest::mouseClick(p.construct, Qt::LeftButton);
    }
    // The points the page must draw for columns x and y: value against
    // derivative on the phase page, x's values against y's on the other.
    std::pair<std::vector<double>, std::vector<double>> expected(int x, int y, bool lsm) const
    {
        const TableStore &table = form->state().Table;
        const SmoothedColumn sx = smoothedColumn(table, x, lsm);
        if (!p.y)
            return {sx.value, sx.derivative};
        return {sx.value, smoothedColumn(table, y, lsm).value};
    }
    // The portrait holds the given samples in that order; the strip chart
    // the same x in red and y in blue at 0, 1, 2 ...
    void compareDrawn(const std::pair<std::vector<double>, std::vector<double>> &e,
                      const std::vector<std::size_t> &samples)
    {
        QCOMPARE(p.portrait->pointCount(0), samples.size());
        const auto points = p.portrait->seriesData(0);
        const auto red = p.strip->seriesData(0);
        const auto blue = p.strip->seriesData(1);
        QCOMPARE(red.size(), samples.size());
        QCOMPARE(blue.size(), samples.size());
        for (std::size_t k = 0; k < samples.size(); ++k) {
            const std::size_t s = samples[k];
            QVERIFY2(qAbs(points[k].x() - e.first[s]) < 1e-12 && qAbs(points[k].y() - e.second[s]) < 1e-12,
                     qPrintable(QStringLiteral("point %1 (sample %2)").arg(k).arg(s)));
            QCOMPARE(red[k], QPointF(double(k), points[k].x()));
            QCOMPARE(blue[k], QPointF(double(k), points[k].y()));
        }
    }
    // Ready for the next construction, with every Construct button back.
    void verifyReady(bool degree)
    {
        QVERIFY(!p.page->running());
        QVERIFY(!form->runInProgress());
        QVERIFY(!p.timer->isActive());
        QVERIFY(!p.stop->isEnabled());
        QVERIFY(!p.abort->isEnabled());
        QVERIFY(p.animate->isEnabled());
        QVERIFY(p.lsm->isEnabled());
        QVERIFY(p.spline->isEnabled());
        QCOMPARE(p.degree->isEnabled(), degree);
        QCOMPARE(p.progress->value(), 0);
        QVERIFY(form->schedulePage()->consGraphButton()->isEnabled());
        QVERIFY(form->phasePage()->constructButton()->isEnabled());
        QVERIFY(form->pseudoPhasePage()->constructButton()->isEnabled());
        QVERIFY(form->fiveSchedulesPage()->constructButton()->isEnabled());
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        dialogs = test::installScriptedDialogs(*form);
        QVERIFY(form->openDataBase(QStringLiteral(VELMORA_TEST_DATA "/portrait_columns.ksdb"), DataBaseKind::Ksdb));
        // The pseudo page's two columns on two threads, as a long table has
        // them, however short the test's columns are.
        form->pseudoPhasePage()->setParallelRows(0);
    }
    void cleanup() { form.reset(); }

    // Stop pauses (a paused run still holds every Construct button), Stop
    // again resumes where it stopped; the caption flips within its pair.
    void stopTwiceResumes_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("start");
        addPageRows("English", [](QTestData &row) { row << QStringLiteral("Stop") << QStringLiteral("Start"); });
        addPageRows("Russian", [](QTestData &row) { row << kStopRu << kStartRu; });
    }
    void stopTwiceResumes()
    {
        QFETCH(int, page);
        QFETCH(QString, stop);
        QFETCH(QString, start);
        p = portraitOf(*form, PageKind(page));
        form->PageControl1->setCurrentIndex(page == Phase ? 2 : 3);
        p.stop->setText(stop);
        construct(L11, C21, true, true);
        const auto e = expected(L11, C21, true);
        p.tick();
        p.tick();

        QTest::mouseClick(p.stop, Qt::LeftButton);
        QCOMPARE(p.stop->text(), start);
        QVERIFY(!p.timer->isActive());
        QVERIFY(p.page->clock().isPaused());
        QVERIFY(p.page->running());
        QVERIFY(!p.construct->isEnabled());
        QVERIFY(p.abort->isEnabled());

        QTest::mouseClick(p.stop, Qt::LeftButton);
        QCOMPARE(p.stop->text(), stop);
        QVERIFY(p.timer->isActive());
        QVERIFY(p.page->clock().isRunning());
        p.tick();
        compareDrawn(e, {0, 1, 2});
    }

    // Abort while paused stops the run for good and empties both charts and
    // both labels; the caption returns to its pair's "Stop"; the
    // construction stays recorded.
    void abortWhilePausedClears_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("start");
        addPageRows("English", [](QTestData &row) { row << QStringLiteral("Stop") << QStringLiteral("Start"); });
        addPageRows("Russian", [](QTestData &row) { row << kStopRu << kStartRu; });
    }
    void abortWhilePausedClears()
    {
        QFETCH(int, page);
        QFETCH(QString, stop);
        QFETCH(QString, start);
        p = portraitOf(*form, PageKind(page));
        p.stop->setText(stop);
        construct(S21, C21, false, true);
        for (int t = 0; t < 3; ++t)
            p.tick();
        QCOMPARE(p.portrait->pointCount(0), std::size_t(3 * 49));
        p.stop->click();
        QCOMPARE(p.stop->text(), start);

        QTest::mouseClick(p.abort, Qt::LeftButton);
        QCOMPARE(p.stop->text(), stop);
        QVERIFY(!p.page->clock().isActive());
        QCOMPARE(p.portrait->pointCount(0), std::size_t(0));
        QCOMPARE(p.portrait->seriesTitle(0), QStringLiteral(" "));
        QCOMPARE(p.strip->pointCount(0), std::size_t(0));
        QCOMPARE(p.strip->pointCount(1), std::size_t(0));
        QCOMPARE(p.red->text(), QString());
        QCOMPARE(p.blue->text(), QString());
        QCOMPARE(p.time->text(), QStringLiteral("T= 0 s."));
        // Abort gives the phase page's degree spinner back also with
        // "Spline"; the pseudo page's follows the smoothing.
        verifyReady(page == Phase);
        QVERIFY(*p.built);
        QCOMPARE(*p.smoothing, Smoothing::Spline);
        p.tick();
        QCOMPARE(p.portrait->pointCount(0), std::size_t(0));
    }

    // The settings are recorded at the end of the construction handler, for
    // an animated construction at the start of its run, and an abort keeps
    // them.
    void recordedSettings_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("lsm");
        QTest::addColumn<bool>("animate");
        QTest::addColumn<int>("degree");
        addPageRows("LSM at once", [](QTestData &r) { r << int(W101) << int(S21) << true << false << 4; });
        addPageRows("LSM animated", [](QTestData &r) { r << int(L11) << int(L11) << true << true << 10; });
        addPageRows("spline at once", [](QTestData &r) { r << int(C21) << int(S21) << false << false << 7; });
        addPageRows("spline animated", [](QTestData &r) { r << int(S21) << int(C21) << false << true << 2; });
    }
    void recordedSettings()
    {
        QFETCH(int, page);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, lsm);
        QFETCH(bool, animate);
        QFETCH(int, degree);
        p = portraitOf(*form, PageKind(page));
        MainState &st = form->state();
        QVERIFY(!*p.built);
        QVERIFY(!form->action("SaveProjectAction")->isEnabled());
        p.degree->setPosition(degree);
        QCOMPARE(p.degreeLabel->text(), QString::number(degree));
        construct(x, y, lsm, animate);
        QVERIFY(dialogs->log->errors.isEmpty());
        QVERIFY(*p.built);
        QCOMPARE(*p.columnX, x);
        if (p.columnY)
            QCOMPARE(*p.columnY, y);
        QCOMPARE(*p.smoothing, lsm ? Smoothing::Lsm : Smoothing::Spline);
        QCOMPARE(*p.degreeRecord, degree);
        QVERIFY(form->action("SaveProjectAction")->isEnabled());
        QCOMPARE(p.page->running(), animate);
        if (lsm)
            QCOMPARE(st.Lsm.CoefB.size(), std::size_t(degree + 1)); // the fit is of the chosen degree
        if (animate) {
            p.abort->click();
            QVERIFY(*p.built);
            QCOMPARE(*p.columnX, x);
        }
    }

    // A column that cannot be drawn: its message, every control given back,
    // nothing new recorded.  The phase page keeps the portrait it had; the
    // pseudo page has emptied its charts before reading the columns and
    // shows the X column's maximum when that column was read.
    void badColumn_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("lsm");
        QTest::addColumn<QString>("badCell"); // written into row 2 of the Y column (the phase page's only one)
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("xRead"); // the X column was read before the failure
        const QString noNumber = "There is no number in column!";
        const auto rows = [&](const char *name, int x, int y, bool lsm, const QString &cell, const QString &message,
                              bool xRead) {
            addPageRows(name, [=](QTestData &r) { r << x << y << lsm << cell << message << xRead; });
        };
        rows("X without numbers", Empty, Empty, true, {}, noNumber, false);
        rows("X not chosen", -1, -1, true, {}, noNumber, false);
        rows("not a number", C21, C21, false, "1,2,3",
             "'1,2,3' is not a valid floating point value (column C21, row 2)", false);
        rows("too few for the degree", L3, L3, true, {},
             "Least squares of degree 7 needs at least 8 values; the column has 3.", true);
        rows("spline of one value", One, One, false, {}, "A spline needs at least two values; the column has 1.", true);
        const auto pseudoRow = [&](const char *name, int x, int y, bool lsm, const QString &cell,
                                   const QString &message) {
            QTest::addRow("pseudo, %s", name) << int(Pseudo) << x << y << lsm << cell << message << true;
        };
        pseudoRow("Y without numbers", S21, Empty, false, {}, noNumber);
        pseudoRow("Y not chosen", S21, -1, true, {}, noNumber);
        pseudoRow("Y not a number", S21, C21, true, "x7",
                  "'x7' is not a valid floating point value (column C21, row 2)");
        pseudoRow("Y spline of one value", S21, One, false, {},
                  "A spline needs at least two values; the column has 1.");
    }
    void badColumn()
    {
        QFETCH(int, page);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, lsm);
        QFETCH(QString, badCell);
        QFETCH(QString, message);
        QFETCH(bool, xRead);
        p = portraitOf(*form, PageKind(page));
        MainState &st = form->state();
        // A portrait stands from before.
        construct(W101, W101, true, false);
        QCOMPARE(p.portrait->pointCount(0), std::size_t(101));
        const auto before = p.portrait->seriesData(0);
        const QString title = p.portrait->seriesTitle(0), label = p.red->text();
        *p.built = false; // as if never recorded
        if (!badCell.isEmpty())
            st.Table.setCell(std::size_t(y), 2, badCell.toStdString());

        construct(x, y, lsm, true);
        QCOMPARE(dialogs->log->errors, QStringList{message});
        verifyReady(lsm);
        QVERIFY(!*p.built);
        QCOMPARE(*p.columnX, int(W101));
        if (page == Phase) {
            QCOMPARE(p.portrait->seriesData(0), before);
            QCOMPARE(p.portrait->seriesTitle(0), title);
            QCOMPARE(p.red->text(), label);
            QCOMPARE(*p.smoothing, Smoothing::Lsm);
        } else {
            QCOMPARE(p.portrait->pointCount(0), std::size_t(0));
            QCOMPARE(p.strip->pointCount(0), std::size_t(0));
            QCOMPARE(p.strip->pointCount(1), std::size_t(0));
            QCOMPARE(p.red->text().startsWith(p.x->itemText(x) + " max= "), xRead);
        }
    }

    // The page's timer drives the run through the clock: at 1 ms a point a
    // run is over within moments, with every point drawn once and the
    // charts redrawn after the last.
    void timerDrivesTheRun_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("lsm");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("time");
        addPageRows("LSM", [](QTestData &r) { r << true << int(L11) << int(L11) << 11 << "T= 5 s."; });
        addPageRows("spline", [](QTestData &r) { r << false << int(S21) << int(C21) << 980 << "T= 9 s."; });
    }
    void timerDrivesTheRun()
    {
        QFETCH(int, page);
        QFETCH(bool, lsm);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, points);
        QFETCH(QString, time);
        p = portraitOf(*form, PageKind(page));
        p.speed->setValue(1);
        construct(x, y, lsm, true);
        QVERIFY(p.timer->isActive());
        QCOMPARE(p.timer->interval(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!p.page->running(), 10000);
        QCOMPARE(p.portrait->pointCount(0), std::size_t(points));
        QCOMPARE(p.strip->pointCount(1), std::size_t(points));
        QCOMPARE(p.time->text(), time);
        verifyReady(lsm || page == Phase);
        QTRY_VERIFY(!p.portrait->replotPending());
    }

    // "Animate" uncovers the speed slider and the progress bar inside the
    // run box, with the time label below them; unticked, the box hides both
    // and the time label stands right under it.
    void animateShowsTheSpeedControls_data()
    {
        QTest::addColumn<int>("page");
        addPageRows("Animate");
    }
    void animateShowsTheSpeedControls()
    {
        QFETCH(int, page);
        p = portraitOf(*form, PageKind(page));
        form->resize(1000, 700);
        form->show();
        form->PageControl1->setCurrentIndex(page == Phase ? 2 : 3);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const auto shown = [](QWidget *w) { return w->visibleRegion() == QRegion(w->rect()); };
        const auto hidden = [](QWidget *w) { return w->visibleRegion().isEmpty(); };
        const auto timeBelowBox = [&] {
            const QRect box = p.runBox->geometry();
            const QRect label = p.time->geometry();
            return label.top() > box.bottom() && label.top() - box.bottom() < 20 && shown(p.time);
        };
        for (bool animate : {true, false, true}) {
            p.animate->setChecked(animate);
            const QString state = animate ? QStringLiteral("ticked") : QStringLiteral("unticked");
            QVERIFY2(animate ? shown(p.speed) : hidden(p.speed), qPrintable(state));
            QVERIFY2(animate ? shown(p.progress) : hidden(p.progress), qPrintable(state));
            QVERIFY2(timeBelowBox(), qPrintable(state));
        }
    }

    // A construction that runs past the progress delay shows the progress
    // dialog; its Cancel leaves the page as it was before the press: the
    // drawn portrait, the strip chart, the labels and the record.
    void progressAndCancel_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("cancelAt"); // the dialog's update that cancels, 0 none; -1 the last step
        addPageRows("no Cancel", [](QTestData &row) { row << 0; });
        addPageRows("Cancel while reading", [](QTestData &row) { row << 1; });
        addPageRows("Cancel at the last step", [](QTestData &row) { row << -1; });
    }
    void progressAndCancel()
    {
        QFETCH(int, page);
        QFETCH(int, cancelAt);
        p = portraitOf(*form, PageKind(page));
        form->PageControl1->setCurrentIndex(page == Phase ? 2 : 3);
        construct(L11, C21, true, false);
        const std::vector<QPointF> portrait = p.portrait->seriesData(0);
        const std::vector<QPointF> red = p.strip->seriesData(0), blue = p.strip->seriesData(1);
        QVERIFY(!portrait.empty());
        const QStringList labels{p.portrait->seriesTitle(0), p.red->text(), p.blue->text(), p.time->text()};
        const Smoothing smoothing = *p.smoothing;

        p.page->setProgressDelay(0);
        // Reading and smoothing each column, then the curve prepared.
        const int steps = (page == Phase ? 2 : 4) + 1;
        const auto log = dialogs->log;
        const int dialogsBefore = log->progressDialogs, updatesBefore = log->progressUpdates;
        dialogs->cancelAtUpdate = cancelAt == 0 ? 0 : updatesBefore + (cancelAt < 0 ? steps : cancelAt);
        construct(S21, C21, false, false);
        QCOMPARE(log->progressDialogs, dialogsBefore + 1);
        QVERIFY(log->progressUpdates >= updatesBefore + (cancelAt < 0 ? steps : 1));
        QVERIFY(log->errors.isEmpty());
        verifyReady(false);
        if (cancelAt == 0) {
            std::vector<std::size_t> all(1000);
            for (std::size_t k = 0; k < all.size(); ++k)
                all[k] = k;
            compareDrawn(expected(S21, C21, false), all);
            QCOMPARE(*p.smoothing, Smoothing::Spline);
            QCOMPARE(*p.columnX, int(S21));
            return;
        }
        QCOMPARE(p.portrait->seriesData(0), portrait);
        QCOMPARE(p.strip->seriesData(0), red);
        QCOMPARE(p.strip->seriesData(1), blue);
        QCOMPARE((QStringList{p.portrait->seriesTitle(0), p.red->text(), p.blue->text(), p.time->text()}), labels);
        QCOMPARE(*p.smoothing, smoothing);
        QCOMPARE(*p.columnX, int(L11));
    }

    // A long table (here any: the switch set to 0 rows) has a spline
    // portrait's curve prepared off the window's thread before the page
    // changes.  A Cancel at that step, the columns read and smoothed, leaves
    // the page as it was: the charts, the labels and the record.  One that
    // completes draws what the short way draws: the same points, the same
    // pixels from as many vertices.  A least-squares portrait's curve is
    // prepared there once the page has let the old points go: a Cancel at
    // that step comes too late and the construction completes.
    void longConstruction_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("lsm");
        QTest::addColumn<bool>("cancel");
        addPageRows("spline, completes", [](QTestData &row) { row << false << false; });
        addPageRows("spline, Cancel while the curve is prepared", [](QTestData &row) { row << false << true; });
        addPageRows("least squares, completes", [](QTestData &row) { row << true << false; });
        addPageRows("least squares, Cancel while the curve is prepared completes",
                    [](QTestData &row) { row << true << true; });
    }
    void longConstruction()
    {
        QFETCH(int, page);
        QFETCH(bool, lsm);
        QFETCH(bool, cancel);
        p = portraitOf(*form, PageKind(page));
        form->PageControl1->setCurrentIndex(page == Phase ? 2 : 3);
        construct(W101, S21, lsm, false);
        const std::vector<QPointF> shortPortrait = p.portrait->seriesData(0);
        const std::vector<QPointF> shortRed = p.strip->seriesData(0), shortBlue = p.strip->seriesData(1);
        const QImage shortImage = p.portrait->renderImage();
        const std::size_t shortVertices = p.portrait->lastPaintVertexCount(0);
        QVERIFY(shortPortrait.size() >= (lsm ? 21u : 900u)); // least squares: a point a row

        // Another portrait stands when the long construction starts.
        construct(L11, C21, !lsm, false);
        const std::vector<QPointF> portrait = p.portrait->seriesData(0);
        const std::vector<QPointF> red = p.strip->seriesData(0), blue = p.strip->seriesData(1);
        QVERIFY(!portrait.empty());
        const QStringList labels{p.portrait->seriesTitle(0), p.red->text(), p.blue->text(), p.time->text()};
        const Smoothing before = *p.smoothing;

        p.page->setLongRows(0);
        const auto log = dialogs->log;
        const int updatesBefore = log->progressUpdates;
        const int steps = (page == Phase ? 2 : 4) + 1; // the last: the curve
        if (cancel) {
            p.page->setProgressDelay(0);
            dialogs->cancelAtUpdate = updatesBefore + steps;
        }
        construct(W101, S21, lsm, false);
        QVERIFY(log->errors.isEmpty());
        verifyReady(lsm);
        if (!cancel || lsm) {
            if (cancel)
                QVERIFY(log->progressUpdates >= updatesBefore + steps);
            QCOMPARE(p.portrait->seriesData(0), shortPortrait);
            QCOMPARE(p.strip->seriesData(0), shortRed);
            QCOMPARE(p.strip->seriesData(1), shortBlue);
            const QImage image = p.portrait->renderImage();
            QCOMPARE(image.size(), shortImage.size());
            QVERIFY(image == shortImage);
            QCOMPARE(p.portrait->lastPaintVertexCount(0), shortVertices);
            QCOMPARE(*p.smoothing, lsm ? Smoothing::Lsm : Smoothing::Spline);
            QCOMPARE(*p.columnX, int(W101));
            return;
        }
        QVERIFY(log->progressUpdates >= updatesBefore + steps);
        // The Cancel came after the smoothing: the last column read and its
        // spline's figures are in the state.
        const MainState &st = form->state();
        const CmResult last = CM(st.Table.column(std::size_t(page == Phase ? W101 : S21)));
        QCOMPARE(st.Values, last.Values);
        QCOMPARE(st.Spline.SplineCount, spline(last.Values).SplineCount);
        QCOMPARE(p.portrait->seriesData(0), portrait);
        QCOMPARE(p.strip->seriesData(0), red);
        QCOMPARE(p.strip->seriesData(1), blue);
        QCOMPARE((QStringList{p.portrait->seriesTitle(0), p.red->text(), p.blue->text(), p.time->text()}), labels);
        QCOMPARE(*p.smoothing, before);
        QCOMPARE(*p.columnX, int(L11));
    }

    // The pseudo-phase page reads and smooths its two columns at the same
    // time; what it leaves in the state is what reading X, then Y, leaves:
    // the Y column's values, count and fit, X's and Y's smoothed values (a
    // spline's only its maximum), with and without the progress dialog.  A
    // Cancel leaves the state as it was.
    void pseudoStateAfterBothColumns_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("lsm");
        QTest::addColumn<bool>("progress"); // the progress dialog shows
        QTest::addColumn<bool>("cancel");   // its last update cancels
        QTest::addColumn<bool>("parallel"); // the two columns on two threads
        for (const bool parallel : {true, false})
            for (const bool progress : {false, true}) {
                const char *how = progress ? "with progress" : "at once";
                const char *threads = parallel ? "two threads" : "one thread";
                QTest::addRow("LSM, longer Y, %s, %s", how, threads)
                    << int(L11) << int(C21) << true << progress << false << parallel;
                QTest::addRow("LSM, shorter Y, %s, %s", how, threads)
                    << int(W101) << int(S21) << true << progress << false << parallel;
                QTest::addRow("spline, %s, %s", how, threads)
                    << int(S21) << int(W101) << false << progress << false << parallel;
            }
        QTest::addRow("LSM, cancelled") << int(L11) << int(C21) << true << true << true << true;
        QTest::addRow("spline, cancelled") << int(S21) << int(W101) << false << true << true << true;
    }
    void pseudoStateAfterBothColumns()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, lsm);
        QFETCH(bool, progress);
        QFETCH(bool, cancel);
        QFETCH(bool, parallel);
        p = portraitOf(*form, Pseudo);
        MainState &st = form->state();
        construct(C21, L11, true, false); // another state stands from before
        p.page->setParallelRows(parallel ? 0 : std::size_t(-1));
        const TArray valuesBefore = st.Values, pseudoXBefore = st.PseudoX, pseudoYBefore = st.PseudoY;
        const TArray lsmBefore = st.Lsm.LsmValues;
        const auto log = dialogs->log;
        const int updatesBefore = log->progressUpdates;
        if (progress)
            p.page->setProgressDelay(0);
        if (cancel)
            dialogs->cancelAtUpdate = updatesBefore + 4;
        const int degree = p.degree->position();
        construct(x, y, lsm, false);
        QVERIFY(log->errors.isEmpty());
        if (progress)
            QVERIFY(log->progressUpdates >= updatesBefore + 4); // every step shown
        else
            QCOMPARE(log->progressUpdates, updatesBefore);
        if (cancel) {
            QCOMPARE(st.Values, valuesBefore);
            QCOMPARE(st.PseudoX, pseudoXBefore);
            QCOMPARE(st.PseudoY, pseudoYBefore);
            QCOMPARE(st.Lsm.LsmValues, lsmBefore);
            QCOMPARE(*p.columnX, int(C21));
            return;
        }
        const CmResult cx = CM(st.Table.column(std::size_t(x))), cy = CM(st.Table.column(std::size_t(y)));
        QCOMPARE(st.Values, cy.Values);
        QCOMPARE(st.PointCount, cy.Values.size());
        QCOMPARE(st.ValuesMax, cy.ValuesMax);
        QVERIFY(!st.NoNumber);
        if (lsm) {
            const LsmResult fx = mnk(cx.Values, degree), fy = mnk(cy.Values, degree);
            QCOMPARE(st.Lsm.CoefB, fy.CoefB);
            QCOMPARE(st.Lsm.LsmValues, fy.LsmValues);
            QCOMPARE(st.Lsm.LsmDerivs, fy.LsmDerivs);
            QCOMPARE(st.PseudoX, fx.LsmValues);
            QCOMPARE(st.PseudoY, fy.LsmValues);
            QCOMPARE(st.PseudoXMax, fx.LsmMax);
            QCOMPARE(st.PseudoYMax, fy.LsmMax);
        } else {
            const SplineResult sx = spline(cx.Values, false), sy = spline(cy.Values, false);
            QCOMPARE(st.Spline.SplineCount, sy.SplineCount);
            QCOMPARE(st.Spline.SplineMax, sy.SplineMax);
            QCOMPARE(st.Spline.SplineDerivMax, sy.SplineDerivMax);
            QVERIFY(st.PseudoX.empty());
            QVERIFY(st.PseudoY.empty());
            QCOMPARE(st.PseudoXMax, sx.SplineMax);
            QCOMPARE(st.PseudoYMax, sy.SplineMax);
        }
        QCOMPARE(*p.columnX, x);
        QCOMPARE(*p.columnY, y);
        // The portrait ends with the shorter column.
        const auto e = expected(x, y, lsm);
        std::vector<std::size_t> all(std::min(e.first.size(), e.second.size()));
        for (std::size_t k = 0; k < all.size(); ++k)
            all[k] = k;
        compareDrawn(e, all);
    }
};

VELMORA_TEST(PortraitPagesTest)
#include "test_portrait_pages.moc"
