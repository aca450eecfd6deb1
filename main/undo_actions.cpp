// Undo and redo of Schedule constructions.  Undo takes the newest series off
// Chart1, one per call, down to an empty chart; Redo repeats the newest
// construction with the settings it had, drawn at once.
#include "main/main_window.h"

#include "main/charts/chart_view.h"
#include "main/schedule_page.h"
#include "project/history.h"

#include <QAction>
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
    // The newest construction again, with the settings it had, drawn at once.
    const MainState &st = state();
    ScheduleSettings again;
    again.column = st.LastColumn;
    again.smoothing = st.LastSmoothing;
    again.derivative = st.LastDerivative;
    again.degree = DegreeSetting{st.LastDegree, QString()};
    TabSheet2->applySettings(again);
    TabSheet2->construct();
    m_workspace.redone();
}

} // namespace velmora
