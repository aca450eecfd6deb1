// The grid as tab-separated text: what "Open data base" shows, row by row.
#include "batch/batch_core.h"
#include "batch/file_names.h"

#include <QFile>

#include <algorithm>

namespace velmora::batch {

std::filesystem::path localPath(const QString &fileName) { return argumentPath(fileName); }

PrintedExtent printedExtent(const TableStore &table, std::size_t columns, std::size_t rows)
{
    std::size_t lastColumn = 0, lastRow = 0; // 1-based extent of the stored cells
    const std::size_t stored = std::min(columns, table.columnCount());
    for (std::size_t c = 0; c < stored; ++c)
        if (const std::size_t cells = table.storedCells(c)) {
            lastColumn = c + 1;
            lastRow = std::max(lastRow, cells);
        }
    // The empty rows and columns beyond them are printed as far as the
    // cells reach again (at least two): an empty tail costs no more than
    // the cells before it.
    return {std::min(columns, 2 * lastColumn + 2), std::min(rows, 2 * lastRow + 2)};
}

void writeGridText(const TableStore &table, std::ostream &out)
{
    const PrintedExtent extent = printedExtent(table, table.columnCount(), table.rowCount());
    std::string line;
    for (std::size_t r = 0; r < extent.rows; ++r) {
        line.clear();
        for (std::size_t c = 0; c < extent.columns; ++c) {
            if (c)
                line += '\t';
            const std::string_view cell = table.cell(c, r);
            const std::size_t start = line.size();
            line += cell;
            // A separator inside a cell would split it; it reads as a blank.
            for (std::size_t i = start; i < line.size(); ++i)
                if (line[i] == '\t' || line[i] == '\r' || line[i] == '\n')
                    line[i] = ' ';
        }
        line += '\n';
        out.write(line.data(), std::streamsize(line.size()));
    }
}

} // namespace velmora::batch
