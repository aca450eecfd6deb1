// A table written out as a .ksdb data base or as CSV, whole or not at all.
#include "batch/batch_core.h"
#include "batch/file_names.h"

#include "database/atomic_file.h"
#include "database/number_syntax.h"
#include "project/project_file.h"

#include <QFileInfo>

namespace velmora::batch {

namespace {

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
    requireKsdbKeepable(table, cols, rows, syntax, fileName);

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
    if (!writeNamedFileAtomically(fileName, bytes, &reason))
        throw BatchError("Cannot write file \"" + QFileInfo(fileName).fileName().toStdString() + "\". " +
                         reason.toStdString());
}

} // namespace velmora::batch
