// readExcel: tells .xls from .xlsx by the file's first bytes, whatever its
// extension, and the parts both readers share.
#include "database/data_base.h"
#include "database/read_messages.h"
#include "database/excel_internal.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace velmora {

std::string fileLabel(const std::filesystem::path &file) { return file.string(); }

// Column and row count from zero, and the name is the one a spreadsheet shows: column 27, row 0
// gives AB1.
std::string cellName(std::uint32_t column, std::uint32_t row)
{
    std::string letters;
    // Letters have no zero digit, hence the c - 1 at each step. For column 27, c starts at 28 and
    // gives B, then becomes 1 and gives A in front of it.
    for (std::uint32_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    // Widened to 64 bits first, so that the largest 32-bit row does not wrap to 0.
    return letters + std::to_string(std::uint64_t(row) + 1);
}

LoadedTable readExcel(const std::filesystem::path &file, const ReadProgress &progress)
{
    std::error_code ec;
    // Asked before opening, since some platforms let a folder be opened like a file. With the
    // error code nothing is thrown here: a path that cannot be examined goes on to the open below
    // and fails there.
    if (std::filesystem::is_directory(file, ec))
        throw ReadError(Message(msg::WorkbookCannotBeOpenedBecause, fileLabel(file), Message(msg::ItIsAFolder)));
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ReadError(Message(msg::WorkbookCannotBeOpenedBecause, fileLabel(file), std::strerror(errno)));
    unsigned char head[8] = {};
    in.read(reinterpret_cast<char *>(head), sizeof head);
    // A file shorter than eight bytes is no error yet: each test below first asks whether enough
    // bytes came in.
    const std::size_t got = std::size_t(in.gcount());
    // Closed before one of the readers takes the path.
    in.close();
    static const unsigned char ole2[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (got == 8 && std::memcmp(head, ole2, 8) == 0)
        return readXls(file, progress);
    // A local file header, or the end record of an empty archive.
    if (got >= 4 && head[0] == 'P' && head[1] == 'K' &&
        ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6)))
        return readXlsx(file, progress);
    if (got >= 4 && isPlainBiffStart(head, got))
        return readPlainBiff(file, progress);
    // The extension was not looked at, so a text file merely named .xls ends here.
    throw ReadError(Message(msg::NotAWorkbook, fileLabel(file)));
}

bool isPlainBiffStart(const unsigned char *head, std::size_t size)
{
    // The BOF record of Excel 2.x, 3.0 or 4.0: 4 to 16 bytes of version and
    // sheet type.
    if (size < 8 || head[0] != 0x09 || (head[1] != 0x00 && head[1] != 0x02 && head[1] != 0x04) || head[3] != 0)
        return false;
    // The record's length is stored low byte first, and the high byte was found to be 0 above, so
    // this byte alone is the length. A start of 09 02 06 00 passes with length 6; a second byte of
    // 08 has already been refused.
    return head[2] >= 4 && head[2] <= 16;
}

// ---- dates ---------------------------------------------------------------

namespace {

// Writes the last two digits only, so v has to be below 100: 7 gives 07, but 123 would give 23.
void appendTwo(std::string &out, unsigned v)
{
    out.push_back(char('0' + v / 10 % 10));
    out.push_back(char('0' + v % 10));
}

void appendDate(std::string &out, unsigned day, unsigned month, int year)
{
    appendTwo(out, day);
    out.push_back('.');
    appendTwo(out, month);
    out.push_back('.');
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", year);
    out += buf;
}

void appendTime(std::string &out, unsigned h, unsigned m, unsigned s)
{
    appendTwo(out, h);
    out.push_back(':');
    appendTwo(out, m);
    out.push_back(':');
    appendTwo(out, s);
}

} // namespace

