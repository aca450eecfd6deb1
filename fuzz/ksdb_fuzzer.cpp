// The .ksdb reader on any bytes: it returns a table whose cells are UTF-8 or
// throws ReadError, whatever the file holds.  Small inputs are read on
// several threads too, so that the parts' stitching meets every input.  Each
// input is read twice, mapped and in chunks: both must give the same table
// or the same error.
#include "database/mapped_file.h"
#include "database/number_syntax.h"
#include "database/text_table_read.h"
#include "fuzz/fuzz_common.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

using namespace velmora;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setCurrentNumberSyntax(NumberSyntax{'.'});
    KsdbThreadedReading reading;
    reading.minimumBytes = 0;
    reading.minimumPartBytes = 64;
    reading.threads = 3;
    setKsdbThreadedReading(reading);
    return 0;
}

namespace {

// The table's shape and every stored cell, or the error's text.
std::string outcome(const std::filesystem::path &file, std::size_t size, std::size_t smallestMapped)
{
    detail::setSmallestMappedFile(smallestMapped);
    try {
        const LoadedTable loaded = readKsdb(file, fuzz::checkedProgress());
        fuzz::checkTable(loaded, "readKsdb", size);
        const TableStore &t = loaded.table;
        std::string cells = std::to_string(loaded.TableCols) + "x" + std::to_string(loaded.TableRows);
        for (std::size_t c = 0; c < t.columnCount(); ++c) {
            cells += "\n#" + std::to_string(t.storedCells(c));
            for (std::size_t r = 0; r < t.storedCells(c); ++r) {
                cells += '\x1F';
                cells += t.cell(c, r);
            }
        }
        return cells;
    } catch (const ReadError &e) {
        return std::string("error: ") + e.what();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::filesystem::path &file = fuzz::scratchFile(".ksdb", data, size);
    fuzz::expectReadErrorOnly("readKsdb", [&] {
        const std::string mapped = outcome(file, size, 1);
        const std::string chunked = outcome(file, size, std::numeric_limits<std::size_t>::max());
        if (mapped != chunked) {
            std::fprintf(stderr, "readKsdb: mapped and read in chunks differ\nmapped: %.300s\nin chunks: %.300s\n",
                         mapped.c_str(), chunked.c_str());
            std::abort();
        }
    });
    return 0;
}
