#pragma once
// Reading a data base: an Excel workbook (.xls or .xlsx, told apart by the
// file's content), a .ksdb text table, a one-column .txt file or a CSV/TSV
// table.
#include "database/table_store.h"
#include "database/read_error.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

enum class DataBaseKind { Excel = 1, Ksdb = 2, Txt = 3, Csv = 4 }; // the open dialog's filter index

// Called now and then during a long read with the bytes (or cells) done and
// the total; returning false cancels the read, which then throws ReadCancelled.
using ReadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

struct LoadedTable {
    TableStore table;          // the grid exactly as the window shows it
    std::size_t TableRows = 0; // as the reader sets them
    std::size_t TableCols = 0;
    // What the user should know about a table that was read all the same
    // (a .ksdb that may use the other decimal separator); shown after the open.
    std::vector<Message> warnings;
};

// Reads the whole file; throws ReadError (message names the file and, where
// there is one, the line) or ReadCancelled.  Nothing partial is returned.
LoadedTable readDataBase(const std::filesystem::path &file, DataBaseKind kind, const ReadProgress &progress = {});
LoadedTable readExcel(const std::filesystem::path &file, const ReadProgress &progress = {});
LoadedTable readKsdb(const std::filesystem::path &file, const ReadProgress &progress = {});
LoadedTable readTxt(const std::filesystem::path &file, const ReadProgress &progress = {});
// A CSV or TSV table (RFC 4180 fields): the delimiter (comma, semicolon or
// tab) is told from the first records, the first record names the columns.
LoadedTable readCsv(const std::filesystem::path &file, const ReadProgress &progress = {});

// The kind that a file's content and extension suggest (for tools that take
// a file without a dialog).
DataBaseKind guessDataBaseKind(const std::filesystem::path &file);

// The kind to read a file as when `chosen` is what the open dialog's filter
// (or the file's extension) says: the kind the file's content shows when
// that is clear, else `chosen`.  A workbook's signature (OLE2 or ZIP) always
// reads as Excel.  A text file under the Excel filter reads as .ksdb when
// it begins with the two counts, as CSV when it is named .csv/.tsv or its
// records split alike at one delimiter, else by its extension (.ksdb,
// .txt).  Under the .ksdb filter a text without the two counts reads as CSV
// or .txt by the same signs.  The .txt and CSV readers take any text, so
// under their filters a text stays with them, but for a file named
// .csv/.tsv whose records are CSV's under the .txt filter.
velmora::DataBaseKind detectDataBaseKind(const QString &fileName, velmora::DataBaseKind chosen);

// The items the nine column selectors get from row 0 of the table:
// ComboBox1 .. ComboBox4 list the columns from index 0; ComboBox5 ..
// ComboBox9 begin with an empty item.
struct SelectorItems {
    std::vector<std::string> columns;     // ComboBox1 .. ComboBox4
    std::vector<std::string> fiveColumns; // ComboBox5 .. ComboBox9
};
SelectorItems selectorItems(const TableStore &table);

} // namespace velmora
