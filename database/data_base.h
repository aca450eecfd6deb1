#pragma once
// Reading a data base: an Excel workbook (.xls or .xlsx, told apart by the
// file's content), a .ksdb text table or a one-column .txt file.
#include "database/table_store.h"
#include "database/read_error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

enum class DataBaseKind { Excel = 1, Ksdb = 2, Txt = 3 }; // the open dialog's filter index

// Called now and then during a long read with the bytes (or cells) done and
// the total; returning false cancels the read, which then throws ReadCancelled.
using ReadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

struct LoadedTable {
    TableStore table;          // the grid exactly as the window shows it
    std::size_t TableRows = 0; // as the reader sets them
    std::size_t TableCols = 0;
};

// Reads the whole file; throws ReadError (message names the file and, where
// there is one, the line) or ReadCancelled.  Nothing partial is returned.
LoadedTable readDataBase(const std::filesystem::path &file, DataBaseKind kind, const ReadProgress &progress = {});
LoadedTable readExcel(const std::filesystem::path &file, const ReadProgress &progress = {});
LoadedTable readKsdb(const std::filesystem::path &file, const ReadProgress &progress = {});
LoadedTable readTxt(const std::filesystem::path &file, const ReadProgress &progress = {});

// The kind that a file's content and extension suggest (for tools that take
// a file without a dialog).
DataBaseKind guessDataBaseKind(const std::filesystem::path &file);

// The items the nine column selectors get from row 0 of the table:
// ComboBox1 .. ComboBox4 list the columns from index 0; ComboBox5 ..
// ComboBox9 begin with an empty item.
struct SelectorItems {
    std::vector<std::string> columns;     // ComboBox1 .. ComboBox4
    std::vector<std::string> fiveColumns; // ComboBox5 .. ComboBox9
};
SelectorItems selectorItems(const TableStore &table);

} // namespace velmora
