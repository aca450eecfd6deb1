#pragma once
// The project file (.ksp): one value per line, UTF-8, every line ended by
// CR LF.  Lines 0 and 1 hold the table's column and row counts, lines 2 .. 25
// up to six Schedule construction records of four lines each, lines 26 .. 28
// the last phase portrait, lines 29 .. 32 the last pseudo-phase portrait
// ("-1" wherever there is nothing), and from line 33 on the table's non-empty
// cells, column after column, each column from its top row down.
//
// Opening a project reads and checks the whole file before anything is
// replayed: the result of readProjectFile is all the main window needs to
// rebuild the table and press the Construct buttons, and a bad file throws
// ReadError without touching anything.
#include "database/data_base.h"
#include "database/number_syntax.h"
#include "database/read_error.h"
#include "database/table_store.h"
#include "numeric/smoothing.h"
#include "project/project_messages.h"

#include <QByteArray>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr std::size_t kProjectHeaderLines = 33; // cells start at this line
inline constexpr std::size_t kProjectRecordCount = 6;  // Schedule records kept
inline constexpr std::size_t kProjectRecordLines = 4;  // lines per record
inline constexpr std::size_t kProjectPhaseLine = 26;   // 26 .. 28
inline constexpr std::size_t kProjectPseudoLine = 29;  // 29 .. 32

// The last phase portrait (PhaseColumn, PhaseSmoothing, PhaseDegree).
struct PhaseSettings {
    int column = 0;
    Smoothing smoothing = Smoothing::Lsm;
    int degree = 7;
    bool operator==(const PhaseSettings &) const = default;
};

// The last pseudo-phase portrait (PseudoColumnX, PseudoColumnY,
// PseudoSmoothing, PseudoDegree).
struct PseudoSettings {
    int columnX = 0;
    int columnY = 0;
    Smoothing smoothing = Smoothing::Lsm;
    int degree = 7;
    bool operator==(const PseudoSettings &) const = default;
};

// What a project file holds, as the writer takes it from the main window,
// without copying the table: the main window builds one from its state,
// ProjectContent{table, TableCols, TableRows, History,
//                phaseSettings(PhaseBuilt, ...), pseudoSettings(PseudoBuilt, ...)}.
struct ProjectContent {
    const TableStore &table;
    std::size_t TableCols = 0; // bound the cells written
    std::size_t TableRows = 0;
    const std::vector<std::string> &History; // four lines per record; at most 24 lines are kept
    std::optional<PhaseSettings> phase;      // absent: lines 26 .. 28 hold "-1"
    std::optional<PseudoSettings> pseudo;    // absent: lines 29 .. 32 hold "-1"
};

// The same, owning the table and the history.
struct ProjectData {
    TableStore table;
    std::size_t TableCols = 0;
    std::size_t TableRows = 0;
    std::vector<std::string> History;
    std::optional<PhaseSettings> phase;
    std::optional<PseudoSettings> pseudo;

    ProjectContent content() const { return {table, TableCols, TableRows, History, phase, pseudo}; }
};

// The settings the writer saves for a portrait, from the main window's
// fields: nothing unless the portrait has been built.
std::optional<PhaseSettings> phaseSettings(bool PhaseBuilt, int PhaseColumn, Smoothing PhaseSmoothing, int PhaseDegree);
std::optional<PseudoSettings> pseudoSettings(bool PseudoBuilt, int PseudoColumnX, int PseudoColumnY,
                                             Smoothing PseudoSmoothing, int PseudoDegree);

// The file's lines without their line ends.  A line break inside a cell's
// text would split the cell over two lines and shift everything after it, so
// every CR or LF inside a value is written as a space.
std::vector<std::string> projectLines(const ProjectContent &project);
inline std::vector<std::string> projectLines(const ProjectData &data) { return projectLines(data.content()); }
// The whole file: the lines as UTF-8, each ended by CR LF.
QByteArray projectBytes(const ProjectContent &project);
inline QByteArray projectBytes(const ProjectData &data) { return projectBytes(data.content()); }

// Where and why a table would not read back as it stands from the lines of
// a .ksdb data base or a project file, which both hold each column as its
// name and then its numbers (a line that is no number starts a new column,
// empty cells are not written): a column without a name (but for empty
// ones at the end), a numeric name (but column 0's), a text value inside a
// column, a value below a gap, a NUL character; in a .ksdb data base also a
// line break (a project writes it as a space) and a control character other
// than tab, line and page ends (the file would read as binary).  Walks the
// stored cells only.
enum class TableFileKind { Ksdb, Project };
struct TableKeepProblem {
    std::size_t column = 0, row = 0; // from 0
    Message why;
};
std::optional<TableKeepProblem> tableKeepProblem(const TableStore &table, std::size_t columns, std::size_t rows,
                                                 const NumberSyntax &syntax, TableFileKind kind);

