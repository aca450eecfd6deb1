// The grid as tab-separated text: what "Open data base" shows, row by row.
#include "batch/batch_core.h"
#include "batch/file_names.h"

#include <QFile>

#include <algorithm>
#include <deque>
#include <future>
#include <string>
#include <thread>
#include <vector>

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

namespace {

// The lines of rows [first, last) of the printed columns, appended to text.
void gridLines(const std::vector<ColumnView> &columns, std::size_t first, std::size_t last, std::string &text)
{
    for (std::size_t r = first; r < last; ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c)
                text += '\t';
            const std::string_view cell = columns[c].cell(r);
            const std::size_t start = text.size();
            text += cell;
            // A separator inside a cell would split it; it reads as a blank.
            for (std::size_t i = start; i < text.size(); ++i) {
                const char ch = text[i];
                if (static_cast<unsigned char>(ch) <= '\r' && (ch == '\t' || ch == '\r' || ch == '\n'))
                    text[i] = ' ';
            }
        }
        text += '\n';
    }
}

} // namespace

void writeGridText(const TableStore &table, std::ostream &out)
{
    const PrintedExtent extent = printedExtent(table, table.columnCount(), table.rowCount());
    std::vector<ColumnView> columns;
    columns.reserve(extent.columns);
    for (std::size_t c = 0; c < extent.columns; ++c)
        columns.push_back(table.column(c));
    // A long grid is written a piece of rows at a time, the pieces after the
    // one being written made into text on other threads meanwhile.
    constexpr std::size_t kPieceRows = 8192;
    const std::size_t pieces = (extent.rows + kPieceRows - 1) / kPieceRows;
    const std::size_t helpers = std::min<std::size_t>(std::max(2u, std::thread::hardware_concurrency()), 8) - 1;
    auto piece = [&columns, &extent](std::size_t k) {
        std::string text;
        gridLines(columns, k * kPieceRows, std::min(extent.rows, (k + 1) * kPieceRows), text);
        return text;
    };
    std::deque<std::future<std::string>> ahead;
    std::size_t next = 1; // the next piece to hand to a helper; piece 0 is made here
    auto handOut = [&] {
        while (pieces > 1 && next < pieces && ahead.size() < helpers)
            ahead.push_back(std::async(std::launch::async, piece, next++));
    };
    handOut();
    for (std::size_t k = 0; k < pieces; ++k) {
        const std::string text = k == 0 ? piece(0) : ahead.front().get();
        if (k > 0)
            ahead.pop_front();
        handOut();
        out.write(text.data(), std::streamsize(text.size()));
    }
}

} // namespace velmora::batch
