// Portrait speed and memory, side by side in one run (offscreen, in one
// process, every figure a warm mean over repeated presses unless it says
// "first"; the portrait curve's boxes and raster on the thread count printed,
// VELMORA_BENCH_THREADS=n for another, big and small alike): a pseudo-phase portrait of two
// spline-smoothed columns of 65 535 values (3 276 700 points on the portrait
// and on each strip curve) against one of two columns of 101 values (5 000
// points):
//  - construction: the press on "Construct" until both charts are drawn
//    (column extraction, two splines, scaling, the points into the charts,
//    one redraw of each chart, the strip chart's first as the page asks for
//    them: the portrait's raster is built on the pool meanwhile), with the
//    press alone and the redraws alone reported beside it;
//  - zoom replot: the portrait zoomed into a quarter of each range and
//    panned there by whole pixels, as a middle-button drag pans, redrawn
//    each time; and, beside it, redrawn at a new scale each time (every
//    frame of a zoom animation is one);
//  - an animated least-squares portrait of the long columns at 1 ms a point
//    against the promised 1 000 points a second;
//  - a column of 10 000 000 values on both portrait pages, least squares and
//    spline (499 999 950 samples, computed where drawn): the construction's
//    time and the peak resident memory it adds, against 4 x 8 bytes x values
//    + 100 MB (the values of the columns the page reads: one on the phase
//    portrait, two on the pseudo-phase one); a zoom, a pan, a resize of the
//    window and animation ticks on it.
// The table at the end gives the figures and the ratios.
#include "bench/gui_platform.h"
#include "database/data_base.h"
#include "main/charts/chart_view.h"
#include "main/charts/portrait_curve.h"
#include "main/dialog_service.h"
#include "main/main_state.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTabWidget>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace velmora;

namespace {

constexpr std::size_t bigRows = 65'535;
constexpr std::size_t smallRows = 101;

std::map<std::string, double> g_ms; // mean milliseconds per iteration, by name

// Messages would stop a benchmark run: any is reported and ends it.
// The moments a press gave the window's thread back to its events: every
// update of the progress dialog (a real one runs the event loop there).
std::vector<std::chrono::steady_clock::time_point> g_eventMoments;
bool g_recordEvents = false;

class RecordedProgress : public ProgressDialog {
public:
    bool update(std::uint64_t, std::uint64_t) override
    {
        if (g_recordEvents)
            g_eventMoments.push_back(std::chrono::steady_clock::now());
        return true;
    }
};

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
    std::unique_ptr<ProgressDialog> progress(QWidget *, const QString &, const QString &) override
    {
        return std::make_unique<RecordedProgress>();
    }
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
    // In the order the page asks for them (the window's timers keep it).
    w.page->Chart10()->replotNow();
    w.page->Chart3()->replotNow();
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

// The portrait zoomed into a quarter of each range, then panned there by
// whole pixels (7 right and 5 down, then back, in turn), redrawn each time.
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
    const double x0 = lo + q, y0 = -0.5;
    chart->undoZoom();
    chart->replotNow();
    const auto first = std::chrono::steady_clock::now();
    chart->zoomTo(x0, x0 + q, y0, y0 + q);
    chart->finishZoomAnimation();
    chart->replotNow();
    const double firstMs = msSince(first);
    state.counters["first_vertices"] = double(chart->lastPaintVertexCount(PseudoPhasePage::LineSeries1));
    const QRect r = chart->plotRect();
    const double px = q / r.width(), py = q / r.height();
    int frame = 0;
    double total = 0;
    std::size_t n = 0;
    const int replotsBefore = chart->replotCount();
    for (auto _ : state) {
        const int step = frame++ % 16;
        const int k = step < 8 ? step : 16 - step; // out and back
        const auto t0 = std::chrono::steady_clock::now();
        chart->zoomTo(x0 + 7 * k * px, x0 + q + 7 * k * px, y0 - 5 * k * py, y0 + q - 5 * k * py);
        chart->finishZoomAnimation();
        total += msSince(t0);
        ++n;
    }
    state.counters["redraws_per_frame"] = double(chart->replotCount() - replotsBefore) / double(n);
    chart->undoZoom();
    chart->replotNow();
    g_ms["zoom replot " + std::to_string(rows)] = total / double(n);
    // The first call of the benchmark meets the scale for the first time.
    if (!g_ms.count("first zoom replot " + std::to_string(rows)))
        g_ms["first zoom replot " + std::to_string(rows)] = firstMs;
}

