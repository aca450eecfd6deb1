// Chart speed, side by side in one run (offscreen):
//  - construction (points added + first redraw) of a portrait curve of
//    3 276 700 points (a spline of 65 535 rows) against one of 5 000;
//  - redraws after a zoom, big against small, for curves and time series;
//  - a 5-chart animation at 1 ms a point over charts holding 60 000 points,
//    driven by the shared AnimationClock and coalesced redraws, against the
//    promised 1 000 points a second.
// The summary at the end gives the ratios.
#include "bench/gui_platform.h"
#include "main/charts/animation_clock.h"
#include "main/charts/chart_view.h"
#include "main/charts/portrait_curve.h"
#include "main/charts/portrait_points.h"
#include "main/charts/series_values.h"
#include "numeric/spline.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using velmora::AnimationClock;
using velmora::ChartView;
using Axis = velmora::ChartView::Axis;

namespace {

// A spline of 65 535 rows has 65 534 intervals, and 65 534 x 50 = 3 276 700. That is about 655
// times smallCount, so work that grew in step with the points would show up as a ratio near 655 in
// the summary.
constexpr std::size_t bigCount = 3'276'700; // 50 spline points x 65 534 intervals
constexpr std::size_t smallCount = 5'000;   // a spline of 101 rows
const QSize chartSize(800, 600);

// Filled by timed() and by a few benchmarks directly, then read by ratio() and main(). The strings
// are the only link between the two sides, so a name changed in a benchmark must be changed in the
// summary too. A missing name means that benchmark did not run. The "animation .../s" entries hold
// rates, not milliseconds.
std::map<std::string, double> g_ms; // mean milliseconds per iteration, by name

struct Portrait {
    std::vector<double> x, y;
};

// A phase portrait as a long recording gives it: a normalised oscillation
// of 30 rows (1 500 spline samples) a period, its amplitude drifting slowly,
// against its derivative.  Thousands of loops lie over one another.
const Portrait &portrait(std::size_t n)
{
    // Kept for the life of the process, so each size is computed once, however often the library
    // calls a benchmark again. References into a std::map survive later insertions, so a caller
    // may hold its Portrait while another size is added.
    static std::map<std::size_t, Portrait> cache;
    Portrait &p = cache[n];
    // operator[] has just made an empty entry if the size is new; empty vectors are the sign that
    // it still has to be filled.
    if (p.x.empty()) {
        p.x.resize(n);
        p.y.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            // One loop takes 1 500 points: k = 375 gives t = pi / 2, a quarter turn. The small
            // portrait is thus 3.3 loops, the big one about 2 184.
            const double t = 2 * std::numbers::pi * double(k) / 1500.0;
            // The amplitude swings between 0.5 and 1.0 over 97 loops, and the factor of y below
            // lies between 0.8 and 1.0. Both coordinates therefore stay within -1 to 1, inside the
            // axis ranges of 1.01 that the charts use.
            const double amp = 0.75 + 0.25 * std::sin(t / 97.0);
            p.x[k] = amp * std::sin(t);
            p.y[k] = amp * std::cos(t) * (0.9 + 0.1 * std::sin(3 * t));
        }
    }
    return p;
}

std::unique_ptr<ChartView> makeChart(QSize size, bool black)
{
    auto chart = std::make_unique<ChartView>();
    chart->resize(size);
    if (black)
        chart->setBackgroundColor(Qt::black);
    chart->setAxisLineColor(Qt::yellow);
    chart->setValueRange(-1.01, 1.01);
    chart->setGridStyle(Axis::Left, Qt::DotLine, Qt::lightGray);
    chart->setGridStyle(Axis::Bottom, Qt::DotLine, Qt::lightGray);
    // Showing the chart and drawing it once here keeps the cost of the first show and of the empty
    // chart out of the callers' timings.
    chart->show();
    chart->replotNow();
    return chart;
}

