// Peak memory of reading tables of 1 000 000 cells against the text they
// hold: a .ksdb data base, an .xlsx workbook and an .xls (Excel 97) workbook,
// each with (a) distinct values and (b) one value repeated in every cell
// (the workbooks' cells are shared strings).  Each read runs in a child
// process, whose peak resident size (getrusage: what the read touches in the
// child; pages it shares with the parent unchanged are not counted) is
// reported beside the goal of 2 x distinct text + 16 bytes x cells + 64 MB,
// with the text of the cells (a shared string counted in every cell) and the
// distinct text.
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
#include <string_view>
#include <vector>

using namespace velmora;

namespace {

constexpr int kColumns = 100;
constexpr int kRows = 10000; // with the names: 1 000 000 cells
constexpr double kMb = 1024.0 * 1024.0;

std::filesystem::path g_dir;

// Numbers the cells column by column: column 2, row 5 gives 20005.25. Values of different columns
// stay apart while r is below kRows.
std::string distinctValue(int c, int r) { return std::to_string(c * kRows + r) + ".25"; }
const std::string kRepeated = "1234567.890123456789";

// A .ksdb: kColumns columns of kRows - 1 values under their names.
std::filesystem::path writeKsdb(bool repeated, std::uint64_t &distinctText)
{
    const std::filesystem::path path = g_dir / (repeated ? "repeated.ksdb" : "distinct.ksdb");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The row count includes the name line, so each column that follows has one name and kRows - 1
    // values.
    out << kColumns << "\r\n" << kRows << "\r\n";
    // The repeated value counts once for the whole file; the column names are added in both cases.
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
            // In the repeated workbook only the very first cell adds a shared string; every later
            // cell refers to string 0.
            if (!repeated || (r == 0 && c == 0)) {
                const std::string v = repeated ? kRepeated : "text " + distinctValue(c, r);
                sst += "<si><t>" + v + "</t></si>";
                distinctText += v.size();
                // Strings are appended row by row, one per cell, so this is the string's position
                // in the table: row 2, column 3 gives 203.
                index = std::to_string(r * kColumns + c);
            }
            std::string ref;
            // Column letters have no zero digit, hence the - 1 after each division. Column 27
            // gives B, then 27 / 26 - 1 = 0 gives A in front: "AB". Column 99 gives "CV".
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
    // The workbook names its sheet by rId1, which must match the Id here; the targets are relative
    // to the xl folder and must match the entry names below.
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
        // The last argument 0 leaves the buffer with the caller: libzip neither copies nor frees
        // it, so the four strings must live until zip_close has read them.
        zip_source_t *source = zip_source_buffer(zip, text->data(), text->size(), 0);
        if (!source || zip_file_add(zip, name, source, ZIP_FL_OVERWRITE) < 0) {
            // zip_file_add takes over the source only when it succeeds, so after a failure it is
            // still ours to free; freeing a null source does nothing.
            zip_source_free(source);
            zip_discard(zip);
            return {};
        }
    }
    // The archive is written only here. An empty path tells readPeak that there is no file to
    // read.
    return zip_close(zip) == 0 ? path : std::filesystem::path();
}

// ---- .xls ----------------------------------------------------------------------

constexpr int kXlsColumns = 16;
constexpr int kXlsRows = 62500; // with the names: 1 000 000 cells

// Builds binary records by appending low byte first, whatever the machine's own byte order. Each
// call returns the object so that fields can be chained in file order.
struct Bytes {
    std::string s;
    Bytes &u8(unsigned v)
    {
        s.push_back(char(v & 0xFF));
        return *this;
    }
    // u8 keeps only the low eight bits, so the unshifted value can be passed first: 0x1234 becomes
    // 34 12.
    Bytes &u16(unsigned v) { return u8(v).u8(v >> 8); }
    Bytes &u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
};

// A record is its type, the length of its body and the body. The length field has 16 bits, so a
// body must stay below 65536 bytes.
std::string biffRecord(unsigned type, const std::string &body)
{
    Bytes head;
    head.u16(type).u16(unsigned(body.size()));
    return head.s + body;
}

// The SST of `strings` (8-bit characters), in records of at most 8224
// bytes; a string that does not fit starts the next CONTINUE record whole.
std::string sstRecords(const std::vector<std::string> &strings)
{
    constexpr std::size_t kMax = 8224;
    std::string out;
    Bytes body;
    body.u32(std::uint32_t(strings.size())).u32(std::uint32_t(strings.size()));
    unsigned type = 0x00FC;
    for (const std::string &t : strings) {
        // The 3 bytes are the string's own head, a 16-bit length and a flag byte. The test comes
        // before appending, so a full record is written out first and no string is cut in two.
        if (body.s.size() + 3 + t.size() > kMax) {
            out += biffRecord(type, body.s);
            body.s.clear();
            type = 0x003C;
        }
        body.u16(unsigned(t.size())).u8(0);
        body.s += t;
    }
    return out + biffRecord(type, body.s);
}

