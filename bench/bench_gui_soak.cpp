// The soak at length (offscreen): thousands of cycles of open, a
// construction on every page with each run animated to its end (the tick
// handlers called directly), an abort, Undo, Redo, save, reopen and clear in
// one window.  Reported beside the time of a cycle: the heap in use after a
// warm-up cycle and at the end (mallinfo2 after malloc_trim), and the peak
// resident size (VmHWM) after a tenth of the cycles and at the end.  The
// summary at the end gives the growth per cycle.
//
//   bench_gui_soak                        3 000 cycles
//   bench_gui_soak --benchmark_filter=x   (Google Benchmark's own flags)
#include "bench/gui_platform.h"
#include "../tests/gui/test_reliability_soak_cycle.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kCycles = 3000;

struct Figures {
    const char *name = "";
    int cycles = 0;
    std::size_t heapStart = 0, heapTenth = 0, heapEnd = 0;
    std::size_t peakTenth = 0, peakEnd = 0;
    double msPerCycle = 0.0;
};
std::vector<Figures> g_figures;

// state.range(0): 1 with the window shown and every chart drawn once a
// cycle, 0 hidden.
void BM_SoakCycles(benchmark::State &state)
{
    const bool shown = state.range(0) != 0;
    QTemporaryDir dir;
    const QString table = dir.filePath("soak.ksdb");
    {
        QFile f(table);
        if (!f.open(QIODevice::WriteOnly) || f.write(soakTableText()) <= 0) {
            state.SkipWithError("cannot write the table");
            return;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        SoakCycle soak(table, dir.filePath("soak.ksp"));
        soak.setShown(shown);
        QString failure;
        if (!soak.run(&failure)) { // the warm-up
            state.SkipWithError(qPrintable(failure));
            return;
        }
        Figures f;
        f.name = shown ? "shown, every chart drawn each cycle" : "hidden";
        f.cycles = kCycles;
        f.heapStart = heapInUse();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        for (int i = 1; i <= kCycles; ++i) {
            if (!soak.run(&failure)) {
                state.SkipWithError(qPrintable(failure));
                return;
            }
            if (i == kCycles / 10) {
                state.PauseTiming();
                f.heapTenth = heapInUse();
                f.peakTenth = peakResidentBytes();
                state.ResumeTiming();
            }
        }
        f.msPerCycle = double(clock.nsecsElapsed()) / 1e6 / kCycles;
        state.PauseTiming();
        f.heapEnd = heapInUse();
        f.peakEnd = peakResidentBytes();
        g_figures.push_back(f);
        state.ResumeTiming();
    }
    if (g_figures.empty())
        return;
    const Figures &f = g_figures.back();
    state.counters["ms_per_cycle"] = f.msPerCycle;
    state.counters["heap_start_MB"] = f.heapStart / 1048576.0;
    state.counters["heap_end_MB"] = f.heapEnd / 1048576.0;
    state.counters["peak_tenth_MB"] = f.peakTenth / 1048576.0;
    state.counters["peak_end_MB"] = f.peakEnd / 1048576.0;
}
BENCHMARK(BM_SoakCycles)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    velmora::bench::choosePlatform();
    QApplication app(argc, argv);
    velmora::bench::printPlatform();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const Figures &f : g_figures) {
        const double growth = double(f.heapEnd) - double(f.heapStart);
        const double lateGrowth = double(f.heapEnd) - double(f.heapTenth);
        std::printf("\nSoak of %d cycles, %s: %.2f ms a cycle\n", f.cycles, f.name, f.msPerCycle);
        std::printf("  heap in use: %.3f MB after the warm-up, %.3f MB after %d cycles, %.3f MB at the end\n",
                    f.heapStart / 1048576.0, f.heapTenth / 1048576.0, f.cycles / 10, f.heapEnd / 1048576.0);
        std::printf("  heap growth: %+.1f KB in all, %+.2f bytes a cycle over the last %d cycles\n", growth / 1024.0,
                    lateGrowth / (f.cycles - f.cycles / 10), f.cycles - f.cycles / 10);
        std::printf("  peak resident: %.1f MB after %d cycles, %.1f MB at the end (ratio %.3f)\n",
                    f.peakTenth / 1048576.0, f.cycles / 10, f.peakEnd / 1048576.0,
                    f.peakTenth ? double(f.peakEnd) / double(f.peakTenth) : 0.0);
    }
    return 0;
}
