// Schedule page speed, side by side in one run (offscreen, the real window):
//  - a "Spline" construction drawn at once, from the press of Construct to
//    the drawn chart: a column of 65 535 values (3 276 700 points) against
//    one of 101 values (5 000 points); the column extraction and the spline
//    alone are timed too, to show where the time goes;
//  - a zoomed redraw of the big chart against the small one;
//  - an animated run at 1 ms a point of 10 000 points while the five charts
//    of the 5 Schedules page hold 60 000 points each, against the promised
//    1 000 points a second;
//  - a column of 10 000 000 values constructed raw, least squares and
//    spline (press of Construct to drawn chart), a zoomed redraw of it, and
//    the construction's peak memory (the process's peak resident set above
//    what it held before, Linux) against 4 x 8 bytes x values + 100 MB.
// The summary at the end gives the ratios.
#include "bench/gui_platform.h"
#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/schedule_page.h"
#include "numeric/cm.h"
#include "numeric/spline.h"

#include "database/data_base.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <string>

using namespace velmora;

namespace {

constexpr int kBigValues = 65'535;
constexpr int kSmallValues = 101;
constexpr int kAnimatedValues = 10'000;
constexpr std::size_t kFivePreload = 60'000;

std::map<std::string, double> g_ms; // mean milliseconds per iteration, by name
constexpr std::size_t kHugeValues = 10'000'000;

// The process's resident set (VmRSS) or its peak (VmHWM) in bytes; writing
// 5 to clear_refs resets the peak to the present (Linux).
double procStatus(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == field) {
            double kb = 0;
            in >> kb;
            return kb * 1024.0;
        }
        std::getline(in, key);
    }
    return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The window with a table of three columns: Big, Small and Anim.
struct Window {
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
    SchedulePage *page = nullptr;

