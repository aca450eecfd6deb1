// The "5 Schedules" page animating five charts over columns of 20 000
// values, driven by its real timers, its clock and the event loop for a few
// seconds (offscreen, the main window shown on that page):
//  - unsmoothed at 1 ms a point and at 10 ms a point: points a second each
//    chart reached against the promised 1000 / ms;
//  - spline at 1 ms a step (50 points a step);
//  - a column of 10 000 000 values constructed raw, least squares and
//    spline in chart 1 (press of Construct to the run started), a few steps
//    of its run, and the construction's peak memory (the process's peak
//    resident set above what it held before, Linux) against
//    4 x 8 bytes x values + 100 MB.
// The summary at the end gives achieved against promised.
#include "bench/gui_platform.h"
#include "database/data_base.h"
#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/page_ui.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

using velmora::FiveSchedulesPage;
using velmora::TForm1;

namespace {

constexpr std::size_t kRows = 20'000;
// At the promised rate of 1 ms a point a run covers 4 000 of the 20 000 values in this time, so
// the run should outlast the measurement.
constexpr int kRunMs = 4000;

// Rates are per chart: pointsPerS is the mean over the five charts, minPerS the slowest one, and
// redrawsPerS comes from chart 1 alone.
struct Figures {
    double pointsPerS = 0, promisedPerS = 0, minPerS = 0, redrawsPerS = 0, seconds = 0, constructMs = 0;
};
// Filled by BM_FiveChartRun under a label for each case and printed by main once the benchmarks
// are over. A repeated case overwrites its entry.
std::map<std::string, Figures> g_figures;

// Five flight-like columns of kRows values each.
velmora::LoadedTable table()
{
    velmora::LoadedTable t;
    const char *names[] = {"alt", "speed", "roll", "pitch", "yaw"};
    for (std::size_t c = 0; c < 5; ++c) {
        velmora::TableStore::ColumnWriter w(t.table, c);
        w.append(names[c]);
        for (std::size_t r = 0; r < kRows; ++r) {
            // The period grows with the column, from about 126 rows (2 pi x 20) for the first to
            // about 302 (2 pi x 48) for the last. The remainder adds a sawtooth of 0 to 12.
            const double v = std::sin(double(r) / (20.0 + 7.0 * double(c))) * (100.0 + double(c)) + double(r % 13);
            w.append(std::to_string(v));
        }
    }
    t.TableCols = 5;
    // The name appended first takes a cell of its own, hence one row more than there are values.
    t.TableRows = kRows + 1;
    return t;
}

// The benches' windows, closed before the application object goes.
std::unique_ptr<TForm1> g_window, g_hugeWindow;

TForm1 &window()
{
    std::unique_ptr<TForm1> &form = g_window;
    // Built by the first case that asks and shared by the later ones, so each case has to set the
    // smoothing, the selectors and the slider again.
    if (!form)
        form = [] {
            auto f = std::make_unique<TForm1>();
            f->replaceTable(table());
            f->PageControl1->setCurrentIndex(4);
            f->show();
            // Lets the pending show and layout events run here, so they don't fall into the first
            // measurement.
            QApplication::processEvents();
            return f;
        }();
    return *form;
}

void BM_FiveChartRun(benchmark::State &state)
{
    const int msPerStep = int(state.range(0));
    const bool spline = state.range(1) != 0;
    TForm1 &form = window();
    FiveSchedulesPage *page = form.fiveSchedulesPage();
    Ui::FiveSchedulesPage *ui = page->ui();
    (spline ? ui->RadioButton10 : ui->RadioButton8)->setChecked(true);
    // Selectors and charts are numbered from 1, and each selector gets a different entry.
    for (int k = 1; k <= 5; ++k)
        page->selector(k)->setCurrentIndex(k);
    ui->TrackBar4->setValue(msPerStep);

    Figures fig;
    for (auto _ : state) {
        // Read before the press, so redraws of chart 1 during the construction are counted too.
        const int redrawsBefore = page->chart(1)->replotCount();
        QElapsedTimer construction;
        construction.start();
        page->Button9Click();
        fig.constructMs = double(construction.nsecsElapsed()) / 1e6;
        // The promise counts from the run's start: the clock starts at the
        // end of the construction.
        QEventLoop loop;
        // The page's own timers fire inside this loop. It may quit later than asked, so the rates
        // divide by the measured wall time and not by kRunMs.
        QTimer::singleShot(kRunMs, &loop, &QEventLoop::quit);
        QElapsedTimer wall;
        wall.start();
        loop.exec();
        fig.seconds = double(wall.nsecsElapsed()) / 1e9;
        std::size_t least = page->chart(1)->pointCount(0), total = 0;
        for (int k = 1; k <= 5; ++k) {
            const std::size_t n = page->chart(k)->pointCount(0);
            least = std::min(least, n);
            total += n;
        }
        // For example, 3 900 points on each chart in 4.0 s give 19 500 / 5 / 4.0 = 975 points a
        // second, 97.5 % of a promised 1 000.
        fig.pointsPerS = double(total) / 5.0 / fig.seconds;
        fig.minPerS = double(least) / fig.seconds;
        fig.redrawsPerS = (page->chart(1)->replotCount() - redrawsBefore) / fig.seconds;
        // A run that ended early would add no points while the clock went on, giving too low a
        // rate. SkipWithError doesn't leave the function: the rest of the body and the figures
        // below are still carried out.
        if (!page->runActive())
            state.SkipWithError("the run ended before the measurement did");
        page->Button11Click();
        state.SetIterationTime(fig.seconds);
    }
    // A spline step draws 50 points, so 1 ms a step promises 50 000 a second. Unsmoothed, 10 ms a
    // step promises 100.
    fig.promisedPerS = (spline ? 50000.0 : 1000.0) / msPerStep;
    state.counters["points_per_s_per_chart"] = fig.pointsPerS;
    state.counters["promised_per_s"] = fig.promisedPerS;
    state.counters["redraws_per_s_per_chart"] = fig.redrawsPerS;
    state.counters["construction_ms"] = fig.constructMs;
    g_figures[(spline ? "spline, " : "no smoothing, ") + std::to_string(msPerStep) + " ms/step"] = fig;
}

constexpr std::size_t kHugeValues = 10'000'000;
std::map<std::string, double> g_huge;

// Returns bytes: the file gives kB, so 2048 becomes 2 097 152. The field must include its colon,
// as the whole token is compared. A missing file or field gives 0.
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
        // Skips the rest of the line, so that the next token read is a field name again.
        std::getline(in, key);
    }
    return 0;
}

