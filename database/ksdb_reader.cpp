// A .ksdb data base: line 0 the column count, line 1 the row count, then the
// cells column after column.  A line that is a number under the user's
// decimal separator is the next value of the current column; any other line
// (an empty one too) is the name of the next column, except line 2, which
// names column 0 whatever it holds.
#include "database/data_base.h"
#include "database/read_messages.h"
#include "database/number_syntax.h"
#include "database/text_table_read.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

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

} // namespace

LoadedTable readKsdb(const std::filesystem::path &file, const ReadProgress &progress)
{
    detail::TextTableProgress report(progress);
    const std::string text = report.read(file);
    detail::requireText(text, file);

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
    bool first = true;
    std::size_t k = 2;
    for (; lines.next(line); ++k) {
        if (!first && !syntax.isNumberIn(line, text)) {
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
        first = false;
        if (writer->cells() >= detail::kMaxTableRows)
            throw detail::tooManyAt(file, k, false);
        detail::requireCellLength(line, file, k);
        writer->appendWithin(line, text);
        report.filled(lines.position());
    }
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

} // namespace velmora