// Gives dd.mm.yyyy, hh:mm:ss or both with a blank between. On false, out keeps what it held.
bool formatDateSerial(double serial, bool date1904, DateParts parts, std::string &out)
{
    using namespace std::chrono;
    // Written as a negation so that NaN is refused along with negative numbers. The limits are the
    // first serial after 31.12.9999; the 1904 count starts 1462 days later, so its limit is lower
    // by as much.
    if (!(serial >= 0) || serial >= (date1904 ? 2957004.0 : 2958466.0))
        return false;
    long long whole = (long long)std::floor(serial);
    long long seconds = std::llround((serial - double(whole)) * 86400.0);
    // Rounding can reach a full day: 1.999999 leaves 86399.91 seconds, which round to 86400.
    // Without the carry the time would read 24:00:00; with it the result is day 2 at midnight.
    if (seconds >= 86400) {
        ++whole;
        seconds -= 86400;
    }
    out.clear();
    // The format only tells that the number is a date: its text keeps the
    // day when there is one and the time of day when there is one, as a
    // date-time value turns into text, whatever of them the format shows.
    const bool showDate = (parts & DatePart) || whole != 0;
    // Under a time format 0.5 gives 12:00:00 alone, while 1.5 gives 01.01.1900 12:00:00. Under a
    // date format 45000 gives 15.03.2023 without a time.
    const bool showTime = (parts & TimePart) || seconds != 0;
    if (showDate) {
        if (!date1904 && whole == 0) {
            out = "00.01.1900"; // the spreadsheet's day before 1 January 1900
        } else if (!date1904 && whole == 60) {
            // The 1900 count has a 29 February that the calendar lacks, so chrono cannot produce
            // this day and the text is written out.
            out = "29.02.1900";
        } else {
            // The base moves back a day after serial 60 to make up for that extra day: 59 is
            // 31.12.1899 plus 59 days, 28.02.1900, and 61 is 30.12.1899 plus 61 days, 01.03.1900.
            // In the 1904 count day 0 is 1 January 1904 itself.
            sys_days base = date1904     ? sys_days(year(1904) / January / 1)
                            : whole < 60 ? sys_days(year(1899) / December / 31)
                                         : sys_days(year(1899) / December / 30);
            const year_month_day ymd(base + days(whole));
            appendDate(out, unsigned(ymd.day()), unsigned(ymd.month()), int(ymd.year()));
        }
    }
    if (showTime) {
        if (!out.empty())
            out.push_back(' ');
        appendTime(out, unsigned(seconds / 3600), unsigned(seconds / 60 % 60), unsigned(seconds % 60));
    }
    return true;
}

// Takes a date, a date and time, or a time alone, and writes them in the same form as
// formatDateSerial. Use out only on true: a good date followed by a bad time returns false with
// the date already in it.
bool formatIsoDate(std::string_view iso, std::string &out)
{
    auto digitsAt = [&](std::size_t pos, std::size_t n, unsigned &v) {
        if (pos + n > iso.size())
            return false;
        v = 0;
        for (std::size_t i = pos; i < pos + n; ++i) {
            if (iso[i] < '0' || iso[i] > '9')
                return false;
            v = v * 10 + unsigned(iso[i] - '0');
        }
        return true;
    };
    auto timeAt = [&](std::size_t pos, std::string &o) {
        // Seconds may be absent and then count as 0: 14:30 gives 14:30:00.
        unsigned h, m, s = 0;
        if (!digitsAt(pos, 2, h) || iso.size() < pos + 5 || iso[pos + 2] != ':' || !digitsAt(pos + 3, 2, m))
            return false;
        if (iso.size() >= pos + 8 && iso[pos + 5] == ':' && !digitsAt(pos + 6, 2, s))
            return false;
        if (h > 23 || m > 59 || s > 59)
            return false;
        // What follows the seconds is not looked at: 14:30:15.250Z gives 14:30:15.
        appendTime(o, h, m, s);
        return true;
    };
    out.clear();
    unsigned y, mo, d;
    if (iso.size() >= 10 && iso[4] == '-' && iso[7] == '-' && digitsAt(0, 4, y) && digitsAt(5, 2, mo) &&
        digitsAt(8, 2, d)) {
        if (mo < 1 || mo > 12 || d < 1 || d > 31)
            return false;
        appendDate(out, d, mo, int(y));
        if (iso.size() > 10 && (iso[10] == 'T' || iso[10] == ' ')) {
            std::string t;
            if (!timeAt(11, t))
                return false;
            out += ' ' + t;
        }
        return true;
    }
    // Without a leading date the whole text has to start as a time.
    return timeAt(0, out);
}

// ---- date number formats --------------------------------------------------

