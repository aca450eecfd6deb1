#include "database/table_store.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace velmora {

TableStore::TableStore() { reset(); }

void TableStore::reset()
{
    m_columns.clear();
    m_columns.shrink_to_fit();
    m_columnCount = 1;
    m_rowCount = 1;
}

void TableStore::resize(std::size_t columns, std::size_t rows)
{
    m_columnCount = columns;
    m_rowCount = rows;
    if (m_columns.size() > columns)
        m_columns.resize(columns);
    for (Column &c : m_columns) {
        if (c.offsets.size() > rows + 1) {
            c.offsets.resize(rows + 1);
            // Cells left at the end may be empty: storedCells stays the last
            // non-empty row + 1.
            while (c.offsets.size() > 1 && c.offsets[c.offsets.size() - 1] == c.offsets[c.offsets.size() - 2])
                c.offsets.pop_back();
            if (c.offsets.size() == 1)
                c.offsets.clear();
            c.bytes.resize(c.offsets.empty() ? 0 : c.offsets.back());
        }
    }
}

std::string_view TableStore::cell(std::size_t column, std::size_t row) const
{
    if (column >= m_columns.size() || row >= m_rowCount)
        return {};
    const Column &c = m_columns[column];
    if (row + 1 >= c.offsets.size())
        return {};
    return std::string_view(c.bytes).substr(c.offsets[row], c.offsets[row + 1] - c.offsets[row]);
}

void TableStore::setCell(std::size_t column, std::size_t row, std::string_view text)
{
    if (column >= m_columnCount)
        m_columnCount = column + 1;
    if (row >= m_rowCount)
        m_rowCount = row + 1;
    if (text.empty() && (column >= m_columns.size() || row + 1 >= m_columns[column].offsets.size()))
        return; // an empty cell beyond the stored ones is already empty
    if (column >= m_columns.size())
        m_columns.resize(column + 1);
    Column &c = m_columns[column];
    if (c.offsets.empty())
        c.offsets.push_back(0);
    const std::size_t stored = c.offsets.size() - 1;
    if (row >= stored) {
        if (c.bytes.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("a table column holds more than 4 GB of text");
        c.offsets.insert(c.offsets.end(), row - stored, c.offsets.back());
        c.bytes.append(text);
        c.offsets.push_back(std::uint32_t(c.bytes.size()));
        return;
    }
    const std::uint32_t begin = c.offsets[row];
    const std::uint32_t end = c.offsets[row + 1];
    const std::int64_t delta = std::int64_t(text.size()) - std::int64_t(end - begin);
    if (std::int64_t(c.bytes.size()) + delta > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        throw std::length_error("a table column holds more than 4 GB of text");
    c.bytes.replace(begin, end - begin, text);
    for (std::size_t r = row + 1; r < c.offsets.size(); ++r)
        c.offsets[r] = std::uint32_t(std::int64_t(c.offsets[r]) + delta);
    // Drop trailing empty cells so that storedCells stays the last non-empty row + 1.
    while (c.offsets.size() > 1 && c.offsets[c.offsets.size() - 1] == c.offsets[c.offsets.size() - 2])
        c.offsets.pop_back();
    if (c.offsets.size() == 1)
        c.offsets.clear();
}

ColumnView TableStore::column(std::size_t column) const
{
    if (column >= m_columns.size())
        return {};
    const Column &c = m_columns[column];
    std::span<const std::uint32_t> offsets(c.offsets);
    if (offsets.size() > m_rowCount + 1)
        offsets = offsets.first(m_rowCount + 1);
    return ColumnView{std::string_view(c.bytes), offsets};
}

std::size_t TableStore::storedCells(std::size_t column) const
{
    if (column >= m_columns.size() || m_columns[column].offsets.empty())
        return 0;
    return m_columns[column].offsets.size() - 1;
}

std::size_t TableStore::textBytes() const
{
    std::size_t total = 0;
    for (const Column &c : m_columns)
        total += c.bytes.size();
    return total;
}

bool TableStore::operator==(const TableStore &other) const
{
    if (m_columnCount != other.m_columnCount || m_rowCount != other.m_rowCount)
        return false;
    for (std::size_t c = 0; c < m_columnCount; ++c) {
        const std::size_t n = std::max(storedCells(c), other.storedCells(c));
        for (std::size_t r = 0; r < n; ++r)
            if (cell(c, r) != other.cell(c, r))
                return false;
    }
    return true;
}

} // namespace velmora
