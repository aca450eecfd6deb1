// A new table leaves nothing of the old one on any plot page: after a
// construction, opening another data base or a project empties every chart
// of every page on screen, with their titles and their name and maximum
// labels; the time labels read "T= 0 s." as after an abort.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"

#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace velmora;

namespace {

// Draws a construction on one plot page, replaces the table through Open data base or Open
// project, and then expects all four plot pages to be empty. Emptiness is judged by the series'
// point counts and titles, and by counting pixels of the curve colours in the grabbed chart, which
// also catches a picture that was not redrawn. The helpers charts() and labels() say per page what
// to look at, and showPage() switches pages and waits for pending replots. Curves and labels are
// checked before the change too, so that finding none afterwards means something.
enum PlotPage { Schedule = 1, Phase = 2, Pseudo = 3, Five = 4 }; // their page indexes
enum Route { DataBase, Project };

// A chart of a page and the colours its curves are drawn in.
struct DrawnChart {
    ChartView *chart;
    // Must match the colours the page draws with: a wrong one fails the pixel count taken before
    // the new table, not the one after it.
    QList<QColor> curves;
};

// Pixels of the chart's plot area, as the screen shows it, near `color`
// (antialiased edges included).
int pixelsOf(ChartView *chart, const QColor &color)
{
    const QImage image = chart->grab().toImage();
    const QRect plot = chart->plotRect().intersected(image.rect());
    int n = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds 1 when all three channels are less than 40 away. For red, 255 0 0, a pixel of
            // 220 30 30 counts, while 255 128 128, half way to white, does not.
            n += qAbs(c.red() - color.red()) < 40 && qAbs(c.green() - color.green()) < 40 &&
                 qAbs(c.blue() - color.blue()) < 40;
        }
    return n;
}

} // namespace

class PlotPagesNewTableTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    test::ScriptedDialogs *dialogs = nullptr;
    QTemporaryDir dir;

    QList<DrawnChart> charts(int page) const
    {
        switch (page) {
        case Schedule:
            return {{form->schedulePage()->Chart1(), {Qt::red}}};
        case Phase:
            return {{form->phasePage()->Chart2(), {Qt::red}}, {form->phasePage()->Chart9(), {Qt::red, Qt::blue}}};
        case Pseudo:
            return {{form->pseudoPhasePage()->Chart3(), {Qt::red}},
                    {form->pseudoPhasePage()->Chart10(), {Qt::red, Qt::blue}}};
        default: {
            QList<DrawnChart> five;
            for (int k = 1; k <= 5; ++k)
                five.push_back({form->fiveSchedulesPage()->chart(k), {Qt::yellow}});
            return five;
        }
        }
    }
    // On the run pages the time label must come first in the list: the final check takes front()
    // as the one that reads "T= 0 s.". Schedule has no time label here.
    QList<QLabel *> labels(int page) const
    {
        switch (page) {
        case Schedule:
            return {form->schedulePage()->ui()->Label4, form->schedulePage()->ui()->Label5};
        case Phase: {
            Ui::PhasePage *ui = form->phasePage()->ui();
            return {ui->Label2, ui->Label32, ui->Label33};
        }
        case Pseudo: {
            Ui::PseudoPhasePage *ui = form->pseudoPhasePage()->ui();
            return {ui->Label1, ui->Label34, ui->Label35};
        }
        default: {
            QList<QLabel *> five{form->fiveSchedulesPage()->ui()->Label20};
            for (int k = 1; k <= 5; ++k)
                five << form->fiveSchedulesPage()->nameLabel(k) << form->fiveSchedulesPage()->maximumLabel(k);
            return five;
        }
        }
    }
    // Shows the page and waits until its charts show what they hold.
    void showPage(int page)
    {
        form->PageControl1->setCurrentIndex(page);
        // Without the wait a pixel count could see the picture from before a replot. QTRY_VERIFY
        // runs the event loop until both conditions hold or its time is up.
        for (const DrawnChart &c : charts(page))
            QTRY_VERIFY(c.chart->isVisible() && !c.chart->replotPending());
    }
    void construct(int page)
    {
        switch (page) {
        case Schedule: {
            Ui::SchedulePage *ui = form->schedulePage()->ui();
            ui->ComboBox1->setCurrentIndex(0);
            ui->RadioButton1->setChecked(true);
            ui->consGraph->click();
            break;
        }
        case Phase:
            form->phasePage()->ComboBox2()->setCurrentIndex(0);
            form->phasePage()->constructButton()->click();
            break;
        case Pseudo:
            form->pseudoPhasePage()->ComboBox3()->setCurrentIndex(0);
            form->pseudoPhasePage()->ComboBox4()->setCurrentIndex(3);
            form->pseudoPhasePage()->constructButton()->click();
            break;
        default: {
            FiveSchedulesPage *five = form->fiveSchedulesPage();
            // Selector item 0 leaves a chart empty, so items are one above the column numbers.
            // Each of the five gets a column, since the test wants a curve in every chart first.
            for (int k = 1; k <= 5; ++k)
                five->selector(k)->setCurrentIndex(k == 3 ? 4 : 1); // column 0, and column 3 in the middle
            // The loop below has no limit of ticks and relies on Timer4Timer() to end the run. The
            // caption test uses that handler for no smoothing and least squares, and Timer5Timer()
            // for splines, so another smoothing here needs the matching handler.
            five->constructButton()->click();
            // The page always animates: the run to its end.
            while (five->runActive())
                five->Timer4Timer();
            break;
        }
        }
        QVERIFY(dialogs->log->errors.isEmpty());
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        dialogs = test::installScriptedDialogs(*form);
        QVERIFY(form->openDataBase(QStringLiteral(VELMORA_TEST_DATA "/portrait_columns.ksdb"), DataBaseKind::Ksdb));
        form->resize(1000, 700);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }

    void newTableEmptiesEveryChart_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("route");
        const struct {
            const char *name;
            PlotPage page;
        } pages[] = {
            {"Schedule", Schedule}, {"Phase portrait", Phase}, {"Pseudo-phase", Pseudo}, {"5 Schedules", Five}};
        for (const auto &p : pages) {
            QTest::addRow("%s, Open data base", p.name) << int(p.page) << int(DataBase);
            QTest::addRow("%s, Open project", p.name) << int(p.page) << int(Project);
        }
    }
    void newTableEmptiesEveryChart()
    {
        QFETCH(int, page);
        QFETCH(int, route);
        const QString second = QStringLiteral(VELMORA_TEST_DATA "/projgui_flight.ksdb");
        QString project;
        if (route == Project) {
            // A project of the second table without constructions.
            TForm1 other;
            // A second window writes the project, so the window under test keeps its first table
            // and constructs on it. It is gone at the end of this block, before the project is
            // opened.
            test::ScriptedDialogs *otherDialogs = test::installScriptedDialogs(other);
            QVERIFY(other.openDataBase(second, DataBaseKind::Ksdb));
            project = dir.filePath(QStringLiteral("second.ksp"));
            otherDialogs->answer(project);
            other.SaveProjectasActionExecute();
            QVERIFY(otherDialogs->log->errors.isEmpty());
            QVERIFY(QFile::exists(project));
        }

        showPage(page);
        construct(page);
        // The page is already showing; this call only waits for the replot that the construction
        // asked for.
        showPage(page);
        for (const DrawnChart &c : charts(page))
            for (const QColor &color : c.curves)
                QVERIFY2(pixelsOf(c.chart, color) > 20, qPrintable(c.chart->objectName() + " before"));
        for (QLabel *label : labels(page))
            QVERIFY2(!label->text().isEmpty(), qPrintable(label->objectName()));

        if (route == DataBase) {
            dialogs->answer(second, 2);
            form->action("OpenAction")->trigger();
        } else {
            dialogs->answer(project);
            form->OpenProjectActionExecute();
        }
        QVERIFY(dialogs->log->errors.isEmpty());
        // Shows that the second table was really loaded, so the empty charts below are not those
        // of a failed opening.
        QCOMPARE(form->phasePage()->ComboBox2()->itemText(0), QStringLiteral("t")); // the second table's

        // The page on screen is empty at once, the others when shown.
        for (int p : {page, int(Schedule), int(Phase), int(Pseudo), int(Five)}) {
            // The page under test comes first in the list and without showPage(), which would wait
            // for a replot: its charts must be empty already.
            if (p != page)
                showPage(p);
            for (const DrawnChart &c : charts(p)) {
                for (int s = 0; s < c.chart->seriesCount(); ++s) {
                    QCOMPARE(c.chart->pointCount(s), std::size_t(0));
                    // A cleared title is one space, not an empty string.
                    QCOMPARE(c.chart->seriesTitle(s), QStringLiteral(" "));
                }
                for (const QColor &color : c.curves)
                    QVERIFY2(pixelsOf(c.chart, color) == 0, qPrintable(c.chart->objectName() + " after"));
            }
            // The time labels of the run pages read as after an abort.
            const QList<QLabel *> texts = labels(p);
            // On the phase page, for example, Label2 must read "T= 0 s." while Label32 and Label33
            // must be empty; on Schedule both labels must be empty.
            for (QLabel *label : texts) {
                const bool time = p != Schedule && label == texts.front();
                QVERIFY2(label->text() == (time ? QStringLiteral("T= 0 s.") : QString()),
                         qPrintable(label->objectName() + ": " + label->text()));
            }
        }
    }
};

VELMORA_TEST(PlotPagesNewTableTest)
#include "test_plot_pages_new_table.moc"