// The portrait redrawn at a new scale every time: a zoom rectangle a little
// smaller each frame, as a zoom animation's frames are.
void BM_PseudoNewScale(benchmark::State &state)
{
    const std::size_t rows = std::size_t(state.range(0));
    Window &w = window(rows);
    ChartView *chart = w.page->Chart3();
    if (chart->pointCount(PseudoPhasePage::LineSeries1) == 0) {
        double p = 0, d = 0;
        construct(w, &p, &d);
    }
    int frame = 0;
    double total = 0;
    std::size_t n = 0;
    for (auto _ : state) {
        const double half = 0.6 - 0.3 * double(frame++ % 64) / 64.0;
        const auto t0 = std::chrono::steady_clock::now();
        chart->zoomTo(-0.3 - half, -0.3 + half, -0.2 - half, -0.2 + half);
        chart->finishZoomAnimation();
        total += msSince(t0);
        ++n;
    }
    state.counters["vertices"] = double(chart->lastPaintVertexCount(PseudoPhasePage::LineSeries1));
    chart->undoZoom();
    chart->replotNow();
    g_ms["new scale " + std::to_string(rows)] = total / double(n);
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
BENCHMARK(BM_PseudoNewScale)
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
        std::printf("  %-58s %9.2f ms %9.2f ms %8.2fx  <= %.0fx %s\n", what, g_ms[big], g_ms[small], r, goal,
                    r <= goal ? "met" : "NOT MET");
    else
        std::printf("  %-58s %9.2f ms %9.2f ms %8.2fx\n", what, g_ms[big], g_ms[small], r);
}

// --- the 10 000 000-value column ----------------------------------------------

constexpr std::size_t longRows = 10'000'000;

// A field of /proc/self/status in MB.
double statusMb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) {
            std::istringstream fields(line.substr(key.size()));
            double kb = 0;
            fields >> kb;
            return kb / 1024.0;
        }
    return -1;
}

// The peak resident size starts again from the present one.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct LongFigures {
    double constructionMs = -1, addedMb = -1, peakMb = -1;
    // The longest stretch of the press and the redraws without an event
    // (the first third of a second, before the progress shows, among them).
    double longestStretchMs = -1;
};

// Presses Construct on a page with its smoothing and columns chosen, and
// draws both charts: the time and the peak memory added.
template <class Press> LongFigures measureLong(ChartView *portrait, ChartView *strip, Press press)
{
    portrait->replotNow();
    strip->replotNow();
    resetPeak();
    const double before = statusMb("VmRSS");
    g_eventMoments.clear();
    g_recordEvents = true;
    const auto t0 = std::chrono::steady_clock::now();
    g_eventMoments.push_back(t0);
    press();
    strip->replotNow();
    portrait->replotNow();
    g_eventMoments.push_back(std::chrono::steady_clock::now());
    g_recordEvents = false;
    LongFigures f;
    f.constructionMs = msSince(t0);
    f.longestStretchMs = 0;
    for (std::size_t k = 1; k < g_eventMoments.size(); ++k)
        f.longestStretchMs =
            std::max(f.longestStretchMs,
                     std::chrono::duration<double, std::milli>(g_eventMoments[k] - g_eventMoments[k - 1]).count());
    f.peakMb = statusMb("VmHWM");
    f.addedMb = f.peakMb - before;
    return f;
}

void printStretch(const LongFigures &f)
{
    std::printf("    the window's longest stretch without events: %.0f ms\n", f.longestStretchMs);
}

// A zoom of a long portrait to a new scale: the time the window's thread
// spends in it (the zoom and its paint, which may leave the tiles to the
// background and show a stand-in) and the time until the chart has redrawn
// by itself with the exact picture, events processed meanwhile as the
// window's loop would.
struct ZoomFigures {
    double windowMs = 0, exactMs = 0;
    bool deferred = false;
};

