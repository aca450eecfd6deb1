// The grid as `table` prints it, for a grid long enough to be made into
// text a piece of rows at a time: every line in its place, separators inside
// cells written as blanks, shared strings and empty cells as the grid holds
// them, the empty rows and columns beyond the cells as far as they reach.
#include "common/test_registry.h"

#include "batch/batch_core.h"

#include <QtTest>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// The text of cell (c, r) of the test grid; "" for an empty cell.
std::string cellText(std::size_t c, std::size_t r)
{
    if (r == 0)
        return "col" + std::to_string(c);
    switch ((r + c) % 7) {
    case 0:
        return {};
    case 1:
        return "a\tb";
    case 2:
        return "line\r\nbreak";
    default:
        return std::to_string(r * 10 + c);
    }
}

} // namespace

class BatchGridTextTest : public QObject {
    Q_OBJECT
private slots:
    void longGrid_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::newRow("one piece") << 5 << 3;
        QTest::newRow("a piece and one more row") << 8193 << 2;
        QTest::newRow("many pieces") << 50001 << 4;
    }
    void longGrid()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        TableStore table;
        auto strings = std::make_shared<SharedStrings>();
        strings->add("shared\ttext");
        table.setSharedStrings(strings);
        std::ostringstream expected;
        // Two empty rows below the cells, as a workbook's grid keeps them,
        // and one empty column to the right.
        const std::size_t gridRows = std::size_t(rows) + 2, gridColumns = std::size_t(columns) + 1;
        for (std::size_t r = 0; r < gridRows; ++r) {
            for (std::size_t c = 0; c < gridColumns; ++c) {
                if (c)
                    expected << '\t';
                if (r >= std::size_t(rows) || c >= std::size_t(columns))
                    continue;
                if (r % 1000 == 999 && c == 1) {
                    table.setSharedCell(c, r, 0);
                    expected << "shared text";
                    continue;
                }
                std::string text = cellText(c, r);
                table.setCell(c, r, text);
                for (char &ch : text)
                    if (ch == '\t' || ch == '\r' || ch == '\n')
                        ch = ' ';
                expected << text;
            }
            expected << '\n';
        }
        table.resize(gridColumns, gridRows);
        std::ostringstream out;
        batch::writeGridText(table, out);
        const std::string got = out.str(), want = expected.str();
        if (got != want) {
            std::size_t at = 0;
            while (at < got.size() && at < want.size() && got[at] == want[at])
                ++at;
            QFAIL(qPrintable(QStringLiteral("the text differs from byte %1 on (%2 bytes, %3 expected)")
                                 .arg(at)
                                 .arg(got.size())
                                 .arg(want.size())));
        }
    }
};

VELMORA_TEST(BatchGridTextTest)
#include "test_batch_grid_text.moc"
