/*
 * Drives a real main window through its controls and reads the result back from its charts.
 * create() makes the window and installs the dialogs, and open() does so on demand before it loads
 * a database, so one of them has to run before the other ProjectFixture methods. The construct
 * methods set a page's controls and then click its button, while saveAs() and openProject() queue
 * a path and then run the window's action. picture() copies the chart data into a ChartsPicture,
 * which tests compare before and after an action or between two windows.
 */
#pragma once
// Shared set-up of the project and undo/redo tests: a main window with
// scripted dialogs, constructions on the three pages that a project keeps,
// and a picture of everything the charts hold.
//
// projgui_flight.ksdb: 4 columns of 21 values, 0 "t", 1 "Alt", 2 "Speed",
// 3 "Pitch".  projgui_three.ksdb: the 3 x 4 table t, X1, X2 of three
// numbers each.
#include "gui/scripted_dialogs.h"
#include "main/charts/chart_view.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"
#include "main/up_down.h"

#include <QAction>
#include <QFile>
#include <QPointF>
#include <QStringList>
#include <QtTest>

#include <memory>
#include <vector>

namespace velmora::test {

inline QString dataFile(const char *name) { return QStringLiteral(VELMORA_TEST_DATA "/") + QLatin1String(name); }

// A file that cannot be opened gives the same empty array as an empty file, so the caller must
// check for errors where the difference matters.
inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The data of every chart a project rebuilds, with the series titles.
struct ChartsPicture {
    std::vector<std::vector<QPointF>> schedule; // Chart1, six series
    QStringList scheduleTitles;
    std::vector<QPointF> phase, phaseValue, phaseDeriv; // Chart2, Chart9 (two)
    std::vector<QPointF> pseudo, pseudoX, pseudoY;      // Chart3, Chart10 (two)
    QString phaseTitle, pseudoTitle;
    // Vectors must agree in length and then point by point under Qt's own QPointF equality, which
    // tolerates tiny rounding differences.
    bool operator==(const ChartsPicture &) const = default;

    std::size_t schedulePoints() const
    {
        std::size_t n = 0;
        for (const auto &s : schedule)
            n += s.size();
        return n;
    }
};

struct ProjectFixture {
    std::unique_ptr<TForm1> form;
    ScriptedDialogs *dialogs = nullptr;

    // A second call replaces the window, so references taken earlier through state() or the page
    // accessors no longer hold.
    void create()
    {
        form = std::make_unique<TForm1>();
        dialogs = installScriptedDialogs(*form);
    }
    bool open(const char *ksdb = "projgui_flight.ksdb")
    {
        if (!form)
            create();
        return form->openDataBase(dataFile(ksdb), DataBaseKind::Ksdb);
    }

    // The accessors need an existing window; though const, they hand out mutable state and
    // widgets.
    MainState &state() const { return form->state(); }
    QAction *action(const char *name) const { return form->action(QString::fromLatin1(name)); }
    Ui::SchedulePage &schedule() const { return *form->schedulePage()->ui(); }
    Ui::PhasePage &phase() const { return *form->phasePage()->ui(); }
    Ui::PseudoPhasePage &pseudo() const { return *form->pseudoPhasePage()->ui(); }
    ChartView *chart1() const { return form->schedulePage()->Chart1(); }

