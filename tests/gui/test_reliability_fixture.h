#pragma once
// Shared set-up of the reliability tests: a main window on the small flight
// table, one construction per page (drawn at once, or animated and driven
// tick by tick), a picture of every chart and label of the four plot pages,
// and the checks of a window at rest.
//
// projgui_flight.ksdb: 4 columns of 21 values, 0 "t", 1 "Alt", 2 "Speed",
// 3 "Pitch".
#include "gui/scripted_dialogs.h"
#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"
#include "main/up_down.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPointF>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

namespace velmora::test {

inline QString reliabilityData(const char *name) { return QStringLiteral(VELMORA_TEST_DATA "/") + QLatin1String(name); }

inline bool writeBytesTo(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

enum class RunPage { Schedule, Phase, Pseudo, Five };

inline const char *pageName(RunPage page)
{
    switch (page) {
    case RunPage::Schedule:
        return "Schedule";
    case RunPage::Phase:
        return "Phase";
    case RunPage::Pseudo:
        return "Pseudo";
    case RunPage::Five:
        return "Five";
    }
    return "?";
}

inline RunControl::Page controlPage(RunPage page)
{
    switch (page) {
    case RunPage::Schedule:
        return RunControl::Page::Schedule;
    case RunPage::Phase:
        return RunControl::Page::Phase;
    case RunPage::Pseudo:
        return RunControl::Page::Pseudo;
    case RunPage::Five:
        return RunControl::Page::Five;
    }
    return RunControl::Page::None;
}

// Every series of the four plot pages by "<chart>/<series>", and the
// labels that describe them.
struct PagesPicture {
    QMap<QString, std::vector<QPointF>> series;
    QMap<QString, QString> labels;
    bool operator==(const PagesPicture &) const = default;
};

struct ReliabilityWindow {
    std::unique_ptr<TForm1> form;
    ScriptedDialogs *dialogs = nullptr;

    bool create(const char *table = "projgui_flight.ksdb")
    {
        form = std::make_unique<TForm1>();
        dialogs = installScriptedDialogs(*form);
        form->setProgressDelay(1000000);
        // The slowest speed: a real timer never fires in the middle of a
        // test's own steps.
        schedule().TrackBar1->setValue(100);
        phase().TrackBar2->setValue(100);
        pseudo().TrackBar3->setValue(100);
        five().TrackBar4->setValue(100);
        return open(table);
    }
    bool open(const char *table = "projgui_flight.ksdb")
    {
        return form->openDataBase(reliabilityData(table), DataBaseKind::Ksdb);
    }

    MainState &state() const { return form->state(); }
    QAction *action(const char *name) const { return form->action(QString::fromLatin1(name)); }
    Ui::SchedulePage &schedule() const { return *form->schedulePage()->ui(); }
    Ui::PhasePage &phase() const { return *form->phasePage()->ui(); }
    Ui::PseudoPhasePage &pseudo() const { return *form->pseudoPhasePage()->ui(); }
    Ui::FiveSchedulesPage &five() const { return *form->fiveSchedulesPage()->ui(); }

    // --- constructions ----------------------------------------------------------
    // Schedule: "Speed" unsmoothed drawn at once; "Alt" least squares of
    // degree 5, animated (21 steps).
    void constructScheduleAtOnce()
    {
        Ui::SchedulePage &ui = schedule();
        ui.ComboBox1->setCurrentIndex(2);
        ui.RadioButton3->setChecked(true);
        ui.CheckBox1->setChecked(false);
        ui.consGraph->click();
    }
    void chooseScheduleRun()
    {
        Ui::SchedulePage &ui = schedule();
        ui.ComboBox1->setCurrentIndex(1);
        ui.RadioButton1->setChecked(true);
        ui.UpDown2->setPosition(5);
        ui.Label11->setText(QStringLiteral("5"));
        ui.CheckBox5->setChecked(false);
        ui.CheckBox1->setChecked(true);
    }
    // Phase: "Alt" by spline (20 steps of 49 samples).
    void choosePhase(bool animate)
    {
        Ui::PhasePage &ui = phase();
        ui.ComboBox2->setCurrentIndex(1);
        ui.RadioButton5->setChecked(true);
        ui.CheckBox2->setChecked(animate);
    }
    // Pseudo-phase: "Speed" against "Alt", least squares of degree 5 (21 steps).
    void choosePseudo(bool animate)
    {
        Ui::PseudoPhasePage &ui = pseudo();
        ui.ComboBox3->setCurrentIndex(1);
        ui.ComboBox4->setCurrentIndex(2);
        ui.RadioButton6->setChecked(true);
        ui.UpDown1->setPosition(5);
        ui.Label15->setText(QStringLiteral("5"));
        ui.CheckBox3->setChecked(animate);
    }
    // 5 Schedules: "Alt", "Speed" and "Pitch" by spline (20 steps of 50).
    void chooseFive()
    {
        FiveSchedulesPage *page = form->fiveSchedulesPage();
        for (int k = 1; k <= 5; ++k)
            page->selector(k)->setCurrentIndex(k <= 3 ? k + 1 : 0);
        five().RadioButton10->setChecked(true);
    }

    QPushButton *constructButton(RunPage page) const
    {
        switch (page) {
        case RunPage::Schedule:
            return form->schedulePage()->consGraphButton();
        case RunPage::Phase:
            return form->phasePage()->constructButton();
        case RunPage::Pseudo:
            return form->pseudoPhasePage()->constructButton();
        case RunPage::Five:
            return form->fiveSchedulesPage()->constructButton();
        }
        return nullptr;
    }

    // Chooses the page's animated construction and presses Construct.
    void startRun(RunPage page)
    {
        switch (page) {
        case RunPage::Schedule:
            chooseScheduleRun();
            break;
        case RunPage::Phase:
            choosePhase(true);
            break;
        case RunPage::Pseudo:
            choosePseudo(true);
            break;
        case RunPage::Five:
            chooseFive();
            break;
        }
        constructButton(page)->click();
    }

    // One step of the page's run, as its timer's tick handler does it.
    void tick(RunPage page)
    {
        switch (page) {
        case RunPage::Schedule:
            form->schedulePage()->Timer1Timer();
            break;
        case RunPage::Phase:
            form->phasePage()->Timer2Timer();
            break;
        case RunPage::Pseudo:
            form->pseudoPhasePage()->Timer3Timer();
            break;
        case RunPage::Five:
            form->fiveSchedulesPage()->Timer5Timer();
            break;
        }
    }
    bool pageRunning(RunPage page) const
    {
        switch (page) {
        case RunPage::Schedule:
            return form->schedulePage()->runActive();
        case RunPage::Phase:
            return form->phasePage()->running();
        case RunPage::Pseudo:
            return form->pseudoPhasePage()->running();
        case RunPage::Five:
            return form->fiveSchedulesPage()->runActive();
        }
        return false;
    }
    // Ticks the run to its end; the number of ticks, or -1 when it does not end.
    int runToEnd(RunPage page, int limit = 100000)
    {
        int ticks = 0;
        while (pageRunning(page)) {
            if (++ticks > limit)
                return -1;
            tick(page);
        }
        return ticks;
    }

    QAction *stopAction() const { return action("SSAction"); }
    QAction *abortAction() const { return action("AbortAction"); }
    // The page's Stop/Start control.
    void pressStop(RunPage page)
    {
        switch (page) {
        case RunPage::Schedule:
            stopAction()->trigger();
            break;
        case RunPage::Phase:
            phase().Button3->click();
            break;
        case RunPage::Pseudo:
            pseudo().Button8->click();
            break;
        case RunPage::Five:
            five().Button10->click();
            break;
        }
    }
    void pressAbort(RunPage page)
    {
        switch (page) {
        case RunPage::Schedule:
            abortAction()->trigger();
            break;
        case RunPage::Phase:
            phase().Button4->click();
            break;
        case RunPage::Pseudo:
            pseudo().Button7->click();
            break;
        case RunPage::Five:
            five().Button11->click();
            break;
        }
    }

    // Every page's construction finished: Schedule's at once (series 0) and
    // its animated one (series 1), the portraits at once, 5 Schedules run to
    // its end.
    void buildEverything()
    {
        constructScheduleAtOnce();
        choosePhase(false);
        phase().Button5->click();
        choosePseudo(false);
        pseudo().Button6->click();
        startRun(RunPage::Five);
        runToEnd(RunPage::Five);
    }

    // --- pictures -----------------------------------------------------------------
    static QString key(const char *chart, int series)
    {
        return QStringLiteral("%1/%2").arg(QLatin1String(chart)).arg(series);
    }

    PagesPicture picture() const
    {
        PagesPicture p;
        for (int k = 0; k < SchedulePage::kSeriesCount; ++k)
            p.series[key("Chart1", k)] = schedule().Chart1->seriesData(k);
        p.series[key("Chart2", 0)] = phase().Chart2->seriesData(0);
        p.series[key("Chart9", 0)] = phase().Chart9->seriesData(0);
        p.series[key("Chart9", 1)] = phase().Chart9->seriesData(1);
        p.series[key("Chart3", 0)] = pseudo().Chart3->seriesData(0);
        p.series[key("Chart10", 0)] = pseudo().Chart10->seriesData(0);
        p.series[key("Chart10", 1)] = pseudo().Chart10->seriesData(1);
        FiveSchedulesPage *page = form->fiveSchedulesPage();
        for (int k = 1; k <= 5; ++k)
            p.series[QStringLiteral("Chart%1/0").arg(k + 3)] = page->chart(k)->seriesData(0);

        for (QLabel *label : {schedule().Label4, schedule().Label5, phase().Label2, phase().Label32, phase().Label33,
                              pseudo().Label1, pseudo().Label34, pseudo().Label35, five().Label20})
            p.labels[label->objectName()] = label->text();
        for (int k = 1; k <= 5; ++k) {
            p.labels[page->nameLabel(k)->objectName()] = page->nameLabel(k)->text();
            p.labels[page->maximumLabel(k)->objectName()] = page->maximumLabel(k)->text();
        }
        for (int k = 0; k < SchedulePage::kSeriesCount; ++k)
            p.labels[QStringLiteral("Chart1/%1 title").arg(k)] = schedule().Chart1->seriesTitle(k);
        p.labels[QStringLiteral("Chart2 title")] = phase().Chart2->seriesTitle(0);
        p.labels[QStringLiteral("Chart3 title")] = pseudo().Chart3->seriesTitle(0);
        return p;
    }
};

// The series keys of one page's charts.
inline QStringList pageSeries(RunPage page)
{
    switch (page) {
    case RunPage::Schedule:
        return {"Chart1/0", "Chart1/1", "Chart1/2", "Chart1/3", "Chart1/4", "Chart1/5"};
    case RunPage::Phase:
        return {"Chart2/0", "Chart9/0", "Chart9/1"};
    case RunPage::Pseudo:
        return {"Chart3/0", "Chart10/0", "Chart10/1"};
    case RunPage::Five:
        return {"Chart4/0", "Chart5/0", "Chart6/0", "Chart7/0", "Chart8/0"};
    }
    return {};
}

// What whole constructions draw, from a window of its own: every page's
// construction drawn at once (5 Schedules animated, it has no other way) and
// animated to its end.
struct WholePictures {
    PagesPicture atOnce;
    PagesPicture animated;
    int ticks[4] = {}; // steps of each page's animated run

    static const WholePictures &get()
    {
        static const WholePictures pictures = make();
        return pictures;
    }

private:
    static WholePictures make()
    {
        WholePictures w;
        ReliabilityWindow r;
        if (!r.create())
            qFatal("the flight table does not open");
        r.buildEverything();
        w.ticks[int(RunPage::Five)] = int(r.state().CurIndex) / 50;
        w.atOnce = r.picture();
        for (RunPage page : {RunPage::Schedule, RunPage::Phase, RunPage::Pseudo, RunPage::Five}) {
            r.startRun(page);
            w.ticks[int(page)] = r.runToEnd(page);
        }
        w.animated = r.picture();
        return w;
    }
};

// A series is whole when it holds a whole construction, or it is empty.
inline QString notWhole(const PagesPicture &p)
{
    const WholePictures &whole = WholePictures::get();
    QStringList bad;
    for (auto it = p.series.cbegin(); it != p.series.cend(); ++it) {
        const std::vector<QPointF> &data = it.value();
        if (data.empty() || data == whole.atOnce.series.value(it.key()) ||
            data == whole.animated.series.value(it.key()))
            continue;
        // A Schedule series of another slot (after Undo or Clear) draws the
        // same points as the one of the reference.
        bool found = false;
        if (it.key().startsWith(QLatin1String("Chart1/")))
            for (const PagesPicture *ref : {&whole.atOnce, &whole.animated})
                for (int k = 0; k < SchedulePage::kSeriesCount && !found; ++k)
                    found = !data.empty() && data == ref->series.value(ReliabilityWindow::key("Chart1", k));
        if (!found)
            bad << QStringLiteral("%1 (%2 points)").arg(it.key()).arg(data.size());
    }
    return bad.join(QStringLiteral(", "));
}

} // namespace velmora::test

Q_DECLARE_METATYPE(velmora::test::RunPage)
