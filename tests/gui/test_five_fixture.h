#pragma once
// Shared set-up of the "5 Schedules" page tests: a window with scripted
// dialogs, a table opened from tests/data, and short ways to choose columns
// and smoothing and to read the five charts.
#include "gui/scripted_dialogs.h"

#include "database/data_base.h"
#include "kvt/kvt.h"
#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"
#include "numeric/cm.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace velmora::test {

struct FiveFixture {
    std::unique_ptr<TForm1> form;
    ScriptedDialogs *dialogs = nullptr;

    FiveSchedulesPage *page() const { return form->fiveSchedulesPage(); }
    Ui::FiveSchedulesPage *ui() const { return page()->ui(); }

    // A new window with `file` (in tests/data) opened; false when the open failed.
    bool open(const char *file, DataBaseKind kind = DataBaseKind::Ksdb)
    {
        form = std::make_unique<TForm1>();
        dialogs = installScriptedDialogs(*form);
        form->PageControl1->setCurrentIndex(4);
        return form->openDataBase(QStringLiteral(VELMORA_TEST_DATA "/") + QString::fromLatin1(file), kind) &&
               dialogs->log->errors.isEmpty();
    }

    // items[k - 1] is the item chosen in chart k's selector (0 the empty
    // item, column c is item c + 1, -1 no item).
    void choose(const std::vector<int> &items) const
    {
        for (int k = 1; k <= 5; ++k)
            page()->selector(k)->setCurrentIndex(k <= int(items.size()) ? items[std::size_t(k - 1)] : 0);
    }

    // The program's own smoothing, named here as FiveFixture::No, Lsm, Spline.
    using Smoothing = velmora::Smoothing;
    using enum velmora::Smoothing;
    void smoothing(Smoothing s) const
    {
        QRadioButton *buttons[] = {ui()->RadioButton8, ui()->RadioButton9, ui()->RadioButton10};
        buttons[int(s)]->setChecked(true);
    }

    void construct() const { QTest::mouseClick(page()->constructButton(), Qt::LeftButton); }

    // The raw numbers of table column c.
    std::vector<double> column(int c) const { return CM(form->state().Table.column(std::size_t(c))).Values; }

    std::vector<double> drawn(int k) const
    {
        std::vector<double> ys;
        for (const QPointF &p : page()->chart(k)->seriesData(FiveSchedulesPage::kFirstSeries))
            ys.push_back(p.y());
        return ys;
    }
    std::vector<double> drawnX(int k) const
    {
        std::vector<double> xs;
        for (const QPointF &p : page()->chart(k)->seriesData(FiveSchedulesPage::kFirstSeries))
            xs.push_back(p.x());
        return xs;
    }
    std::size_t points(int k) const { return page()->chart(k)->pointCount(FiveSchedulesPage::kFirstSeries); }
    double axisMax(int k) const { return page()->chart(k)->axisMaximum(ChartView::Axis::Bottom); }

    // consGraph, Button5, Button6, Button9.
    QList<QPushButton *> constructButtons() const
    {
        return {form->schedulePage()->consGraphButton(), form->phasePage()->constructButton(),
                form->pseudoPhasePage()->constructButton(), page()->constructButton()};
    }
};

// values / Maxa(values): what a chart of those values shows.
inline std::vector<double> normalised(const std::vector<double> &values)
{
    const double max = kvt::Maxa(values, values.size());
    std::vector<double> out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out.push_back(kvt::Normir(values, i, max));
    return out;
}

inline bool sameValues(const std::vector<double> &a, const std::vector<double> &b, double tolerance = 1e-12)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

} // namespace velmora::test