// Runs the library's loop with a stopwatch of its own around body, because the summary needs the
// mean after the library has finished reporting. The library may call a benchmark several times
// while it looks for an iteration count; each call overwrites the entry, so the last one stays.
template <class F> void timed(benchmark::State &state, const std::string &name, F &&body)
{
    double total = 0;
    std::size_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++n;
    }
    // With no iteration there is no mean: the entry stays absent and ratio() leaves its line out,
    // instead of dividing by zero.
    if (n)
        g_ms[name] = total / double(n);
}

// Construction: points added one by one (as a page's loop adds them) or in
// one call, then the first redraw.
void BM_CurveConstruction(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    // The second argument picks the path: 0 adds point by point, 1 hands both vectors over in one
    // call.
    const bool bulk = state.range(1) != 0;
    // Fetched before the timed part, so that computing the sines is never counted as chart work.
    const Portrait &p = portrait(n);
    auto chart = makeChart(chartSize, true);
    chart->setTimeRange(-1.01, 1.01);
    const int s = chart->addCurveSeries(Qt::red);
    timed(state, std::string("curve construction ") + (bulk ? "bulk " : "") + std::to_string(n), [&] {
        // Each iteration has to start from an empty series, or the points would pile up. Dropping
        // those of the previous iteration is therefore part of the measured time.
        chart->clearSeries(s);
        if (bulk) {
            chart->addPoints(s, p.x, p.y);
        } else {
            for (std::size_t k = 0; k < n; ++k)
                chart->addPoint(s, p.x[k], p.y[k]);
        }
        chart->replotNow();
    });
    // How many vertices the last redraw used for the series, to be compared with n when judging
    // how far the drawing was thinned.
    state.counters["vertices"] = double(chart->lastPaintVertexCount(s));
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}

// The part of a construction that only stores the points.
void BM_CurveAddOnly(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    const Portrait &p = portrait(n);
    auto chart = makeChart(chartSize, true);
    const int s = chart->addCurveSeries(Qt::red);
    // No replotNow() in the body: set against the bulk construction of the same n, the difference
    // is the share of the redraw.
    timed(state, "curve add only " + std::to_string(n), [&] {
        chart->clearSeries(s);
        chart->addPoints(s, p.x, p.y);
    });
}

void BM_TimeSeriesConstruction(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    const Portrait &p = portrait(n);
    auto chart = makeChart(chartSize, false);
    // The x values below run from 0 for k = 0 to exactly 1 for k = n - 1, so the whole series
    // fills this range. The division needs n of at least 2.
    chart->setTimeRange(0, 1);
    const int s = chart->addTimeSeries(Qt::red);
    timed(state, "time series construction " + std::to_string(n), [&] {
        chart->clearSeries(s);
        for (std::size_t k = 0; k < n; ++k)
            chart->addPoint(s, double(k) / double(n - 1), p.x[k]);
        chart->replotNow();
    });
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}

// A time series read in place (the values shared, x implied by the index),
// drawn with a 1- or 2-pixel pen: handing the values over and the first
// redraw, then a zoomed redraw.
void BM_InPlaceSeries(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    const int width = int(state.range(1));
    const Portrait &p = portrait(n);
    // The one copy of the values is made here, outside the timing; the iterations only pass the
    // shared pointer on.
    auto values = std::make_shared<const std::vector<double>>(p.x);
    auto chart = makeChart(chartSize, true);
    chart->setTimeRange(0, 1);
    const int s = chart->addTimeSeries(Qt::red);
    chart->setLineWidth(s, width);
    const std::string suffix = std::to_string(width) + " px " + std::to_string(n);
    timed(state, "in place construction " + suffix, [&] {
        chart->clearSeries(s);
        // n values have n - 1 intervals between them, the same divisor as in the k / (n - 1) of
        // the series that store their x.
        chart->setSeriesValues(s, values, 1.0, 0.0, double(n - 1));
        chart->replotNow();
    });
    int frame = 0;
    QElapsedTimer t;
    t.start();
    const int frames = 64;
    // A second measurement, outside the library's loop: it appears only in the closing summary,
    // not in the library's own table. The 64 frames go four times through 16 windows.
    for (int k = 0; k < frames; ++k) {
        // The window moves by 0.25 / 16 = 0.015625 a frame, up to 0.234375, so its right edge
        // reaches 0.734375 at most and it stays full of points. No two successive frames show the
        // same view.
        const double off = (frame++ % 16) * 0.25 / 16;
        chart->zoomTo(0.25 + off, 0.5 + off, -0.5 + off, 0.0 + off);
    }
    g_ms["in place zoom replot " + suffix] = double(t.nsecsElapsed()) / 1e6 / frames;
    state.counters["vertices"] = double(chart->lastPaintVertexCount(s));
}