// A table that a .ksdb data base cannot hold as it stands.
class TableNotKeepable : public MessageError<> {
public:
    using MessageError::MessageError;
};
// Throws TableNotKeepable, "<fileName>, column <c>, row <r>: <why>; a .ksdb
// data base cannot hold this table (CSV can)" (both counted from 1), when
// tableKeepProblem finds a problem for a .ksdb data base.
void requireKsdbKeepable(const TableStore &table, std::size_t columns, std::size_t rows, const NumberSyntax &syntax,
                         const std::string &fileName);

// Saving failed; what() names the file and gives the system's reason.
class ProjectWriteError : public MessageError<> {
public:
    explicit ProjectWriteError(Message message) : MessageError(std::move(message)) {}
    ProjectWriteError(const std::string &file, const std::string &reason)
        : MessageError(Message(msg::CannotSaveProject, file, reason))
    {
    }
    // A failure known only by its English text, shown as it is.
    explicit ProjectWriteError(const std::string &what) : MessageError(PlainText{}, what) {}
};

// Writes the project through AtomicFile (database/atomic_file.h), streaming
// the bytes out: the old file is replaced only when the new one has been
// written completely; on any failure it stays as it was and
// ProjectWriteError is thrown with the system's reason.  A table that would
// not read back as it stands (tableKeepProblem under the current number
// syntax) is refused with ProjectWriteError before the file is touched.
void writeProjectFile(const std::filesystem::path &file, const ProjectContent &project);
inline void writeProjectFile(const std::filesystem::path &file, const ProjectData &data)
{
    writeProjectFile(file, data.content());
}

// One Schedule construction to replay (lines 2 + 4k .. 5 + 4k).
struct ReplayRecord {
    std::size_t column = 0;                             // ComboBox1 item index; always a column of the table
    std::optional<Smoothing> smoothing = Smoothing::No; // none: the file's code leaves the smoothing as it is
    int derivative = 0;                                 // 1 ticks "Derivative" (with LSM and Spline)
    int degree = 7;                                     // UpDown2 position (with LSM)
    std::string degreeText;                             // Label11 text (with LSM)
    bool operator==(const ReplayRecord &) const = default;
};

// The phase portrait to replay (lines 26 .. 28).
struct ReplayPhase {
    std::size_t column = 0;                              // ComboBox2 item index; always a column of the table
    std::optional<Smoothing> smoothing = Smoothing::Lsm; // none: the file's code leaves the smoothing as it is
    int degree = 7;                                      // UpDown3 position; read only with LSM (else 0)
    std::string degreeText;                              // Label13 text (line 28 as written)
    bool operator==(const ReplayPhase &) const = default;
};

// The pseudo-phase portrait to replay (lines 29 .. 32).
struct ReplayPseudo {
    std::size_t columnX = 0;                             // ComboBox3 item index; always a column of the table
    std::size_t columnY = 0;                             // ComboBox4 item index; always a column of the table
    std::optional<Smoothing> smoothing = Smoothing::Lsm; // none: the file's code leaves the smoothing as it is
    int degree = 7;                                      // UpDown1 position; read only with LSM (else 0)
    std::string degreeText;                              // Label15 text (line 32 as written)
    bool operator==(const ReplayPseudo &) const = default;
};

// A checked project: everything the replay needs, in replay order.
struct ProjectReplay {
    TableStore table;
    // The table's counts: those of lines 0 and 1, grown where the file holds
    // cells beyond them (nothing in the file is dropped).
    std::size_t TableCols = 0;
    std::size_t TableRows = 0;
    std::vector<ReplayRecord> records;  // Schedule constructions in recorded order
    std::vector<std::string> history;   // those records' lines as written, four each
    std::optional<ReplayPhase> phase;   // absent: ComboBox2 to item 1, no portrait
    std::optional<ReplayPseudo> pseudo; // absent: ComboBox3/ComboBox4 to item 1, no portrait
};

// Checks a whole project and returns what to replay.  `bytes` are the
// file's raw bytes (UTF-8, UTF-16 with byte-order mark or Windows-1251);
// `fileName` is used in messages.  Whether a cell line is a number (which
// decides where a column starts) follows `syntax`.  Throws ReadError with
// "<file>, line <n>: <what>" (lines counted from 0, as the layout counts
// them) for a file that is empty, binary, shorter than 33 lines, has a line
// the replay reads as an integer that is not one, a negative count, or a
// column index that the rebuilt table lacks.
ProjectReplay parseProject(std::string_view bytes, const std::string &fileName,
                           const NumberSyntax &syntax = currentNumberSyntax());
// Reads the whole file and checks it as parseProject does.
ProjectReplay readProjectFile(const std::filesystem::path &file, const NumberSyntax &syntax = currentNumberSyntax(),
                              const ReadProgress &progress = {});

// The message of a line that is not an integer, as the window shows it.
Message invalidIntegerMessage(std::string_view text);

} // namespace velmora
