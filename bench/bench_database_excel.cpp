// Reading Excel workbooks: a 100 000 x 20 .xlsx and a 65 536 x 7 .xls, the
// peak memory of a loaded table against its cell text, and the General number
// format against the C library's %.15G.  Beside the .xlsx reading, in the
// same process and as warm: zlib alone inflating the sheet's entry (the
// floor) and libzip inflating it.  The .xlsx reader inflates on one thread
// and parses on up to eight more; the floor and libzip use one.  The inputs are made by
// bench/run_database_excel.sh, which also times the other tools on them; the
// files are named by VELMORA_BENCH_XLSX and VELMORA_BENCH_XLS.
#include "database/data_base.h"
#include "database/number_syntax.h"

#include <benchmark/benchmark.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace velmora;

namespace {

const char *inputFile(const char *variable)
{
    const char *file = std::getenv(variable);
    return file && *file ? file : nullptr;
}

std::size_t cellCount(const LoadedTable &t)
{
    std::size_t n = 0;
    for (std::size_t c = 0; c < t.table.columnCount(); ++c)
        n += t.table.storedCells(c);
    return n;
}

void readWorkbook(benchmark::State &state, const char *variable)
{
    const char *file = inputFile(variable);
    if (!file) {
        state.SkipWithError((std::string(variable) + " names no input; run bench/run_database_excel.sh").c_str());
        return;
    }
    std::size_t cells = 0, textBytes = 0, rows = 0, cols = 0;
    for (auto _ : state) {
        LoadedTable t = readExcel(file);
        benchmark::DoNotOptimize(t.table.cell(0, 0).data());
        cells = cellCount(t);
        textBytes = t.table.textBytes();
        rows = t.TableRows;
        cols = t.TableCols;
    }
    state.counters["rows"] = double(rows);
    state.counters["cols"] = double(cols);
    state.counters["cells/s"] = benchmark::Counter(double(cells), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["text_MB"] = double(textBytes) / 1e6;
}

void BM_ReadXlsx(benchmark::State &state) { readWorkbook(state, "VELMORA_BENCH_XLSX"); }
void BM_ReadXls(benchmark::State &state) { readWorkbook(state, "VELMORA_BENCH_XLS"); }
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The sheet entry of the .xlsx inflated and dropped: by zlib from the raw
// packed bytes (with the CRC-32 every reader checks), or by libzip's own
// zip_fread, in pieces of 1 MiB.
const char *kSheetEntry = "xl/worksheets/sheet1.xml";

void inflateSheet(benchmark::State &state, bool throughLibzip)
{
    const char *file = inputFile("VELMORA_BENCH_XLSX");
    if (!file) {
        state.SkipWithError("VELMORA_BENCH_XLSX names no input; run bench/run_database_excel.sh");
        return;
    }
    int error = 0;
    zip_t *zip = zip_open(file, ZIP_RDONLY, &error);
    if (!zip) {
        state.SkipWithError("cannot open the workbook");
        return;
    }
    std::vector<unsigned char> in(1u << 20), out(1u << 20);
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        zip_file_t *f = zip_fopen(zip, kSheetEntry, throughLibzip ? 0 : ZIP_FL_COMPRESSED);
        if (!f) {
            state.SkipWithError("no sheet entry");
            break;
        }
        if (throughLibzip) {
            zip_int64_t n;
            while ((n = zip_fread(f, out.data(), out.size())) > 0)
                bytes += std::size_t(n);
        } else {
            z_stream z{};
            inflateInit2(&z, -MAX_WBITS);
            uLong sum = crc32(0, nullptr, 0);
            int status = Z_OK;
            while (status == Z_OK) {
                if (z.avail_in == 0) {
                    const zip_int64_t n = zip_fread(f, in.data(), in.size());
                    if (n <= 0)
                        break;
                    z.next_in = in.data();
                    z.avail_in = uInt(n);
                }
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                status = inflate(&z, Z_NO_FLUSH);
                const std::size_t n = out.size() - z.avail_out;
                sum = crc32(sum, out.data(), uInt(n));
                bytes += n;
            }
            inflateEnd(&z);
            benchmark::DoNotOptimize(sum);
        }
        zip_fclose(f);
    }
    zip_discard(zip);
    state.counters["MB"] = double(bytes) / 1e6;
}
void BM_InflateSheetZlib(benchmark::State &state) { inflateSheet(state, false); }
void BM_InflateSheetLibzip(benchmark::State &state) { inflateSheet(state, true); }
BENCHMARK(BM_InflateSheetZlib)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_InflateSheetLibzip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ReadXls)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

long statusKiB(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::atol(line.c_str() + key.size());
    return -1;
}

// The peak resident memory while reading and holding the table, above what
// the process used before, set against the limit of twice the cell text plus
// 60 MB.
void peakMemory(benchmark::State &state, const char *variable)
{
    const char *file = inputFile(variable);
    if (!file) {
        state.SkipWithError((std::string(variable) + " names no input").c_str());
        return;
    }
    double peakMB = 0, textMB = 0;
    for (auto _ : state) {
        const long before = statusKiB("VmRSS");
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5"; // restart VmHWM from the current RSS
        }
        LoadedTable t = readExcel(file);
        const long peak = statusKiB("VmHWM");
        peakMB = double(peak - before) / 1024.0;
        textMB = double(t.table.textBytes()) / (1024.0 * 1024.0);
    }
    state.counters["peak_MiB"] = peakMB;
    state.counters["text_MiB"] = textMB;
    state.counters["limit_MiB"] = 2 * textMB + 60;
    state.counters["peak/limit"] = peakMB / (2 * textMB + 60);
}
void BM_PeakMemoryXlsx(benchmark::State &state) { peakMemory(state, "VELMORA_BENCH_XLSX"); }
void BM_PeakMemoryXls(benchmark::State &state) { peakMemory(state, "VELMORA_BENCH_XLS"); }
BENCHMARK(BM_PeakMemoryXlsx)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryXls)->Iterations(1)->Unit(benchmark::kMillisecond);

std::vector<double> sampleValues()
{
    std::mt19937_64 rnd(11);
    std::uniform_real_distribution<double> unit(-1000, 1000);
    std::vector<double> v(1 << 16);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double x = unit(rnd);
        v[i] = i % 2 ? x : double(std::llround(x * 1000)) / 1000; // full precision and recorded decimals
    }
    return v;
}

void BM_FormatGeneral(benchmark::State &state)
{
    const std::vector<double> values = sampleValues();
    NumberSyntax syntax;
    std::size_t bytes = 0;
    for (auto _ : state)
        for (double v : values)
            bytes += syntax.format(v).size();
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(std::int64_t(state.iterations() * values.size()));
}
void BM_FormatPrintf15G(benchmark::State &state)
{
    const std::vector<double> values = sampleValues();
    std::size_t bytes = 0;
    char buf[64];
    for (auto _ : state)
        for (double v : values)
            bytes += std::size_t(std::snprintf(buf, sizeof buf, "%.15G", v));
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(std::int64_t(state.iterations() * values.size()));
}
BENCHMARK(BM_FormatGeneral);
BENCHMARK(BM_FormatPrintf15G);

} // namespace

BENCHMARK_MAIN();
