#pragma once
// One cycle of the soak, shared by the soak test and bench_gui_soak: open a
// data base, construct on every page and animate each run to its end (the
// tick handlers called directly), abort a run, Undo and Redo, save the
// project, open it again and clear — all in one window that lives for the
// whole soak.  Every cycle must draw exactly what the first ones drew.
//
// The table: 4 columns of 21 values, 0 "t", 1 "Alt", 2 "Speed", 3 "Pitch".
#include "scripted_dialogs.h"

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
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QSlider>
#include <QString>
#include <QTabWidget>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own allocation count (GCC does not install the
// sanitizer headers, so the one function is declared here).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define VELMORA_SOAK_UNDER_ASAN 1
#endif

namespace velmora::test {

// Bytes the program has allocated and not freed: glibc's count after
// handing free memory back (mallinfo2 after malloc_trim), or the address
// sanitizer's own count where it replaces malloc.
inline std::size_t heapInUse()
{
#ifdef VELMORA_SOAK_UNDER_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// The process's peak resident size (VmHWM), in bytes.
inline std::size_t peakResidentBytes()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    std::size_t kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::size_t(std::strtoull(line + 6, nullptr, 10));
    std::fclose(status);
    return kb * 1024;
}

class SoakCycle {
public:
    // `table`: the .ksdb above; `project`: where the cycle saves its project.
    SoakCycle(QString table, QString project) : m_table(std::move(table)), m_project(std::move(project))
    {
        m_form = std::make_unique<TForm1>();
        m_dialogs = installScriptedDialogs(*m_form);
        m_form->setProgressDelay(1000000);
        // The slowest speed: the real timers never fire between the steps
        // the cycle drives itself.
        schedule().TrackBar1->setValue(100);
        phase().TrackBar2->setValue(100);
        pseudo().TrackBar3->setValue(100);
        five().TrackBar4->setValue(100);
    }

    TForm1 &form() const { return *m_form; }
    int cycles() const { return m_cycles; }

    // Shown, every chart of the four pages is also drawn once a cycle, at
    // its end, as the screen would show it.
    void setShown(bool shown)
    {
        m_shown = shown;
        m_form->setVisible(shown);
    }

    // One cycle; false with `failure` filled at the first thing that is not
    // as in the first cycle.
    bool run(QString *failure)
    {
        m_fingerprint.clear();
        m_failure.clear();
        cycle();
        // The page of the abort goes round in four cycles.
        std::vector<std::size_t> &first = m_first[m_cycles % 4];
        if (m_failure.isEmpty() && m_cycles >= 4 && m_fingerprint != first)
            m_failure =
                QStringLiteral("cycle %1 drew other point counts than cycle %2").arg(m_cycles).arg(m_cycles % 4);
        if (m_cycles < 4)
            first = m_fingerprint;
        ++m_cycles;
        if (m_shown)
            drawEveryChart();
        // Objects handed to deleteLater, replots due: what an event loop
        // would do between two user actions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (failure)
            *failure = m_failure;
        return m_failure.isEmpty();
    }

private:
    Ui::SchedulePage &schedule() const { return *m_form->schedulePage()->ui(); }
    Ui::PhasePage &phase() const { return *m_form->phasePage()->ui(); }
    Ui::PseudoPhasePage &pseudo() const { return *m_form->pseudoPhasePage()->ui(); }
    Ui::FiveSchedulesPage &five() const { return *m_form->fiveSchedulesPage()->ui(); }
    QAction *action(const char *name) const { return m_form->action(QString::fromLatin1(name)); }

    void drawEveryChart()
    {
        for (QTabWidget *tabs : {m_form->PageControl1})
            for (int i = 1; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                for (ChartView *chart : tabs->widget(i)->findChildren<ChartView *>())
                    chart->replotNow();
            }
    }

    void expect(bool ok, const char *what)
    {
        if (!ok && m_failure.isEmpty())
            m_failure = QStringLiteral("cycle %1: %2").arg(m_cycles).arg(QLatin1String(what));
    }
    void note(std::size_t n) { m_fingerprint.push_back(n); }
    void noteCharts()
    {
        for (int k = 0; k < SchedulePage::kSeriesCount; ++k)
            note(schedule().Chart1->pointCount(k));
        note(phase().Chart2->pointCount(0));
        note(phase().Chart9->pointCount(0));
        note(pseudo().Chart3->pointCount(0));
        note(pseudo().Chart10->pointCount(1));
        for (int k = 1; k <= 5; ++k)
            note(m_form->fiveSchedulesPage()->chart(k)->pointCount(0));
    }

    template <typename Tick, typename Running> void runToEnd(Tick tick, Running running)
    {
        int ticks = 0;
        while (running() && ticks < 100000) {
            tick();
            ++ticks;
        }
        note(std::size_t(ticks));
        expect(!m_form->runInProgress(), "a run did not end");
    }

