// Undo and redo of Schedule constructions.  Undo takes the newest series off
// Chart1, one per call, down to an empty chart; Redo repeats the newest
// construction with the settings it had, drawn at once.
#include "main/main_window.h"

#include "main/charts/chart_view.h"
#include "main/page_ui.h"
#include "main/schedule_page.h"
#include "main/up_down.h"
#include "project/history.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>

namespace velmora {

void TForm1::connectUndoRedo()
{
    // There is no seventh series: while six are drawn Redo is unavailable,
    // also after a construction that filled the sixth following an Undo.
    // (Runs in order after the page's own handler of the same click.)
    connect(TabSheet2->consGraphButton(), &QPushButton::clicked, this, [this] {
        if (state().SeriesNo >= SchedulePage::kSeriesCount)
            m_workspace.redone();
    });
}

void TForm1::UndoActionExecute()
{
    // Nothing is taken off the chart while a run draws into it.
    if (!m_workspace.canUndo())
        return;
    MainState &st = state();
    st.SeriesNo -= 1;
    ChartView *chart = TabSheet2->Chart1();
    chart->clearSeries(st.SeriesNo);
    chart->setSeriesTitle(st.SeriesNo, QStringLiteral(" ")); // a blank legend entry
    chart->requestReplot();
    removeLastHistoryRecord(st.History);
    TabSheet2->consGraphButton()->setEnabled(true);
    if (st.SeriesNo == 0)
        ClearAction->setEnabled(false);
    m_workspace.undone();
}

void TForm1::RedoActionExecute()
{
    if (!m_workspace.canRedo())
        return;
    Ui::SchedulePage &ui = *TabSheet2->ui();
    ui.CheckBox1->setChecked(false); // drawn at once
    switch (state().LastSmoothing) {
    case Smoothing::Lsm:
        ui.RadioButton1->setChecked(true);
        break;
    case Smoothing::Spline:
        ui.RadioButton2->setChecked(true);
        break;
    case Smoothing::No:
        ui.RadioButton3->setChecked(true);
        break;
    }
    ui.CheckBox5->setChecked(state().LastDerivative);
    ui.ComboBox1->setCurrentIndex(state().LastColumn);
    ui.UpDown2->setPosition(state().LastDegree);
    ui.Label11->setText(QString::number(ui.UpDown2->position()));
    ui.consGraph->click();
    m_workspace.redone();
}

} // namespace velmora
