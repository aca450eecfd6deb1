// The phase portrait page: constructions at once and animated, the order of
// the portrait's points, a caption outside the Stop pairs, and the option
// handlers.  What both portrait pages do alike is in test_portrait_pages.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"
#include "gui/test_portrait_fixture.h"

#include "database/number_syntax.h"
#include "kvt/kvt.h"
#include "main/charts/chart_view.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/five_schedules_page.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"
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

// The points a construction must draw: value against derivative.
struct Expected {
    std::vector<double> x, y;
};

Expected expectedPoints(const TableStore &table, int column, bool lsm, int degree = 7)
{
    SmoothedColumn s = smoothedColumn(table, column, lsm, degree);
    return {std::move(s.value), std::move(s.derivative)};
}

} // namespace

class PhasePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    test::ScriptedDialogs *dialogs = nullptr;
    PhasePage *page = nullptr;
    Ui::PhasePage *ui = nullptr;

    void choose(int column, bool lsm, bool animate)
    {
        ui->ComboBox2->setCurrentIndex(column);
        (lsm ? ui->RadioButton4 : ui->RadioButton5)->setChecked(true);
        ui->CheckBox2->setChecked(animate);
    }
    void construct(int column, bool lsm, bool animate)
    {
        choose(column, lsm, animate);
        QTest::mouseClick(ui->Button5, Qt::LeftButton);
    }
    // The portrait's points against the expected ones, in drawing order;
    // the strip chart's red and blue curves hold the same values at 0, 1, 2 ...
    void compareDrawn(const Expected &e, const std::vector<std::size_t> &indexes)
    {
        ChartView *portrait = ui->Chart2, *strip = ui->Chart9;
        QCOMPARE(portrait->pointCount(PhasePage::Series6), indexes.size());
        QCOMPARE(strip->pointCount(PhasePage::LineSeries32), indexes.size());
        QCOMPARE(strip->pointCount(PhasePage::LineSeries36), indexes.size());
        const auto points = portrait->seriesData(PhasePage::Series6);
        const auto red = strip->seriesData(PhasePage::LineSeries32);
        const auto blue = strip->seriesData(PhasePage::LineSeries36);
        for (std::size_t k = 0; k < indexes.size(); ++k) {
            const std::size_t s = indexes[k];
            QVERIFY2(qAbs(points[k].x() - e.x[s]) < 1e-12 && qAbs(points[k].y() - e.y[s]) < 1e-12,
                     qPrintable(QStringLiteral("point %1 (sample %2)").arg(k).arg(s)));
            QCOMPARE(red[k].x(), double(k));
            QCOMPARE(blue[k].x(), double(k));
            QCOMPARE(red[k].y(), points[k].x());
            QCOMPARE(blue[k].y(), points[k].y());
        }
    }
    // Ready for the next construction; the degree spinner follows the
    // smoothing choice except after a run, which always enables it.
    void verifyReady(bool upDown = true)
    {
        QVERIFY(!page->running());
        QVERIFY(!form->runInProgress());
        QVERIFY(!Timer()->isActive());
        QVERIFY(ui->Button5->isEnabled());
        QVERIFY(!ui->Button3->isEnabled());
        QVERIFY(!ui->Button4->isEnabled());
        QVERIFY(ui->CheckBox2->isEnabled());
        QVERIFY(ui->RadioButton4->isEnabled());
        QVERIFY(ui->RadioButton5->isEnabled());
        QCOMPARE(ui->UpDown3->isEnabled(), upDown);
        QCOMPARE(ui->ProgressBar2->value(), 0);
    }
    QTimer *Timer() const { return page->Timer2; }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        dialogs = test::installScriptedDialogs(*form);
        QVERIFY(form->openDataBase(QStringLiteral(VELMORA_TEST_DATA "/portrait_columns.ksdb"), DataBaseKind::Ksdb));
        page = form->phasePage();
        ui = page->ui();
        form->PageControl1->setCurrentIndex(2);
        QVERIFY(ui->Button5->isEnabled());
    }
    void cleanup() { form.reset(); }

    // At once every sample is drawn; animated, one point per tick with
    // "LSM" and 49 of each interval's 50 samples per tick with "Spline"
    // (the sample on the data node is left out).
    void construction_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("lsm");
        QTest::addColumn<bool>("animate");
        QTest::addColumn<int>("samples"); // of the smoothing
        QTest::addColumn<QString>("time");
        QTest::addColumn<QList<int>>("seconds"); // after each tick
        QTest::newRow("spline at once") << int(S21) << false << false << 1000 << "T= 10 s." << QList<int>{};
        QTest::newRow("spline animated") << int(S21) << false << true << 1000 << "T= 10 s."
                                         << QList<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9};
        QTest::newRow("LSM at once") << int(L11) << true << false << 11 << "T= 5 s." << QList<int>{};
        QTest::newRow("LSM animated") << int(L11) << true << true << 11 << "T= 5 s."
                                      << QList<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5};
    }
    void construction()
    {
        QFETCH(int, column);
        QFETCH(bool, lsm);
        QFETCH(bool, animate);
        QFETCH(int, samples);
        QFETCH(QString, time);
        QFETCH(QList<int>, seconds);
        const Expected e = expectedPoints(form->state().Table, column, lsm);
        QCOMPARE(e.x.size(), std::size_t(samples));
        const QString name = ui->ComboBox2->itemText(column);

        construct(column, lsm, animate);
        QVERIFY(dialogs->log->errors.isEmpty());
        QCOMPARE(ui->Chart2->seriesTitle(PhasePage::Series6), name + (lsm ? "-LSM" : "-Spline"));
        QCOMPARE(ui->Label33->text(), "d(" + name + ")");
        const TArray raw = CM(form->state().Table.column(std::size_t(column))).Values;
        const double rawMax = kvt::Maxm(raw, raw.size());
        QCOMPARE(ui->Label32->text(), name + " max= " + QString::fromStdString(currentNumberSyntax().format(rawMax)));
        QCOMPARE(ui->Label2->text(), time);
        QCOMPARE(ui->Chart9->axisMaximum(ChartView::Axis::Bottom), double(samples));
        QCOMPARE(ui->ProgressBar2->maximum(), samples);

        std::vector<std::size_t> drawn;
        if (!animate) {
            for (int s = 0; s < samples; ++s)
                drawn.push_back(std::size_t(s));
            compareDrawn(e, drawn);
            QCOMPARE(form->state().CurIndex, std::size_t(samples));
            verifyReady(lsm);
            return;
        }
        QVERIFY(page->running());
        QVERIFY(Timer()->isActive());
        QCOMPARE(ui->Chart2->pointCount(PhasePage::Series6), std::size_t(0));
        const int perTick = lsm ? 1 : 49;
        for (int t = 0; t < seconds.size(); ++t) {
            QVERIFY2(page->running(), qPrintable(QStringLiteral("tick %1").arg(t)));
            page->Timer2Timer();
            for (int k = 0; k < perTick; ++k)
                drawn.push_back(std::size_t(t * (lsm ? 1 : 50) + k));
            QCOMPARE(ui->Chart2->pointCount(PhasePage::Series6), drawn.size());
            QCOMPARE(ui->Label2->text(), QStringLiteral("T= %1 s.").arg(seconds[t]));
        }
        // The last tick ended the run.
        QVERIFY(!page->running());
        compareDrawn(e, drawn);
        for (std::size_t s : drawn)
            QVERIFY(lsm || s % 50 != 49);
        verifyReady();
        // An animated spline run leaves its sample count in PointCount.
        QCOMPARE(form->state().PointCount, std::size_t(lsm ? 11 : samples));
        // A tick after the end draws nothing.
        page->Timer2Timer();
        QCOMPARE(ui->Chart2->pointCount(PhasePage::Series6), drawn.size());
    }

    // A sine's portrait is a loop: the points stay in the order drawn, so x
    // goes back, and the loop closes where it began.
    void sineLoopKeepsDrawingOrder()
    {
        // The portrait is a curve series (never sorted by x), the strip
        // chart's two are time series.
        QVERIFY(ui->Chart2->isCurveSeries(PhasePage::Series6));
        QVERIFY(!ui->Chart9->isCurveSeries(PhasePage::LineSeries32));
        QVERIFY(!ui->Chart9->isCurveSeries(PhasePage::LineSeries36));
        QVERIFY(form->pseudoPhasePage()->Chart3()->isCurveSeries(PseudoPhasePage::LineSeries1));
        construct(S21, false, false);
        const auto points = ui->Chart2->seriesData(PhasePage::Series6);
        QCOMPARE(points.size(), std::size_t(1000));
        int decreasing = 0, increasingAfter = 0;
        for (std::size_t k = 1; k < points.size(); ++k) {
            if (points[k].x() < points[k - 1].x())
                ++decreasing;
            else if (decreasing > 0 && points[k].x() > points[k - 1].x())
                ++increasingAfter;
        }
        QVERIFY(decreasing > 300);
        QVERIFY(increasingAfter > 100);
        // Round the loop: from the top of the sine (x = 1, y = 0) through
        // the bottom (x = -1) back to the start.
        QVERIFY(qAbs(points.front().x() - points.back().x()) < 0.05);
        QVERIFY(qAbs(points.front().y() - points.back().y()) < 0.05);
        const auto [minIt, maxIt] =
            std::minmax_element(points.begin(), points.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
        QVERIFY(minIt->x() < -0.99 && maxIt->x() > 0.99);
        QVERIFY(minIt > maxIt); // the maximum comes first
    }

    void otherCaptionStays()
    {
        ui->Button3->setText("Hold");
        construct(L11, true, true);
        ui->Button3->click();
        QCOMPARE(ui->Button3->text(), QStringLiteral("Hold"));
        QVERIFY(!Timer()->isActive());
        ui->Button4->click();
        QCOMPARE(ui->Button3->text(), QStringLiteral("Hold"));
    }

    void smoothingChoice()
    {
        ui->RadioButton5->setChecked(true);
        QVERIFY(!ui->UpDown3->isEnabled());
        for (QLabel *l : {ui->Label13, ui->Label3})
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(128, 128, 128));
        ui->RadioButton4->setChecked(true);
        QVERIFY(ui->UpDown3->isEnabled());
        for (QLabel *l : {ui->Label13, ui->Label3})
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::black));
        // After a spline run the degree spinner is enabled again, as after
        // every run.
        construct(S21, false, true);
        QVERIFY(!ui->UpDown3->isEnabled());
        for (int t = 0; t < 20; ++t)
            page->Timer2Timer();
        QVERIFY(!page->running());
        QVERIFY(ui->UpDown3->isEnabled());
    }

    void lineWidths_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("initial");
        QTest::newRow("Fat portait") << "CheckBox4" << true << PhasePage::Series6 << 1;
        QTest::newRow("Fat red schedule") << "CheckBox6" << false << PhasePage::LineSeries32 << 2;
        QTest::newRow("Fat blue schedule") << "CheckBox7" << false << PhasePage::LineSeries36 << 2;
    }
    void lineWidths()
    {
        QFETCH(QString, box);
        QFETCH(bool, portrait);
        QFETCH(int, series);
        QFETCH(int, initial);
        ChartView *chart = portrait ? ui->Chart2 : ui->Chart9;
        auto *check = page->findChild<QCheckBox *>(box);
        QVERIFY(check);
        QCOMPARE(chart->lineWidth(series), initial);
        check->setChecked(initial == 1);
        QCOMPARE(chart->lineWidth(series), initial == 1 ? 2 : 1);
        check->setChecked(initial != 1);
        QCOMPARE(chart->lineWidth(series), initial);
    }

    // The slider sets the milliseconds per point of the clock, at once also
    // during a run; its label follows.
    void speedSlider()
    {
        construct(L11, true, true);
        QCOMPARE(page->clock().msPerStep(), 50);
        ui->TrackBar2->setValue(7);
        QCOMPARE(ui->Label14->text(), QStringLiteral("7 ms/p"));
        QCOMPARE(page->clock().msPerStep(), 7);
        QCOMPARE(Timer()->interval(), 7);
        QVERIFY(Timer()->isActive());
    }

    // Zooming hides the portrait's axes, undoing shows them; a construction
    // undoes the zoom.  The degree label follows a press on the spinner.
    void zoomAndDegreeLabel()
    {
        construct(S21, true, false);
        ui->Chart2->zoomTo(0, 0.5, 0, 0.5);
        ui->Chart2->finishZoomAnimation();
        QVERIFY(!ui->Chart2->axisVisible(ChartView::Axis::Left));
        QVERIFY(!ui->Chart2->axisVisible(ChartView::Axis::Bottom));
        construct(S21, true, false);
        ui->Chart2->finishZoomAnimation();
        QVERIFY(!ui->Chart2->isZoomed());
        QVERIFY(ui->Chart2->axisVisible(ChartView::Axis::Left));
        QVERIFY(ui->Chart2->axisVisible(ChartView::Axis::Bottom));

        ui->UpDown3->setPosition(3);
        ui->Label13->setText(QStringLiteral("9"));
        page->UpDown3MouseDown();
        QCOMPARE(ui->Label13->text(), QStringLiteral("3"));
    }
};

VELMORA_TEST(PhasePageTest)
#include "test_phase_page.moc"
