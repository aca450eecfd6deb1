// The project reader on any bytes given as a .ksp file: ReadError or a
// replay, never anything else.
#include "database/number_syntax.h"
#include "fuzz/fuzz_common.h"
#include "project/project_file.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::filesystem::path &file = fuzz::scratchFile(".ksp", data, size);
    fuzz::expectReadErrorOnly("readProjectFile", [&] {
        const ProjectReplay replay = readProjectFile(file, NumberSyntax{'.'}, fuzz::checkedProgress());
        const LoadedTable loaded{replay.table, replay.TableRows, replay.TableCols};
        fuzz::checkTable(loaded, "readProjectFile", size);
    });
    return 0;
}
