// The project reader: the whole file is checked before anything is
// replayed; the table is rebuilt with the project's own cell rule.
#include "common/test_registry.h"
#include "project/project_file.h"
#include "project_test_util.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// One cell per line, column after column: 't', 'X1' and 'X2' are not numbers and so open the three
// columns, each with three values below. That makes the 3 by 4 grid the golden header declares.
// Tests compare the result with goldenTable(), so the two must be changed together.
const std::vector<std::string> kGoldenCells{"t",  "0",     "0.5", "1",     "X1", "12.5",
                                            "13", "13.75", "X2",  "-0.25", "0",  "0.25"};

// The golden header (two records) with some header lines replaced.
QByteArray goldenWith(std::vector<std::pair<std::size_t, std::string>> changes,
                      const std::vector<std::string> &cells = kGoldenCells)
{
    std::vector<std::string> lines = header(3, 4, {"1", "2", "1", "7", "2", "1", "0", "7"}) + cells;
    // The number of a change is the index into the lines, which is also the line number the
    // reader's messages give. It is not checked, so it must lie within the header and cells given.
    for (const auto &[line, text] : changes)
        lines[line] = text;
    return crlf(lines);
}

// Returns the message of a ReadError. An exception of another type is not caught and ends the test
// as an unexpected one.
QString readError(const QByteArray &bytes, const NumberSyntax &syntax = pointSyntax())
{
    try {
        // The view is built with the size of the array, so a NUL inside the bytes reaches the
        // reader instead of ending the input.
        parseProject(std::string_view(bytes.constData(), std::size_t(bytes.size())), "run.ksp", syntax);
    } catch (const ReadError &error) {
        return QString::fromUtf8(error.what());
    }
    // A text no reader message equals, so a bad file that was accepted shows up plainly in the
    // failed comparison.
    return QStringLiteral("<no error>");
}

// A file that should be read; an error fails the test (and an empty
// replay is returned).
ProjectReplay parse(const QByteArray &bytes, const NumberSyntax &syntax = pointSyntax())
{
    try {
        return parseProject(std::string_view(bytes.constData(), std::size_t(bytes.size())), "run.ksp", syntax);
    } catch (const std::exception &error) {
        // qFail records the failure but does not leave the calling test, which goes on with the
        // empty replay. The QFAIL macro cannot be used here, as it holds a return without a value.
        QTest::qFail(error.what(), __FILE__, __LINE__);
    }
    return {};
}

// The columns of a table share one row count, so a short column is padded with empty cells. Those
// at the end are dropped and empty ones in between stay: beside a column of four rows, {'x', '2',
// '', ''} becomes {'x', '2'}.
QStringList columnOf(const TableStore &table, std::size_t c)
{
    QStringList cells;
    // The text is taken with its size, so nothing depends on a terminating NUL behind the cell.
    for (std::size_t r = 0; r < table.rowCount(); ++r)
        cells << QString::fromUtf8(table.cell(c, r).data(), qsizetype(table.cell(c, r).size()));
    while (!cells.isEmpty() && cells.back().isEmpty())
        cells.pop_back();
    return cells;
}

} // namespace

// Most tests build a project in memory, with goldenWith() or from header() and a list of cells,
// and hand it to parseProject through readError() when it must be refused or parse() when it must
// be read. The golden file and the file-name messages go through readProjectFile instead.
class ProjectReaderTest : public QObject {
    Q_OBJECT
private slots:
    void goldenFileReadsBack()
    {
        ProjectReplay replay;
        VELMORA_VERIFY_NO_THROW(replay = readProjectFile(VELMORA_TEST_DATA "/project_golden.ksp", pointSyntax()));
        QVERIFY(replay.table == goldenTable());
        QCOMPARE(replay.TableCols, std::size_t(3));
        QCOMPARE(replay.TableRows, std::size_t(4));
        // In a record the smoothing code 1 stands for No, 2 for Lsm and 3 for Spline, so '1', '2',
        // '1', '7' is column 1, Lsm, derivative 1, degree 7. The degree is kept both as a number
        // and as its text.
        const std::vector<ReplayRecord> records{{1, Smoothing::Lsm, 1, 7, "7"}, {2, Smoothing::No, 0, 7, "7"}};
        QVERIFY(replay.records == records);
        // The history holds the record lines as they stand in the file, four strings per record,
        // without the unused lines behind them.
        const std::vector<std::string> history{"1", "2", "1", "7", "2", "1", "0", "7"};
        QVERIFY(replay.history == history);
        QVERIFY(!replay.phase);
        QVERIFY(!replay.pseudo);
    }