DateParts builtinDateParts(unsigned id)
{
    if (id >= 14 && id <= 17)
        return DatePart;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return TimePart;
    // The one built-in id that gives both parts.
    if (id == 22)
        return DateTimeParts;
    // the formats Excel keeps per locale (Chinese, Japanese, Korean, Thai):
    // eras, years, months and days, or hours and minutes
    if ((id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return DatePart;
    if (id == 32 || id == 33)
        return TimePart;
    return NoDate;
}

// Finds which date and time letters the format really uses, passing over literal text. An m is
// ambiguous, so the letters are only noted in the loop and judged after it.
DateParts customDateParts(std::string_view code)
{
    bool d = false, y = false, m = false, h = false, s = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == ';')
            break; // the first section decides
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            if (close == std::string_view::npos)
                break;
            // Quoted text is skipped whole, so the d, y and s in "days" do not make a number
            // format a date.
            i = close;
        } else if (c == '\\' || c == '_' || c == '*') {
            // The next character is a literal, a width or a fill character, not a format letter.
            ++i;
        } else if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos)
                break;
            const std::string_view inner = code.substr(i + 1, close - i - 1);
            if (!inner.empty() && inner.find_first_not_of("hH") == std::string_view::npos)
                h = true;
            // Bracketed minutes are elapsed time, so h is set too and keeps the m from counting as
            // a month. Other brackets, such as a colour, are skipped.
            if (!inner.empty() && inner.find_first_not_of("mM") == std::string_view::npos)
                m = h = true;
            if (!inner.empty() && inner.find_first_not_of("sS") == std::string_view::npos)
                s = true;
            i = close;
        } else if (code.substr(i, 5) == "AM/PM" || code.substr(i, 5) == "am/pm") {
            // Skips the marker, with the loop's own step, because its M would otherwise count as a
            // month or minute.
            i += 4;
        } else if (code.substr(i, 3) == "A/P" || code.substr(i, 3) == "a/p") {
            i += 2;
        } else {
            switch (c) {
            case 'd':
            case 'D':
                d = true;
                break;
            case 'y':
            case 'Y':
                y = true;
                break;
            case 'm':
            case 'M':
                m = true;
                break;
            case 'h':
            case 'H':
                h = true;
                break;
            case 's':
            case 'S':
                s = true;
                break;
            case '@':
                // A text placeholder makes the cell text, whatever letters came before it.
                return NoDate;
            default:
                break;
            }
        }
    }
    // An m means months unless hours or seconds are there too: mm:ss is a time only, mm.yyyy a
    // date only, and dd.mm.yyyy hh:mm both.
    const bool date = d || y || (m && !h && !s);
    const bool time = h || s;
    return DateParts((date ? DatePart : 0) | (time ? TimePart : 0));
}

// ---- the collected sheet -------------------------------------------------

SheetCollector::SheetCollector(const std::filesystem::path &file) : m_file(file) {}

SheetCollector::SheetCollector(const std::filesystem::path &file, std::shared_ptr<const SharedStrings> strings)
    : m_file(file)
{
    // Without shared strings the collector starts just as from the other constructor.
    if (!strings)
        return;
    // The shared text counts in full from the start, however few cells refer to it.
    m_textBytes = strings->textBytes();
    if (m_textBytes > kMaxTableTextBytes)
        throw ReadError(Message(msg::TableTextTooLarge, fileLabel(m_file), kMaxTableTextBytes >> 30));
    m_result.table.setSharedStrings(std::move(strings));
}

bool SheetCollector::isAfterLast(std::uint32_t column, std::uint32_t row) const
{
    // Row and column form one key that grows in reading order, row first. The added 1 keeps 0 free
    // for no cell yet: column 2 of row 1 gives 65539. The column has to fit in 16 bits.
    return ((std::uint64_t(row) << 16 | column) + 1) > m_lastKey;
}

void SheetCollector::positionFault(std::uint32_t column, std::uint32_t row) const
{
    // Tested first, as a cell outside the sheet is the more basic fault; what remains is a cell
    // not after the last one, whose place is taken back out of m_lastKey.
    if (column >= kMaxSheetColumns || row >= kMaxSheetRows)
        throw ReadError(
            Message(msg::InFile, fileLabel(m_file), Message(msg::CellOutsideLargestSheet, cellName(column, row))));
    throw ReadError(
        Message(msg::InFile, fileLabel(m_file),
                Message(msg::CellOutOfOrder, cellName(column, row),
                        cellName(std::uint32_t((m_lastKey - 1) & 0xFFFF), std::uint32_t((m_lastKey - 1) >> 16)))));
}

