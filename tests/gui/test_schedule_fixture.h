#pragma once
// Shared set-up of the Schedule page tests: a main window with scripted
// dialogs and the page's controls at hand.
//
// schedule_columns.ksdb holds the columns
//   0 "X1" 101 values, 1 "C100" 100 values, 2 "One" 1 value,
//   3 "Three" 3 values, 4 "Empty" no value, 5 "Y2" 101 values.
#include "gui/scripted_dialogs.h"
#include "kvt/kvt.h"
#include "main/charts/chart_view.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/schedule_page.h"
#include "numeric/cm.h"

#include <QAction>
#include <QtTest>

#include <memory>

namespace velmora::test {

// The program's own smoothing, under the tests' short name.
using Smooth = Smoothing;

struct ScheduleFixture {
    std::unique_ptr<TForm1> form;
    ScriptedDialogs *dialogs = nullptr;
    SchedulePage *page = nullptr;
    Ui::SchedulePage *ui = nullptr;

    static QString columnsFile() { return QStringLiteral(VELMORA_TEST_DATA "/schedule_columns.ksdb"); }

    bool create(const QString &file = columnsFile(), DataBaseKind kind = DataBaseKind::Ksdb)
    {
        form = std::make_unique<TForm1>();
        dialogs = installScriptedDialogs(*form);
        page = form->schedulePage();
        ui = page->ui();
        return form->openDataBase(file, kind);
    }
    void reset() { form.reset(); }

    QAction *action(const char *name) const { return form->action(QString::fromLatin1(name)); }
    MainState &state() const { return form->state(); }
    ChartView *chart() const { return page->Chart1(); }

    void choose(int column, Smooth smooth, bool derivative = false, bool animate = false)
    {
        ui->ComboBox1->setCurrentIndex(column);
        (smooth == Smooth::No    ? ui->RadioButton3
         : smooth == Smooth::Lsm ? ui->RadioButton1
                                 : ui->RadioButton2)
            ->setChecked(true);
        ui->CheckBox5->setChecked(derivative);
        ui->CheckBox1->setChecked(animate);
    }
    // Presses Construct as the user does.
    void construct(int column, Smooth smooth, bool derivative = false, bool animate = false)
    {
        choose(column, smooth, derivative, animate);
        QVERIFY(ui->consGraph->isEnabled());
        QTest::mouseClick(ui->consGraph, Qt::LeftButton);
    }
    // Ticks an animated run to its end; returns the ticks taken.
    int runToEnd(int limit = 1000000)
    {
        int ticks = 0;
        while (page->runActive() && ticks < limit) {
            page->Timer1Timer();
            ++ticks;
        }
        return ticks;
    }

    // The numbers of a table column, read the way the page reads them.
    TArray columnValues(int column) const { return CM(state().Table.column(std::size_t(column))).Values; }
};

inline double normir(const TArray &a, std::size_t i, double max) { return kvt::Normir(a, i, max); }

} // namespace velmora::test