// A chart at 800 x 600 holding n points of a curve or a time series.
std::unique_ptr<ChartView> filledChart(std::size_t n, bool curve, int &s)
{
    // Gives back the chart already drawn once, and the index of its series through s, so callers
    // time later redraws only.
    const Portrait &p = portrait(n);
    auto chart = makeChart(chartSize, true);
    if (curve) {
        chart->setTimeRange(-1.01, 1.01);
        s = chart->addCurveSeries(Qt::red);
        chart->addPoints(s, p.x, p.y);
    } else {
        chart->setTimeRange(0, 1);
        s = chart->addTimeSeries(Qt::red);
        // Unlike the in-place series, this one is given an x for each value, spread evenly from 0
        // to 1.
        std::vector<double> xs(n);
        for (std::size_t k = 0; k < n; ++k)
            xs[k] = double(k) / double(n - 1);
        chart->addPoints(s, xs, p.x);
    }
    chart->replotNow();
    return chart;
}

// Redraw after a zoom: each iteration zooms to another rectangle, a quarter
// of each range (so nothing cached from the previous view helps).
void BM_ZoomReplot(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    const bool curve = state.range(1) != 0;
    int s = 0;
    auto chart = filledChart(n, curve, s);
    // The left end of the home view depends on the kind of series: -1.01 for a curve, 0 for a time
    // series.
    const double lo = curve ? -1.01 : 0.0, hi = 1.01;
    int frame = 0;
    timed(state, std::string(curve ? "curve" : "time series") + " zoom replot " + std::to_string(n), [&] {
        // For a curve w = 2.02 / 4 = 0.505, and off grows from 0 to 0.473 in 16 steps; the first
        // window is x from -0.505 to 0. The same off also shifts the window vertically. After 16
        // frames the cycle starts again.
        const double w = (hi - lo) / 4, off = (frame++ % 16) * w / 16;
        chart->zoomTo(lo + w + off, lo + 2 * w + off, -0.5 + off, 0.0 + off);
    });
    state.counters["vertices"] = double(chart->lastPaintVertexCount(s));
}

// The whole view, slightly different every frame (as when a zoom animation
// starts or an undo lands).
void BM_WholeViewReplot(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    const bool curve = state.range(1) != 0;
    int s = 0;
    auto chart = filledChart(n, curve, s);
    const double lo = curve ? -1.01 : 0.0, hi = 1.01;
    int frame = 0;
    timed(state, std::string(curve ? "curve" : "time series") + " whole view replot " + std::to_string(n), [&] {
        // Widens the view by 0 to 0.015 on each side: no point ever leaves it, yet successive
        // frames differ in scale.
        const double off = (frame++ % 16) * 0.001;
        chart->zoomTo(lo - off, hi + off, -1.01 - off, 1.01 + off);
    });
    state.counters["vertices"] = double(chart->lastPaintVertexCount(s));
}

