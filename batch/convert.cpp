// A table written out as a .ksdb data base or as CSV, whole or not at all.
#include "batch/batch_core.h"

#include "database/atomic_file.h"
#include "database/number_syntax.h"

#include <QFileInfo>

namespace velmora::batch {

namespace {

// A cell quoted in a message, cut short at a character boundary.
std::string quoted(std::string_view text)
{
    constexpr std::size_t kMax = 60;
    if (text.size() <= kMax)
        return "'" + std::string(text) + "'";
    std::size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return "'" + std::string(text.substr(0, cut)) + "...'";
}

[[noreturn]] void cannotKeep(const std::string &fileName, std::size_t column, std::size_t row,
                             const std::string &what)
{
    throw BatchError(fileName + ", column " + std::to_string(column + 1) + ", row " + std::to_string(row + 1) + ": " + what +
                     "; a .ksdb data base cannot hold this table (CSV can)");
}

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

void appendLine(QByteArray &bytes, std::string_view text)
{
    bytes.append(text.data(), qsizetype(text.size()));
    bytes.append("\r\n", 2);
}

} // namespace

QByteArray ksdbBytes(const LoadedTable &loaded, const std::string &fileName)
{
    const TableStore &table = loaded.table;
    const NumberSyntax &syntax = currentNumberSyntax();
    const std::size_t cols = loaded.TableCols, rows = loaded.TableRows;

    // A .ksdb column is its name and the numbers below it; the reader starts
    // a new column at every line that is not a number.  Check that every
    // column reads back exactly as it stands before writing anything.
    std::size_t lastFilled = 0; // columns after it may be empty: they stay empty on reading
    for (std::size_t c = 0; c < cols; ++c)
        if (!table.cell(c, 0).empty() || table.storedCells(c) > 0)
            lastFilled = c + 1;
    // Cells below a column's stored ones are empty and need no look: the
    // walk costs the stored cells, however large the grid is declared.
    for (std::size_t c = 0; c < cols; ++c) {
        std::size_t end = rows; // first empty cell under the name
        const std::size_t stored = std::min(rows, std::max<std::size_t>(table.storedCells(c), 1));
        for (std::size_t r = 0; r < stored; ++r) {
            const std::string_view cell = table.cell(c, r);
            if (r >= end) {
                if (!cell.empty())
                    cannotKeep(fileName, c, r, "the value " + quoted(cell) + " below an empty cell would move up");
                continue;
            }
            if (cell.empty()) {
                if (r == 0) {
                    if (c < lastFilled)
                        cannotKeep(fileName, c, r, "the column has no name, so it would merge into its neighbour");
                    end = 0;
                    continue;
                }
                end = r;
                continue;
            }
            if (hasLineBreak(cell))
                cannotKeep(fileName, c, r, "the cell " + quoted(cell) + " holds a line break");
            if (r == 0 && c > 0 && syntax.isNumber(cell))
                cannotKeep(fileName, c, r, "the name " + quoted(cell) + " is a number, so the column would merge into its neighbour");
            if (r > 0 && !syntax.isNumber(cell))
                cannotKeep(fileName, c, r, "the cell " + quoted(cell) + " is not a number, so it would start a new column");
        }
    }

    std::size_t cells = 0;
    for (std::size_t c = 0; c < cols; ++c)
        cells += table.storedCells(c);
    QByteArray bytes;
    bytes.reserve(qsizetype(table.textBytes() + 2 * cells + 64));
    appendLine(bytes, std::to_string(cols));
    appendLine(bytes, std::to_string(rows));
    for (std::size_t c = 0; c < cols; ++c)
        for (std::size_t r = 0, stored = std::min(rows, table.storedCells(c)); r < stored; ++r)
            if (const std::string_view cell = table.cell(c, r); !cell.empty())
                appendLine(bytes, cell);
    return bytes;
}

QByteArray csvBytes(const LoadedTable &loaded)
{
    const TableStore &table = loaded.table;
    const PrintedExtent extent = printedExtent(table, loaded.TableCols, loaded.TableRows);
    QByteArray bytes;
    bytes.reserve(qsizetype(table.textBytes() + extent.rows * (extent.columns + 1) + 16));
    for (std::size_t r = 0; r < extent.rows; ++r) {
        for (std::size_t c = 0; c < extent.columns; ++c) {
            if (c)
                bytes.append(',');
            const std::string_view cell = table.cell(c, r);
            if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
                bytes.append(cell.data(), qsizetype(cell.size()));
                continue;
            }
            bytes.append('"');
            for (char ch : cell) {
                if (ch == '"')
                    bytes.append('"');
                bytes.append(ch);
            }
            bytes.append('"');
        }
        bytes.append("\r\n", 2);
    }
    return bytes;
}

void writeWholeFile(const QString &fileName, const QByteArray &bytes)
{
    QString reason;
    if (!writeFileAtomically(fileName, bytes, &reason))
        throw BatchError("Cannot write file \"" + QFileInfo(fileName).fileName().toStdString() + "\". " +
                         reason.toStdString());
}

} // namespace velmora::batch
