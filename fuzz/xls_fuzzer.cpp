// The Excel reader on any bytes given as an .xls file (the reader goes by
// the content: a ZIP archive, an OLE2 compound file or anything else).
#include "database/number_syntax.h"
#include "fuzz/fuzz_common.h"

using namespace velmora;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setCurrentNumberSyntax(NumberSyntax{'.'});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::filesystem::path &file = fuzz::scratchFile(".xls", data, size);
    fuzz::expectReadErrorOnly("readExcel", [&] {
        const LoadedTable loaded = readExcel(file, fuzz::checkedProgress());
        fuzz::checkTable(loaded, "readExcel", size);
    });
    return 0;
}
