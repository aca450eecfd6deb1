// Reading a long .ksdb data base: a flight recording of 20 parameters,
// 1 000 000 lines in all.  The file is generated in a temporary folder (or
// at --ksdb=PATH when given; --write_only writes it and stops, for
// run_database_text.sh, which times `wc -l` on the same file).
//
// Before the timings, one read is measured for memory: the rise of the
// process's peak resident size (VmHWM, reset through /proc/self/clear_refs)
// against the table's cell text bytes.
#include "database/data_base.h"
#include "database/number_syntax.h"
#include "database/text_lines.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace velmora;

namespace {

constexpr int kColumns = 20;
constexpr int kValuesPerColumn = 1000000 / kColumns - 1; // with the names: 1 000 000 cell lines

std::filesystem::path g_file;

void writeKsdb(const std::filesystem::path &path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << kColumns << "\r\n" << kValuesPerColumn + 1 << "\r\n";
    char line[64];
    for (int c = 0; c < kColumns; ++c) {
        out << "P" << c + 1 << "\r\n";
        for (int r = 0; r < kValuesPerColumn; ++r) {
            const double v = (c + 1) * 10.0 * std::sin(r * 0.01 * (c + 1)) + c;
            const int n = std::snprintf(line, sizeof line, "%.4f\r\n", v);
            out.write(line, n);
        }
    }
}

long statusKb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == field) {
            long kb = 0;
            in >> kb;
            return kb;
        }
        in.ignore(1 << 12, '\n');
    }
    return -1;
}

void measureMemory()
{
    const bool reset = bool(std::ofstream("/proc/self/clear_refs") << "5");
    const long before = statusKb(reset ? "VmHWM:" : "VmRSS:");
    std::size_t textBytes = 0;
    {
        const LoadedTable t = readKsdb(g_file);
        textBytes = t.table.textBytes();
    }
    const long peak = statusKb("VmHWM:");
    const double textMb = double(textBytes) / (1 << 20);
    const double riseMb = double(peak - before) / 1024;
    std::printf(
        "memory: file %.1f MB, cell text %.1f MB, peak rise during readKsdb %.1f MB%s, limit 2 x text + 60 = %.1f MB: "
        "%s\n",
        double(std::filesystem::file_size(g_file)) / (1 << 20), textMb, riseMb,
        reset ? "" : " (VmHWM not resettable: rise over the RSS before)", 2 * textMb + 60,
        riseMb <= 2 * textMb + 60 ? "within" : "OVER");
}

void BM_readKsdb(benchmark::State &state)
{
    std::size_t rows = 0;
    for (auto _ : state) {
        const LoadedTable t = readKsdb(g_file);
        rows = t.TableRows;
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(g_file)));
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_readKsdb)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same lines as a one-column .txt (no number test).
void BM_readTxt(benchmark::State &state)
{
    for (auto _ : state) {
        const LoadedTable t = readTxt(g_file);
        benchmark::DoNotOptimize(t.TableRows);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(g_file)));
}
BENCHMARK(BM_readTxt)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// In-process baseline: read the file and count its lines, as wc -l does.
void BM_countLines(benchmark::State &state)
{
    for (auto _ : state) {
        std::FILE *f = std::fopen(g_file.c_str(), "rb");
        std::vector<char> buffer(1 << 16);
        std::size_t lines = 0, got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
            for (const char *p = buffer.data(), *end = p + got;
                 (p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)))); ++p)
                ++lines;
        std::fclose(f);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(g_file)));
}
BENCHMARK(BM_countLines)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args;
    bool writeOnly = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--ksdb=", 7) == 0)
            g_file = argv[i] + 7;
        else if (std::strcmp(argv[i], "--write_only") == 0)
            writeOnly = true;
        else
            args.push_back(argv[i]);
    }
    std::filesystem::path tempDir;
    if (g_file.empty()) {
        tempDir = std::filesystem::temp_directory_path() / ("velmora_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(tempDir);
        g_file = tempDir / "flight.ksdb";
    }
    if (!std::filesystem::exists(g_file) || writeOnly)
        writeKsdb(g_file);
    if (writeOnly)
        return 0;
    NumberSyntax point;
    point.decimalSeparator = '.';
    setCurrentNumberSyntax(point);

    measureMemory();
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!tempDir.empty())
        std::filesystem::remove_all(tempDir);
    return 0;
}
