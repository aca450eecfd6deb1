#include "project/project_file.h"

#include "database/atomic_file.h"
#include "database/text_lines.h"
#include "database/read_messages.h"
#include "database/text_table_read.h"
#include "project/history.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <limits>

namespace velmora {

namespace {

constexpr std::string_view kNone = "-1";

std::string utf8Name(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A value as one line: a CR or LF inside it becomes a space.
template <typename Sink> void emitLine(Sink &sink, std::string_view text)
{
    if (text.find_first_of("\r\n") == std::string_view::npos) {
        sink(text);
        return;
    }
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    sink(std::string_view(line));
}

// Calls sink(line) for every line of the file, in order, without line ends.
template <typename Sink> void forEachLine(const ProjectContent &data, Sink &&sink)
{
    std::vector<std::string> header(kProjectHeaderLines, std::string(kNone));
    header[0] = std::to_string(data.TableCols);
    header[1] = std::to_string(data.TableRows);
    const std::size_t historyLines = std::min(data.History.size(), kProjectRecordCount * kProjectRecordLines);
    for (std::size_t i = 0; i < historyLines; ++i) {
        if (data.History[i].empty())
            break;
        header[2 + i] = data.History[i];
    }
    if (data.phase) {
        header[kProjectPhaseLine] = std::to_string(data.phase->column);
        header[kProjectPhaseLine + 1] = std::to_string(portraitSmoothingCode(data.phase->smoothing));
        header[kProjectPhaseLine + 2] = std::to_string(data.phase->degree);
    }
    if (data.pseudo) {
        header[kProjectPseudoLine] = std::to_string(data.pseudo->columnX);
        header[kProjectPseudoLine + 1] = std::to_string(data.pseudo->columnY);
        header[kProjectPseudoLine + 2] = std::to_string(portraitSmoothingCode(data.pseudo->smoothing));
        header[kProjectPseudoLine + 3] = std::to_string(data.pseudo->degree);
    }
    for (const std::string &line : header)
        emitLine(sink, line);

    // Cells past a column's stored ones are empty, so the loops stop there
    // however large the counts are.
    const std::size_t columns = std::min(data.TableCols, data.table.columnCount());
    for (std::size_t c = 0; c < columns; ++c) {
        const ColumnView column = data.table.column(c);
        const std::size_t rows = std::min(data.TableRows, column.cellCount());
        for (std::size_t r = 0; r < rows; ++r) {
            const std::string_view cell = column.cell(r);
            if (!cell.empty())
                emitLine(sink, cell);
        }
    }
}

// The lines of a decoded project with the checks every read makes.
class ProjectLines {
public:
    ProjectLines(std::vector<std::string_view> lines, const std::string &file) : m_lines(std::move(lines)), m_file(file)
    {
    }

    [[noreturn]] void fail(std::size_t line, Message what) const
    {
        throw ReadError(Message(msg::AtLine, m_file, line, std::move(what)));
    }

    std::string_view text(std::size_t line) const
    {
        if (line >= m_lines.size())
            fail(m_lines.size(), Message(msg::ProjectLineMissing, kProjectHeaderLines, m_lines.size()));
        return m_lines[line];
    }

    std::int64_t integer(std::size_t line) const
    {
        const std::string_view raw = text(line);
        std::string_view digits = raw;
        while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t'))
            digits.remove_prefix(1);
        while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t'))
            digits.remove_suffix(1);
        bool negative = false;
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
            negative = digits.front() == '-';
            digits.remove_prefix(1);
        }
        // from_chars on the unsigned digits alone, so that "+-5" or "- 5" are refused
        std::uint64_t magnitude = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
        const std::uint64_t limit = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || magnitude > limit)
            fail(line, invalidIntegerMessage(raw));
        return negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
    }

    // A setting the replay puts into a control (smoothing code, flag, degree).
    int setting(std::size_t line) const
    {
        const std::int64_t value = integer(line);
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            fail(line, invalidIntegerMessage(text(line)));
        return int(value);
    }

