// A .txt data base: one column, line k in row k, line 0 the column's name.
// No line is tested for being a number.
#include "database/data_base.h"
#include "database/read_messages.h"
#include "database/text_table_read.h"


#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace velmora {

namespace {

// The bytes of CR and LF in a text: what the column does not keep.
std::size_t lineEndBytes(std::string_view text)
{
    std::size_t count = 0, i = 0;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + i));
        count += unsigned(__builtin_popcount(unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr))))));
    }
#endif
    for (; i < text.size(); ++i)
        count += text[i] == '\n' || text[i] == '\r';
    return count;
}

} // namespace

LoadedTable readTxt(const std::filesystem::path &file, const ReadProgress &progress)
{
    detail::TextTableProgress report(progress);
    const std::string text = report.read(file);
    detail::requireText(text, file);

    LoadedTable result;
    TableStore &table = result.table;
    // One column takes the whole text but its line ends: room for it at once.
    TableStore::ColumnWriter writer(table, 0);
    writer.reserve(text.size() - lineEndBytes(text), 0);
    LineReader lines(text);
    std::string_view line;
    std::size_t k = 0;
    while (lines.next(line)) {
        if (k >= detail::kMaxTableRows)
            throw detail::tooManyAt(file, k, false);
        detail::requireCellLength(line, file, k);
        writer.appendWithin(line, text);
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
