#pragma once
// Pieces shared by the .xls and .xlsx readers (not part of the database
// layer's interface).
#include "database/data_base.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Room formatGeneralNumber needs.
inline constexpr std::size_t kGeneralNumberMax = 32;
// Writes `value` as NumberSyntax::format does into out (kGeneralNumberMax
// bytes) and returns the length.
std::size_t formatGeneralNumber(double value, char decimalSeparator, char *out);

// The largest sheet the spreadsheet application knows.
inline constexpr std::uint32_t kMaxSheetRows = 1048576;
inline constexpr std::uint32_t kMaxSheetColumns = 16384;

// Which parts a date number format shows.
enum DateParts : std::uint8_t { NoDate = 0, DatePart = 1, TimePart = 2, DateTimeParts = 3 };

// The date parts a number format shows: built-in ids 14-22 and 45-47, the
// ones Excel keeps per locale (27-36, 50-58), or a
// custom format code with d/m/y/h/s codes (quoted text, escaped characters,
// fill and padding codes and bracketed colours, conditions and locales do not
// count; the first section decides).  NoDate for every other format.
DateParts builtinDateParts(unsigned id);
DateParts customDateParts(std::string_view code);

// A date serial number (days since the workbook's epoch, fraction = time of
// day) as "dd.mm.yyyy", "hh:mm:ss" or "dd.mm.yyyy hh:mm:ss": the parts the
// format shows, and besides them the day of a serial of 1 or more and the
// time of a serial with a fraction (so a date-only format keeps the time,
// a duration its whole days).  The 1900 date
// system keeps the spreadsheet's fictitious 29 February 1900 (serial 60).
// Returns false for serials the spreadsheet cannot show as a date (negative
// or beyond 31.12.9999).
bool formatDateSerial(double serial, bool date1904, DateParts parts, std::string &out);
// An ISO 8601 date or date-time ("2024-03-05", "2024-03-05T13:04:05",
// "13:04:05") in the same layout, the time shown when the text has one;
// false when the text is not one.
bool formatIsoDate(std::string_view iso, std::string &out);

// Collects the cells of a sheet in row-major order into a LoadedTable: the
// grid keeps TableRows + 2 rows (two empty rows below the table) and
// TableCols columns, where the last used cell gives TableRows and TableCols
// (an empty sheet counts as the one cell A1).
class SheetCollector {
public:
    explicit SheetCollector(const std::filesystem::path &file);
    // The same, for a sheet whose cells may use the workbook's shared
    // strings (addShared); the table keeps them as they are.
    SheetCollector(const std::filesystem::path &file, std::shared_ptr<const SharedStrings> strings);

    // Cells must come in strictly increasing row-major order; column and row
    // from 0.  A used cell without text extends the used range only.  A cell
    // longer than kMaxCellCharacters, or one that takes the table's text past
    // kMaxTableTextBytes, is refused with a ReadError.
    void addCell(std::uint32_t column, std::uint32_t row, std::string_view text);
    // The same for a text that lies inside `buffer`, which lets short texts
    // be copied in one move (TableStore::ColumnWriter::appendWithin).
    void addCell(std::uint32_t column, std::uint32_t row, std::string_view text, std::string_view buffer);
    // A cell holding shared string `index`, checked as addCell checks its
    // text (an index past the strings is refused as a missing string).
    void addShared(std::uint32_t column, std::uint32_t row, std::uint64_t index);
    void markUsed(std::uint32_t column, std::uint32_t row);
    // Whether (column, row) comes after the last cell given.
    bool isAfterLast(std::uint32_t column, std::uint32_t row) const;

    LoadedTable finish();

private:
    // The store keeps one offset for every row above a column's last cell,
    // so a sheet of a few cells far down many columns would need gigabytes;
    // beyond this many empty slots plus 16 per stored cell the sheet is
    // refused.
    static constexpr std::uint64_t kFreeSlots = 64u << 20;

    void countSlots(std::uint32_t column, std::uint32_t row);
    // The refusals, thrown as ReadErrors.
    [[noreturn]] void positionFault(std::uint32_t column, std::uint32_t row) const;
    [[noreturn]] void cellTooLong(std::uint32_t column, std::uint32_t row, std::string_view text) const;
    [[noreturn]] void textTooLarge() const;
    [[noreturn]] void tooManyEmptyCells(std::uint32_t column, std::uint32_t row) const;
    [[noreturn]] static void columnFull(const std::filesystem::path &file, const std::length_error &e);
    void addColumns(std::uint32_t column);
    // A cell that is not the next one of its column's writer.
    void storeSlowly(std::uint32_t column, std::uint32_t row, std::string_view text);
    // Ends the writer of a column, which from then on is filled cell by cell.
    void fillDirectly(std::uint32_t column);
    void finishWriters();

