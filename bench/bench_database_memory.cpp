// Peak memory of reading tables of 1 000 000 cells against the text they
// hold: a .ksdb data base and an .xlsx workbook, each with (a) distinct
// values and (b) one value repeated in every cell.  Each read runs in a
// child process, whose peak resident size (getrusage: what the read touches
// in the child; pages it shares with the parent unchanged are not counted)
// is reported beside the goal of 2 x distinct text + 16 bytes x cells +
// 64 MB.  .xls tables are not measured here.
#include "database/data_base.h"
#include "database/number_syntax.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace velmora;

namespace {

constexpr int kColumns = 100;
constexpr int kRows = 10000; // with the names: 1 000 000 cells
constexpr double kMb = 1024.0 * 1024.0;

std::filesystem::path g_dir;

std::string distinctValue(int c, int r) { return std::to_string(c * kRows + r) + ".25"; }
const std::string kRepeated = "1234567.890123456789";

// A .ksdb: kColumns columns of kRows - 1 values under their names.
std::filesystem::path writeKsdb(bool repeated, std::uint64_t &distinctText)
{
    const std::filesystem::path path = g_dir / (repeated ? "repeated.ksdb" : "distinct.ksdb");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << kColumns << "\r\n" << kRows << "\r\n";
    distinctText = repeated ? kRepeated.size() : 0;
    for (int c = 0; c < kColumns; ++c) {
        const std::string name = "P" + std::to_string(c);
        out << name << "\r\n";
        distinctText += name.size();
        for (int r = 1; r < kRows; ++r) {
            const std::string v = repeated ? kRepeated : distinctValue(c, r);
            out << v << "\r\n";
            if (!repeated)
                distinctText += v.size();
        }
    }
    return path;
}

// An .xlsx of one sheet, kRows rows of kColumns shared-string cells.
std::filesystem::path writeXlsx(bool repeated, std::uint64_t &distinctText)
{
    const std::filesystem::path path = g_dir / (repeated ? "repeated.xlsx" : "distinct.xlsx");
    std::string sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    std::string sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    distinctText = 0;
    for (int r = 0; r < kRows; ++r) {
        sheet += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (int c = 0; c < kColumns; ++c) {
            std::string index = "0";
            if (!repeated || (r == 0 && c == 0)) {
                const std::string v = repeated ? kRepeated : "text " + distinctValue(c, r);
                sst += "<si><t>" + v + "</t></si>";
                distinctText += v.size();
                index = std::to_string(r * kColumns + c);
            }
            std::string ref;
            for (int n = c; n >= 0; n = n / 26 - 1)
                ref.insert(ref.begin(), char('A' + n % 26));
            sheet += "<c r=\"" + ref + std::to_string(r + 1) + "\" t=\"s\"><v>" + (repeated ? "0" : index) + "</v></c>";
        }
        sheet += "</row>";
    }
    sst += "</sst>";
    sheet += "</sheetData></worksheet>";
    const std::string workbook =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/></Relationships>";
    const std::pair<const char *, const std::string *> parts[] = {{"xl/workbook.xml", &workbook},
                                                                  {"xl/_rels/workbook.xml.rels", &rels},
                                                                  {"xl/worksheets/sheet1.xml", &sheet},
                                                                  {"xl/sharedStrings.xml", &sst}};
    int error = 0;
    zip_t *zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return {};
    for (const auto &[name, text] : parts) {
        zip_source_t *source = zip_source_buffer(zip, text->data(), text->size(), 0);
        if (!source || zip_file_add(zip, name, source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return {};
        }
    }
    return zip_close(zip) == 0 ? path : std::filesystem::path();
}

// Reads the file in a child process: its peak resident bytes and the
// table's text bytes, or -1 when the read failed.
bool peakOfRead(const std::filesystem::path &file, double &peakBytes, double &textBytes)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        double result[2] = {-1, -1};
        try {
            const LoadedTable t = readDataBase(file, guessDataBaseKind(file));
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            result[0] = double(usage.ru_maxrss) * 1024.0;
            result[1] = double(t.table.textBytes());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        const bool ok = ::write(fds[1], result, sizeof result) == ssize_t(sizeof result);
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    double result[2] = {-1, -1};
    const bool got = pid > 0 && ::read(fds[0], result, sizeof result) == ssize_t(sizeof result);
    ::close(fds[0]);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    peakBytes = result[0];
    textBytes = result[1];
    return got && result[0] >= 0;
}

void readPeak(benchmark::State &state, bool xlsx, bool repeated)
{
    std::uint64_t distinctText = 0;
    const std::filesystem::path file = xlsx ? writeXlsx(repeated, distinctText) : writeKsdb(repeated, distinctText);
    double peak = 0, text = 0;
    for (auto _ : state) {
        if (file.empty() || !peakOfRead(file, peak, text)) {
            state.SkipWithError("the table could not be read");
            return;
        }
    }
    const double cells = double(kColumns) * kRows;
    state.counters["peak_MB"] = peak / kMb;
    state.counters["cell_text_MB"] = text / kMb;
    state.counters["goal_MB"] = (2.0 * double(distinctText) + 16.0 * cells + 64.0 * kMb) / kMb;
}

} // namespace

BENCHMARK_CAPTURE(readPeak, ksdb_distinct, false, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPeak, ksdb_repeated, false, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPeak, xlsx_distinct, true, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPeak, xlsx_repeated, true, true)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    setCurrentNumberSyntax(NumberSyntax{'.'});
    char pattern[] = "/tmp/velmora_memory_XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    g_dir = pattern;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
    return 0;
}