// Argument: 0 raw, 1 least squares, 2 spline.
void BM_FiveTenMillion(benchmark::State &state)
{
    // The table is costly to make, so all three cases share one window, built outside the timed
    // part.
    std::unique_ptr<TForm1> &form = g_hugeWindow;
    if (!form) {
        velmora::LoadedTable t;
        {
            velmora::TableStore::ColumnWriter w(t.table, 0);
            w.append("huge");
            for (std::size_t r = 0; r < kHugeValues; ++r) {
                char text[32];
                // The returned length spares a search for the terminator. The values stay within
                // about -100 to 106, well inside the buffer.
                const int len =
                    std::snprintf(text, sizeof text, "%.3f", std::sin(double(r) * 1e-5) * 100.0 + double(r % 13) * 0.5);
                w.append(std::string_view(text, std::size_t(len)));
            }
        }
        t.TableCols = 1;
        t.TableRows = kHugeValues + 1;
        form = std::make_unique<TForm1>();
        form->replaceTable(std::move(t));
        form->PageControl1->setCurrentIndex(4);
        form->show();
        QApplication::processEvents();
    }
    FiveSchedulesPage *page = form->fiveSchedulesPage();
    Ui::FiveSchedulesPage *ui = page->ui();
    const int kind = int(state.range(0));
    // Indexed by the benchmark's argument, in the same order as the names used for the results
    // below.
    QRadioButton *buttons[] = {ui->RadioButton8, ui->RadioButton9, ui->RadioButton10};
    buttons[kind]->setChecked(true);
    page->selector(1)->setCurrentIndex(1);
    double ms = 0, peak = 0, stepMs = 0;
    for (auto _ : state) {
        const double before = procStatus("VmRSS:");
        // On Linux, writing 5 here resets the peak resident size to the present one; otherwise
        // VmHWM could still hold the peak of building the table. The temporary stream closes at
        // the end of the statement, which flushes the write before the press.
        std::ofstream("/proc/self/clear_refs") << "5";
        const auto t0 = std::chrono::steady_clock::now();
        page->Button9Click();
        page->chart(1)->replotNow();
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // Read before the steps below, so their memory stays out of the construction's figure.
        peak = procStatus("VmHWM:") - before;
        const auto s0 = std::chrono::steady_clock::now();
        // The timer handlers are called directly, without waiting for an interval, so this
        // measures the cost of a step. The single redraw afterwards is spread over the 100 steps.
        for (int k = 0; k < 100; ++k)
            kind == 2 ? page->Timer5Timer() : page->Timer4Timer();
        page->chart(1)->replotNow();
        stepMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s0).count() / 100;
        page->Button11Click();
        state.SetIterationTime(ms / 1000);
    }
    const char *names[] = {"raw", "LSM", "spline"};
    g_huge[std::string(names[kind]) + " ms"] = ms;
    g_huge[std::string(names[kind]) + " MB"] = peak / 1e6;
    g_huge[std::string(names[kind]) + " step"] = stepMs;
    state.counters["peak_MB"] = peak / 1e6;
    // The spline case is registered last, so the window and its table can go now. If a filter
    // leaves that case out, main closes the window.
    if (kind == 2)
        form.reset();
}

