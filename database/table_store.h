#pragma once
// The table: a grid of text cells addressed by column and row from 0, row 0
// holding the column names.  Cells are kept compactly: per column, the UTF-8
// bytes of its cells back to back and one offset per cell.  A column only
// stores the cells up to its last non-empty one, so empty columns and the
// empty rows below the data cost next to nothing.
#include "numeric/column_view.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TableStore {
public:
    TableStore();                // one column, one row, one empty cell
    void reset();                // back to one empty cell
    void resize(std::size_t columns, std::size_t rows); // grid counts; cells beyond are dropped

    std::size_t columnCount() const { return m_columnCount; }
    std::size_t rowCount() const { return m_rowCount; }

    std::string_view cell(std::size_t column, std::size_t row) const; // empty outside the grid
    // Sets a cell, growing the grid when (column, row) lies outside it.
    // Appending below a column's last stored cell is O(length of text);
    // overwriting an earlier cell rewrites the rest of the column.
    void setCell(std::size_t column, std::size_t row, std::string_view text);

    // Room for a column's cells ahead of filling it (a reader that knows
    // the sizes saves the regrowth); changes no cell and no count.
    void reserve(std::size_t column, std::size_t bytes, std::size_t cells);

    ColumnView column(std::size_t column) const;     // rows past the stored cells read as empty
    std::size_t storedCells(std::size_t column) const;
    std::size_t textBytes() const;                   // sum of all cells' bytes

    bool operator==(const TableStore &other) const;

private:
    struct Column {
        std::string bytes;
        std::vector<std::uint32_t> offsets; // storedCells + 1 entries, or empty
    };
    std::vector<Column> m_columns;
    std::size_t m_columnCount = 1;
    std::size_t m_rowCount = 1;
};

} // namespace velmora