// Undoing a zoom: back to the home view after a zoom.
void BM_UndoZoomReplot(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    const bool curve = state.range(1) != 0;
    int s = 0;
    auto chart = filledChart(n, curve, s);
    const double lo = curve ? -1.01 : 0.0, hi = 1.01;
    const double w = (hi - lo) / 4;
    chart->zoomTo(lo + w, lo + 2 * w, -0.5, 0.0);
    double total = 0;
    for (auto _ : state) {
        // The undo needs a fresh zoom before it in each iteration, and that zoom must not count.
        // Pausing hides it from the library's time; the stopwatch below starts after it for the
        // same reason. This is why timed(), which measures its whole body, is not used here.
        state.PauseTiming();
        chart->zoomTo(lo + w, lo + 2 * w, -0.5, 0.0);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        chart->undoZoom();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    g_ms[std::string(curve ? "curve" : "time series") + " undo zoom replot " + std::to_string(n)] =
        total / double(state.iterations());
}

// Redraw of an unchanged view after one more point (an animation frame).
void BM_AnimationFrameReplot(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    const bool curve = state.range(1) != 0;
    int s = 0;
    auto chart = filledChart(n, curve, s);
    const Portrait &p = portrait(n);
    std::size_t k = 0;
    timed(state, std::string(curve ? "curve" : "time series") + " frame replot " + std::to_string(n), [&] {
        ++k;
        // The index wraps at n, so any number of iterations finds a point to add. The series keeps
        // growing: after the loop it holds n points plus one per iteration.
        if (curve)
            chart->addPoint(s, p.x[k % n], p.y[k % n]);
        else
            chart->addPoint(s, 1.0 + double(k) * 1e-9, p.x[k % n]);
        chart->replotNow();
    });
}

// Five stacked charts, each holding 60 000 points, animated at 1 ms a point
// for 10 000 points: the clock decides the steps of every tick, the charts
// redraw at most about 60 times a second.
void BM_FiveChartAnimation(benchmark::State &state)
{
    const int msPerStep = 1;
    const std::uint64_t steps = 10'000;
    const std::size_t preload = 60'000;
    // One portrait serves both phases: the first 60 000 values are loaded beforehand, the next 10
    // 000 are the animated ones.
    const Portrait &p = portrait(preload + steps);
    std::vector<std::unique_ptr<ChartView>> charts;
    std::vector<int> series;
    for (int k = 0; k < 5; ++k) {
        charts.push_back(makeChart(QSize(800, 130), k % 2 == 0));
        charts.back()->move(0, 140 * k);
        // Wide enough for all 70 000 points from the start, so the view need not change while the
        // animation runs.
        charts.back()->setTimeRange(0, double(preload + steps));
        series.push_back(charts.back()->addTimeSeries(Qt::yellow));
    }
    double achieved = 0, ticksPerS = 0, redrawsPerS = 0, seconds = 0;
    for (auto _ : state) {
        // Setting up again for each iteration costs nothing in the result, since only the time
        // given to SetIterationTime() is reported.
        for (int k = 0; k < 5; ++k) {
            charts[std::size_t(k)]->clearSeries(series[std::size_t(k)]);
            std::vector<double> xs(preload), ys(preload);
            for (std::size_t i = 0; i < preload; ++i) {
                xs[i] = double(i);
                // The charts get the same wave at different heights: a fifth of it for the first,
                // all of it for the fifth. The animated values below use the same factor, so the
                // wave goes on without a jump.
                ys[i] = p.x[i] * (k + 1) / 5.0;
            }
            charts[std::size_t(k)]->addPoints(series[std::size_t(k)], xs, ys);
            charts[std::size_t(k)]->replotNow();
        }
        // Read after the preloading redraws, so that the difference taken at the end counts the
        // redraws of the animation alone.
        const int redrawsBefore = charts[0]->replotCount();
        AnimationClock clock;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(AnimationClock::timerIntervalMs(msPerStep));
        QEventLoop loop;
        std::uint64_t cursor = 0;
        int ticks = 0;
        // The handler holds references to locals of this iteration. It runs inside loop.exec(),
        // and the last step stops the timer before the loop is left.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            // A late tick may owe more steps than are left: at cursor 9 997 with 8 due, only 3 are
            // taken. Without this limit the index preload + cursor would run past the 70 000
            // values.
            const std::uint64_t due = std::min<std::uint64_t>(clock.stepsDue(), steps - cursor);
            // The cursor advances once per step, after all five charts have received that step, so
            // they stay in line with one another.
            for (std::uint64_t i = 0; i < due; ++i, ++cursor)
                for (int k = 0; k < 5; ++k)
                    charts[std::size_t(k)]->appendValue(series[std::size_t(k)], p.x[preload + cursor] * (k + 1) / 5.0);
            // The clock is told of the steps really appended, which at the end can be fewer than
            // it had asked for.
            clock.markDone(due);
            // A request rather than replotNow(): several ticks can share one redraw, which is why
            // ticks and redraws are reported as separate rates.
            for (auto &chart : charts)
                chart->requestReplot();
            if (cursor >= steps) {
                timer.stop();
                loop.quit();
            }
        });
        QElapsedTimer wall;
        wall.start();
        // The clock starts before the timer, so the wait for the first tick already counts towards
        // the steps due.
        clock.start(msPerStep);
        timer.start();
        loop.exec();
        seconds = double(wall.nsecsElapsed()) / 1e9;
        // 10 000 steps in exactly 10 s give the promised 1 000 points a second; each second lost
        // lowers the figure, for example 10.5 s give 952.
        achieved = double(steps) / seconds;
        ticksPerS = ticks / seconds;
        redrawsPerS = (charts[0]->replotCount() - redrawsBefore) / seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["points_per_s"] = achieved;
    state.counters["promised_per_s"] = 1000.0 / msPerStep;
    state.counters["ticks_per_s"] = ticksPerS;
    state.counters["redraws_per_s_per_chart"] = redrawsPerS;
    // Stored in milliseconds like the other times; main() divides by 1000 again to print seconds.
    g_ms["animation seconds"] = seconds * 1000;
    g_ms["animation points/s"] = achieved;
    g_ms["animation ticks/s"] = ticksPerS;
    g_ms["animation redraws/s"] = redrawsPerS;
}