    Window()
    {
        const QString file = dir.filePath(QStringLiteral("bench.ksdb"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the bench table");
        const int counts[] = {kBigValues, kSmallValues, kAnimatedValues};
        const char *names[] = {"Big", "Small", "Anim"};
        out.write("3\r\n" + QByteArray::number(kBigValues + 1) + "\r\n");
        for (int c = 0; c < 3; ++c) {
            out.write(QByteArray(names[c]) + "\r\n");
            for (int i = 0; i < counts[c]; ++i) {
                // A slow oscillation with a faster ripple, as recorded.
                const double t = double(i) / 2.0;
                const double v = 120.0 * std::sin(2 * std::numbers::pi * t / 300.0) +
                                 7.5 * std::sin(2 * std::numbers::pi * t / 11.0) + 0.01 * t;
                out.write(QByteArray::number(v, 'f', 4) + "\r\n");
            }
        }
        out.close();
        form = std::make_unique<TForm1>();
        form->resize(1280, 800);
        form->PageControl1->setCurrentIndex(1);
        form->show();
        if (!form->openDataBase(file, DataBaseKind::Ksdb))
            throw std::runtime_error("cannot open the bench table");
        page = form->schedulePage();
        page->Chart1()->setZoomAnimationSteps(0); // zooms land at once
        QCoreApplication::processEvents();
    }
};

std::unique_ptr<Window> g_window;

Window &window()
{
    if (!g_window)
        g_window = std::make_unique<Window>();
    return *g_window;
}

void chooseSpline(Ui::SchedulePage *ui, int column, bool animate)
{
    ui->ComboBox1->setCurrentIndex(column);
    ui->RadioButton2->setChecked(true);
    ui->CheckBox5->setChecked(false);
    ui->CheckBox1->setChecked(animate);
}

// Construct pressed, every point added, the chart drawn.
void BM_SplineConstruction(benchmark::State &state)
{
    Window &w = window();
    const int column = int(state.range(0));
    Ui::SchedulePage *ui = w.page->ui();
    ChartView *chart = w.page->Chart1();
    double total = 0;
    for (auto _ : state) {
        w.page->ClearActionExecute();
        chart->replotNow();
        chooseSpline(ui, column, false);
        const auto t0 = std::chrono::steady_clock::now();
        w.page->consGraphClick();
        chart->replotNow();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        total += ms;
        state.SetIterationTime(ms / 1000);
    }
    const std::size_t points = chart->pointCount(0);
    const std::string name = "spline construction " + std::to_string(points);
    g_ms[name] = total / double(state.iterations());
    state.counters["points"] = double(points);
}

// The numeric part of the same construction: the column read and the spline.
void BM_SplineNumbers(benchmark::State &state)
{
    Window &w = window();
    const int column = int(state.range(0));
    double total = 0;
    std::size_t count = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        CmResult cm = CM(w.form->state().Table.column(std::size_t(column)));
        SplineResult r = spline(cm.Values);
        benchmark::DoNotOptimize(r.SplineValues.data());
        count = r.SplineCount;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        total += ms;
        state.SetIterationTime(ms / 1000);
    }
    g_ms["spline numbers " + std::to_string(count)] = total / double(state.iterations());
}

// A redraw after a zoom to a quarter of each range, another one each frame.
void BM_ZoomReplot(benchmark::State &state)
{
    Window &w = window();
    const int column = int(state.range(0));
    ChartView *chart = w.page->Chart1();
    w.page->ClearActionExecute();
    chooseSpline(w.page->ui(), column, false);
    w.page->consGraphClick();
    chart->replotNow();
    int frame = 0;
    double total = 0;
    for (auto _ : state) {
        const double off = (frame++ % 16) * 0.25 / 16;
        const auto t0 = std::chrono::steady_clock::now();
        chart->zoomTo(0.25 + off, 0.5 + off, -0.5 + off, 0.0 + off);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        total += ms;
        state.SetIterationTime(ms / 1000);
    }
    chart->undoZoom();
    g_ms["zoom replot " + std::to_string(chart->pointCount(0))] = total / double(state.iterations());
}

// An animated "No" run of 10 000 points at 1 ms a point, through the page's
// own timer and clock, with the 5 Schedules charts holding 60 000 points.
void BM_AnimatedRun(benchmark::State &state)
{
    Window &w = window();
    FiveSchedulesPage *five = w.form->fiveSchedulesPage();
    for (int k = 1; k <= 5; ++k) {
        ChartView *c = five->chart(k);
        c->clearSeries(0);
        std::vector<double> xs(kFivePreload), ys(kFivePreload);
        for (std::size_t i = 0; i < kFivePreload; ++i) {
            xs[i] = double(i) / double(kFivePreload - 1);
            ys[i] = std::sin(double(i) * 0.001 * k);
        }
        c->addPoints(0, xs, ys);
        c->replotNow();
    }
    Ui::SchedulePage *ui = w.page->ui();
    ChartView *chart = w.page->Chart1();
    double achieved = 0, seconds = 0, redraws = 0;
    for (auto _ : state) {
        w.page->ClearActionExecute();
        chart->replotNow();
        ui->TrackBar1->setValue(1);
        ui->ComboBox1->setCurrentIndex(2);
        ui->RadioButton3->setChecked(true);
        ui->CheckBox1->setChecked(true);
        QEventLoop loop;
        const auto conn = QObject::connect(&w.form->runControl(), &RunControl::changed, &loop, [&] {
            if (!w.form->runInProgress())
                loop.quit();
        });
        const int redrawsBefore = chart->replotCount();
        QElapsedTimer wall;
        wall.start();
        w.page->consGraphClick();
        loop.exec();
        seconds = double(wall.nsecsElapsed()) / 1e9;
        QObject::disconnect(conn);
        achieved = double(chart->pointCount(0)) / seconds;
        redraws = (chart->replotCount() - redrawsBefore) / seconds;
        state.SetIterationTime(seconds);
    }
    ui->CheckBox1->setChecked(false);
    state.counters["points_per_s"] = achieved;
    state.counters["promised_per_s"] = 1000.0;
    state.counters["redraws_per_s"] = redraws;
    g_ms["animation seconds"] = seconds * 1000;
    g_ms["animation points/s"] = achieved;
    g_ms["animation redraws/s"] = redraws;
}

// A window with one column of ten million values.
std::unique_ptr<TForm1> hugeWindow()
{
    LoadedTable t;
    {
        TableStore::ColumnWriter w(t.table, 0);
        w.append("Huge");
        for (std::size_t i = 0; i < kHugeValues; ++i) {
            const double v =
                120.0 * std::sin(double(i) * 1e-5) + 7.5 * std::sin(double(i) * 0.37) + double(i % 17) * 0.1;
            char text[32];
            const int len = std::snprintf(text, sizeof text, "%.3f", v);
            w.append(std::string_view(text, std::size_t(len)));
        }
    }
    t.TableCols = 1;
    t.TableRows = kHugeValues + 1;
    auto form = std::make_unique<TForm1>();
    form->resize(1280, 800);
    form->replaceTable(std::move(t));
    form->PageControl1->setCurrentIndex(1);
    form->show();
    QCoreApplication::processEvents();
    return form;
}

// Argument: 0 raw, 1 least squares, 2 spline.
void BM_TenMillion(benchmark::State &state)
{
    g_window.reset(); // the small window's arrays do not count
    static std::unique_ptr<TForm1> form;
    if (!form)
        form = hugeWindow();
    SchedulePage *page = form->schedulePage();
    Ui::SchedulePage *ui = page->ui();
    ChartView *chart = page->Chart1();
    chart->setZoomAnimationSteps(0);
    const int kind = int(state.range(0));
    const char *names[] = {"raw", "LSM", "spline"};
    double ms = 0, zoomMs = 0, peak = 0;
    for (auto _ : state) {
        page->ClearActionExecute();
        chart->replotNow();
        ui->ComboBox1->setCurrentIndex(0);
        (kind == 0 ? ui->RadioButton3 : kind == 1 ? ui->RadioButton1 : ui->RadioButton2)->setChecked(true);
        ui->CheckBox5->setChecked(false);
        ui->CheckBox1->setChecked(false);
        const double before = procStatus("VmRSS:");
        resetPeak();
        const auto t0 = std::chrono::steady_clock::now();
        page->consGraphClick();
        chart->replotNow();
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        peak = procStatus("VmHWM:") - before;
        const auto z0 = std::chrono::steady_clock::now();
        chart->zoomTo(0.25, 0.5, -0.5, 0.0);
        zoomMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - z0).count();
        chart->undoZoom();
        state.SetIterationTime(ms / 1000);
    }
    page->ClearActionExecute();
    const std::string name = names[kind];
    g_ms["10M construction " + name] = ms;
    g_ms["10M zoom " + name] = zoomMs;
    g_ms["10M peak MB " + name] = peak / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["zoom_ms"] = zoomMs;
    if (kind == 2)
        form.reset();
}