bool showsStandIn(const ChartView *chart)
{
    for (int k = 0; k < chart->seriesCount(); ++k)
        if (chart->isCurveSeries(k) && (chart->lastPaintDeferred(k) || chart->curveRasterBuilding(k)))
            return true;
    return chart->replotPending();
}

ZoomFigures zoomToNewScale(ChartView *chart, double x0, double x1, double y0, double y1)
{
    ZoomFigures f;
    const auto t0 = std::chrono::steady_clock::now();
    chart->zoomTo(x0, x1, y0, y1);
    chart->finishZoomAnimation();
    chart->replotNow();
    f.windowMs = msSince(t0);
    f.deferred = showsStandIn(chart);
    while (showsStandIn(chart) && msSince(t0) < 120'000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    f.exactMs = msSince(t0);
    return f;
}

void longColumn()
{
    const double budgetMb = 4.0 * 8.0 * double(longRows) / (1024.0 * 1024.0) + 100.0;
    const double budget2Mb = 4.0 * 8.0 * double(2 * longRows) / (1024.0 * 1024.0) + 100.0;
    std::printf("\n10 000 000-value column (two columns of %zu rows; least squares, degree 7):\n", longRows);
    auto form = std::make_unique<TForm1>();
    form->setDialogService(std::make_unique<NoDialogs>());
    auto t0 = std::chrono::steady_clock::now();
    form->replaceTable(recording(longRows));
    form->resize(1200, 900);
    form->show();
    QApplication::processEvents();
    std::printf("  table made and loaded in %.0f ms; resident %.0f MB\n", msSince(t0), statusMb("VmRSS"));

    PhasePage *phase = form->phasePage();
    form->PageControl1->setCurrentIndex(2);
    QApplication::processEvents();
    phase->ui()->ComboBox2->setCurrentIndex(0);
    phase->ui()->RadioButton4->setChecked(true);
    phase->ui()->CheckBox2->setChecked(false);
    for (int run = 0; run < 2; ++run) {
        const LongFigures f = measureLong(phase->Chart2(), phase->Chart9(), [&] { phase->ui()->Button5->click(); });
        std::printf("  phase LSM construction%s %9.0f ms, peak %6.0f MB, added %6.0f MB of %4.0f MB %s\n",
                    run == 0 ? " (first): " : " (again): ", f.constructionMs, f.peakMb, f.addedMb, budgetMb,
                    f.addedMb <= budgetMb ? "met" : "NOT MET");
        printStretch(f);
    }

    PseudoPhasePage *pseudo = form->pseudoPhasePage();
    form->PageControl1->setCurrentIndex(3);
    QApplication::processEvents();
    pseudo->ui()->ComboBox3->setCurrentIndex(0);
    pseudo->ui()->ComboBox4->setCurrentIndex(1);
    pseudo->ui()->RadioButton6->setChecked(true);
    pseudo->ui()->CheckBox3->setChecked(false);
    for (int run = 0; run < 2; ++run) {
        const LongFigures f = measureLong(pseudo->Chart3(), pseudo->Chart10(), [&] { pseudo->ui()->Button6->click(); });
        std::printf("  pseudo LSM construction%s %8.0f ms, peak %6.0f MB, added %6.0f MB of %4.0f MB %s\n",
                    run == 0 ? " (first): " : " (again): ", f.constructionMs, f.peakMb, f.addedMb, budgetMb,
                    f.addedMb <= budgetMb ? "met" : "NOT MET");
        printStretch(f);
    }

    // Zoom, pan and redraw of the 10 M portrait.
    ChartView *chart = pseudo->Chart3();
    const ZoomFigures zoom = zoomToNewScale(chart, -0.5, 0.0, -0.5, 0.0);
    const QRect r = chart->plotRect();
    t0 = std::chrono::steady_clock::now();
    const int pans = 20;
    for (int k = 1; k <= pans; ++k) {
        const double dx = 0.5 * 3 * k / r.width();
        chart->zoomTo(-0.5 + dx, dx, -0.5, 0.0);
        chart->finishZoomAnimation();
        chart->replotNow();
    }
    const double panMs = msSince(t0) / pans;
    chart->undoZoom();
    chart->replotNow();
    std::printf(
        "  portrait of 10 M points: zoom to a new scale %.1f ms on the window's thread%s, the exact picture"
        " shown after %.1f ms; pan by 3 pixels %.2f ms a redraw\n",
        zoom.windowMs, zoom.deferred ? " (the paint left the tiles to the background)" : " (built there)", zoom.exactMs,
        panMs);
    {
        // The same with the build left to the background, as it is for
        // longer curves (the default threshold keeps this one on the
        // window's thread).
        const std::size_t threshold = PortraitCurve::deferThreshold();
        PortraitCurve::setDeferThreshold(longRows / 2);
        const ZoomFigures deferred = zoomToNewScale(chart, -0.5, 0.05, -0.5, 0.05);
        chart->undoZoom();
        chart->replotNow();
        PortraitCurve::setDeferThreshold(threshold);
        std::printf(
            "    with its build in the background (threshold %zu points): %.1f ms on the window's thread%s,"
            " the exact picture after %.1f ms\n",
            longRows / 2, deferred.windowMs, deferred.deferred ? " (deferred)" : " (built there)", deferred.exactMs);
    }

    // Animation ticks: each draws a point and both charts redraw.
    pseudo->ui()->CheckBox3->setChecked(true);
    t0 = std::chrono::steady_clock::now();
    pseudo->ui()->Button6->click();
    const double startMs = msSince(t0);
    t0 = std::chrono::steady_clock::now();
    const int ticks = 200;
    for (int k = 0; k < ticks; ++k) {
        pseudo->Timer3Timer();
        chart->replotNow();
        pseudo->Chart10()->replotNow();
    }
    const double tickMs = msSince(t0) / ticks;
    pseudo->ui()->Button7->click();
    pseudo->ui()->CheckBox3->setChecked(false);
    std::printf("  animated LSM run: start %.0f ms, a tick with both redraws %.2f ms\n", startMs, tickMs);

    // The spline of the column: 50 samples an interval, none stored.  The
    // first construction of each page starts with no spline held; the
    // second one's figure includes the previous spline, which the charts
    // keep until the new one is drawn (a Cancel would leave them showing it).
    const double samples = 50.0 * double(longRows - 1);
    std::printf("  spline: %.0f samples, computed where drawn (stored they would take %.0f MB)\n", samples,
                2.0 * 8.0 * samples / (1024.0 * 1024.0));
    // Least squares' arrays go first, so that the spline's figures are its own.
    phase->clearCharts();
    pseudo->clearCharts();
    form->state().Lsm = LsmResult();
    form->state().PseudoX = TArray();
    form->state().PseudoY = TArray();
    form->PageControl1->setCurrentIndex(2);
    QApplication::processEvents();
    phase->ui()->RadioButton5->setChecked(true);
    for (int run = 0; run < 2; ++run) {
        const LongFigures f = measureLong(phase->Chart2(), phase->Chart9(), [&] { phase->ui()->Button5->click(); });
        std::printf("  phase spline construction%s %7.0f ms, peak %6.0f MB, added %6.0f MB of %4.0f MB %s\n",
                    run == 0 ? " (first): " : " (again): ", f.constructionMs, f.peakMb, f.addedMb, budgetMb,
                    f.addedMb <= budgetMb ? "met" : "NOT MET");
        printStretch(f);
    }
    phase->clearCharts();
    form->PageControl1->setCurrentIndex(3);
    QApplication::processEvents();
    pseudo->ui()->RadioButton7->setChecked(true);
    for (int run = 0; run < 2; ++run) {
        const LongFigures f = measureLong(pseudo->Chart3(), pseudo->Chart10(), [&] { pseudo->ui()->Button6->click(); });
        std::printf(
            "  pseudo spline construction%s %6.0f ms, peak %6.0f MB, added %6.0f MB of %4.0f MB"
            " (two columns) %s\n",
            run == 0 ? " (first): " : " (again): ", f.constructionMs, f.peakMb, f.addedMb, budget2Mb,
            f.addedMb <= budget2Mb ? "met" : "NOT MET");
        printStretch(f);
    }
    const ZoomFigures splineZoom = zoomToNewScale(chart, -0.5, 0.0, -0.5, 0.0);
    std::printf(
        "  spline portrait of %.0f points: zoom to a new scale %.1f ms on the window's thread%s, the exact"
        " picture shown after %.0f ms\n",
        samples, splineZoom.windowMs,
        splineZoom.deferred ? " (the paint left the tiles to the background)" : " (built there)", splineZoom.exactMs);
    chart->undoZoom();
    chart->replotNow();
    while (showsStandIn(chart))
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    {
        // The window made smaller: every chart takes a new size, the
        // portrait a new scale, and each redraws as it takes it.
        const auto r0 = std::chrono::steady_clock::now();
        form->resize(1100, 820);
        QApplication::processEvents();
        const double windowMs = msSince(r0);
        const bool deferred = showsStandIn(chart);
        while (showsStandIn(chart) && msSince(r0) < 120'000)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        std::printf(
            "  window resized with that portrait shown: %.1f ms on the window's thread%s, the exact picture"
            " shown after %.0f ms\n",
            windowMs, deferred ? " (the paint left the tiles to the background)" : " (built there)", msSince(r0));
        form->resize(1200, 900);
        QApplication::processEvents();
        while (showsStandIn(chart))
            QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    pseudo->ui()->CheckBox3->setChecked(true);
    t0 = std::chrono::steady_clock::now();
    pseudo->ui()->Button6->click();
    const double splineStartMs = msSince(t0);
    t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < ticks; ++k) {
        pseudo->Timer3Timer();
        chart->replotNow();
        pseudo->Chart10()->replotNow();
    }
    const double splineTickMs = msSince(t0) / ticks;
    pseudo->ui()->Button7->click();
    pseudo->ui()->CheckBox3->setChecked(false);
    std::printf(
        "  animated spline run: start %.0f ms, a tick (49 samples) with both redraws %.2f ms; resident %.0f MB\n",
        splineStartMs, splineTickMs, statusMb("VmRSS"));
    form.reset();
}

} // namespace