    // smoothing: 'N' No, 'L' LSM, 'S' Spline.
    void chooseSchedule(int column, char smoothing, int degree = 7, bool derivative = false, bool animate = false)
    {
        Ui::SchedulePage &ui = schedule();
        ui.ComboBox1->setCurrentIndex(column);
        (smoothing == 'N' ? ui.RadioButton3 : smoothing == 'L' ? ui.RadioButton1 : ui.RadioButton2)->setChecked(true);
        // The degree is set for each kind of smoothing, not just LSM: the record a project keeps
        // for an unsmoothed schedule also ends with a degree.
        ui.UpDown2->setPosition(degree);
        ui.CheckBox5->setChecked(derivative);
        ui.CheckBox1->setChecked(animate);
    }
    void constructSchedule(int column, char smoothing, int degree = 7, bool derivative = false, bool animate = false)
    {
        chooseSchedule(column, smoothing, degree, derivative, animate);
        // A failed QVERIFY returns from this helper only: the click is skipped, the failure is
        // recorded and the calling test runs on.
        QVERIFY(schedule().consGraph->isEnabled());
        QTest::mouseClick(schedule().consGraph, Qt::LeftButton);
    }
    // Here 'L' selects LSM and other letters select the spline, so 'N' has no meaning of its own
    // as it has for a schedule.
    void constructPhase(int column, char smoothing, int degree = 7, bool animate = false)
    {
        Ui::PhasePage &ui = phase();
        ui.ComboBox2->setCurrentIndex(column);
        (smoothing == 'L' ? ui.RadioButton4 : ui.RadioButton5)->setChecked(true);
        ui.UpDown3->setPosition(degree);
        ui.CheckBox2->setChecked(animate);
        QVERIFY(ui.Button5->isEnabled());
        QTest::mouseClick(ui.Button5, Qt::LeftButton);
    }
    void constructPseudo(int x, int y, char smoothing, int degree = 7, bool animate = false)
    {
        Ui::PseudoPhasePage &ui = pseudo();
        ui.ComboBox3->setCurrentIndex(x);
        ui.ComboBox4->setCurrentIndex(y);
        (smoothing == 'L' ? ui.RadioButton6 : ui.RadioButton7)->setChecked(true);
        ui.UpDown1->setPosition(degree);
        ui.CheckBox3->setChecked(animate);
        QVERIFY(ui.Button6->isEnabled());
        QTest::mouseClick(ui.Button6, Qt::LeftButton);
    }

    // Save project as, answered with `path`.
    void saveAs(const QString &path)
    {
        // The answer goes in first because the action asks for the path while it runs.
        dialogs->answer(path);
        form->SaveProjectasActionExecute();
    }
    // Open project, answered with `path`.
    void openProject(const QString &path)
    {
        dialogs->answer(path);
        form->OpenProjectActionExecute();
    }

    ChartsPicture picture() const
    {
        ChartsPicture p;
        ChartView *c1 = chart1();
        // The position in schedule and scheduleTitles is the series number, so an empty series
        // still takes its place.
        for (int k = 0; k < SchedulePage::kSeriesCount; ++k) {
            p.schedule.push_back(c1->seriesData(k));
            p.scheduleTitles << c1->seriesTitle(k);
        }
        ChartView *c2 = form->phasePage()->Chart2();
        ChartView *c9 = form->phasePage()->Chart9();
        p.phase = c2->seriesData(PhasePage::Series6);
        p.phaseTitle = c2->seriesTitle(PhasePage::Series6);
        p.phaseValue = c9->seriesData(PhasePage::LineSeries32);
        p.phaseDeriv = c9->seriesData(PhasePage::LineSeries36);
        ChartView *c3 = form->pseudoPhasePage()->Chart3();
        ChartView *c10 = form->pseudoPhasePage()->Chart10();
        p.pseudo = c3->seriesData(PseudoPhasePage::LineSeries1);
        p.pseudoTitle = c3->seriesTitle(PseudoPhasePage::LineSeries1);
        p.pseudoX = c10->seriesData(PseudoPhasePage::LineSeries33);
        p.pseudoY = c10->seriesData(PseudoPhasePage::LineSeries34);
        return p;
    }
};

inline QStringList toQStrings(const std::vector<std::string> &lines)
{
    QStringList list;
    for (const std::string &s : lines)
        list << QString::fromStdString(s);
    return list;
}

// A file's lines without their CR LF ends.
inline QStringList fileLines(const QString &path)
{
    QString text = QString::fromUtf8(fileBytes(path));
    // Dropping the final CR LF first keeps split() from adding an empty last line: "a\r\nb\r\n"
    // gives a and b. An empty or unreadable file gives one empty line, not an empty list.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

} // namespace velmora::test