// Argument: the table column, 1 Small, 0 Big.
BENCHMARK(BM_SplineConstruction)->Arg(1)->Arg(0)->MinTime(2.0)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SplineNumbers)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ZoomReplot)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_AnimatedRun)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenMillion)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void ratio(const char *what, const std::string &big, const std::string &small, double goal)
{
    if (!g_ms.count(big) || !g_ms.count(small))
        return;
    const double r = g_ms[big] / g_ms[small];
    std::printf("  %-40s %9.2f ms vs %7.3f ms  = %7.1fx  (goal <= %.0fx)\n", what, g_ms[big], g_ms[small], r, goal);
}

} // namespace

int main(int argc, char **argv)
{
    velmora::bench::choosePlatform();
    QApplication app(argc, argv);
    velmora::bench::printPlatform();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_window.reset(); // the window goes before the application

    const std::string big = "3276700", small = "5000";
    std::printf("\nSummary (big = a spline of %d values, %s points; small = %d values, %s points):\n", kBigValues,
                big.c_str(), kSmallValues, small.c_str());
    ratio("spline construction, click to chart", "spline construction " + big, "spline construction " + small, 5);
    if (g_ms.count("spline construction " + big) && g_ms.count("spline numbers " + big))
        std::printf("    of which column read + spline: %.2f ms (big), %.3f ms (small)\n",
                    g_ms["spline numbers " + big], g_ms["spline numbers " + small]);
    ratio("zoom replot", "zoom replot " + big, "zoom replot " + small, 3);
    if (g_ms.count("animation points/s")) {
        const double rate = g_ms["animation points/s"];
        std::printf(
            "  animated run at 1 ms/p, 5 Schedules charts holding 60 000 points each:\n"
            "    %.0f points/s of 1000 promised = %.1f %%  (goal >= 95 %%); %.0f redraws/s; %.2f s for %d "
            "points\n",
            rate, rate / 10.0, g_ms["animation redraws/s"], g_ms["animation seconds"] / 1000, kAnimatedValues);
    }
    const double limitMB = (4.0 * 8.0 * double(kHugeValues) + 100e6) / 1e6;
    for (const char *name : {"raw", "LSM", "spline"}) {
        const std::string n = name;
        if (!g_ms.count("10M construction " + n))
            continue;
        std::printf(
            "  10 000 000 values, %-6s construction %8.0f ms, zoom replot %6.2f ms, peak %6.0f MB of %.0f MB "
            "allowed (4 x 8 B x values + 100 MB)%s\n",
            name, g_ms["10M construction " + n], g_ms["10M zoom " + n], g_ms["10M peak MB " + n], limitMB,
            g_ms["10M peak MB " + n] <= limitMB ? "" : "  OVER");
    }
    std::fflush(stdout);
    return 0;
}
