// The project writer: the exact line layout, what it keeps of the history,
// and which cells it writes.
#include "common/test_registry.h"
#include "project/history.h"
#include "project/project_file.h"
#include "project_test_util.h"

#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

ProjectData goldenData()
{
    ProjectData data;
    data.table = goldenTable();
    data.TableCols = 3;
    data.TableRows = 4;
    appendHistoryRecord(data.History, {1, Smoothing::Lsm, true, "7"});
    appendHistoryRecord(data.History, {2, Smoothing::No, false, "7"});
    return data;
}

} // namespace

class ProjectWriterTest : public QObject {
    Q_OBJECT
private slots:
    void goldenFileByteForByte()
    {
        const QByteArray expected = fileBytes(VELMORA_TEST_DATA "/project_golden.ksp");
        QVERIFY(!expected.isEmpty());
        // 33 fixed lines plus 3 columns of 4 cells make 45.
        QCOMPARE(expected.count("\r\n"), 45); // the fixture itself is intact
        QCOMPARE(projectBytes(goldenData()), expected);
    }

    void goldenLines()
    {
        const std::vector<std::string> lines = projectLines(goldenData());
        // A wrong size ends the test here, before the fixed indexes below could run past the end.
        QCOMPARE(lines.size(), std::size_t(45));
        // Counts 3 and 4, then two records of four lines: column, smoothing code, derivative flag,
        // degree. Lsm with a derivative on column 1 gives "1", "2", "1", "7".
        const std::vector<std::string> head{"3", "4", "1", "2", "1", "7", "2", "1", "0", "7"};
        QVERIFY(std::equal(head.begin(), head.end(), lines.begin()));
        // These 23 lines are the 16 left over from four unused records, three for the phase and
        // four for the pseudo-phase.
        for (std::size_t i = 10; i <= 32; ++i)
            QCOMPARE(lines[i], std::string("-1"));
        // Cells go column by column, header first, not row by row.
        const std::vector<std::string> cells{"t",  "0",     "0.5", "1",     "X1", "12.5",
                                             "13", "13.75", "X2",  "-0.25", "0",  "0.25"};
        QVERIFY(std::equal(cells.begin(), cells.end(), lines.begin() + 33));
    }

    // A line break inside a cell would split it into two lines and shift every cell after it, so
    // the writer must replace it.
    void everyLineEndsWithCrLf()
    {
        ProjectData data = goldenData();
        data.table.setCell(0, 1, "line\r\nbreak");
        data.table.setCell(1, 0, "X1\nm");
        const QByteArray bytes = projectBytes(data);
        QVERIFY(bytes.endsWith("\r\n"));
        // every LF belongs to a CR LF, and no CR stands alone
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
        QCOMPARE(bytes.count("\r\n"), 45); // still one line per cell
        const std::vector<std::string> lines = projectLines(data);
        QCOMPARE(lines[34], std::string("line  break"));
        QCOMPARE(lines[37], std::string("X1 m"));
    }

