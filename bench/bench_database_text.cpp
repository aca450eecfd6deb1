// Reading a long .ksdb data base: a flight recording of 20 parameters,
// 1 000 000 lines in all; and a CSV table of 1 000 000 records of 10 fields.
// The files are generated in a temporary folder (or at --ksdb=PATH and
// --csv=PATH when given; --write_only writes them and stops, for
// run_database_text.sh, which times `wc -l` on the same files).
//
// Before the timings, one read is measured for memory: the rise of the
// process's peak resident size (VmHWM, reset through /proc/self/clear_refs)
// against the table's cell text bytes.
#include "database/csv_format.h"
#include "database/data_base.h"
#include "database/number_syntax.h"
#include "database/text_lines.h"
#include "database/text_table_read.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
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
std::filesystem::path g_csv;
unsigned g_csvThreads = 0;  // --csv_threads=N; 0: as the program chooses
unsigned g_ksdbThreads = 0; // --ksdb_threads=N; 0: as the program chooses

constexpr int kCsvColumns = 10;
constexpr int kCsvRecords = 1000000; // below the names

// Ten parameters of a recording, semicolon-separated with decimal commas
// (as a spreadsheet writes them in a comma locale), the names quoted.
void writeCsv(const std::filesystem::path &path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int c = 0; c < kCsvColumns; ++c)
        out << (c ? ";" : "") << "\"P" << c + 1 << ", unit\"";
    out << "\r\n";
    std::string line;
    char value[64];
    for (int r = 0; r < kCsvRecords; ++r) {
        line.clear();
        for (int c = 0; c < kCsvColumns; ++c) {
            const double v = (c + 1) * 10.0 * std::sin(r * 0.001 * (c + 1)) + c;
            const int n = std::snprintf(value, sizeof value, "%.4f", v);
            for (int i = 0; i < n; ++i)
                if (value[i] == '.')
                    value[i] = ',';
            if (c)
                line += ';';
            line.append(value, std::size_t(n));
        }
        line += "\r\n";
        out.write(line.data(), std::streamsize(line.size()));
    }
}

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

// The .ksdb reader as the program runs it, reading a long file on several
// threads (its CPU time is that of the whole process, all threads summed),
// and held to one thread, like the line count.
void readKsdbOn(benchmark::State &state, unsigned threads)
{
    KsdbThreadedReading reading = ksdbThreadedReading();
    const KsdbThreadedReading before = reading;
    reading.threads = threads;
    setKsdbThreadedReading(reading);
    std::size_t rows = 0;
    unsigned parts = 1;
    for (auto _ : state) {
        const LoadedTable t = readKsdb(g_file);
        parts = lastKsdbReadParts();
        rows = t.TableRows;
        benchmark::DoNotOptimize(rows);
    }
    setKsdbThreadedReading(before);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(g_file)));
    state.counters["rows"] = double(rows);
    state.counters["parts"] = double(parts); // each read on a thread of its own
}
void BM_readKsdb(benchmark::State &state) { readKsdbOn(state, g_ksdbThreads); }
BENCHMARK(BM_readKsdb)->Unit(benchmark::kMillisecond)->MinTime(1.0)->MeasureProcessCPUTime()->UseRealTime();
void BM_readKsdbOneThread(benchmark::State &state) { readKsdbOn(state, 1); }
BENCHMARK(BM_readKsdbOneThread)->Unit(benchmark::kMillisecond)->MinTime(1.0)->MeasureProcessCPUTime()->UseRealTime();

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

// The CSV reader as the program runs it, reading a long table on several
// threads (its CPU time is that of the whole process, all threads summed),
// and held to one thread, like the line count.
void readCsvOn(benchmark::State &state, unsigned threads)
{
    CsvThreadedReading reading = csvThreadedReading();
    const CsvThreadedReading before = reading;
    reading.threads = threads;
    setCsvThreadedReading(reading);
    std::size_t rows = 0;
    unsigned parts = 1;
    for (auto _ : state) {
        const LoadedTable t = readCsv(g_csv);
        parts = lastCsvReadParts();
        rows = t.TableRows;
        benchmark::DoNotOptimize(rows);
    }
    setCsvThreadedReading(before);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(g_csv)));
    state.counters["rows"] = double(rows);
    state.counters["parts"] = double(parts); // each read on a thread of its own
}
void BM_readCsv(benchmark::State &state) { readCsvOn(state, g_csvThreads); }
BENCHMARK(BM_readCsv)->Unit(benchmark::kMillisecond)->MinTime(1.0)->MeasureProcessCPUTime()->UseRealTime();
void BM_readCsvOneThread(benchmark::State &state) { readCsvOn(state, 1); }
BENCHMARK(BM_readCsvOneThread)->Unit(benchmark::kMillisecond)->MinTime(1.0)->MeasureProcessCPUTime()->UseRealTime();

// In-process baseline: read a file and count its lines, as wc -l does.
void countLines(benchmark::State &state, const std::filesystem::path &file)
{
    for (auto _ : state) {
        std::FILE *f = std::fopen(file.c_str(), "rb");
        std::vector<char> buffer(1 << 16);
        std::size_t lines = 0, got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
            for (const char *p = buffer.data(), *end = p + got;
                 (p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)))); ++p)
                ++lines;
        std::fclose(f);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(file)));
}
void BM_countLines(benchmark::State &state) { countLines(state, g_file); }
BENCHMARK(BM_countLines)->Unit(benchmark::kMillisecond)->MinTime(1.0);
void BM_countCsvLines(benchmark::State &state) { countLines(state, g_csv); }
BENCHMARK(BM_countCsvLines)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args;
    bool writeOnly = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--ksdb=", 7) == 0)
            g_file = argv[i] + 7;
        else if (std::strncmp(argv[i], "--csv=", 6) == 0)
            g_csv = argv[i] + 6;
        else if (std::strncmp(argv[i], "--csv_threads=", 14) == 0)
            g_csvThreads = unsigned(std::strtoul(argv[i] + 14, nullptr, 10));
        else if (std::strncmp(argv[i], "--ksdb_threads=", 15) == 0)
            g_ksdbThreads = unsigned(std::strtoul(argv[i] + 15, nullptr, 10));
        else if (std::strcmp(argv[i], "--write_only") == 0)
            writeOnly = true;
        else
            args.push_back(argv[i]);
    }
    std::filesystem::path tempDir;
    if (g_file.empty() || g_csv.empty()) {
        tempDir = std::filesystem::temp_directory_path() / ("velmora_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(tempDir);
        if (g_file.empty())
            g_file = tempDir / "flight.ksdb";
        if (g_csv.empty())
            g_csv = tempDir / "flight.csv";
    }
    if (!std::filesystem::exists(g_file) || writeOnly)
        writeKsdb(g_file);
    if (!std::filesystem::exists(g_csv) || writeOnly)
        writeCsv(g_csv);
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
