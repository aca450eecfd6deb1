// The collected sheet as the workbook readers fill it: cells of a column's
// own text and shared strings mixed in any order down a column, with empty
// rows between them, give the table those cells hold, and its refusals come
// whichever way the column was being filled when they came.
#include "common/test_registry.h"

#include "database/data_base.h"
#include "database/excel_internal.h"

#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// One step of filling: a cell of its own text, a shared string, or a used
// cell without text.
struct Step {
    enum Kind { Own, Shared, Used } kind;
    std::uint32_t column, row;
    std::string text;      // Own
    // Has a default value, so own and used can leave it out of their braces.
    std::uint64_t index{}; // Shared
};

Step own(std::uint32_t c, std::uint32_t r, std::string text) { return {Step::Own, c, r, std::move(text)}; }
Step shared(std::uint32_t c, std::uint32_t r, std::uint64_t k) { return {Step::Shared, c, r, {}, k}; }
Step used(std::uint32_t c, std::uint32_t r) { return {Step::Used, c, r, {}}; }

using Steps = std::vector<Step>;

// The cases refer to these texts by position, 0 to 3. Position 1 is empty on purpose, and position
// 9 in the refusals does not exist.
std::shared_ptr<SharedStrings> strings()
{
    auto s = std::make_shared<SharedStrings>();
    for (const char *t : {"alpha", "", "gamma, a longer shared text than sixteen bytes", "delta"})
        s->add(t);
    return s;
}

// Replays the steps strictly in the order given, which matters because the collector refuses cells
// that come out of order. A ReadError passes through to the caller.
void fill(SheetCollector &sheet, const Steps &steps)
{
    for (const Step &s : steps) {
        switch (s.kind) {
        case Step::Own:
            sheet.addCell(s.column, s.row, s.text);
            break;
        case Step::Shared:
            sheet.addShared(s.column, s.row, s.index);
            break;
        case Step::Used:
            sheet.markUsed(s.column, s.row);
            break;
        }
    }
}

// The texts the steps leave in the grid, by row and column.
std::vector<std::vector<std::string>> expectedGrid(const Steps &steps, const SharedStrings &texts, std::size_t columns,
                                                   std::size_t rows)
{
    // Cells that no step fills stay empty, and a used cell adds no text. Indexes are not checked,
    // so `columns` and `rows` must reach past every cell that has text.
    std::vector<std::vector<std::string>> grid(rows, std::vector<std::string>(columns));
    for (const Step &s : steps)
        if (s.kind == Step::Own)
            grid[s.row][s.column] = s.text;
        else if (s.kind == Step::Shared)
            grid[s.row][s.column] = std::string(texts[s.index]);
    return grid;
}

} // namespace

// Needed to carry Steps through addColumn and QFETCH. It stands outside the unnamed namespace
// because the macro specialises a Qt template and must be used at global scope.
Q_DECLARE_METATYPE(Steps)

