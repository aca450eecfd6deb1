#pragma once
// velmora-batch: VELMORA's tables, curves and pictures without the window.
//
// Each subcommand does what the window does on the same file, through the
// same readers and algorithms, and prints or writes the result:
//   table   — the grid that "Open data base" fills, as tab-separated text;
//   series  — the points one Schedule construction draws;
//   convert — a table written as a .ksdb data base or as CSV;
//   render  — a project opened and replayed, one page's chart saved.
// Errors go to standard error with the window's own messages; exit code 1
// for bad input, 2 for bad usage.  Nothing is written to an output file on
// failure.
#include "database/data_base.h"
#include "database/table_store.h"
#include "numeric/smoothing.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::batch {

enum ExitCode { ExitOk = 0, ExitBadInput = 1, ExitBadUsage = 2 };

// Bad input: a file that cannot be read or written, a column without
// numbers ...  what() is the message the user sees.
class BatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The path of a file named on the command line, in the file system's own
// encoding (as the window opens files).
std::filesystem::path localPath(const QString &fileName);

// --- table ------------------------------------------------------------------
// How much of a grid is written out: the whole grid, but for an empty tail
// larger than the cells before it.  Below the last row holding a cell at
// most as many empty rows as there are rows down to it (and at least two,
// as a workbook's grid keeps two empty rows below its data), and likewise
// for the columns to the right of the last column holding a cell.  A grid
// declared far larger than its cells (a .ksdb header's counts, a formatted
// empty cell far off) so costs in proportion to what its cells reach.
struct PrintedExtent {
    std::size_t columns = 0, rows = 0;
};
PrintedExtent printedExtent(const TableStore &table, std::size_t columns, std::size_t rows);

// Every printed grid row (printedExtent), one line each ("\n"), its cells
// separated by tabs; a tab, CR or LF inside a cell is written as a space, as
// the project writer does.
void writeGridText(const TableStore &table, std::ostream &out);

// --- series -----------------------------------------------------------------
struct SeriesRequest {
    std::size_t column = 0; // grid column, the Schedule selector's item index
    Smoothing smoothing = Smoothing::Lsm;
    int degree = 7;          // with Lsm, 1 .. 10
    bool derivative = false; // with Lsm and Spline
};

struct SeriesPoint {
    double x = 0;          // position on the time axis, 0 .. 1
    double normalised = 0; // what the chart shows: Normir(array, i, its normaliser)
    double value = 0;      // the same point unnormalised
};

// The points a Schedule construction draws for the request, in drawing
// order, by constructionPoints (numeric/construction_points.h): x = i / (n - 1)
// for No and LSM, x = k / SplineCount for Spline; a single value (No, LSM) is
// drawn at x = 0.  Throws the construction's own errors: InvalidNumberError
// for a cell that is not a number, BatchError "There is no number in column!",
// FitError for too few values for the degree or a spline through one value.
std::vector<SeriesPoint> schedulePoints(const TableStore &table, const SeriesRequest &request);

// The shortest text that reads back as exactly `value` (std::to_chars).
std::string shortestText(double value);
// "x,normalised,value" and one line per point ("\n").
void writeSeriesCsv(const std::vector<SeriesPoint> &points, std::ostream &out);

// The grid column that --column names: a column's name (row 0) first, then
// the one name equal to it but for upper and lower case, else a whole number
// taken as the column's index from 0.  Throws BatchError; a name that no
// column has lists the columns ("0 t, 1 ALT, ...").
std::size_t findColumn(const TableStore &table, const QString &nameOrIndex, const std::string &fileName);

// --- convert ----------------------------------------------------------------
// The table (TableCols columns, TableRows rows) as a .ksdb data base: line 0
// the column count, line 1 the row count, then the non-empty cells column
// after column, UTF-8, every line ended by CR LF.  The layout keeps a table
// only when every column reads back as it stands (tableKeepProblem in
// project/project_file.h: a non-empty name, a name that is not a number past
// column 0, numbers without a gap below it, no line break, NUL or binary
// control character in a cell); for any other table TableNotKeepable names
// the first cell that would not come back ("<fileName>, column <c>, row <r>:
// ...", both counted from 1).
QByteArray ksdbBytes(const LoadedTable &table, const std::string &fileName);
// The same cells as CSV (RFC 4180): one record per printed table row
// (printedExtent of TableCols x TableRows), fields
// quoted where they hold a comma, a quote, CR or LF, records ended by CR LF.
QByteArray csvBytes(const LoadedTable &table);
// Writes the whole of `bytes` through AtomicFile (database/atomic_file.h):
// the file appears only when it has been written completely, and an old
// file stays byte for byte on failure.  Throws BatchError "Cannot write file
// "<name>". <the system's reason>".
void writeWholeFile(const QString &fileName, const QByteArray &bytes);

// --- the command line ----------------------------------------------------------
// Runs one command line (the arguments after the program's name); writes
// results to `out` and messages to `err`.  render needs a QApplication.
int run(const QStringList &arguments, std::ostream &out, std::ostream &err);

// Whether the arguments ask for a render that can go ahead: its command
// line good and its file not plainly something other than a project (the
// project itself is read by render).  A render with bad usage, or help, is
// not: run() reports it.
bool wantsRender(const QStringList &arguments);
// How render gets its GUI application when there is none yet: the program
// starts one on the offscreen platform only once the command line and the
// project have been found good, so nothing else ever needs a display.
void setGuiStarter(std::function<void()> starter);
void startGui();

} // namespace velmora::batch