void SheetCollector::cellTooLong(std::uint32_t column, std::uint32_t row, std::string_view text) const
{
    throw ReadError(
        Message(msg::InFile, fileLabel(m_file), Message(msg::CellTooLong, cellName(column, row), quotedStart(text))));
}

void SheetCollector::textTooLarge() const
{
    throw ReadError(Message(msg::TableTextTooLarge, fileLabel(m_file), kMaxTableTextBytes >> 30));
}

void SheetCollector::tooManyEmptyCells(std::uint32_t column, std::uint32_t row) const
{
    throw ReadError(Message(msg::InFile, fileLabel(m_file), Message(msg::TooManyEmptyCells, cellName(column, row))));
}

// Keeps the three per-column arrays equally long. The column has to lie at or past their end: a
// smaller one would cut off later columns and their writers.
void SheetCollector::addColumns(std::uint32_t column)
{
    m_storedRows.resize(column + 1, 0);
    m_writers.resize(column + 1);
    m_direct.resize(column + 1, false);
}

// Turns a full column's error into a ReadError that names the file, keeping the translatable
// message when the exception carries one.
void SheetCollector::columnFull(const std::filesystem::path &file, const std::length_error &e)
{
    if (const Message *why = messageOf(e))
        throw ReadError(Message(msg::InFile, fileLabel(file), *why));
    throw ReadError(Message(msg::InFile, fileLabel(file), e.what()));
}

// A column is filled in one of two ways: through a writer that appends, or, once fillDirectly has
// switched it, cell by cell in the table.
void SheetCollector::storeSlowly(std::uint32_t column, std::uint32_t row, std::string_view text)
{
    try {
        if (m_direct[column]) {
            m_result.table.setCell(column, row, text);
            return;
        }
        std::unique_ptr<TableStore::ColumnWriter> &writer = m_writers[column];
        if (!writer)
            writer = std::make_unique<TableStore::ColumnWriter>(m_result.table, column);
        // the empty cells above this one
        if (writer->cells() < row)
            writer->appendEmpty(row - writer->cells());
        writer->append(text);
    } catch (const std::length_error &e) {
        columnFull(m_file, e);
    }
}

// Switches a column from its writer to single cells for good. The writer is finished here, so its
// cells are in the table before others are set beside them.
void SheetCollector::fillDirectly(std::uint32_t column)
{
    if (m_direct[column])
        return;
    m_direct[column] = true;
    if (std::unique_ptr<TableStore::ColumnWriter> writer = std::move(m_writers[column])) {
        try {
            writer->finish();
        } catch (const std::length_error &e) {
            columnFull(m_file, e);
        }
    }
}

void SheetCollector::finishWriters()
{
    for (std::unique_ptr<TableStore::ColumnWriter> &writer : m_writers) {
        // Null for a column that never had a writer or was switched by fillDirectly.
        if (!writer)
            continue;
        try {
            writer->finish();
        } catch (const std::length_error &e) {
            columnFull(m_file, e);
        }
        writer.reset();
    }
}

void SheetCollector::addShared(std::uint32_t column, std::uint32_t row, std::uint64_t index)
{
    const SharedStrings *strings = m_result.table.sharedStrings();
    if (!strings || index >= strings->size())
        throw ReadError(
            Message(msg::InFile, fileLabel(m_file), Message(msg::MissingSharedString, cellName(column, row), index)));
    // Done before the test for empty text, so a cell with an empty string is still marked.
    markUsed(column, row);
    const std::string_view text = (*strings)[index];
    if (text.empty())
        return;
    // Checked per cell, so an overlong string that no cell refers to does not refuse the file.
    if (strings->exceedsCellLength(index))
        throw ReadError(Message(msg::InFile, fileLabel(m_file),
                                Message(msg::CellTooLong, cellName(column, row), quotedStart(text))));
    countSlots(column, row);
    // A shared cell is set in the table by its index, which bypasses the column's writer; the
    // writer has to be finished first.
    fillDirectly(column);
    m_result.table.setSharedCell(column, row, std::uint32_t(index));
}

// To be called once, last: the result is moved out of the collector.
LoadedTable SheetCollector::finish()
{
    finishWriters();
    // A sheet without used cells still counts as one row and one column.
    m_result.TableRows = m_usedRows ? m_usedRows : 1;
    m_result.TableCols = m_usedCols ? m_usedCols : 1;
    m_result.table.resize(m_result.TableCols, m_result.TableRows + 2);
    return std::move(m_result);
}

} // namespace velmora