class SheetCollectorTest : public QObject {
    Q_OBJECT
private slots:
    void cellsMixedDownAColumn_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<int>("tableRows");
        QTest::addColumn<int>("tableCols");
        // Both columns go from own text to shared strings and back, at different rows. The last
        // cell is in row 9 counted from 0, hence 10 rows.
        QTest::newRow("own text, then shared strings, then own text again, with gaps")
            << Steps{own(0, 0, "t"),  own(1, 0, "p"),        own(0, 1, "1.5"),  shared(1, 1, 0),
                     own(0, 4, "3"),  shared(0, 5, 2),       own(1, 5, "x\ty"), own(0, 7, "after a shared string"),
                     shared(1, 8, 3), own(1, 9, "own again")}
            << 10 << 2;
        QTest::newRow("a shared string first, own text below it")
            << Steps{shared(0, 0, 0), own(0, 1, "2"), own(0, 3, "4"), shared(0, 6, 3)} << 7 << 1;
        // The used cell at column 2, row 5 has no text but still widens the table to 3 columns and
        // 6 rows.
        QTest::newRow("an empty shared string and used cells leave the column as it was")
            << Steps{own(0, 0, "a"), shared(0, 1, 1), used(0, 2), own(0, 3, "d"), used(2, 5)} << 6 << 3;
        // Columns 1 and 2 get no cell at all, yet count among the 4 because column 3 is filled.
        QTest::newRow("a column first filled far down")
            << Steps{own(0, 0, "head"), own(3, 2000, "far"), shared(3, 2001, 2), own(3, 2002, "farther")} << 2003 << 4;
        QTest::newRow("long own texts between short ones") << Steps{own(0, 0, std::string(5000, 'L')), own(0, 1, "s"),
                                                                    shared(0, 2, 2), own(0, 3, std::string(300, 'M'))}
                                                           << 4 << 1;
    }
    void cellsMixedDownAColumn()
    {
        QFETCH(Steps, steps);
        QFETCH(int, tableRows);
        QFETCH(int, tableCols);
        // The same object goes to the collector and to the expected grid, so both look an index up
        // in one list.
        const std::shared_ptr<SharedStrings> texts = strings();
        SheetCollector sheet("mixed.xlsx", texts);
        fill(sheet, steps);
        const LoadedTable loaded = sheet.finish();
        QCOMPARE(loaded.TableRows, std::size_t(tableRows));
        QCOMPARE(loaded.TableCols, std::size_t(tableCols));
        // The table keeps two rows more than TableRows counts, 12 for the first case. The expected
        // grid is made as tall, so the loop below also proves those two rows empty.
        QCOMPARE(loaded.table.rowCount(), std::size_t(tableRows + 2));
        QCOMPARE(loaded.table.columnCount(), std::size_t(tableCols));
        const auto grid = expectedGrid(steps, *texts, std::size_t(tableCols), std::size_t(tableRows + 2));
        for (std::size_t r = 0; r < grid.size(); ++r)
            for (std::size_t c = 0; c < grid[r].size(); ++c)
                QVERIFY2(loaded.table.cell(c, r) == grid[r][c],
                         qPrintable(QStringLiteral("cell %1").arg(QString::fromStdString(cellName(c, r)))));
        // Shared strings are kept once, not copied into the cells.
        std::uint64_t ownBytes = 0;
        // In the first case the own texts add up to 39 bytes. The shared texts are added whole,
        // even where a case uses few of them: in the third, two own bytes are stored beside the
        // full list. The sum holds because no case writes the same cell twice.
        for (const Step &s : steps)
            ownBytes += s.kind == Step::Own ? s.text.size() : 0;
        QCOMPARE(loaded.table.storedTextBytes(), ownBytes + texts->textBytes());
        // A column's stored cells end at its last non-empty one.
        for (std::size_t c = 0; c < std::size_t(tableCols); ++c) {
            // In the third case column 0 has "a" in row 0 and "d" in row 3, which gives 4. Columns
            // 1 and 2 hold no text and give 0, although one of them has a used cell.
            std::size_t last = 0;
            for (std::size_t r = 0; r < grid.size(); ++r)
                if (!grid[r][c].empty())
                    last = r + 1;
            QCOMPARE(loaded.table.storedCells(c), last);
        }
    }

    void refusals_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("message");
        // The second A2 is refused because a cell must come after the last one, and the same place
        // is not after it.
        QTest::newRow("a cell before the last one, in a column being filled by a writer")
            << Steps{own(0, 0, "a"), own(0, 1, "b"), own(0, 1, "c")} << QStringLiteral("A2");
        // Column B is still empty when B1 arrives, but A2 has already begun the next row: the
        // order is that of the whole sheet, row by row, not of each column.
        QTest::newRow("a cell before the last one, after a shared string")
            << Steps{own(0, 0, "a"), shared(0, 1, 0), own(1, 0, "c")} << QStringLiteral("B1");
        // One character over the bound, in a column that already holds a short text.
        QTest::newRow("a cell too long after short ones")
            << Steps{own(0, 0, "a"), own(0, 1, std::string(kMaxCellCharacters + 1, 'x'))} << QStringLiteral("A2");
        QTest::newRow("a shared string that is not there")
            << Steps{own(0, 0, "a"), shared(0, 1, 9)} << QStringLiteral("A2");
        // Rows count from 0 here and from 1 in messages, so index kMaxSheetRows is the first row
        // outside and is named A1048577.
        QTest::newRow("a cell outside the largest sheet")
            << Steps{own(0, 0, "a"), own(0, kMaxSheetRows, "b")} << QStringLiteral("A1048577");
    }
    void refusals()
    {
        QFETCH(Steps, steps);
        QFETCH(QString, message);
        SheetCollector sheet("refused.xlsx", strings());
        try {
            fill(sheet, steps);
            // Kept inside the try block, so a refusal counts whether it comes while filling or at
            // the end.
            sheet.finish();
            QFAIL("the sheet was not refused");
        } catch (const ReadError &e) {
            // The message must name both the cell at fault and the file, the latter as it was
            // given to the collector.
            QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("refused.xlsx")), e.what());
        }
    }
};

VELMORA_TEST(SheetCollectorTest)
#include "test_sheet_collector.moc"