    // A table count, bounded as a .ksdb table's counts are: the selectors
    // and the grid are built for every column the count declares.
    // `negative` and `tooLarge` are the phrases of the column or row count.
    std::size_t count(std::size_t line, const MessageTemplate &negative, const MessageTemplate &tooLarge,
                      std::size_t limit) const
    {
        const std::int64_t value = integer(line);
        if (value < 0)
            fail(line, Message(negative, value));
        if (std::uint64_t(value) > limit)
            fail(line, Message(tooLarge, value, limit));
        return std::size_t(value);
    }

    // A column index that is known to be 0 or more.
    std::size_t column(std::size_t line, std::int64_t index, const TableStore &table) const
    {
        const std::size_t columns = table.columnCount();
        if (std::uint64_t(index) >= columns)
            fail(line, Message(columns == 1 ? msg::NoSuchColumnOfOne : msg::NoSuchColumn, index, columns));
        return std::size_t(index);
    }

private:
    std::vector<std::string_view> m_lines;
    const std::string &m_file;
};

// The line of the first NUL byte, counting line ends as splitLines does.
std::size_t lineOfOffset(std::string_view text, std::size_t offset)
{
    std::size_t line = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
        } else if (text[i] == '\r') {
            ++line;
            if (i + 1 < offset && text[i + 1] == '\n')
                ++i;
        }
    }
    return line;
}

ProjectReplay parseDecoded(std::string_view utf8, const std::string &file, const NumberSyntax &syntax)
{
    if (utf8.empty())
        throw ReadError(Message(msg::ProjectFileEmpty, file));
    if (const std::size_t nul = utf8.find('\0'); nul != std::string_view::npos)
        throw ReadError(Message(msg::AtLine, file, lineOfOffset(utf8, nul), Message(msg::ProjectFileBinary)));
    // A table column holds at most 4 GB of text (Windows-1251 text may grow
    // threefold as UTF-8, so a file under the size limit can exceed it).
    if (utf8.size() > std::numeric_limits<std::uint32_t>::max())
        throw ReadError(Message(msg::ProjectFileTooLarge, file));

    // The header is looked at line by line; the cells are taken as they come.
    LineReader reader(utf8);
    std::vector<std::string_view> head;
    std::string_view line;
    while (head.size() < kProjectHeaderLines && reader.next(line))
        head.push_back(line);
    const ProjectLines lines(std::move(head), file);
    lines.text(kProjectHeaderLines - 1); // a complete header, before anything else is looked at

    ProjectReplay replay;
    const std::size_t cols =
        lines.count(0, msg::ColumnCountNegative, msg::ColumnCountTooLarge, detail::kMaxTableColumns);
    const std::size_t rows = lines.count(1, msg::RowCountNegative, msg::RowCountTooLarge, detail::kMaxTableRows);
    replay.table.resize(cols, rows);

    // Cells: a line that is not a number opens the next column (line 33
    // stays in column 0); numbers go down the current column.  Empty texts
    // are not stored, so they only move the position.
    std::size_t c = 0;
    std::size_t r = 0;
    for (std::size_t i = kProjectHeaderLines; reader.next(line); ++i) {
        if (!syntax.isNumber(line)) {
            if (i > kProjectHeaderLines && ++c >= detail::kMaxTableColumns)
                lines.fail(i, Message(msg::MoreColumnsThan, detail::kMaxTableColumns));
            r = 0;
        }
        if (r >= detail::kMaxTableRows)
            lines.fail(i, Message(msg::MoreRowsThan, detail::kMaxTableRows));
        if (!line.empty())
            replay.table.setCell(c, r, line);
        ++r;
    }
    replay.TableCols = replay.table.columnCount();
    replay.TableRows = replay.table.rowCount();

    for (std::size_t k = 0; k < kProjectRecordCount; ++k) {
        const std::size_t a = 2 + kProjectRecordLines * k;
        const std::int64_t column = lines.integer(a);
        if (column < 0)
            break; // no record here, and none after it
        ReplayRecord record;
        record.column = lines.column(a, column, replay.table);
        record.smoothing = scheduleSmoothingOfCode(lines.setting(a + 1));
        record.derivative = lines.setting(a + 2);
        record.degree = lines.setting(a + 3);
        record.degreeText = std::string(lines.text(a + 3));
        replay.records.push_back(std::move(record));
        for (std::size_t j = 0; j < kProjectRecordLines; ++j)
            replay.history.emplace_back(lines.text(a + j));
    }

    const std::size_t p = kProjectPhaseLine;
    if (const std::int64_t column = lines.integer(p); column >= 0) {
        ReplayPhase phase;
        phase.column = lines.column(p, column, replay.table);
        phase.smoothing = portraitSmoothingOfCode(lines.setting(p + 1));
        phase.degree = phase.smoothing == Smoothing::Lsm ? lines.setting(p + 2) : 0;
        phase.degreeText = std::string(lines.text(p + 2));
        replay.phase = std::move(phase);
    }

    const std::size_t q = kProjectPseudoLine;
    if (const std::int64_t x = lines.integer(q); x >= 0) {
        if (const std::int64_t y = lines.integer(q + 1); y >= 0) {
            ReplayPseudo pseudo;
            pseudo.columnX = lines.column(q, x, replay.table);
            pseudo.columnY = lines.column(q + 1, y, replay.table);
            pseudo.smoothing = portraitSmoothingOfCode(lines.setting(q + 2));
            pseudo.degree = pseudo.smoothing == Smoothing::Lsm ? lines.setting(q + 3) : 0;
            pseudo.degreeText = std::string(lines.text(q + 3));
            replay.pseudo = std::move(pseudo);
        }
    }
    return replay;
}

} // namespace

