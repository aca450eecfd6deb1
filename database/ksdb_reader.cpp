// A .ksdb data base: line 0 the column count, line 1 the row count, then the
// cells column after column.  A line that is a number under the user's
// decimal separator is the next value of the current column; any other line
// (an empty one too) is the name of the next column, except line 2, which
// names column 0 whatever it holds.
#include "database/data_base.h"
#include "database/mapped_file.h"
#include "database/read_messages.h"
#include "database/number_syntax.h"
#include "database/text_parts.h"
#include "database/text_table_read.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

namespace velmora {

namespace {

constexpr std::int64_t kMaxColumns = detail::kMaxTableColumns;
constexpr std::int64_t kMaxRows = detail::kMaxTableRows;

// A line quoted in a message, cut short so that a damaged file cannot fill
// the message box.
std::string quoted(std::string_view text)
{
    constexpr std::size_t kMax = 60;
    if (text.size() <= kMax)
        return std::string(text);
    std::size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut; // not inside a UTF-8 sequence
    return std::string(text.substr(0, cut)) + "...";
}

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }

// A 32-bit decimal integer with an optional sign; blanks around it allowed.
bool parseInteger(std::string_view text, std::int64_t &value)
{
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    bool negative = false;
    if (b < e && (text[b] == '+' || text[b] == '-')) {
        negative = text[b] == '-';
        ++b;
    }
    if (b == e)
        return false;
    std::int64_t v = 0;
    for (std::size_t i = b; i < e; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
        if (v > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        return false;
    value = v;
    return true;
}

std::size_t headerCount(std::string_view line, int lineIndex, std::int64_t limit, const MessageTemplate &tooLarge,
                        const std::filesystem::path &file)
{
    const auto at = [&](Message what) {
        return ReadError(Message(msg::AtLine, detail::displayName(file), lineIndex + 1, std::move(what)));
    };
    std::int64_t value = 0;
    if (!parseInteger(line, value))
        throw at(Message(msg::NotAnInteger, quoted(line)));
    if (value > limit)
        throw at(Message(tooLarge, value, limit));
    return std::size_t(std::max<std::int64_t>(value, 1)); // counts below 1 give 1
}

// A file written under the other decimal separator reads each of its values
// as the name of a new column: the message says so.
NumberSyntax otherSyntax(const NumberSyntax &syntax)
{
    NumberSyntax other = syntax;
    other.decimalSeparator = syntax.decimalSeparator == ',' ? '.' : ',';
    return other;
}

bool isOtherSeparatorNumber(std::string_view text, const NumberSyntax &syntax)
{
    return !syntax.isNumber(text) && otherSyntax(syntax).isNumber(text);
}

std::string separatorText(char separator) { return std::string(1, separator); }

// Many more columns than the header declares, most of them named by a
// number of the other separator.
bool readsAsOtherSeparator(const TableStore &table, std::size_t declared, const NumberSyntax &syntax)
{
    const std::size_t read = table.columnCount();
    if (read <= 2 * declared + 1)
        return false;
    std::size_t numbers = 0;
    for (std::size_t c = 1; c < read; ++c)
        numbers += isOtherSeparatorNumber(table.cell(c, 0), syntax);
    return 2 * numbers > read;
}

KsdbThreadedReading g_threadedReading;
thread_local unsigned t_lastParts = 1;

// The lines of a part that belong to one column: the first run of a part
// continues the column the part starts in, every other one begins with the
// line naming its column.
struct Run {
    std::size_t from = 0; // where its first line starts
    std::size_t cells = 0;
    std::size_t bytes = 0;
    // Where its share lies in its column's room, once all parts are scanned.
    std::size_t column = 0;
    std::size_t cellsBefore = 0;
    std::size_t bytesBefore = 0;
};

// Reads the cells after the first one on several threads when the text is
// long: each part is scanned for its lines and their kinds, the parts'
// columns are stitched in order, then every part writes its cells where
// they go.  Returns whether it read the rest; when it did not (a line too
// long for a cell, too many columns or cells: the one-thread reader tells
// which and where), nothing has changed.
class ThreadedKsdbRead {
public:
    ThreadedKsdbRead(std::string_view text, std::size_t from, TableStore &table,
                     std::unique_ptr<TableStore::ColumnWriter> &first, detail::TextTableProgress &report)
        : m_text(text), m_from(from), m_table(table), m_first(first), m_report(report)
    {
    }

    bool read()
    {
        const KsdbThreadedReading settings = ksdbThreadedReading();
        const std::size_t n = m_text.size();
        if (n < settings.minimumBytes || m_from >= n)
            return false;
        const std::size_t rest = n - m_from;
        const std::vector<std::size_t> bounds =
            detail::partBounds(m_text, m_from, settings.threads, settings.minimumPartBytes);
        if (bounds.empty())
            return false;
        const std::size_t parts = bounds.size() - 1;

        std::vector<std::vector<Run>> runs(parts);
        std::vector<char> ok(parts, 0);
        std::atomic<bool> stop{false};
        const auto measure = [&](std::size_t t) {
            try {
                ok[t] = scan(bounds[t], bounds[t + 1], stop, runs[t]);
            } catch (...) { // out of memory: one thread reads it
                ok[t] = false;
            }
            if (!ok[t])
                stop.store(true); // the others need not go on
        };
        detail::onThreads(parts, stop, measure, [&] { measure(0); });
        for (std::size_t t = 0; t < parts; ++t)
            if (!ok[t])
                return false;

        // Stitched in order: each run's column and its place there.
        std::vector<std::size_t> columnCells{m_first->cells()}, columnBytes{m_first->bytes()};
        for (auto &part : runs) {
            for (std::size_t r = 0; r < part.size(); ++r) {
                Run &run = part[r];
                if (r > 0) {
                    if (columnCells.size() >= detail::kMaxTableColumns)
                        return false;
                    columnCells.push_back(0);
                    columnBytes.push_back(0);
                }
                run.column = columnCells.size() - 1;
                run.cellsBefore = columnCells.back();
                run.bytesBefore = columnBytes.back();
                columnCells.back() += run.cells;
                columnBytes.back() += run.bytes;
                if (columnCells.back() > detail::kMaxTableRows ||
                    columnBytes.back() > std::numeric_limits<std::uint32_t>::max())
                    return false;
            }
        }

        const std::size_t columns = columnCells.size();
        std::vector<std::unique_ptr<TableStore::ColumnWriter>> writers(columns);
        writers[0] = std::move(m_first);
        for (std::size_t c = 1; c < columns; ++c)
            writers[c] = std::make_unique<TableStore::ColumnWriter>(m_table, c);
        // Room for what each column gains; the first column holds its cells so far.
        std::vector<Target> targets(columns);
        for (std::size_t c = 0; c < columns; ++c) {
            TableStore::ColumnWriter &w = *writers[c];
            const std::size_t had = c == 0 ? w.bytes() : 0, hadCells = c == 0 ? w.cells() : 0;
            w.makeRoom(columnBytes[c] - had, columnCells[c] - hadCells);
            targets[c] = Target{w.text(), w.offsets() + 1};
        }

        const std::size_t firstFrom = bounds[0], firstLength = std::max<std::size_t>(bounds[1] - bounds[0], 1);
        detail::onThreads(
            parts, stop, [&](std::size_t t) { write(bounds[t], bounds[t + 1], runs[t], targets, stop, nullptr); },
            [&] {
                // The first part's progress stands for all of them.
                const std::function<void(std::size_t)> progress = [&](std::size_t pos) {
                    m_report.filled(firstFrom +
                                    std::size_t(double(pos - firstFrom) / double(firstLength) * double(rest)));
                };
                write(bounds[0], bounds[1], runs[0], targets, stop, &progress);
            });
        for (std::size_t c = 0; c < columns; ++c) {
            TableStore::ColumnWriter &w = *writers[c];
            w.commit(columnBytes[c] - w.bytes(), columnCells[c] - w.cells());
            w.finish();
        }
        m_report.filled(n);
        m_parts = unsigned(parts);
        return true;
    }

    unsigned parts() const { return m_parts; }

private:
    // Where a column's cells go: its text and its cells' end offsets.
    struct Target {
        char *text;
        std::uint32_t *offsets;
    };

    static constexpr std::size_t kStopEvery = 1024; // lines between looks at the stop flag

    // The runs of lines in [from, to); false when a line is too long for a
    // cell or the part names more columns than a table may hold.
    bool scan(std::size_t from, std::size_t to, const std::atomic<bool> &stop, std::vector<Run> &runs) const
    {
        const NumberSyntax &syntax = currentNumberSyntax();
        LineReader lines(m_text.substr(from, to - from));
        std::string_view line;
        Run run;
        run.from = from;
        std::size_t count = 0;
        while (lines.next(line)) {
            if (++count % kStopEvery == 0 && stop.load(std::memory_order_relaxed))
                return false;
            if (line.size() > kMaxCellCharacters && exceedsCellLength(line))
                return false;
            if (!syntax.isNumberIn(line, m_text)) {
                runs.push_back(run);
                if (runs.size() > detail::kMaxTableColumns)
                    return false;
                run = Run{};
                run.from = std::size_t(line.data() - m_text.data());
            }
            ++run.cells;
            run.bytes += line.size();
        }
        runs.push_back(run);
        return true;
    }

    void write(std::size_t from, std::size_t to, const std::vector<Run> &runs, const std::vector<Target> &targets,
               const std::atomic<bool> &stop, const std::function<void(std::size_t)> *progress) const
    {
        const char *const data = m_text.data();
        const std::size_t n = m_text.size();
        LineReader lines(m_text.substr(from, to - from));
        std::string_view line;
        std::size_t count = 0;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const Run &run = runs[r];
            const Target &target = targets[run.column];
            char *out = target.text + run.bytesBefore;
            char *const end = target.text + run.bytesBefore + run.bytes;
            std::uint32_t *offsets = target.offsets + run.cellsBefore;
            std::uint32_t used = std::uint32_t(run.bytesBefore);
            for (std::size_t k = 0; k < run.cells; ++k) {
                lines.next(line);
                const std::size_t length = line.size();
                const std::size_t pos = std::size_t(line.data() - data);
                // Sixteen bytes in one move where both sides have them: the
                // bytes past the cell are written over by the next.
                if (length <= 16 && std::size_t(end - out) >= 16 && n - pos >= 16)
                    std::memcpy(out, line.data(), 16);
                else if (length)
                    std::memcpy(out, line.data(), length);
                out += length;
                used += std::uint32_t(length);
                *offsets++ = used;
                if (++count % kStopEvery == 0) {
                    if (stop.load(std::memory_order_relaxed))
                        return;
                    if (progress)
                        (*progress)(from + lines.position());
                }
            }
        }
    }

    std::string_view m_text;
    std::size_t m_from;
    TableStore &m_table;
    std::unique_ptr<TableStore::ColumnWriter> &m_first;
    detail::TextTableProgress &m_report;
    unsigned m_parts = 1;
};

} // namespace

KsdbThreadedReading ksdbThreadedReading() { return g_threadedReading; }
void setKsdbThreadedReading(const KsdbThreadedReading &reading) { g_threadedReading = reading; }
unsigned lastKsdbReadParts() { return t_lastParts; }

namespace {

// The table of a .ksdb text, already decoded and found to be text.
LoadedTable readKsdbText(std::string_view text, const std::filesystem::path &file, detail::TextTableProgress &report)
{
    LineReader lines(text);
    std::string_view line;
    const auto missing = [&](int index) {
        return ReadError(
            Message(msg::AtLine, detail::displayName(file), index + 1, Message(msg::ListIndexOutOfBounds, index)));
    };
    if (!lines.next(line))
        throw missing(0);
    const std::size_t columns = headerCount(line, 0, kMaxColumns, msg::ColumnCountTooLarge, file);
    if (!lines.next(line))
        throw missing(1);
    const std::size_t rows = headerCount(line, 1, kMaxRows, msg::RowCountTooLarge, file);

    LoadedTable result;
    TableStore &table = result.table;
    // The header's counts cost nothing until cells fill them; lines beyond
    // them widen or lengthen the grid, so no cell is ever lost.
    table.resize(columns, rows);
    const NumberSyntax &syntax = currentNumberSyntax();
    std::size_t col = 0;
    auto writer = std::make_unique<TableStore::ColumnWriter>(table, col);
    std::size_t k = 2;
    bool threaded = false;
    if (lines.next(line)) {
        // Line 2 names column 0, whatever it holds.
        detail::requireCellLength(line, file, k);
        writer->appendWithin(line, text);
        report.filled(lines.position());
        ++k;
        ThreadedKsdbRead rest(text, lines.position(), table, writer, report);
        threaded = rest.read();
        t_lastParts = rest.parts();
    }
    for (; !threaded && lines.next(line); ++k) {
        if (!syntax.isNumberIn(line, text)) {
            if (++col >= detail::kMaxTableColumns) {
                if (isOtherSeparatorNumber(line, syntax))
                    throw ReadError(Message(msg::KsdbOtherSeparator, *detail::tooManyAt(file, k, true).message(),
                                            separatorText(otherSyntax(syntax).decimalSeparator),
                                            separatorText(syntax.decimalSeparator)));
                throw detail::tooManyAt(file, k, true);
            }
            // Columns of one recording are much alike: the last one's size
            // is a good guess of room for the next.
            const std::size_t lastBytes = writer->bytes(), lastCells = writer->cells();
            writer->finish();
            writer = std::make_unique<TableStore::ColumnWriter>(table, col);
            writer->reserve(lastBytes + lastBytes / 16, lastCells + lastCells / 16);
        }
        if (writer->cells() >= detail::kMaxTableRows)
            throw detail::tooManyAt(file, k, false);
        detail::requireCellLength(line, file, k);
        writer->appendWithin(line, text);
        report.filled(lines.position());
    }
    if (writer)
        writer->finish();
    report.finished();
    result.TableCols = table.columnCount();
    result.TableRows = table.rowCount();
    if (readsAsOtherSeparator(table, columns, syntax))
        result.warnings.emplace_back(msg::KsdbColumnsBeyondHeader, detail::displayName(file), columns,
                                     table.columnCount(), separatorText(otherSyntax(syntax).decimalSeparator),
                                     separatorText(syntax.decimalSeparator));
    return result;
}

} // namespace

LoadedTable readKsdb(const std::filesystem::path &file, const ReadProgress &progress)
{
    t_lastParts = 1;
    detail::TextTableProgress report(progress);
    // Read in place when it can be, refused for what reading it in chunks
    // would refuse it for, in the same order: its first 64 KB plainly not
    // text, then its first line too long for a cell (before the rest of a
    // huge file is looked at), then the rest.  UTF-16 and bytes that are
    // not UTF-8 are read in chunks and decoded.
    const detail::MappedText mapped(file, false);
    // A file made shorter while it was read is refused as such, whatever
    // its lost part (read as zeros) made of the rest.
    try {
        const std::string_view bytes = mapped.bytes();
        std::string_view text;
        bool noNul = false;
        if (mapped.isMapped() && !bytes.starts_with("\xFF\xFE") && !bytes.starts_with("\xFE\xFF")) {
            if (!looksLikeText(bytes.substr(0, 64 * 1024)))
                throw ReadError(Message(msg::NotATextFile, detail::displayName(file)));
            refuseLongLines(bytes, file);
        }
        if (!mapped.utf8(text, noNul)) {
            mapped.throwIfShortened(file);
            const std::string decoded = report.read(file);
            detail::requireText(decoded, file);
            return readKsdbText(decoded, file, report);
        }
        report.mapped(mapped.fileBytes());
        // With no NUL in it, only the start of the text has more to say.
        if (!looksLikeText(noNul ? text.substr(0, 64 * 1024) : text))
            throw ReadError(Message(msg::NotATextFile, detail::displayName(file)));
        report.textBytes(text.size());
        LoadedTable result = readKsdbText(text, file, report);
        mapped.throwIfShortened(file);
        return result;
    } catch (const ReadError &) {
        mapped.throwIfShortened(file);
        throw;
    }
}

} // namespace velmora
