// A .txt data base: one column, line k in row k, line 0 the column's name.
// No line is tested for being a number.
#include "database/data_base.h"
#include "database/text_table_read.h"

namespace velmora {

LoadedTable readTxt(const std::filesystem::path &file, const ReadProgress &progress)
{
    detail::TextTableProgress report(progress);
    const std::string text = report.read(file);
    detail::requireText(text, file);

    LoadedTable result;
    TableStore &table = result.table;
    LineReader lines(text);
    std::string_view line;
    std::size_t k = 0;
    while (lines.next(line)) {
        table.setCell(0, k++, line);
        report.filled(lines.position());
    }
    if (k == 0)
        throw ReadError(detail::displayName(file) + ", line 1: List index out of bounds (0)");
    table.resize(1, k);
    report.finished();
    result.TableCols = table.columnCount();
    result.TableRows = table.rowCount();
    return result;
}

} // namespace velmora