    // Most rows spoil one value of the golden file, so that the message can come from one check
    // alone. The line numbers in the messages count from 0, as the indexes of goldenWith do.
    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QString bad = QStringLiteral("run.ksp, line %1: ''%2'' is not a valid integer value");
        const QString missing = QStringLiteral("run.ksp, line %1: column %2 does not exist (the table has %3)");

        QTest::newRow("empty") << QByteArray() << "run.ksp: the file is empty, it holds no project";
        QTest::newRow("byte-order mark only")
            << QByteArray("\xEF\xBB\xBF") << "run.ksp: the file is empty, it holds no project";
        QByteArray binary = goldenWith({});
        binary.replace("\r\n2\r\n", QByteArray("\r\n2\0\x01\r\n", 6));
        QTest::newRow("binary") << binary
                                << "run.ksp, line 3: the file holds binary data (a NUL byte), it is not a project file";
        QTest::newRow("20 lines") << crlf(std::vector<std::string>(20, "1"))
                                  << "run.ksp, line 20: the line is missing; a project file has at least 33 lines, "
                                     "this one has 20";
        QTest::newRow("32 lines") << crlf(header(3, 4)).chopped(4)
                                  << "run.ksp, line 32: the line is missing; a project file has at least 33 lines, "
                                     "this one has 32";
        QTest::newRow("column count x") << goldenWith({{0, "x"}}) << bad.arg(0).arg("x");
        QTest::newRow("row count 4.5") << goldenWith({{1, "4.5"}}) << bad.arg(1).arg("4.5");
        QTest::newRow("row count empty") << goldenWith({{1, ""}}) << bad.arg(1).arg("");
        // A number too large to hold is reported like text that is no number. A negative count, in
        // the rows below, is a valid integer and gets a message of its own.
        QTest::newRow("column count too large")
            << goldenWith({{0, "99999999999999999999"}}) << bad.arg(0).arg("99999999999999999999");
        QTest::newRow("negative column count")
            << goldenWith({{0, "-3"}}) << "run.ksp, line 0: the column count -3 is negative";
        QTest::newRow("negative row count")
            << goldenWith({{1, "-1"}}) << "run.ksp, line 1: the row count -1 is negative";
        QTest::newRow("record column x") << goldenWith({{2, "x"}}) << bad.arg(2).arg("x");
        QTest::newRow("record smoothing 2a") << goldenWith({{3, "2a"}}) << bad.arg(3).arg("2a");
        // 3000000000 is beyond the 2147483647 of a 32-bit int. It is an error, whereas a code that
        // fits but is unknown is accepted, see settingsAsWritten.
        QTest::newRow("record smoothing beyond int") << goldenWith({{3, "3000000000"}}) << bad.arg(3).arg("3000000000");
        QTest::newRow("record derivative yes") << goldenWith({{4, "yes"}}) << bad.arg(4).arg("yes");
        QTest::newRow("record degree x") << goldenWith({{5, "x"}}) << bad.arg(5).arg("x");
        QTest::newRow("record degree of a No record") << goldenWith({{9, "seven"}}) << bad.arg(9).arg("seven");
        QTest::newRow("second record column +-5") << goldenWith({{6, "+-5"}}) << bad.arg(6).arg("+-5");
        QTest::newRow("hexadecimal") << goldenWith({{6, "0x1"}}) << bad.arg(6).arg("0x1");
        QTest::newRow("two numbers") << goldenWith({{6, "1 2"}}) << bad.arg(6).arg("1 2");
        QTest::newRow("third record column") << goldenWith({{10, "1.0"}}) << bad.arg(10).arg("1.0");
        QTest::newRow("record column 9") << goldenWith({{2, "9"}}) << missing.arg(2).arg(9).arg("3 columns");
        // The first column number out of range: with 3 columns, 0 to 2 exist.
        QTest::newRow("record column 3") << goldenWith({{6, "3"}}) << missing.arg(6).arg(3).arg("3 columns");
        // The cells are cut to one column as well, because further headers would make the table
        // grow. The message has the singular, '1 column'.
        QTest::newRow("one-column table")
            << goldenWith({{0, "1"}}, {"t", "1"}) << missing.arg(2).arg(1).arg("1 column");
        QTest::newRow("no cells") << goldenWith({{0, "0"}, {1, "0"}}, {}) << missing.arg(2).arg(1).arg("0 columns");
        QTest::newRow("phase column x") << goldenWith({{26, "x"}}) << bad.arg(26).arg("x");
        QTest::newRow("phase column 3") << goldenWith({{26, "3"}, {27, "1"}, {28, "7"}})
                                        << missing.arg(26).arg(3).arg("3 columns");
        QTest::newRow("phase smoothing LSM")
            << goldenWith({{26, "0"}, {27, "LSM"}, {28, "7"}}) << bad.arg(27).arg("LSM");
        QTest::newRow("phase LSM degree")
            << goldenWith({{26, "0"}, {27, "1"}, {28, "seven"}}) << bad.arg(28).arg("seven");
        QTest::newRow("pseudo X x") << goldenWith({{29, "x"}}) << bad.arg(29).arg("x");
        // X has to be set to a real column first. The golden file has no pseudo-phase portrait,
        // and a negative X would end the reading before Y.
        QTest::newRow("pseudo Y x") << goldenWith({{29, "0"}, {30, "x"}}) << bad.arg(30).arg("x");
        QTest::newRow("pseudo X 5") << goldenWith({{29, "5"}, {30, "0"}, {31, "2"}, {32, "7"}})
                                    << missing.arg(29).arg(5).arg("3 columns");
        QTest::newRow("pseudo Y 7") << goldenWith({{29, "0"}, {30, "7"}, {31, "2"}, {32, "7"}})
                                    << missing.arg(30).arg(7).arg("3 columns");
        QTest::newRow("pseudo smoothing q")
            << goldenWith({{29, "0"}, {30, "1"}, {31, "q"}, {32, "7"}}) << bad.arg(31).arg("q");
        QTest::newRow("pseudo LSM degree empty")
            << goldenWith({{29, "0"}, {30, "1"}, {31, "1"}, {32, ""}}) << bad.arg(32).arg("");
        // The quoted line is cut to 60 characters and '...', so the 'x' that makes it invalid no
        // longer shows in the message.
        const std::string longLine(200, '9');
        QTest::newRow("long line is cut")
            << goldenWith({{2, longLine + "x"}}) << bad.arg(2).arg(QString(60, '9') + "...");
    }
    void badFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QCOMPARE(readError(bytes), message);
    }

    // Lines the replay does not read as integers may hold anything.
    void linesTheReplaySkips_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("phase");
        QTest::addColumn<bool>("pseudo");
        QTest::newRow("first record -1 ends the records")
            << goldenWith({{2, "-1"}, {6, "x"}, {7, "y"}}) << 0 << false << false;
        QTest::newRow("any negative column ends them") << goldenWith({{6, "-7"}, {7, "x"}}) << 1 << false << false;
        QTest::newRow("records after the end are not looked at")
            << goldenWith({{10, "-1"}, {14, "x"}, {18, "99"}}) << 2 << false << false;
        QTest::newRow("no phase: its smoothing and degree unread")
            << goldenWith({{26, "-1"}, {27, "x"}, {28, "y"}}) << 2 << false << false;
        QTest::newRow("spline phase: its degree unread")
            << goldenWith({{26, "2"}, {27, "2"}, {28, "-"}}) << 2 << true << false;
        QTest::newRow("pseudo X -1: Y and the rest unread")
            << goldenWith({{29, "-1"}, {30, "x"}, {31, "y"}, {32, "z"}}) << 2 << false << false;
        // Column 40 is far outside the three columns, yet there is no error: the range of X is
        // checked only once Y has turned out not to be negative. That X is an integer is checked
        // before that, as the row 'pseudo X x' of badFiles shows.
        QTest::newRow("pseudo Y -1: X not a column, rest unread")
            << goldenWith({{29, "40"}, {30, "-1"}, {31, "y"}, {32, "z"}}) << 2 << false << false;
        QTest::newRow("spline pseudo: its degree unread")
            << goldenWith({{29, "0"}, {30, "1"}, {31, "2"}, {32, "?"}}) << 2 << false << true;
        QTest::newRow("no records, both portraits")
            << goldenWith({{2, "-1"}, {26, "1"}, {27, "1"}, {28, "5"}, {29, "2"}, {30, "0"}, {31, "1"}, {32, "3"}}) << 0
            << true << true;
    }
    void linesTheReplaySkips()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, records);
        QFETCH(bool, phase);
        QFETCH(bool, pseudo);
        const ProjectReplay replay = parse(bytes);
        QCOMPARE(int(replay.records.size()), records);
        // Four history lines for each record that was read; the lines after the end of the records
        // must not slip in.
        QCOMPARE(replay.history.size(), replay.records.size() * 4);
        QCOMPARE(replay.phase.has_value(), phase);
        QCOMPARE(replay.pseudo.has_value(), pseudo);
        // Whatever the settings lines hold, the cells must come out the same.
        QVERIFY(replay.table == goldenTable());
    }

    // Covers the accepted spellings of an integer, blanks around it and a leading '+', and what
    // becomes of values the reader does not interpret. The numbers are parsed while the texts are
    // kept beside them.
    void settingsAsWritten()
    {
        const ProjectReplay replay = parse(goldenWith({{2, " 2 "},
                                                       {3, "+5"},
                                                       {4, "3"},
                                                       {5, "12"},
                                                       {6, "0"},
                                                       {7, "3"},
                                                       {8, "1"},
                                                       {9, "0"},
                                                       {26, "1"},
                                                       {27, "2"},
                                                       {28, "junk"},
                                                       {29, "2"},
                                                       {30, "1"},
                                                       {31, "1"},
                                                       {32, "10"}}));
        // an unknown smoothing code is handed on: the replay leaves the smoothing as it is
        const std::vector<ReplayRecord> records{{2, std::nullopt, 3, 12, "12"}, {0, Smoothing::Spline, 1, 0, "0"}};
        // '+5' is a valid integer but no known smoothing code, hence nullopt. The derivative 3 is
        // passed on as 3 and not reduced to yes or no.
        QVERIFY(replay.records == records);
        // The history keeps the original spelling, ' 2 ' with its blanks and '+5' with its sign,
        // not the parsed numbers.
        const std::vector<std::string> history{" 2 ", "+5", "3", "12", "0", "3", "1", "0"};
        QVERIFY(replay.history == history);
        // The degree of a spline is not parsed: the number stays 0 and the text 'junk' is kept for
        // the replay.
        QVERIFY(replay.phase == (ReplayPhase{1, Smoothing::Spline, 0, "junk"}));
        QVERIFY(replay.pseudo == (ReplayPseudo{2, 1, Smoothing::Lsm, 10, "10"}));
        const ProjectReplay unknown =
            parse(goldenWith({{26, "0"}, {27, "9"}, {28, "x"}, {29, "0"}, {30, "0"}, {31, "-1"}, {32, "y"}}));
        QVERIFY(unknown.phase == (ReplayPhase{0, std::nullopt, 0, "x"}));
        QVERIFY(unknown.pseudo == (ReplayPseudo{0, 0, std::nullopt, 0, "y"}));
    }

    // The cell rule: a line that is not a number under the locale's syntax
    // opens the next column; line 33 stays in column 0.
    void cellRule_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<char>("separator");
        QTest::addColumn<QList<QStringList>>("columns");
        QTest::newRow("comma cell, comma locale") << QStringList{"t", "0", "0,5", "1", "x", "2"} << ','
                                                  << QList<QStringList>{{"t", "0", "0,5", "1"}, {"x", "2"}};
        // With a decimal point '0,5' is not a number, so it becomes the name of a second column
        // and takes the '1' with it; 'x' then opens a third. Under the comma locale of the row
        // above, the same lines make two columns.
        QTest::newRow("comma cell, point locale") << QStringList{"t", "0", "0,5", "1", "x", "2"} << '.'
                                                  << QList<QStringList>{{"t", "0"}, {"0,5", "1"}, {"x", "2"}};
        QTest::newRow("point cell, comma locale")
            << QStringList{"t", "0", "0.5", "1"} << ',' << QList<QStringList>{{"t", "0"}, {"0.5", "1"}};
        QTest::newRow("numeric first line stays in column 0")
            << QStringList{"5", "6", "x", "7"} << '.' << QList<QStringList>{{"5", "6"}, {"x", "7"}};
        // Blanks around a number do not stop it from being one, and they stay in the cell: ' 1 '
        // is stored as written.
        QTest::newRow("header with blanks and exponent values")
            << QStringList{"a", " 1 ", "-2e3", "0.25"} << '.' << QList<QStringList>{{"a", " 1 ", "-2e3", "0.25"}};
        // An empty line is not a number either, so it opens a column whose name is empty, and the
        // '2' goes below it.
        QTest::newRow("empty line opens an unnamed column")
            << QStringList{"a", "1", "", "2", "b", "3"} << '.' << QList<QStringList>{{"a", "1"}, {"", "2"}, {"b", "3"}};
        QTest::newRow("headers only") << QStringList{"a", "b", "c"} << '.' << QList<QStringList>{{"a"}, {"b"}, {"c"}};
    }
    void cellRule()
    {
        QFETCH(QStringList, cells);
        QFETCH(char, separator);
        QFETCH(QList<QStringList>, columns);
        std::vector<std::string> lines;
        for (const QString &cell : cells)
            lines.push_back(cell.toStdString());
        // The header declares a table of 1 by 1, so a column count above 1 can come only from the
        // cells.
        const ProjectReplay replay = parse(crlf(header(1, 1) + lines), NumberSyntax{separator});
        QCOMPARE(replay.TableCols, std::size_t(columns.size()));
        for (qsizetype c = 0; c < columns.size(); ++c)
            QCOMPARE(columnOf(replay.table, std::size_t(c)), columns[c]);
    }

    // What the writer's skipping of empty cells does to a table on reading.
    void writtenTableReadsBackMerged_data()
    {
        QTest::addColumn<QList<QStringList>>("written");
        QTest::addColumn<QList<QStringList>>("read");
        // The empty name is not written, so the lines are a, 1, 2, 3, 4, c, 5. With no text
        // between them, 3 and 4 run on in the first column and 'c' opens the second. The third
        // column exists through the declared count alone and stays empty.
        QTest::newRow("empty header merges into the column before")
            << QList<QStringList>{{"a", "1", "2"}, {"", "3", "4"}, {"c", "5"}}
            << QList<QStringList>{{"a", "1", "2", "3", "4"}, {"c", "5"}, {}};
        // The name '2' is written but counts as a number on reading, so it and the '3' continue
        // column 'a'.
        QTest::newRow("number header merges into the column before")
            << QList<QStringList>{{"a", "1"}, {"2", "3"}} << QList<QStringList>{{"a", "1", "2", "3"}, {}};
        // The two empty cells of 'b' are skipped as well, so its 6 moves from row 3 up to row 1.
        QTest::newRow("gap inside a column closes up") << QList<QStringList>{{"a", "1", "", "3"}, {"b", "", "", "6"}}
                                                       << QList<QStringList>{{"a", "1", "3"}, {"b", "6"}};
    }
    void writtenTableReadsBackMerged()
    {
        QFETCH(QList<QStringList>, written);
        QFETCH(QList<QStringList>, read);
        ProjectData data;
        data.table.resize(0, 0);
        for (qsizetype c = 0; c < written.size(); ++c)
            for (qsizetype r = 0; r < written[c].size(); ++r)
                data.table.setCell(std::size_t(c), std::size_t(r), written[c][r].toStdString());
        data.TableCols = data.table.columnCount();
        data.TableRows = data.table.rowCount();
        // Takes the bytes from projectBytes and not from writeProjectFile, which refuses tables
        // like these, as the project keep test shows.
        const QByteArray bytes = projectBytes(data);
        const ProjectReplay replay = parse(bytes);
        QCOMPARE(replay.table.columnCount(), std::size_t(written.size())); // the declared count stays
        for (qsizetype c = 0; c < read.size(); ++c)
            QCOMPARE(columnOf(replay.table, std::size_t(c)), read[c]);
    }

    void cellsBeyondTheCountsGrowTheTable()
    {
        // Column 'a' needs three rows and 'b' opens a second column, so the declared 1 by 1
        // becomes 2 by 3. The counts in the replay are those of the grown table.
        const ProjectReplay grown = parse(crlf(header(1, 1) + std::vector<std::string>{"a", "1", "2", "b", "3"}));
        QCOMPARE(grown.TableCols, std::size_t(2));
        QCOMPARE(grown.TableRows, std::size_t(3));
        QCOMPARE(columnOf(grown.table, 0), (QStringList{"a", "1", "2"}));
        QCOMPARE(columnOf(grown.table, 1), (QStringList{"b", "3"}));

        // larger counts than the cells need stay as written
        const ProjectReplay wide = parse(goldenWith({{0, "5"}, {1, "10"}}));
        QCOMPARE(wide.TableCols, std::size_t(5));
        QCOMPARE(wide.TableRows, std::size_t(10));
        QCOMPARE(columnOf(wide.table, 2), (QStringList{"X2", "-0.25", "0", "0.25"}));
        QVERIFY(columnOf(wide.table, 4).isEmpty());
    }

    void lineEndsAndEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray golden = goldenWith({});
        QTest::newRow("CR LF") << golden;
        QTest::newRow("last line without end") << golden.chopped(2);
        // replace() works in place, so a copy is changed and 'golden' stays whole for the rows
        // after it.
        QTest::newRow("LF") << QByteArray(golden).replace("\r\n", "\n");
        QTest::newRow("CR") << QByteArray(golden).replace("\r\n", "\r");
        QTest::newRow("UTF-8 byte-order mark") << "\xEF\xBB\xBF" + golden;
        const QString text = QString::fromUtf8(golden);
        QByteArray le("\xFF\xFE");
        QByteArray be("\xFE\xFF");
        // Each UTF-16 unit is written low byte first for 'le' and high byte first for 'be', behind
        // the matching byte-order mark. The golden text is ASCII, so every second byte is a NUL;
        // the reader must recognise the encoding before it takes a NUL as a sign of binary data.
        for (QChar ch : text) {
            const char16_t u = ch.unicode();
            le.append(char(u & 0xFF)).append(char(u >> 8));
            be.append(char(u >> 8)).append(char(u & 0xFF));
        }
        QTest::newRow("UTF-16 LE") << le;
        QTest::newRow("UTF-16 BE") << be;
    }
    void lineEndsAndEncodings()
    {
        QFETCH(QByteArray, bytes);
        const ProjectReplay replay = parse(bytes);
        QVERIFY(replay.table == goldenTable());
        QCOMPARE(replay.records.size(), std::size_t(2));
        QCOMPARE(replay.history.size(), std::size_t(8));
    }

    void windows1251AndUtf8Cells()
    {
        // "Высота" in Windows-1251, then the same name as UTF-8
        const QByteArray cp1251 = crlf(header(1, 2)) + "\xC2\xFB\xF1\xEE\xF2\xE0\r\n1\r\n";
        // These bytes are not valid UTF-8, since 0xFB cannot follow 0xC2. The cell must
        // nevertheless come out as UTF-8, which is what columnOf decodes.
        QCOMPARE(columnOf(parse(cp1251).table, 0), (QStringList{QStringLiteral("Высота"), "1"}));
        const QByteArray utf8 = crlf(header(1, 2)) + QStringLiteral("Высота\r\n1\r\n").toUtf8();
        QCOMPARE(columnOf(parse(utf8).table, 0), (QStringList{QStringLiteral("Высота"), "1"}));
    }

    void defaultSyntaxIsTheCurrentOne()
    {
        // The syntax is shared by the whole process. Both parses run, with their errors caught by
        // runsWithoutError, and the old value is put back before the first check, because a
        // failing QVERIFY or QCOMPARE returns at once and would leave the changed syntax to later
        // tests.
        const NumberSyntax saved = currentNumberSyntax();
        QString error;
        const QByteArray bytes = crlf(header(1, 1) + std::vector<std::string>{"t", "0,5", "1.5"});
        // The view points into 'bytes' and does not own them, so the array has to outlive both
        // parses.
        const std::string_view view(bytes.constData(), std::size_t(bytes.size()));
        ProjectReplay comma, point;
        setCurrentNumberSyntax(commaSyntax());
        const bool commaRead = runsWithoutError([&] { comma = parseProject(view, "a"); }, error);
        setCurrentNumberSyntax(pointSyntax());
        const bool pointRead = runsWithoutError([&] { point = parseProject(view, "a"); }, error);
        setCurrentNumberSyntax(saved);
        QVERIFY2(commaRead && pointRead, qPrintable(error));
        // The same three lines split in different places: with a comma '0,5' is a value and '1.5'
        // opens the second column; with a point '0,5' opens it and '1.5' is the value below.
        QCOMPARE(columnOf(comma.table, 0), (QStringList{"t", "0,5"}));
        QCOMPARE(columnOf(comma.table, 1), (QStringList{"1.5"}));
        QCOMPARE(columnOf(point.table, 0), (QStringList{"t"}));
        QCOMPARE(columnOf(point.table, 1), (QStringList{"0,5", "1.5"}));
    }

    void fileMessagesNameTheFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("bad project.ksp");
        QVERIFY(writeBytes(path, goldenWith({{2, "9"}})));
        try {
            readProjectFile(path.toStdString(), pointSyntax());
            QFAIL("a bad project was accepted");
        } catch (const ReadError &error) {
            // The message gives the name of the file without its folder, and a blank in the name
            // is kept.
            QCOMPARE(QString::fromUtf8(error.what()),
                     "bad project.ksp, line 2: column 9 does not exist (the table has 3 columns)");
        }
        // A file that does not exist is reported with the same exception type as one with bad
        // content, so a caller can handle both in one place.
        QVERIFY_THROWS_EXCEPTION(ReadError, readProjectFile(dir.filePath("none.ksp").toStdString(), pointSyntax()));
    }
};

VELMORA_TEST(ProjectReaderTest)
#include "test_project_reader.moc"