    std::filesystem::path m_file;
    LoadedTable m_result;
    std::uint64_t m_lastKey = 0;  // (row << 16 | column) + 1 of the last cell, 0 = none
    std::uint32_t m_usedRows = 0; // 1-based extent of the used range
    std::uint32_t m_usedCols = 0;
    std::uint64_t m_cells = 0;               // non-empty cells stored
    std::uint64_t m_textBytes = 0;           // their own text, and the shared strings once
    std::uint64_t m_slots = 0;               // cell slots the store keeps (empty ones above a cell included)
    std::vector<std::uint32_t> m_storedRows; // per column: rows the store keeps
    // A column of cells of their own text is filled through a writer; one
    // that holds a shared string is filled cell by cell (direct).
    std::vector<std::unique_ptr<TableStore::ColumnWriter>> m_writers;
    std::vector<bool> m_direct;
};

// Called for every cell of a sheet: inlined into the readers' loops, the
// refusals out of line.
inline void SheetCollector::markUsed(std::uint32_t column, std::uint32_t row)
{
    const std::uint64_t key = (std::uint64_t(row) << 16 | column) + 1;
    if (column >= kMaxSheetColumns || row >= kMaxSheetRows || key <= m_lastKey) [[unlikely]]
        positionFault(column, row);
    m_lastKey = key;
    m_usedRows = std::max(m_usedRows, row + 1);
    m_usedCols = std::max(m_usedCols, column + 1);
}

inline void SheetCollector::countSlots(std::uint32_t column, std::uint32_t row)
{
    if (column >= m_storedRows.size()) [[unlikely]]
        addColumns(column);
    m_slots += row + 1 - m_storedRows[column];
    m_storedRows[column] = row + 1;
    ++m_cells;
    if (m_slots > kFreeSlots + 16 * m_cells) [[unlikely]]
        tooManyEmptyCells(column, row);
}

inline void SheetCollector::addCell(std::uint32_t column, std::uint32_t row, std::string_view text)
{
    addCell(column, row, text, {});
}

inline void SheetCollector::addCell(std::uint32_t column, std::uint32_t row, std::string_view text,
                                    std::string_view buffer)
{
    markUsed(column, row);
    if (text.empty())
        return;
    if (text.size() > kMaxCellCharacters && exceedsCellLength(text)) [[unlikely]]
        cellTooLong(column, row, text);
    m_textBytes += text.size();
    if (m_textBytes > kMaxTableTextBytes) [[unlikely]]
        textTooLarge();
    countSlots(column, row);
    TableStore::ColumnWriter *writer = m_writers[column].get();
    if (writer && writer->cells() == row) [[likely]] {
        try {
            writer->appendWithin(text, buffer);
        } catch (const std::length_error &e) {
            columnFull(m_file, e);
        }
        return;
    }
    storeSlowly(column, row, text);
}

// "A1"-style reference of column and row from 0, for messages.
std::string cellName(std::uint32_t column, std::uint32_t row);

// Whether a file's first bytes (at least 8) are the BOF record of a
// worksheet file of Excel 2.x - 4.0, which is a bare record stream rather
// than a compound file.
bool isPlainBiffStart(const unsigned char *head, std::size_t size);

// The readers behind readExcel; they expect the file to be of their kind.
LoadedTable readXls(const std::filesystem::path &file, const ReadProgress &progress);
LoadedTable readPlainBiff(const std::filesystem::path &file, const ReadProgress &progress);
LoadedTable readXlsx(const std::filesystem::path &file, const ReadProgress &progress);

// How long .xlsx sheets are read in blocks of rows on helper threads, and
// how many sheets were read each way (for tests and benchmarks; the reader
// itself runs on one thread at a time).
struct XlsxBlockReading {
    std::uint64_t minimumBytes = 8u << 20; // sheets below this are read in one pass
    std::size_t blockBytes = 1u << 20;
    std::uint64_t sheetsInBlocks = 0;
    std::uint64_t sheetsInOnePass = 0;
    std::uint64_t blocksScanned = 0;      // blocks of plain rows, read without expat
    std::uint64_t blocksThroughExpat = 0; // the other blocks
};
XlsxBlockReading xlsxBlockReading();
void setXlsxBlockReading(const XlsxBlockReading &settings);

// How a file names itself in messages.
std::string fileLabel(const std::filesystem::path &file);

} // namespace velmora
