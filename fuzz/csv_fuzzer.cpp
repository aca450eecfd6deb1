// The CSV reader on any bytes: it returns a table whose cells are UTF-8 or
// throws ReadError, whatever the file holds.  A table it returns must come
// back cell for cell when written again with every field quoted.  The
// reader's threads start after the second record of any input here, so the
// parts they read (and their fall back to one thread) are fuzzed too.
#include "database/csv_format.h"
#include "database/number_syntax.h"
#include "fuzz/fuzz_common.h"

#include <string>

using namespace velmora;

namespace {

std::string quotedCsv(const LoadedTable &loaded)
{
    std::string text;
    for (std::size_t r = 0; r < loaded.TableRows; ++r) {
        for (std::size_t c = 0; c < loaded.TableCols; ++c) {
            if (c)
                text += ',';
            text += '"';
            for (const char ch : loaded.table.cell(c, r)) {
                if (ch == '"')
                    text += '"';
                text += ch;
            }
            text += '"';
        }
        text += "\r\n";
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setCurrentNumberSyntax(NumberSyntax{'.'});
    CsvThreadedReading threads;
    threads.minimumBytes = 0;
    threads.minimumPartBytes = 1;
    threads.threads = 3;
    threads.firstRecords = 2;
    setCsvThreadedReading(threads);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::filesystem::path &file = fuzz::scratchFile(".csv", data, size);
    fuzz::expectReadErrorOnly("readCsv", [&] {
        const LoadedTable loaded = readCsv(file, fuzz::checkedProgress());
        fuzz::checkTable(loaded, "readCsv", size);
        const std::string again = quotedCsv(loaded);
        const std::filesystem::path &copy =
            fuzz::scratchFile(".csv", reinterpret_cast<const std::uint8_t *>(again.data()), again.size());
        const LoadedTable reread = readCsv(copy);
        if (reread.TableRows != loaded.TableRows || reread.TableCols != loaded.TableCols ||
            !(reread.table == loaded.table))
            fuzz::finding(
                "readCsv: the table written again with quoted fields reads back otherwise "
                "(%zu x %zu, then %zu x %zu)",
                loaded.TableCols, loaded.TableRows, reread.TableCols, reread.TableRows);
    });
    return 0;
}