// A compound file of 4096-byte sectors holding `stream` as "Workbook".
std::string compoundFile(std::string stream)
{
    constexpr std::size_t kSector = 4096, kPerFat = kSector / 4;
    constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD, kFree = 0xFFFFFFFF;
    const std::size_t size = stream.size();
    // The stream is padded to whole sectors, while size keeps the true length for the directory
    // entry.
    stream.resize((size + kSector - 1) / kSector * kSector, '\0');
    const std::size_t streamSectors = stream.size() / kSector;
    // The allocation table has one entry per sector, its own sectors and the directory's included,
    // so its size depends on itself. For 3000 stream sectors, 2 table sectors hold 2048 entries,
    // fewer than the 3003 needed; 3 hold 3072, enough for 3004.
    std::size_t fats = 1;
    while (fats * kPerFat < fats + 1 + streamSectors)
        ++fats;
    // The header lists at most 109 table sectors and no further list is written, which limits the
    // file to 109 * 1024 sectors.
    if (fats > 109)
        return {};
    // Overwrites n bytes at a fixed offset, low byte first. It never grows the buffer, which must
    // already reach at + n.
    auto put = [](std::string &b, std::size_t at, std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + std::size_t(i)] = char(v >> (8 * i) & 0xFF);
    };
    std::string header(kSector, '\0');
    header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    put(header, 24, 0x3E, 2);
    put(header, 26, 4, 2);
    put(header, 28, 0xFFFE, 2);
    // The sector size is stored as a power of two: 2 to the 12th is 4096, so this must change
    // together with kSector.
    put(header, 30, 12, 2);
    put(header, 32, 6, 2);
    put(header, 40, 1, 4);
    put(header, 44, fats, 4);
    // The directory's sector number: the table takes sectors 0 to fats - 1, so the directory
    // follows at fats.
    put(header, 48, fats, 4);
    put(header, 56, 4096, 4);
    put(header, 60, kEnd, 4);
    put(header, 68, kEnd, 4);
    for (std::size_t i = 0; i < 109; ++i)
        put(header, 76 + 4 * i, i < fats ? i : kFree, 4);
    std::string fat(fats * kSector, '\0');
    for (std::size_t i = 0; i < fats * kPerFat; ++i)
        put(fat, 4 * i, i < fats ? kFatSector : kFree, 4);
    // The directory is a single sector, so its chain ends at once.
    put(fat, 4 * fats, kEnd, 4);
    // Each entry names the next sector of the stream. With fats = 3 the stream begins at sector 4,
    // entry 4 holds 5, and the last entry holds the end mark.
    for (std::size_t i = 0; i < streamSectors; ++i)
        put(fat, 4 * (fats + 1 + i), i + 1 < streamSectors ? fats + 2 + i : kEnd, 4);
    std::string dir(kSector, '\0');
    auto entry = [&](std::size_t index, std::u16string_view name, unsigned type, std::uint32_t child,
                     std::uint32_t start, std::uint64_t bytes) {
        const std::size_t at = index * 128;
        for (std::size_t i = 0; i < name.size(); ++i)
            put(dir, at + 2 * i, name[i], 2);
        // The length is in bytes and counts the closing null: "Workbook" gives 2 * 9 = 18. An
        // unused entry has length 0.
        put(dir, at + 64, name.empty() ? 0 : 2 * (name.size() + 1), 2);
        dir[at + 66] = char(type);
        dir[at + 67] = 1;
        put(dir, at + 68, kFree, 4);
        put(dir, at + 72, kFree, 4);
        put(dir, at + 76, child, 4);
        put(dir, at + 116, start, 4);
        put(dir, at + 120, bytes, 8);
    };
    entry(0, u"Root Entry", 5, 1, kEnd, 0);
    entry(1, u"Workbook", 2, kFree, std::uint32_t(fats + 1), size);
    // The rest of the directory sector is filled with unused entries whose links are marked free;
    // links left at zero would point to entry 0.
    for (std::size_t k = 2; k < kSector / 128; ++k)
        entry(k, u"", 0, kFree, 0, 0);
    // The order must match the sector numbers given above. The header fills a whole sector that is
    // not counted, so sector 0 starts at byte 4096.
    return header + fat + dir + stream;
}

