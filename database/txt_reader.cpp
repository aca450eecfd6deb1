// A .txt data base: one column, line k in row k, line 0 the column's name.
// No line is tested for being a number.
#include "database/data_base.h"
#include "database/read_messages.h"
#include "database/text_table_read.h"

namespace velmora {

LoadedTable readTxt(const std::filesystem::path &file, const ReadProgress &progress)
{
    detail::TextTableProgress report(progress);
    std::string decoded = report.read(file);
    detail::requireText(decoded, file);

    LoadedTable result;
    TableStore &table = result.table;
    // One column takes the whole text but its line ends: the lines are moved
    // down within the text itself, which becomes the column, so the table
    // never needs a second copy of the file's text.
    TableStore::ColumnWriter writer(table, 0);
    const std::string_view text = writer.adopt(std::move(decoded));
    LineReader lines(text);
    std::string_view line;
    std::size_t k = 0;
    while (lines.next(line)) {
        if (k >= detail::kMaxTableRows)
            throw detail::tooManyAt(file, k, false);
        detail::requireCellLength(line, file, k);
        writer.appendMoved(std::size_t(line.data() - text.data()), line.size());
        ++k;
        report.filled(lines.position());
    }
    writer.finish();
    if (k == 0)
        throw ReadError(Message(msg::AtLine, detail::displayName(file), 1, Message(msg::ListIndexOutOfBounds, 0)));
    table.resize(1, k);
    report.finished();
    result.TableCols = table.columnCount();
    result.TableRows = table.rowCount();
    return result;
}

} // namespace velmora