    void historyIsCopiedUpToAnEmptyLineAndAtMostSixRecords_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("emptyAt"); // -1: no empty line
        QTest::addColumn<int>("copiedLines");
        QTest::newRow("none") << 0 << -1 << 0;
        QTest::newRow("one") << 1 << -1 << 4;
        QTest::newRow("six") << 6 << -1 << 24;
        QTest::newRow("seven: the seventh is dropped") << 7 << -1 << 24;
        QTest::newRow("empty line 5 stops the copy") << 3 << 5 << 5;
        QTest::newRow("empty first line") << 2 << 0 << 0;
    }
    void historyIsCopiedUpToAnEmptyLineAndAtMostSixRecords()
    {
        QFETCH(int, records);
        QFETCH(int, emptyAt);
        QFETCH(int, copiedLines);
        ProjectData data = goldenData();
        data.History.clear();
        // The degree k + 1 differs for each record, so a record written in the wrong place would
        // show.
        for (int k = 0; k < records; ++k)
            appendHistoryRecord(data.History, {k % 3, *test::recordCode(1 + k % 3), k % 2 == 1, std::to_string(k + 1)});
        if (emptyAt >= 0)
            data.History[std::size_t(emptyAt)].clear();
        const std::vector<std::string> lines = projectLines(data);
        // The total does not depend on the history, because uncopied lines are filled with "-1"
        // rather than left out.
        QCOMPARE(lines.size(), std::size_t(45));
        for (int i = 0; i < 24; ++i) {
            // The history is indexed only below copiedLines; with fewer than six records it may be
            // shorter than 24 strings.
            const std::string expected = i < copiedLines ? data.History[std::size_t(i)] : std::string("-1");
            QCOMPARE(lines[std::size_t(2 + i)], expected);
        }
        // First phase line: a seventh record that was not dropped would spill into it.
        QCOMPARE(lines[26], std::string("-1"));
        QCOMPARE(lines[33], std::string("t"));
    }

    void portraitsAreWrittenTogether_data()
    {
        QTest::addColumn<bool>("phase");
        QTest::addColumn<bool>("pseudo");
        QTest::newRow("neither") << false << false;
        QTest::newRow("phase") << true << false;
        QTest::newRow("pseudo") << false << true;
        QTest::newRow("both") << true << true;
    }
    void portraitsAreWrittenTogether()
    {
        QFETCH(bool, phase);
        QFETCH(bool, pseudo);
        ProjectData data = goldenData();
        // Real values are passed even when the flag is false, so an unbuilt portrait must give
        // "-1" lines and not these numbers.
        data.phase = phaseSettings(phase, 2, Smoothing::Lsm, 9);
        data.pseudo = pseudoSettings(pseudo, 1, 0, Smoothing::Spline, 4);
        const std::vector<std::string> lines = projectLines(data);
        const std::vector<std::string> phaseLines =
            phase ? std::vector<std::string>{"2", "1", "9"} : std::vector<std::string>(3, "-1");
        // X, Y, smoothing, degree. Portraits have their own smoothing codes: Lsm is "1" in the
        // phase lines above but "2" in a history record.
        const std::vector<std::string> pseudoLines =
            pseudo ? std::vector<std::string>{"1", "0", "2", "4"} : std::vector<std::string>(4, "-1");
        QVERIFY(std::equal(phaseLines.begin(), phaseLines.end(), lines.begin() + 26));
        QVERIFY(std::equal(pseudoLines.begin(), pseudoLines.end(), lines.begin() + 29));
        QCOMPARE(lines[9], std::string("7")); // the records stand untouched
        QCOMPARE(lines.size(), std::size_t(45));
    }

    // The counts bound the cells; empty cells are skipped, column after column.
    void cellsWithinTheCountsWithoutEmptyOnes_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("all") << 3 << 5 << QStringList{"a", "1", "3", "b", "5", "7", "8", "9"};
        QTest::newRow("two columns") << 2 << 5 << QStringList{"a", "1", "3", "b", "5"};
        // The row count includes the header, so two rows means the header and row 1. Column b
        // gives only its header and column c only "7", as their other cell is empty.
        QTest::newRow("two rows") << 3 << 2 << QStringList{"a", "1", "b", "7"};
        QTest::newRow("no columns") << 0 << 5 << QStringList{};
        QTest::newRow("no rows") << 3 << 0 << QStringList{};
        QTest::newRow("counts beyond the table") << 40 << 100000 << QStringList{"a", "1", "3", "b", "5", "7", "8", "9"};
    }
    void cellsWithinTheCountsWithoutEmptyOnes()
    {
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(QStringList, cells);
        ProjectData data;
        // column b has an empty cell in row 1 and nothing below row 2; column c an empty header
        data.table = tableOf({{"a", "1", "", "3"}, {"b", "", "5"}, {"", "7", "8", "9"}});
        data.TableCols = std::size_t(cols);
        data.TableRows = std::size_t(rows);
        const std::vector<std::string> lines = projectLines(data);
        // The counts are written as given, even when they exceed the table; only the cells are
        // limited to what is stored.
        QCOMPARE(lines[0], std::to_string(cols));
        QCOMPARE(lines[1], std::to_string(rows));
        QStringList written;
        // With no cells there are exactly 33 lines, so the loop does not run and the list stays
        // empty.
        for (std::size_t i = 33; i < lines.size(); ++i)
            written << QString::fromStdString(lines[i]);
        QCOMPARE(written, cells);
    }

    // A loop up to 2^40 in each direction would not finish, and the product 2^80 does not fit in a
    // 64-bit size, so the writer must clip the counts to the table first. The shift itself needs a
    // 64-bit std::size_t.
    void hugeCountsWriteOnlyTheStoredCells()
    {
        ProjectData data = goldenData();
        data.TableCols = std::size_t(1) << 40;
        data.TableRows = std::size_t(1) << 40;
        const std::vector<std::string> lines = projectLines(data);
        QCOMPARE(lines.size(), std::size_t(45));
        QCOMPARE(lines[0], std::to_string(std::size_t(1) << 40));
    }

    void cellTextsAreWrittenUnchangedAsUtf8()
    {
        ProjectData data;
        data.table = tableOf({{"Высота, м", "0,5", " 12 "}, {"Tₐ °C", "1e-3"}});
        data.TableCols = 2;
        data.TableRows = 3;
        const QByteArray bytes = projectBytes(data);
        // No byte order mark: the first bytes of the file belong to the column count.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        // The decimal comma, the exponent and the spaces around 12 must all survive. The leading
        // CR LF in the pattern proves that the first header starts its own line.
        QVERIFY(bytes.endsWith("\r\nВысота, м\r\n0,5\r\n 12 \r\nTₐ °C\r\n1e-3\r\n"));
    }
};

VELMORA_TEST(ProjectWriterTest)
#include "test_project_writer.moc"