// An .xls of one sheet, kXlsRows rows of kXlsColumns LABELSST cells.
std::filesystem::path writeXls(bool repeated, std::uint64_t &distinctText)
{
    const std::filesystem::path path = g_dir / (repeated ? "repeated.xls" : "distinct.xls");
    std::vector<std::string> strings;
    std::string cells;
    // Each cell takes 14 bytes: 4 for the record's head, then 2 + 2 + 2 + 4 for its body.
    cells.reserve(std::size_t(kXlsRows) * kXlsColumns * 14);
    distinctText = 0;
    for (int r = 0; r < kXlsRows; ++r)
        for (int c = 0; c < kXlsColumns; ++c) {
            std::uint32_t index = 0;
            // For the repeated workbook this is true once; afterwards index stays 0 and each cell
            // shares that string.
            if (!repeated || strings.empty()) {
                strings.push_back(repeated ? kRepeated : "text " + distinctValue(c, r));
                distinctText += strings.back().size();
                index = std::uint32_t(strings.size() - 1);
            }
            Bytes b;
            b.u16(unsigned(r)).u16(unsigned(c)).u16(15).u32(index);
            cells += biffRecord(0x00FD, b.s);
        }
    auto bof = [](unsigned kind) {
        Bytes b;
        b.u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(6);
        return biffRecord(0x0809, b.s);
    };
    const std::string eof = biffRecord(0x000A, {});
    std::string globals = bof(0x0005) + sstRecords(strings);
    auto boundSheet = [](std::uint32_t at) {
        Bytes b;
        b.u32(at).u8(0).u8(0).u8(6).u8(0);
        b.s += "Sheet1";
        return biffRecord(0x0085, b.s);
    };
    // The sheet's record holds the offset at which the sheet starts, and that offset lies behind
    // the record itself. The record's length does not depend on the offset, so one made with 0
    // serves to measure it.
    const std::size_t sheetAt = globals.size() + boundSheet(0).size() + eof.size();
    globals += boundSheet(std::uint32_t(sheetAt)) + eof;
    const std::string file = compoundFile(globals + bof(0x0010) + cells + eof);
    if (file.empty())
        return {};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), std::streamsize(file.size()));
    return out ? path : std::filesystem::path();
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
            // The table is still held when the usage is taken, so the peak covers both reading and
            // keeping it.
            const LoadedTable t = readDataBase(file, guessDataBaseKind(file));
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            // Linux gives ru_maxrss in units of 1024 bytes.
            result[0] = double(usage.ru_maxrss) * 1024.0;
            result[1] = double(t.table.textBytes());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        // Both numbers go out in one small write, which a pipe does not split, so one read by the
        // parent gets them whole. _exit then skips the exit handlers and buffered output copied
        // from the parent.
        const bool ok = ::write(fds[1], result, sizeof result) == ssize_t(sizeof result);
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    double result[2] = {-1, -1};
    // The parent has closed its own writing end, so a child that dies without writing gives end of
    // file here instead of an endless wait. After a failed fork nothing is read.
    const bool got = pid > 0 && ::read(fds[0], result, sizeof result) == ssize_t(sizeof result);
    ::close(fds[0]);
    // Collects the finished child so that it does not remain as a zombie.
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    peakBytes = result[0];
    textBytes = result[1];
    // A child whose read threw still sends its -1 values, so receiving them is not enough for
    // success.
    return got && result[0] >= 0;
}

enum class Kind { Ksdb, Xlsx, Xls };

// The input is written before the timed loop, so the reported time covers only the child process
// and its read. The writer also fills distinctText, from which the goal is worked out.
void readPeak(benchmark::State &state, Kind kind, bool repeated)
{
    std::uint64_t distinctText = 0;
    const std::filesystem::path file = kind == Kind::Xlsx  ? writeXlsx(repeated, distinctText)
                                       : kind == Kind::Xls ? writeXls(repeated, distinctText)
                                                           : writeKsdb(repeated, distinctText);
    double peak = 0, text = 0;
    for (auto _ : state) {
        if (file.empty() || !peakOfRead(file, peak, text)) {
            state.SkipWithError("the table could not be read");
            return;
        }
    }
    // This count also holds for the .xls, since 16 * 62500 equals 100 * 10000.
    const double cells = double(kColumns) * kRows;
    state.counters["peak_MB"] = peak / kMb;
    state.counters["cell_text_MB"] = text / kMb;
    state.counters["distinct_text_MB"] = double(distinctText) / kMb;
    // The cells alone allow 16 000 000 bytes, about 15.3 MB. A repeated workbook adds only twice
    // its 20 characters, so its goal is about 79.3 MB.
    state.counters["goal_MB"] = (2.0 * double(distinctText) + 16.0 * cells + 64.0 * kMb) / kMb;
}

} // namespace

BENCHMARK_CAPTURE(readPeak, ksdb_distinct, Kind::Ksdb, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPeak, ksdb_repeated, Kind::Ksdb, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPeak, xlsx_distinct, Kind::Xlsx, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPeak, xlsx_repeated, Kind::Xlsx, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPeak, xls_distinct, Kind::Xls, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPeak, xls_repeated, Kind::Xls, true)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Set before any read: the children are forked copies of this process and start with what is
    // set here.
    setCurrentNumberSyntax(NumberSyntax{'.'});
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/velmora_memory_XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    // The writers build their paths from this folder, so it must be set before the benchmarks run.
    g_dir = pattern;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // With the error_code a failed removal does not throw, and the exit status stays 0.
    std::filesystem::remove_all(g_dir, ec);
    return 0;
}