std::optional<PhaseSettings> phaseSettings(bool PhaseBuilt, int PhaseColumn, Smoothing PhaseSmoothing, int PhaseDegree)
{
    if (!PhaseBuilt)
        return std::nullopt;
    return PhaseSettings{PhaseColumn, PhaseSmoothing, PhaseDegree};
}

std::optional<PseudoSettings> pseudoSettings(bool PseudoBuilt, int PseudoColumnX, int PseudoColumnY,
                                             Smoothing PseudoSmoothing, int PseudoDegree)
{
    if (!PseudoBuilt)
        return std::nullopt;
    return PseudoSettings{PseudoColumnX, PseudoColumnY, PseudoSmoothing, PseudoDegree};
}

std::vector<std::string> projectLines(const ProjectContent &project)
{
    std::vector<std::string> lines;
    forEachLine(project, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

QByteArray projectBytes(const ProjectContent &project)
{
    std::size_t size = 0;
    forEachLine(project, [&](std::string_view line) { size += line.size() + 2; });
    QByteArray bytes;
    bytes.reserve(qsizetype(size));
    forEachLine(project, [&](std::string_view line) {
        bytes.append(line.data(), qsizetype(line.size()));
        bytes.append("\r\n", 2);
    });
    return bytes;
}

namespace {

// A cell quoted in a message: its first 60 characters, a NUL shown as "?"
// (it would end the message where it is shown).
std::string quotedCell(std::string_view text)
{
    std::string start = quotedStart(text);
    std::replace(start.begin(), start.end(), '\0', '?');
    return "'" + start + "'";
}

bool breaksLine(char ch) { return ch == '\r' || ch == '\n'; }

// A control character that makes looksLikeText take a file for binary.
bool binaryControl(char ch)
{
    const unsigned char c = static_cast<unsigned char>(ch);
    return (c < 0x20 && (c < '\t' || c > '\r')) || c == 0x7F;
}

} // namespace

std::optional<TableKeepProblem> tableKeepProblem(const TableStore &table, std::size_t columns, std::size_t rows,
                                                 const NumberSyntax &syntax, TableFileKind kind)
{
    std::size_t lastFilled = 0; // columns after it may be empty: they stay empty on reading
    for (std::size_t c = 0; c < columns; ++c)
        if (table.storedCells(c) > 0)
            lastFilled = c + 1;
    for (std::size_t c = 0; c < columns; ++c) {
        std::size_t end = rows; // first empty cell under the name
        // Cells below the stored ones are empty and need no look: the walk
        // costs the stored cells, however large the grid is declared.
        const std::size_t stored = std::min(rows, std::max<std::size_t>(table.storedCells(c), 1));
        for (std::size_t r = 0; r < stored; ++r) {
            const std::string_view cell = table.cell(c, r);
            const auto problem = [&](Message why) { return TableKeepProblem{c, r, std::move(why)}; };
            if (r >= end) {
                if (!cell.empty())
                    return problem(Message(msg::ValueBelowEmptyCell, quotedCell(cell)));
                continue;
            }
            if (cell.empty()) {
                if (r == 0) {
                    if (c < lastFilled)
                        return problem(Message(msg::ColumnWithoutName));
                    end = 0;
                    continue;
                }
                end = r;
                continue;
            }
            if (cell.find('\0') != std::string_view::npos)
                return problem(Message(msg::CellWithNul, quotedCell(cell)));
            if (kind == TableFileKind::Ksdb) {
                if (std::find_if(cell.begin(), cell.end(), breaksLine) != cell.end())
                    return problem(Message(msg::CellWithLineBreak, quotedCell(cell)));
                if (const auto at = std::find_if(cell.begin(), cell.end(), binaryControl); at != cell.end()) {
                    char code[8];
                    std::snprintf(code, sizeof code, "U+%04X", unsigned(static_cast<unsigned char>(*at)));
                    return problem(Message(msg::CellWithControl, quotedCell(cell), std::string(code)));
                }
            }
            if (r == 0 && c > 0 && syntax.isNumber(cell))
                return problem(Message(msg::NameIsANumber, quotedCell(cell)));
            if (r > 0 && !syntax.isNumber(cell))
                return problem(Message(msg::CellNotANumber, quotedCell(cell)));
        }
    }
    return std::nullopt;
}

void requireKsdbKeepable(const TableStore &table, std::size_t columns, std::size_t rows, const NumberSyntax &syntax,
                         const std::string &fileName)
{
    if (std::optional<TableKeepProblem> problem = tableKeepProblem(table, columns, rows, syntax, TableFileKind::Ksdb))
        throw TableNotKeepable(
            Message(msg::KsdbCannotHold, fileName, problem->column + 1, problem->row + 1, std::move(problem->why)));
}

void writeProjectFile(const std::filesystem::path &file, const ProjectContent &project)
{
    const std::string name = utf8Name(file);
    // Refused before the file is touched: the old one stays as it was.
    if (std::optional<TableKeepProblem> problem = tableKeepProblem(project.table, project.TableCols, project.TableRows,
                                                                   currentNumberSyntax(), TableFileKind::Project))
        throw ProjectWriteError(
            Message(msg::CannotSaveProject, name,
                    Message(msg::ProjectCannotHold, problem->column + 1, problem->row + 1, std::move(problem->why))));
    AtomicFile out(QString::fromStdString(name));
    const auto failure = [&] { return ProjectWriteError(name, out.errorString().toStdString()); };
    // Streamed out in pieces of about a megabyte, so a large table is never
    // held twice in memory.
    if (!out.open())
        throw failure();
    std::string chunk;
    constexpr std::size_t kChunk = 1 << 20;
    chunk.reserve(kChunk + 4096);
    const auto flush = [&] {
        if (!out.write(chunk))
            throw failure();
        chunk.clear();
    };
    forEachLine(project, [&](std::string_view line) {
        chunk.append(line);
        chunk.append("\r\n");
        if (chunk.size() >= kChunk)
            flush();
    });
    flush();
    if (!out.commit())
        throw failure();
}

ProjectReplay parseProject(std::string_view bytes, const std::string &fileName, const NumberSyntax &syntax)
{
    const std::string utf8 = decodeToUtf8(bytes);
    return parseDecoded(utf8, fileName, syntax);
}

ProjectReplay readProjectFile(const std::filesystem::path &file, const NumberSyntax &syntax,
                              const ReadProgress &progress)
{
    const std::string utf8 = readTextFileUtf8(file, progress);
    return parseDecoded(utf8, utf8Name(file.filename()), syntax);
}

Message invalidIntegerMessage(std::string_view text)
{
    // Long lines (a cell where a count should be) are cut, at a character boundary.
    constexpr std::size_t kShown = 60;
    std::string shown(text.substr(0, kShown));
    if (text.size() > kShown) {
        while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80)
            shown.pop_back();
        if (!shown.empty() && static_cast<unsigned char>(shown.back()) >= 0xC0)
            shown.pop_back();
        shown += "...";
    }
    return Message(msg::NotAnInteger, shown);
}

} // namespace velmora