    void scheduleRun()
    {
        Ui::SchedulePage &ui = schedule();
        ui.ComboBox1->setCurrentIndex(1);
        ui.RadioButton1->setChecked(true);
        ui.UpDown2->setPosition(5);
        ui.Label11->setText(QStringLiteral("5"));
        ui.CheckBox1->setChecked(true);
        ui.consGraph->click();
    }
    void phaseRun()
    {
        Ui::PhasePage &ui = phase();
        ui.ComboBox2->setCurrentIndex(1);
        ui.RadioButton5->setChecked(true);
        ui.CheckBox2->setChecked(true);
        ui.Button5->click();
    }
    void pseudoRun()
    {
        Ui::PseudoPhasePage &ui = pseudo();
        ui.ComboBox3->setCurrentIndex(1);
        ui.ComboBox4->setCurrentIndex(2);
        ui.RadioButton6->setChecked(true);
        ui.UpDown1->setPosition(5);
        ui.Label15->setText(QStringLiteral("5"));
        ui.CheckBox3->setChecked(true);
        ui.Button6->click();
    }
    void fiveRun()
    {
        FiveSchedulesPage *page = m_form->fiveSchedulesPage();
        for (int k = 1; k <= 5; ++k)
            page->selector(k)->setCurrentIndex(k <= 3 ? k + 1 : 0);
        five().RadioButton10->setChecked(true);
        five().Button9->click();
    }

    void cycle()
    {
        MainState &s = m_form->state();
        SchedulePage *sp = m_form->schedulePage();
        PhasePage *pp = m_form->phasePage();
        PseudoPhasePage *qp = m_form->pseudoPhasePage();
        FiveSchedulesPage *fp = m_form->fiveSchedulesPage();

        // Open data base.
        m_dialogs->answer(m_table, 2);
        action("OpenAction")->trigger();
        expect(s.DataLoaded && s.Table.columnCount() == 4, "the table did not open");
        expect(s.SeriesNo == 0, "the Schedule chart was not emptied by the open");

        // Construct on every page: Schedule at once and animated, the
        // portraits and 5 Schedules animated, each run to its end.
        schedule().ComboBox1->setCurrentIndex(2);
        schedule().RadioButton3->setChecked(true);
        schedule().CheckBox1->setChecked(false);
        schedule().consGraph->click();
        scheduleRun();
        runToEnd([sp] { sp->Timer1Timer(); }, [sp] { return sp->runActive(); });
        expect(s.SeriesNo == 2, "two Schedule series");
        phaseRun();
        runToEnd([pp] { pp->Timer2Timer(); }, [pp] { return pp->running(); });
        pseudoRun();
        runToEnd([qp] { qp->Timer3Timer(); }, [qp] { return qp->running(); });
        fiveRun();
        runToEnd([fp] { fp->Timer5Timer(); }, [fp] { return fp->runActive(); });
        noteCharts();

        // Abort a run a few steps in, each cycle on another page.
        switch (m_cycles % 4) {
        case 0:
            scheduleRun();
            for (int i = 0; i < 3; ++i)
                sp->Timer1Timer();
            action("AbortAction")->trigger();
            break;
        case 1:
            phaseRun();
            for (int i = 0; i < 3; ++i)
                pp->Timer2Timer();
            phase().Button4->click();
            break;
        case 2:
            pseudoRun();
            for (int i = 0; i < 3; ++i)
                qp->Timer3Timer();
            pseudo().Button7->click();
            break;
        default:
            fiveRun();
            for (int i = 0; i < 3; ++i)
                fp->Timer5Timer();
            five().Button11->click();
            break;
        }
        expect(!m_form->runInProgress(), "the aborted run goes on");
        expect(s.SeriesNo == 2, "Abort changed the finished Schedule series");

        // Undo and Redo.
        action("UndoAction")->trigger();
        expect(s.SeriesNo == 1, "Undo");
        action("RedoAction")->trigger();
        expect(s.SeriesNo == 2, "Redo");
        noteCharts();

        // Save the project and open it again: its constructions come back.
        m_dialogs->answer(m_project);
        action("SaveProjectasAction")->trigger();
        m_dialogs->answer(m_project);
        action("OpenProjectAction")->trigger();
        expect(s.SeriesNo == 2 && s.PhaseBuilt && s.PseudoBuilt, "the project did not replay");
        noteCharts();

        // Clear.
        action("ClearAction")->trigger();
        expect(s.SeriesNo == 0 && s.History.empty(), "Clear");
        expect(m_dialogs->log->errors.isEmpty(), "a message was shown");
        if (!m_dialogs->log->errors.isEmpty() && m_failure.endsWith(QLatin1String("shown")))
            m_failure += QStringLiteral(": ") + m_dialogs->log->errors.constFirst();
        // The log of the scripted dialogs is the test's, not the program's.
        m_dialogs->log->openRequests.clear();
        m_dialogs->log->saveRequests.clear();
        m_dialogs->log->questions.clear();
    }

    QString m_table;
    QString m_project;
    std::unique_ptr<TForm1> m_form;
    ScriptedDialogs *m_dialogs = nullptr;
    int m_cycles = 0;
    bool m_shown = false;
    std::vector<std::size_t> m_fingerprint;
    std::vector<std::size_t> m_first[4];
    QString m_failure;
};

// The flight table of the soak, as a .ksdb file's text.
inline QByteArray soakTableText()
{
    QByteArray text = "4\r\n22\r\n";
    const char *names[] = {"t", "Alt", "Speed", "Pitch"};
    for (int c = 0; c < 4; ++c) {
        text += names[c];
        text += "\r\n";
        for (int r = 0; r < 21; ++r) {
            const double x = r * 0.5;
            const double v = c == 0   ? x
                             : c == 1 ? 1000 + 300 * std::sin(x / 2)
                             : c == 2 ? 180 + 15 * x
                                      : 2 * std::cos(x);
            text += QByteArray::number(v, 'g', 8) + "\r\n";
        }
    }
    return text;
}

} // namespace velmora::test