// Arguments: the number of points, then 0 for one by one or 1 for bulk.
BENCHMARK(BM_CurveConstruction)
    ->Args({int64_t(smallCount), 0})
    ->Args({int64_t(bigCount), 0})
    ->Args({int64_t(smallCount), 1})
    ->Args({int64_t(bigCount), 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CurveAddOnly)
    ->Arg(int64_t(smallCount))
    ->Arg(int64_t(bigCount))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TimeSeriesConstruction)
    ->Arg(int64_t(smallCount))
    ->Arg(int64_t(bigCount))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Arguments: the number of points, then 1 for a curve or 0 for a time series; the next three
// registrations read them the same way.
BENCHMARK(BM_ZoomReplot)
    ->Args({int64_t(smallCount), 1})
    ->Args({int64_t(bigCount), 1})
    ->Args({int64_t(smallCount), 0})
    ->Args({int64_t(bigCount), 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WholeViewReplot)
    ->Args({int64_t(smallCount), 1})
    ->Args({int64_t(bigCount), 1})
    ->Args({int64_t(smallCount), 0})
    ->Args({int64_t(bigCount), 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_UndoZoomReplot)
    ->Args({int64_t(smallCount), 1})
    ->Args({int64_t(bigCount), 1})
    ->Args({int64_t(smallCount), 0})
    ->Args({int64_t(bigCount), 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_AnimationFrameReplot)
    ->Args({int64_t(smallCount), 1})
    ->Args({int64_t(bigCount), 1})
    ->Args({int64_t(smallCount), 0})
    ->Args({int64_t(bigCount), 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Here the second argument is the pen width in pixels.
BENCHMARK(BM_InPlaceSeries)
    ->Args({int64_t(smallCount), 1})
    ->Args({int64_t(bigCount), 1})
    ->Args({int64_t(smallCount), 2})
    ->Args({int64_t(bigCount), 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The redraw of a strip chart 1600 pixels wide holding two splines of
// 65 535 nodes (3 276 650 samples each, evaluated from the coefficients),
// as the pseudo-phase page's strip shows them: whole view, the given pen.
void BM_SplineStrip(benchmark::State &state)
{
    const int width = int(state.range(0));
    const std::size_t nodes = 65'535;
    auto chart = makeChart(QSize(1600, 200), true);
    chart->setTimeRange(0, 1);
    chart->setValueRange(-1.05, 1.05);
    for (int c = 0; c < 2; ++c) {
        std::vector<double> v(nodes);
        for (std::size_t k = 0; k < nodes; ++k) {
            const double t = double(k) / double(nodes - 1);
            // A slow wave with a ripple of 0.2 that turns by 1.7 or 2.3 radians from one node to
            // the next. With about 41 nodes to a pixel column, each column holds many ups and
            // downs, the hard case for drawing.
            v[k] = std::sin((c ? 41 : 29) * std::numbers::pi * t) * std::cos(7 * t) +
                   0.2 * std::sin(double(k) * (c ? 1.7 : 2.3));
        }
        auto coefs = std::make_shared<const velmora::SplineResult>(velmora::spline(v, false));
        const int s = chart->addTimeSeries(c ? Qt::blue : Qt::red);
        chart->setLineWidth(s, width);
        // The vector v ends with this turn of the loop. What the chart keeps is a shared source
        // built on the coefficients, so nothing it draws from depends on a local.
        chart->setSeriesValues(s, std::make_shared<velmora::SplineSamples>(coefs, false), coefs->SplineMax * 1.01, 0.0,
                               double(coefs->SplineCount));
    }
    // The first redraw stays outside the timing; the loop below repeats the redraw of an unchanged
    // view.
    chart->replotNow();
    timed(state, "spline strip replot " + std::to_string(width) + " px", [&] { chart->replotNow(); });
    state.counters["vertices"] = double(chart->lastPaintVertexCount(0));
}

// The pixel raster of a portrait of 3 276 700 points (loops of 1 500 points
// drawn over one another, as the pseudo-phase page's big construction
// draws them) built anew at its home view, on one thread and on the
// default number: the cost of the walk over the points alone.
void BM_PortraitRaster(benchmark::State &state)
{
    const std::size_t n = 3'276'700;
    // The same shape as portrait(), but in vectors with shared ownership, as ScaledPoints takes
    // them.
    auto xs = std::make_shared<std::vector<double>>(n), ys = std::make_shared<std::vector<double>>(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double phase = 2 * std::numbers::pi * double(k) / 1500.0;
        const double amp = 0.75 + 0.25 * std::sin(phase / 97.0);
        (*xs)[k] = amp * std::sin(phase);
        (*ys)[k] = amp * std::cos(phase) * (0.9 + 0.1 * std::sin(3 * phase));
    }
    // Argument 0 asks for the default number, which is read before it is set. The number becomes
    // part of the name, so where the default is 1 both runs write the same entry.
    const int threads = state.range(0) > 0 ? int(state.range(0)) : velmora::PortraitCurve::workerThreads();
    velmora::PortraitCurve::setWorkerThreads(threads);
    velmora::ChartView chart;
    chart.resize(700, 700);
    chart.setValueRange(-1.01, 1.01);
    chart.setTimeRange(-1.01, 1.01);
    chart.addCurveSeries(Qt::red);
    chart.setCurvePoints(0, std::make_shared<const velmora::ScaledPoints>(xs, ys), n);
    chart.renderImage();
    int k = 0;
    // Another colour is another raster: every paint walks every point.
    timed(state, "portrait raster " + std::to_string(threads) + " threads", [&] {
        // The series starts red and k = 0 gives blue, so already the first iteration changes the
        // colour, and each later one changes it again.
        chart.setSeriesColor(0, (k++ & 1) ? Qt::red : Qt::blue);
        chart.renderImage();
    });
    state.counters["threads"] = threads;
    state.counters["vertices"] = double(chart.lastPaintVertexCount(0));
    // The thread count is shared by the whole process: put back to 0 here, so that the next run
    // reads the default and not the number left by this one.
    velmora::PortraitCurve::setWorkerThreads(0);
}

BENCHMARK(BM_PortraitRaster)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SplineStrip)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
// Manual time makes the library report what SetIterationTime() was given, without the preloading.
// One iteration is enough, as it already lasts about ten seconds.
BENCHMARK(BM_FiveChartAnimation)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Prints one line of the summary. The goal is shown for the reader and not enforced: missing it
// does not change the exit code.
void ratio(const char *what, const std::string &big, const std::string &small, double goal)
{
    // With a filter on the command line one side may not have run. Testing with count() also keeps
    // operator[] from adding a zero entry that would then be the divisor.
    if (!g_ms.count(big) || !g_ms.count(small))
        return;
    const double r = g_ms[big] / g_ms[small];
    std::printf("  %-44s %9.2f ms vs %7.2f ms  = %6.2fx  (goal <= %.0fx)\n", what, g_ms[big], g_ms[small], r, goal);
}

} // namespace

int main(int argc, char **argv)
{
    // The platform has to be settled before QApplication is constructed, because Qt loads its
    // platform plugin there. The charts are widgets, so app must also outlive the benchmarks.
    velmora::bench::choosePlatform();
    QApplication app(argc, argv);
    velmora::bench::printPlatform();
    // QApplication has already taken Qt's own options out of argc and argv, so the library sees
    // what remains.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Built with std::to_string like the names in the benchmarks, so the keys match digit for
    // digit.
    const std::string big = std::to_string(bigCount), small = std::to_string(smallCount);
    std::printf("\nSummary (big = %s points, small = %s points):\n", big.c_str(), small.c_str());
    ratio("curve construction, one by one", "curve construction " + big, "curve construction " + small, 5);
    ratio("curve construction, bulk", "curve construction bulk " + big, "curve construction bulk " + small, 5);
    ratio("curve: storing the points only (bulk)", "curve add only " + big, "curve add only " + small, 5);
    ratio("time series construction", "time series construction " + big, "time series construction " + small, 5);
    ratio("curve zoom replot", "curve zoom replot " + big, "curve zoom replot " + small, 3);
    ratio("curve whole-view replot", "curve whole view replot " + big, "curve whole view replot " + small, 3);
    ratio("time series zoom replot", "time series zoom replot " + big, "time series zoom replot " + small, 3);
    ratio("time series whole-view replot", "time series whole view replot " + big,
          "time series whole view replot " + small, 3);
    ratio("curve undo-zoom replot", "curve undo zoom replot " + big, "curve undo zoom replot " + small, 3);
    ratio("time series undo-zoom replot", "time series undo zoom replot " + big,
          "time series undo zoom replot " + small, 3);
    ratio("curve frame replot (one point more)", "curve frame replot " + big, "curve frame replot " + small, 3);
    ratio("time series frame replot (one point more)", "time series frame replot " + big,
          "time series frame replot " + small, 3);
    // The trailing space belongs to the key, as in "in place zoom replot 1 px 5000". The strip
    // names further down end at "px", hence the second list without it.
    for (const char *w : {"1 px ", "2 px "}) {
        const std::string px = w;
        ratio(("time series in place, " + px + "construction").c_str(), "in place construction " + px + big,
              "in place construction " + px + small, 5);
        ratio(("time series in place, " + px + "zoom replot").c_str(), "in place zoom replot " + px + big,
              "in place zoom replot " + px + small, 3);
    }
    for (const char *w : {"1 px", "2 px"})
        if (g_ms.count(std::string("spline strip replot ") + w))
            std::printf("  strip of two 3 276 650-sample splines, 1600 px, %s: replot %.2f ms\n", w,
                        g_ms[std::string("spline strip replot ") + w]);
    // The default thread count is not known here, so the entries are found by their beginning
    // instead of by full name. As an example of the last figure, 32.767 ms over 3 276 700 points
    // are 10.0 ns a point.
    for (const auto &[name, ms] : g_ms)
        if (name.rfind("portrait raster ", 0) == 0)
            std::printf("  %s of 3 276 700 points built anew at the home view (700 x 700): %.1f ms, %.1f ns a point\n",
                        name.c_str(), ms, ms * 1e6 / 3'276'700.0);
    if (g_ms.count("animation points/s")) {
        // The promise is 1 000 points a second, so rate / 10 is already the percentage: 950 points
        // a second print as 95.0 %.
        const double rate = g_ms["animation points/s"];
        std::printf(
            "  5-chart animation at 1 ms/p: %.0f points/s of 1000 promised = %.1f %%  (goal >= 95 %%);"
            " %.0f ticks/s, %.0f redraws/s per chart, %.2f s for 10 000 points\n",
            rate, rate / 10.0, g_ms["animation ticks/s"], g_ms["animation redraws/s"],
            g_ms["animation seconds"] / 1000);
    }
    return 0;
}