// Registered ahead of BM_FiveChartRun, so it runs first. Manual time reports just the construction
// and its redraw, without the steps.
BENCHMARK(BM_FiveTenMillion)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The arguments are milliseconds a step, then 1 for spline or 0 for no smoothing.
BENCHMARK(BM_FiveChartRun)
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin when constructed.
    velmora::bench::choosePlatform();
    QApplication app(argc, argv);
    velmora::bench::printPlatform();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The windows are globals and would outlive app, a local of main, but widgets must be
    // destroyed while the application object exists.
    g_window.reset();
    g_hugeWindow.reset();

    std::printf("\nSummary (five charts over columns of %zu values, %.1f s a run):\n", kRows, kRunMs / 1000.0);
    for (const auto &[name, fig] : g_figures)
        std::printf(
            "  %-26s %9.0f points/s per chart (slowest %9.0f) of %7.0f promised = %6.1f %%"
            "  (goal >= 95 %%); %.0f redraws/s per chart; construction %.0f ms\n",
            name.c_str(), fig.pointsPerS, fig.minPerS, fig.promisedPerS, 100.0 * fig.pointsPerS / fig.promisedPerS,
            fig.redrawsPerS, fig.constructMs);
    // 4 x 8 x 10 000 000 bytes are 320 MB, plus 100 gives 420 MB, in decimal megabytes like the
    // stored peaks.
    const double limitMB = (4.0 * 8.0 * double(kHugeValues) + 100e6) / 1e6;
    for (const char *name : {"raw", "LSM", "spline"}) {
        const std::string n = name;
        // A benchmark filter may have left this case out. Looking it up with [] would insert a
        // zero and print it as a result.
        if (!g_huge.count(n + " ms"))
            continue;
        std::printf(
            "  10 000 000 values, %-6s construction %8.0f ms, a run step %6.2f ms, peak %6.0f MB of %.0f MB "
            "allowed (4 x 8 B x values + 100 MB)%s\n",
            name, g_huge[n + " ms"], g_huge[n + " step"], g_huge[n + " MB"], limitMB,
            g_huge[n + " MB"] <= limitMB ? "" : "  OVER");
    }
    std::fflush(stdout);
    return 0;
}
