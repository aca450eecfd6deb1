// Pseudo-phase portrait speed, side by side in one run (offscreen): a
// portrait of two spline-smoothed columns of 65 535 values (3 276 700
// points on the portrait and on each strip curve) against one of two columns
// of 101 values (5 000 points):
//  - construction: the press on "Construct" until both charts are drawn
//    (column extraction, two splines, scaling, the points into the charts,
//    one redraw of each chart), with the press alone and the redraws alone
//    reported beside it;
//  - zoom replot: the portrait redrawn after a zoom into another quarter of
//    each range every time;
//  - an animated least-squares portrait of the long columns at 1 ms a point
//    against the promised 1 000 points a second.
// The summary at the end gives the ratios.
#include "database/data_base.h"
#include "main/charts/chart_view.h"
#include "main/dialog_service.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/pseudo_phase_page.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTabWidget>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <string>

using namespace velmora;

namespace {

constexpr std::size_t bigRows = 65'535;
constexpr std::size_t smallRows = 101;

std::map<std::string, double> g_ms; // mean milliseconds per iteration, by name

// Messages would stop a benchmark run: any is reported and ends it.
class NoDialogs : public DialogService {
public:
    std::optional<FileDialogAnswer> openFile(QWidget *, const FileDialogRequest &) override { return {}; }
    std::optional<FileDialogAnswer> saveFile(QWidget *, const FileDialogRequest &) override { return {}; }
    void error(QWidget *, const QString &text) override
    {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        std::exit(1);
    }
    void information(QWidget *parent, const QString &text) override { error(parent, text); }
    std::unique_ptr<ProgressDialog> progress(QWidget *, const QString &, const QString &) override { return {}; }
};

// Two columns of a long recording: an oscillation of 30 rows a period whose
// amplitude drifts slowly, and its companion a quarter period later, so the
// portrait is thousands of loops lying over one another.
LoadedTable recording(std::size_t rows)
{
    LoadedTable t;
    char buf[32];
    for (std::size_t c = 0; c < 2; ++c) {
        TableStore::ColumnWriter w(t.table, c);
        w.reserve(rows * 10, rows + 1);
        w.append(c == 0 ? "X" : "Y");
        for (std::size_t k = 0; k < rows; ++k) {
            const double phase = 2 * std::numbers::pi * double(k) / 30.0;
            const double amp = 0.75 + 0.25 * std::sin(phase / 97.0);
            const double v = c == 0 ? amp * std::sin(phase) : amp * std::cos(phase) * (0.9 + 0.1 * std::sin(3 * phase));
            const int n = std::snprintf(buf, sizeof buf, "%.6f", v);
            w.append(std::string_view(buf, std::size_t(n)));
        }
    }
    t.TableRows = rows + 1;
    t.TableCols = 2;
    return t;
}

// A main window showing the pseudo-phase page, its table loaded and the
// spline chosen for columns X and Y.
struct Window {
    std::unique_ptr<TForm1> form;
    PseudoPhasePage *page = nullptr;
    Ui::PseudoPhasePage *ui = nullptr;
};

// Closed before the application ends.
std::map<std::size_t, Window> g_windows;

Window &window(std::size_t rows)
{
    Window &w = g_windows[rows];
    if (!w.form) {
        w.form = std::make_unique<TForm1>();
        w.form->setDialogService(std::make_unique<NoDialogs>());
        w.form->replaceTable(recording(rows));
        w.form->resize(1200, 900);
        w.form->PageControl1->setCurrentIndex(3);
        w.form->show();
        QApplication::processEvents();
        w.page = w.form->pseudoPhasePage();
        w.ui = w.page->ui();
        w.ui->ComboBox3->setCurrentIndex(0);
        w.ui->ComboBox4->setCurrentIndex(1);
        w.ui->RadioButton7->setChecked(true);
        w.ui->CheckBox3->setChecked(false);
    }
    return w;
}

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void construct(Window &w, double *pressMs, double *drawMs)
{
    const auto t0 = std::chrono::steady_clock::now();
    w.ui->Button6->click();
    const auto t1 = std::chrono::steady_clock::now();
    w.page->Chart3()->replotNow();
    w.page->Chart10()->replotNow();
    *pressMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    *drawMs = msSince(t1);
}

void BM_PseudoConstruction(benchmark::State &state)
{
    const std::size_t rows = std::size_t(state.range(0));
    Window &w = window(rows);
    double total = 0, press = 0, draw = 0, first = -1;
    std::size_t n = 0;
    for (auto _ : state) {
        double p = 0, d = 0;
        construct(w, &p, &d);
        if (first < 0)
            first = p + d; // memory touched for the first time
        total += p + d;
        press += p;
        draw += d;
        ++n;
    }
    const std::string r = std::to_string(rows);
    g_ms["construction " + r] = total / double(n);
    g_ms["first construction " + r] = first;
    g_ms["press " + r] = press / double(n);
    g_ms["draw " + r] = draw / double(n);
    state.counters["points"] = double(w.page->Chart3()->pointCount(PseudoPhasePage::LineSeries1));
    state.counters["press_ms"] = press / double(n);
    state.counters["draw_ms"] = draw / double(n);
    state.counters["vertices"] = double(w.page->Chart3()->lastPaintVertexCount(PseudoPhasePage::LineSeries1));
}

void BM_PseudoZoomReplot(benchmark::State &state)
{
    const std::size_t rows = std::size_t(state.range(0));
    Window &w = window(rows);
    ChartView *chart = w.page->Chart3();
    if (chart->pointCount(PseudoPhasePage::LineSeries1) == 0) {
        double p = 0, d = 0;
        construct(w, &p, &d);
    }
    const double lo = -1.01, hi = 1.01, q = (hi - lo) / 4;
    int frame = 0;
    double total = 0;
    std::size_t n = 0;
    const int replotsBefore = chart->replotCount();
    for (auto _ : state) {
        const double off = (frame++ % 16) * q / 16;
        const auto t0 = std::chrono::steady_clock::now();
        chart->zoomTo(lo + q + off, lo + 2 * q + off, -0.5 + off, 0.0 + off);
        chart->finishZoomAnimation();
        total += msSince(t0);
        ++n;
    }
    // Each zoom drew the portrait once, in its quarter of the ranges.
    state.counters["redraws_per_zoom"] = double(chart->replotCount() - replotsBefore) / double(n);
    state.counters["x_range"] =
        chart->axisMaximum(ChartView::Axis::Bottom) - chart->axisMinimum(ChartView::Axis::Bottom);
    chart->undoZoom();
    g_ms["zoom replot " + std::to_string(rows)] = total / double(n);
}

// An animated least-squares portrait of the long columns at 1 ms a point,
// run for three seconds and aborted: the points drawn a second against the
// slider's promise of 1 000.
void BM_PseudoAnimation(benchmark::State &state)
{
    Window &w = window(bigRows);
    double rate = 0, redraws = 0;
    for (auto _ : state) {
        w.ui->RadioButton6->setChecked(true);
        w.ui->TrackBar3->setValue(1);
        w.ui->CheckBox3->setChecked(true);
        w.ui->Button6->click();
        const int redrawsBefore = w.page->Chart3()->replotCount();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        rate = double(w.page->Chart3()->pointCount(PseudoPhasePage::LineSeries1)) / seconds;
        redraws = (w.page->Chart3()->replotCount() - redrawsBefore) / seconds;
        w.ui->Button7->click();
        state.SetIterationTime(seconds);
    }
    w.ui->CheckBox3->setChecked(false);
    w.ui->RadioButton7->setChecked(true);
    state.counters["points_per_s"] = rate;
    state.counters["redraws_per_s"] = redraws;
    g_ms["animation points/s"] = rate;
    g_ms["animation redraws/s"] = redraws;
}

BENCHMARK(BM_PseudoConstruction)
    ->Arg(int64_t(smallRows))
    ->Arg(int64_t(bigRows))
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PseudoZoomReplot)
    ->Arg(int64_t(smallRows))
    ->Arg(int64_t(bigRows))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PseudoAnimation)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void ratio(const char *what, const std::string &key, double goal)
{
    const std::string big = key + " " + std::to_string(bigRows), small = key + " " + std::to_string(smallRows);
    if (!g_ms.count(big) || !g_ms.count(small))
        return;
    const double r = g_ms[big] / g_ms[small];
    if (goal > 0)
        std::printf("  %-36s %9.2f ms vs %7.2f ms  = %7.2fx  (goal <= %.0fx)\n", what, g_ms[big], g_ms[small], r, goal);
    else
        std::printf("  %-36s %9.2f ms vs %7.2f ms  = %7.2fx\n", what, g_ms[big], g_ms[small], r);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nSummary (big = two columns of %zu values, %zu points; small = two of %zu values, %zu points):\n",
                bigRows, 50 * (bigRows - 1), smallRows, 50 * (smallRows - 1));
    ratio("construction (press to drawn charts)", "construction", 5);
    ratio("  the first one (fresh memory)", "first construction", 5);
    ratio("  the press alone", "press", 0);
    ratio("  the two redraws alone", "draw", 0);
    ratio("portrait zoom replot", "zoom replot", 3);
    if (g_ms.count("animation points/s"))
        std::printf("  animated LSM portrait at 1 ms/p: %.0f points/s of 1000 promised = %.1f %%, %.0f redraws/s\n",
                    g_ms["animation points/s"], g_ms["animation points/s"] / 10.0, g_ms["animation redraws/s"]);
    std::fflush(stdout);
    g_windows.clear();
    return 0;
}
