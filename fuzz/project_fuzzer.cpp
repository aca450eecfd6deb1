// The project check on any bytes: parseProject either throws ReadError or
// gives a replay that the main window can run without further checks — every
// column index names a column of the rebuilt table, at most six records with
// their four history lines each, and a table of UTF-8 cells.
#include "database/number_syntax.h"
#include "fuzz/fuzz_common.h"
#include "project/project_file.h"

using namespace velmora;

void checkReplay(const ProjectReplay &replay, std::size_t size)
{
    const std::size_t cols = replay.table.columnCount();
    if (replay.TableCols != cols || replay.TableRows != replay.table.rowCount())
        fuzz::finding("parseProject: counts %zu x %zu for a table of %zu x %zu", replay.TableCols, replay.TableRows,
                      cols, replay.table.rowCount());
    if (replay.records.size() > kProjectRecordCount)
        fuzz::finding("parseProject: %zu records", replay.records.size());
    if (replay.history.size() != kProjectRecordLines * replay.records.size())
        fuzz::finding("parseProject: %zu history lines for %zu records", replay.history.size(), replay.records.size());
    for (const ReplayRecord &r : replay.records)
        if (r.column >= cols)
            fuzz::finding("parseProject: record column %zu of %zu", r.column, cols);
    if (replay.phase && replay.phase->column >= cols)
        fuzz::finding("parseProject: phase column %zu of %zu", replay.phase->column, cols);
    if (replay.pseudo && (replay.pseudo->columnX >= cols || replay.pseudo->columnY >= cols))
        fuzz::finding("parseProject: pseudo-phase columns %zu, %zu of %zu", replay.pseudo->columnX,
                      replay.pseudo->columnY, cols);
    LoadedTable loaded{replay.table, replay.TableRows, replay.TableCols};
    fuzz::checkTable(loaded, "parseProject", size);
    for (const std::string &line : replay.history)
        fuzz::checkUtf8(line, "parseProject history");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    // The decimal separator is part of what decides a table's columns:
    // both are tried.
    for (char separator : {'.', ','}) {
        fuzz::expectReadErrorOnly("parseProject",
                                  [&] { checkReplay(parseProject(bytes, "fuzz.ksp", NumberSyntax{separator}), size); });
    }
    return 0;
}
