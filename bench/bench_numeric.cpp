// Smoothing and column extraction at the sizes of a long recording.  The
// inputs are generated here; compare_numeric.py builds the same ones for the
// numpy and scipy side of run_numeric.sh.
#include "numeric/cm.h"
#include "numeric/lsm.h"
#include "numeric/spline.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kColumnLength = 65535;
constexpr std::size_t kCells = 1000000;

// sin over three periods plus uniform noise of amplitude 0.1 from a 64-bit
// linear congruential generator (the same recipe as compare_numeric.py).
std::vector<double> noisySine(std::size_t n)
{
    std::vector<double> y(n);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const double pi = 3.14159265358979323846;
    for (std::size_t j = 0; j < n; ++j) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double u = double(state >> 11) * 0x1p-53 - 0.5;
        y[j] = std::sin(2.0 * pi * 3.0 * double(j) / double(n)) + 0.1 * u;
    }
    return y;
}

void BM_Mnk(benchmark::State &state)
{
    const std::vector<double> y = noisySine(kColumnLength);
    const int m = int(state.range(0));
    for (auto _ : state) {
        velmora::LsmResult r = velmora::mnk(y, m);
        benchmark::DoNotOptimize(r.LsmValues.data());
        benchmark::DoNotOptimize(r.LsmDerivs.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kColumnLength));
}
BENCHMARK(BM_Mnk)->Arg(10)->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Spline(benchmark::State &state)
{
    const std::vector<double> y = noisySine(kColumnLength);
    for (auto _ : state) {
        velmora::SplineResult r = velmora::spline(y);
        benchmark::DoNotOptimize(r.SplineValues.data());
        benchmark::DoNotOptimize(r.SplineDerivs.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(velmora::kSplineSubPoints * (kColumnLength - 1)));
}
BENCHMARK(BM_Spline)->Unit(benchmark::kMillisecond)->UseRealTime();

// One table column as the table store keeps it: a name, then `cells` values
// written with six decimals, with the given decimal separator.
struct TextColumn {
    std::string bytes;
    std::vector<std::uint32_t> offsets;

    explicit TextColumn(char separator, std::size_t cells = kCells)
    {
        const std::vector<double> y = noisySine(cells);
        offsets.reserve(cells + 2);
        offsets.push_back(0);
        bytes = "Altitude";
        offsets.push_back(std::uint32_t(bytes.size()));
        char buf[64];
        for (double v : y) {
            const int len = std::snprintf(buf, sizeof buf, "%.6f", 1000.0 * v);
            for (int k = 0; k < len; ++k)
                if (buf[k] == '.')
                    buf[k] = separator;
            bytes.append(buf, std::size_t(len));
            offsets.push_back(std::uint32_t(bytes.size()));
        }
    }
    velmora::ColumnView view() const { return velmora::ColumnView{bytes, offsets}; }
};

const TextColumn &pointColumn()
{
    static const TextColumn column('.');
    return column;
}

const TextColumn &commaColumn()
{
    static const TextColumn column(',');
    return column;
}

void BM_CM(benchmark::State &state)
{
    const velmora::ColumnView view = pointColumn().view();
    for (auto _ : state) {
        velmora::CmResult r = velmora::CM(view);
        benchmark::DoNotOptimize(r.Values.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kCells));
}
BENCHMARK(BM_CM)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CM_Comma(benchmark::State &state)
{
    const velmora::ColumnView view = commaColumn().view();
    for (auto _ : state) {
        velmora::CmResult r = velmora::CM(view);
        benchmark::DoNotOptimize(r.Values.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kCells));
}
BENCHMARK(BM_CM_Comma)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: std::from_chars over the same cells into a reserved vector,
// with no syntax check, no blank removal and no end-of-column test.
void BM_FromChars(benchmark::State &state)
{
    const velmora::ColumnView view = pointColumn().view();
    for (auto _ : state) {
        std::vector<double> values;
        values.reserve(view.cellCount() - 1);
        for (std::size_t r = 1; r < view.cellCount(); ++r) {
            const std::string_view text = view.cell(r);
            double v = 0;
            std::from_chars(text.data(), text.data() + text.size(), v);
            values.push_back(v);
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kCells));
}
BENCHMARK(BM_FromChars)->Unit(benchmark::kMillisecond)->UseRealTime();

// One thread against the threads the machine gives (at most 8), side by
// side: a column of 65 535 and one of 10 000 000 values, CM on its text and
// spline() without stored samples (the extremes by blocks, as the portrait
// and Schedule pages ask for) and with them.  Wall time and the CPU time of
// all threads; "parts" is the thread count the call used.
constexpr std::size_t kLongColumn = 10'000'000;

const TextColumn &sizedColumn(std::size_t cells)
{
    static const TextColumn shortColumn(',', kColumnLength);
    if (cells == kColumnLength)
        return shortColumn;
    static const TextColumn longColumn(',', kLongColumn);
    return longColumn;
}

const std::vector<double> &sizedValues(std::size_t n)
{
    static const std::vector<double> shortValues = noisySine(kColumnLength);
    if (n == kColumnLength)
        return shortValues;
    static const std::vector<double> longValues = noisySine(kLongColumn);
    return longValues;
}

// Threads: 1 for one thread, 0 for the default.
void BM_CM_Threads(benchmark::State &state)
{
    const std::size_t cells = std::size_t(state.range(0));
    const velmora::ColumnView view = sizedColumn(cells).view();
    const velmora::CmThreadedReading saved = velmora::cmThreadedReading();
    velmora::CmThreadedReading how = saved;
    how.threads = unsigned(state.range(1));
    velmora::setCmThreadedReading(how);
    for (auto _ : state) {
        velmora::CmResult r = velmora::CM(view);
        benchmark::DoNotOptimize(r.Values.data());
    }
    state.counters["parts"] = velmora::lastCmParts();
    velmora::setCmThreadedReading(saved);
    state.SetItemsProcessed(state.iterations() * std::int64_t(cells));
}
BENCHMARK(BM_CM_Threads)
    ->ArgNames({"cells", "threads"})
    ->Args({std::int64_t(kColumnLength), 1})
    ->Args({std::int64_t(kColumnLength), 0})
    ->Args({std::int64_t(kLongColumn), 1})
    ->Args({std::int64_t(kLongColumn), 0})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_Spline_Threads(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    const bool store = state.range(2) != 0;
    const std::vector<double> &y = sizedValues(n);
    const velmora::SplineThreading saved = velmora::splineThreading();
    velmora::SplineThreading how = saved;
    how.threads = unsigned(state.range(1));
    velmora::setSplineThreading(how);
    for (auto _ : state) {
        velmora::SplineResult r = velmora::spline(y, store);
        benchmark::DoNotOptimize(r.CoefA.data());
        benchmark::DoNotOptimize(r.SplineValues.data());
    }
    state.counters["parts"] = velmora::lastSplineParts();
    velmora::setSplineThreading(saved);
    state.SetItemsProcessed(state.iterations() * std::int64_t(n));
}
BENCHMARK(BM_Spline_Threads)
    ->ArgNames({"values", "threads", "stored"})
    ->Args({std::int64_t(kColumnLength), 1, 0})
    ->Args({std::int64_t(kColumnLength), 0, 0})
    ->Args({std::int64_t(kColumnLength), 1, 1})
    ->Args({std::int64_t(kColumnLength), 0, 1})
    ->Args({std::int64_t(kLongColumn), 1, 0})
    ->Args({std::int64_t(kLongColumn), 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A portrait's reading of a spline's samples from its coefficients, in runs
// of 64 (one block of the curve's boxes, mostly parts of two pieces) and of
// 4096, each way this build and processor has (0 the fastest), divided by a
// normaliser or not: all 3 276 700 samples of a 65 535-value column.
void BM_SplineSampleRuns(benchmark::State &state)
{
    const std::size_t way = std::size_t(state.range(0));
    const std::size_t run = std::size_t(state.range(1));
    const bool divide = state.range(2) != 0;
    if (way >= velmora::splineSampleWays()) {
        state.SkipWithError("no such way here");
        return;
    }
    const velmora::SplineResult coefs = velmora::spline(sizedValues(kColumnLength), false);
    const double divisor = coefs.SplineMax;
    std::vector<double> out(run);
    for (auto _ : state) {
        for (std::size_t from = 0; from < coefs.SplineCount; from += run) {
            const std::size_t count = std::min(run, coefs.SplineCount - from);
            velmora::splineSamplesWay(way, coefs, false, from, count, divide ? &divisor : nullptr, out.data());
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(coefs.SplineCount));
}
BENCHMARK(BM_SplineSampleRuns)
    ->ArgNames({"way", "run", "divided"})
    ->ArgsProduct({{0, 1}, {64, 4096}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
