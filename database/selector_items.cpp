/*
 * Builds the column name lists for the selectors from row 0 of the table; in fiveColumns a blank
 * entry comes first, so column c sits at c + 1.
 */
#include "database/data_base.h"

namespace velmora {

SelectorItems selectorItems(const TableStore &table)
{
    SelectorItems items;
    const std::size_t columns = table.columnCount();
    items.columns.reserve(columns);
    items.fiveColumns.reserve(columns + 1);
    items.fiveColumns.emplace_back(); // "no column" on the five-chart page
    for (std::size_t c = 0; c < columns; ++c) {
        const std::string_view name = table.cell(c, 0);
        items.columns.emplace_back(name);
        items.fiveColumns.emplace_back(name);
    }
    return items;
}

} // namespace velmora