int main(int argc, char **argv)
{
    velmora::bench::choosePlatform();
    QApplication app(argc, argv);
    velmora::bench::printPlatform();
    if (qEnvironmentVariableIsSet("VELMORA_BENCH_THREADS"))
        velmora::PortraitCurve::setWorkerThreads(qEnvironmentVariableIntValue("VELMORA_BENCH_THREADS"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf(
        "\nPortraits, one run, in process, warm means (big = two columns of %zu values, %zu points;"
        " small = two of %zu values, %zu points; portrait boxes and raster on %d threads, both sizes):\n",
        bigRows, 50 * (bigRows - 1), smallRows, 50 * (smallRows - 1), velmora::PortraitCurve::workerThreads());
    std::printf("  %-58s %12s %12s %9s  goal\n", "case", "big", "small", "ratio");
    ratio("pseudo-phase construction (press to drawn charts)", "construction", 5);
    ratio("  the first one (fresh memory)", "first construction", 5);
    ratio("  the press alone", "press", 0);
    ratio("  the two redraws alone", "draw", 0);
    ratio("pseudo-phase zoom replot (panned by whole pixels)", "zoom replot", 3);
    ratio("  the first replot at the zoom's scale", "first zoom replot", 0);
    ratio("  replot at a new scale each time (zoom animation)", "new scale", 0);
    if (g_ms.count("animation points/s"))
        std::printf("  animated LSM portrait at 1 ms/p: %.0f points/s of 1000 promised = %.1f %%, %.0f redraws/s\n",
                    g_ms["animation points/s"], g_ms["animation points/s"] / 10.0, g_ms["animation redraws/s"]);
    if (!qEnvironmentVariableIsSet("VELMORA_BENCH_NO_LONG"))
        longColumn();
    std::fflush(stdout);
    g_windows.clear();
    return 0;
}
