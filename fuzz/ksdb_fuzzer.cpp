// The .ksdb reader on any bytes: it returns a table whose cells are UTF-8 or
// throws ReadError, whatever the file holds.  Small inputs are read on
// several threads too, so that the parts' stitching meets every input.
#include "database/number_syntax.h"
#include "database/text_table_read.h"
#include "fuzz/fuzz_common.h"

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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::filesystem::path &file = fuzz::scratchFile(".ksdb", data, size);
    fuzz::expectReadErrorOnly("readKsdb", [&] {
        const LoadedTable loaded = readKsdb(file, fuzz::checkedProgress());
        fuzz::checkTable(loaded, "readKsdb", size);
    });
    return 0;
}
