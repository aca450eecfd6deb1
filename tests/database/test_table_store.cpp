// The compact table store: cells, growth, overwriting, column views and
// equality.
#include "common/test_registry.h"

#include "database/table_store.h"

#include <QtTest>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace velmora;

namespace {

// A plain model of the grid to check the store against.
using Model = std::map<std::pair<std::size_t, std::size_t>, std::string>;

bool sameAsModel(const TableStore &t, const Model &model, std::size_t columns, std::size_t rows)
{
    if (t.columnCount() != columns || t.rowCount() != rows)
        return false;
    for (std::size_t c = 0; c < columns + 2; ++c)
        for (std::size_t r = 0; r < rows + 2; ++r) {
            const auto it = model.find({c, r});
            const std::string_view expected = it == model.end() ? std::string_view() : std::string_view(it->second);
            if (t.cell(c, r) != expected)
                return false;
        }
    return true;
}

} // namespace

class TableStoreTest : public QObject {
    Q_OBJECT

private slots:
    void startsAsOneEmptyCell()
    {
        TableStore t;
        QCOMPARE(t.columnCount(), std::size_t(1));
        QCOMPARE(t.rowCount(), std::size_t(1));
        QVERIFY(t.cell(0, 0).empty());
        QCOMPARE(t.storedCells(0), std::size_t(0));
        QCOMPARE(t.textBytes(), std::size_t(0));
        t.setCell(2, 3, "x");
        t.reset();
        QCOMPARE(t.columnCount(), std::size_t(1));
        QCOMPARE(t.rowCount(), std::size_t(1));
        QVERIFY(t.cell(2, 3).empty());
        QVERIFY(t == TableStore());
    }

    void setGetAndGrowth()
    {
        TableStore t;
        t.setCell(0, 0, "t");
        t.setCell(0, 1, "0.5");
        t.setCell(3, 5, "Высота"); // beyond the grid: it grows
        QCOMPARE(t.columnCount(), std::size_t(4));
        QCOMPARE(t.rowCount(), std::size_t(6));
        QCOMPARE(t.cell(0, 0), std::string_view("t"));
        QCOMPARE(t.cell(0, 1), std::string_view("0.5"));
        QCOMPARE(t.cell(3, 5), std::string_view("Высота"));
        QVERIFY(t.cell(3, 4).empty());
        QVERIFY(t.cell(1, 0).empty());
        QVERIFY(t.cell(9, 9).empty()); // outside the grid
        QCOMPARE(t.storedCells(3), std::size_t(6));
        QCOMPARE(t.textBytes(), std::size_t(1 + 3 + std::string("Высота").size()));
        // An empty cell set beyond the data still widens the grid.
        t.setCell(5, 10, "");
        QCOMPARE(t.columnCount(), std::size_t(6));
        QCOMPARE(t.rowCount(), std::size_t(11));
        QCOMPARE(t.storedCells(5), std::size_t(0));
    }

    void overwrite_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored"); // stored cells of the column afterwards
        QTest::newRow("first, longer") << 0 << "NAME" << 5;
        QTest::newRow("middle, longer") << 2 << "a much longer text" << 5;
        QTest::newRow("middle, shorter") << 2 << "c" << 5;
        QTest::newRow("middle, emptied") << 2 << "" << 5;
        QTest::newRow("last, emptied") << 4 << "" << 4;
        QTest::newRow("last but one, emptied") << 3 << "" << 5;
        QTest::newRow("same length") << 1 << "XY" << 5;
    }
    void overwrite()
    {
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(int, stored);
        TableStore t;
        Model model;
        const char *cells[] = {"a", "bb", "ccc", "dd", "e"};
        for (std::size_t r = 0; r < 5; ++r) {
            t.setCell(1, r, cells[r]);
            model[{1, r}] = cells[r];
        }
        t.setCell(0, 2, "left");
        model[{0, 2}] = "left";
        const std::string bytes = text.toStdString();
        t.setCell(1, std::size_t(row), bytes);
        if (bytes.empty())
            model.erase({1, std::size_t(row)});
        else
            model[{1, std::size_t(row)}] = bytes;
        QVERIFY(sameAsModel(t, model, 2, 5));
        QCOMPARE(t.storedCells(1), std::size_t(stored));
        // And the column goes on growing correctly after the overwrite.
        t.setCell(1, 7, "h");
        model[{1, 7}] = "h";
        QVERIFY(sameAsModel(t, model, 2, 8));
    }

    void emptyingTheTailTrimsStoredCells()
    {
        TableStore t;
        t.setCell(0, 0, "a");
        t.setCell(0, 1, "b");
        t.setCell(0, 2, "c");
        t.setCell(0, 1, "");
        t.setCell(0, 2, "");
        QCOMPARE(t.storedCells(0), std::size_t(1)); // the empty row 1 went too
        t.setCell(0, 0, "");
        QCOMPARE(t.storedCells(0), std::size_t(0));
        QCOMPARE(t.textBytes(), std::size_t(0));
        QCOMPARE(t.rowCount(), std::size_t(3)); // the grid keeps its size
    }

    void emptyColumnsAndRowsAreCheap()
    {
        TableStore t;
        t.resize(65535, 16777216);
        t.setCell(60000, 0, "x");
        QCOMPARE(t.columnCount(), std::size_t(65535));
        QCOMPARE(t.rowCount(), std::size_t(16777216));
        QCOMPARE(t.textBytes(), std::size_t(1));
        QCOMPARE(t.storedCells(0), std::size_t(0));
        QCOMPARE(t.storedCells(60000), std::size_t(1));
        QCOMPARE(t.column(0).cellCount(), std::size_t(0));
        QVERIFY(t.cell(100, 16000000).empty());
    }

    void resizeDropsCellsBeyond()
    {
        TableStore t;
        for (std::size_t c = 0; c < 3; ++c)
            for (std::size_t r = 0; r < 4; ++r)
                t.setCell(c, r, std::to_string(c * 10 + r));
        t.setCell(0, 2, "");
        t.resize(2, 3);
        QCOMPARE(t.columnCount(), std::size_t(2));
        QCOMPARE(t.rowCount(), std::size_t(3));
        QCOMPARE(t.storedCells(0), std::size_t(2)); // row 2 was empty
        QCOMPARE(t.storedCells(1), std::size_t(3));
        QCOMPARE(t.textBytes(), std::size_t(2 + 6));
        // Growing again does not bring the dropped cells back.
        t.resize(3, 4);
        QVERIFY(t.cell(1, 3).empty());
        QVERIFY(t.cell(2, 0).empty());
        QCOMPARE(t.cell(1, 2), std::string_view("12"));
    }

    void reserveChangesNothing()
    {
        TableStore t;
        t.setCell(1, 1, "a");
        TableStore before = t;
        t.reserve(0, 1000, 100);
        t.reserve(1, 1000, 100);
        t.reserve(5, 1000, 100); // outside the grid: ignored
        QVERIFY(t == before);
        QCOMPARE(t.columnCount(), std::size_t(2));
        QCOMPARE(t.storedCells(0), std::size_t(0));
        QCOMPARE(t.storedCells(1), std::size_t(2));
        t.setCell(0, 0, "b");
        QCOMPARE(t.cell(0, 0), std::string_view("b"));
    }

    void columnWriterMatchesSetCell()
    {
        // Texts of every length around the 16-byte quick copy, some empty,
        // taken from one buffer as a reader does (what follows each text in
        // the buffer must not leak into the cell).
        std::string buffer;
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        for (std::size_t len = 0; len < 40; ++len) {
            spans.emplace_back(buffer.size(), len % 7 == 3 ? 0 : len);
            for (std::size_t i = 0; i < spans.back().second; ++i)
                buffer += char('a' + (len + i) % 26);
            buffer += "\r\nZZZZZZZZZZZZZZZZZZZZ";
        }
        spans.emplace_back(buffer.size(), 0); // an empty cell last, at the buffer's very end
        TableStore viaWriter, viaSetCell;
        viaWriter.setCell(0, 0, "kept");
        viaWriter.setCell(2, 1, "replaced");
        viaSetCell.setCell(0, 0, "kept");
        {
            TableStore::ColumnWriter writer(viaWriter, 2);
            for (std::size_t i = 0; i < spans.size(); ++i) {
                const std::string_view text(buffer.data() + spans[i].first, spans[i].second);
                writer.appendWithin(text, buffer);
                viaSetCell.setCell(2, i, text);
            }
            QCOMPARE(writer.cells(), spans.size());
        } // the destructor finishes
        QVERIFY(viaWriter == viaSetCell);
        QCOMPARE(viaWriter.columnCount(), std::size_t(3));
        QCOMPARE(viaWriter.rowCount(), spans.size());
        QCOMPARE(viaWriter.storedCells(2), spans.size() - 1); // the trailing empty cell is not stored
        QCOMPARE(viaWriter.cell(2, 18), std::string_view(buffer.data() + spans[18].first, 18));
        QCOMPARE(viaWriter.textBytes(), viaSetCell.textBytes());

        // A column of empty cells only grows the grid.
        TableStore t;
        TableStore::ColumnWriter empty(t, 4);
        empty.append("");
        empty.append(std::string_view()); // no address at all
        empty.appendWithin(std::string_view(), std::string_view());
        empty.finish();
        empty.finish(); // twice is harmless
        QCOMPARE(t.columnCount(), std::size_t(5));
        QCOMPARE(t.rowCount(), std::size_t(3));
        QCOMPARE(t.storedCells(4), std::size_t(0));
        QCOMPARE(t.textBytes(), std::size_t(0));
    }

    // Runs of empty cells appended at once are the same as appended one by
    // one: between texts, first, last, and runs long enough to grow the
    // offsets' room several times over.
    void columnWriterEmptyRuns_data()
    {
        QTest::addColumn<QList<int>>("steps"); // > 0: that many empty cells at once; 0: a text
        QTest::newRow("between texts") << QList<int>{0, 3, 0, 1, 0};
        QTest::newRow("first") << QList<int>{5, 0, 0};
        QTest::newRow("last") << QList<int>{0, 0, 7};
        QTest::newRow("long runs") << QList<int>{0, 100000, 0, 1, 0, 250000, 0};
        QTest::newRow("only empty cells") << QList<int>{2, 9};
    }
    void columnWriterEmptyRuns()
    {
        QFETCH(QList<int>, steps);
        TableStore atOnce, oneByOne;
        std::size_t row = 0;
        {
            TableStore::ColumnWriter a(atOnce, 1), b(oneByOne, 1);
            for (const int step : steps) {
                if (step == 0) {
                    const std::string text = "r" + std::to_string(row);
                    a.append(text);
                    b.append(text);
                    ++row;
                    continue;
                }
                a.appendEmpty(std::size_t(step));
                for (int k = 0; k < step; ++k)
                    b.append({});
                row += std::size_t(step);
            }
            a.appendEmpty(0); // nothing
            QCOMPARE(a.cells(), row);
            QCOMPARE(b.cells(), row);
        }
        QVERIFY(atOnce == oneByOne);
        QCOMPARE(atOnce.rowCount(), oneByOne.rowCount());
        QCOMPARE(atOnce.storedCells(1), oneByOne.storedCells(1));
        std::size_t r = 0;
        for (const int step : steps) {
            if (step == 0) {
                QCOMPARE(atOnce.cell(1, r), std::string_view("r" + std::to_string(r)));
                ++r;
            } else {
                QVERIFY(atOnce.cell(1, r).empty());
                QVERIFY(atOnce.cell(1, r + std::size_t(step) - 1).empty());
                r += std::size_t(step);
            }
        }
    }

    // A column a writer filled (small room, or room large enough to be
    // mapped on its own) takes later edits as a column built cell by cell.
    void writtenColumnsTakeEdits_data()
    {
        QTest::addColumn<int>("cells");
        QTest::newRow("small") << 40;
        QTest::newRow("mapped room") << 700000; // about 6 MB of text and 3 MB of offsets
    }
    void writtenColumnsTakeEdits()
    {
        QFETCH(int, cells);
        const auto text = [](int i) { return "c" + std::to_string(i) + std::string(std::size_t(i % 5), '.'); };
        TableStore viaWriter, viaSetCell;
        {
            TableStore::ColumnWriter writer(viaWriter, 1);
            for (int i = 0; i < cells; ++i) {
                writer.append(text(i));
                viaSetCell.setCell(1, std::size_t(i), text(i));
            }
        }
        QVERIFY(viaWriter == viaSetCell);
        for (TableStore *t : {&viaWriter, &viaSetCell}) {
            t->setCell(1, 3, "a longer text than before");
            t->setCell(1, 5, "");
            t->setCell(1, std::size_t(cells) / 2, "x");
            t->setCell(1, std::size_t(cells) + 2, "past the end");
            t->setCell(1, std::size_t(cells) + 2, "");
        }
        QVERIFY(viaWriter == viaSetCell);
        QCOMPARE(viaWriter.cell(1, 3), std::string_view("a longer text than before"));
        QCOMPARE(viaWriter.cell(1, 4), std::string_view(text(4)));
        QCOMPARE(viaWriter.cell(1, 5), std::string_view());
        QCOMPARE(viaWriter.cell(1, std::size_t(cells) - 1), std::string_view(text(cells - 1)));
        QCOMPARE(viaWriter.storedCells(1), viaSetCell.storedCells(1));
        QCOMPARE(viaWriter.textBytes(), viaSetCell.textBytes());
        viaWriter.resize(2, 4);
        viaSetCell.resize(2, 4);
        QVERIFY(viaWriter == viaSetCell);
        QCOMPARE(viaWriter.textBytes(), viaSetCell.textBytes());
    }

    // Room made ahead and written from outside counts only once committed.
    void roomWrittenFromOutside()
    {
        TableStore t;
        {
            TableStore::ColumnWriter writer(t, 0);
            writer.append("h");
            writer.makeRoom(6, 3);
            char *text = writer.text() + writer.bytes();
            std::uint32_t *offsets = writer.offsets() + writer.cells() + 1;
            std::memcpy(text, "abcdef", 6);
            offsets[0] = 1 + 1; // "a"
            offsets[1] = 1 + 3; // "bc"
            offsets[2] = 1 + 6; // "def"
            QCOMPARE(writer.cells(), std::size_t(1));
            writer.commit(6, 3);
            writer.append("z");
        }
        QCOMPARE(t.rowCount(), std::size_t(5));
        const std::vector<std::string_view> expected{"h", "a", "bc", "def", "z"};
        for (std::size_t r = 0; r < expected.size(); ++r)
            QCOMPARE(t.cell(0, r), expected[r]);

        TableStore untouched;
        {
            TableStore::ColumnWriter writer(untouched, 0);
            writer.append("h");
            writer.makeRoom(1000, 100); // never committed: as if never made
        }
        QCOMPARE(untouched.rowCount(), std::size_t(1));
        QCOMPARE(untouched.cell(0, 0), std::string_view("h"));
        QCOMPARE(untouched.textBytes(), std::size_t(1));
    }

    void columnViews()
    {
        TableStore t;
        t.setCell(0, 0, "t");
        t.setCell(0, 1, "0");
        t.setCell(0, 3, "1,5"); // a gap at row 2
        const ColumnView v = t.column(0);
        QCOMPARE(v.cellCount(), std::size_t(4));
        QCOMPARE(v.cell(0), std::string_view("t"));
        QCOMPARE(v.cell(1), std::string_view("0"));
        QVERIFY(v.cell(2).empty());
        QCOMPARE(v.cell(3), std::string_view("1,5"));
        QVERIFY(v.cell(4).empty()); // past the stored cells
        QCOMPARE(t.column(7).cellCount(), std::size_t(0));
        t.resize(1, 2);
        QCOMPARE(t.column(0).cellCount(), std::size_t(2));
    }

    // Shared-string cells mixed with cells of their own text, then changed
    // in each way a table can be: the store must read as the plain model
    // does, and keep each shared string once.
    void sharedStrings_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("stored"); // stored cells of column 1 afterwards
        QTest::newRow("none") << "none" << 6;
        QTest::newRow("shared cell overwritten by text") << "text@2" << 6;
        QTest::newRow("own cell overwritten by a shared string") << "shared@1" << 6;
        QTest::newRow("last shared cell emptied") << "empty@5" << 4;
        QTest::newRow("shared cell emptied in the middle") << "empty@2" << 6;
        QTest::newRow("appended below after a gap") << "shared@9" << 10;
        QTest::newRow("cut by resize") << "resize@3" << 3;
        QTest::newRow("column rewritten by a writer") << "writer" << 2;
    }
    void sharedStrings()
    {
        QFETCH(QString, change);
        QFETCH(int, stored);
        const std::string longText(40000, 'w');
        auto strings = std::make_shared<SharedStrings>();
        QCOMPARE(strings->add("alpha"), 0u);
        QCOMPARE(strings->add(longText), 1u);
        QCOMPARE(strings->add(""), 2u);
        QCOMPARE(strings->add("Высота"), 3u);
        QVERIFY(!strings->exceedsCellLength(0));
        QVERIFY(strings->exceedsCellLength(1));
        QCOMPARE((*strings)[3], std::string_view("Высота"));

        TableStore t;
        Model model;
        t.setCell(0, 0, "left");
        model[{0, 0}] = "left";
        t.setSharedStrings(strings);
        // column 1: own, shared, shared, own, (gap), shared
        t.setCell(1, 0, "name");
        t.setSharedCell(1, 1, 0);
        t.setSharedCell(1, 2, 1);
        t.setCell(1, 3, "0.5");
        t.setSharedCell(1, 5, 3);
        t.setSharedCell(1, 6, 2); // an empty shared string leaves the cell empty
        model[{1, 0}] = "name";
        model[{1, 1}] = "alpha";
        model[{1, 2}] = longText;
        model[{1, 3}] = "0.5";
        model[{1, 5}] = "Высота";
        std::size_t rows = 7;
        const std::string what = change.section(QLatin1Char('@'), 0, 0).toStdString();
        const std::size_t at = change.section(QLatin1Char('@'), 1, 1).toULongLong();
        if (what == "text") {
            t.setCell(1, at, "own");
            model[{1, at}] = "own";
        } else if (what == "shared") {
            t.setSharedCell(1, at, 0);
            model[{1, at}] = "alpha";
            rows = std::max(rows, at + 1);
        } else if (what == "empty") {
            t.setCell(1, at, "");
            model.erase({1, at});
        } else if (what == "resize") {
            t.resize(2, at);
            rows = at;
            for (auto it = model.begin(); it != model.end();)
                it = it->first.second >= at ? model.erase(it) : std::next(it);
        } else if (what == "writer") {
            TableStore::ColumnWriter w(t, 1);
            w.append("x");
            w.append("y");
            w.finish();
            for (auto it = model.begin(); it != model.end();)
                it = it->first.first == 1 ? model.erase(it) : std::next(it);
            model[{1, 0}] = "x";
            model[{1, 1}] = "y";
        }
        QVERIFY(sameAsModel(t, model, 2, rows));
        QCOMPARE(t.storedCells(1), std::size_t(stored));
        // The column's view reads the same cells.
        const ColumnView v = t.column(1);
        for (std::size_t r = 0; r < rows + 2; ++r) {
            const auto it = model.find({1, r});
            QCOMPARE(v.cell(r), it == model.end() ? std::string_view() : std::string_view(it->second));
        }
        // textBytes counts every cell's text, storedTextBytes each shared
        // string once.
        std::size_t cellText = 0;
        for (const auto &[place, text] : model)
            cellText += text.size();
        QCOMPARE(t.textBytes(), cellText);
        std::uint64_t own = 0;
        for (const auto &[place, text] : model)
            if (text != "alpha" && text != longText && text != "Высота")
                own += text.size();
        QCOMPARE(t.storedTextBytes(), own + strings->textBytes());
        // A copy reads the same and keeps reading after the original goes.
        TableStore copy = t;
        t.reset();
        QVERIFY(sameAsModel(copy, model, 2, rows));
    }

    void manySharedCellsCostNoText()
    {
        auto strings = std::make_shared<SharedStrings>();
        strings->add(std::string(32767, 'k'));
        TableStore t;
        t.setSharedStrings(strings);
        for (std::size_t r = 0; r < 3000; ++r)
            t.setSharedCell(0, r, 0);
        QCOMPARE(t.storedTextBytes(), std::uint64_t(32767));
        QCOMPARE(t.textBytes(), std::size_t(32767) * 3000);
        QCOMPARE(t.cell(0, 2999).size(), std::size_t(32767));
        // Other strings replace the cells that used the old ones.
        t.setSharedStrings(std::make_shared<SharedStrings>());
        QCOMPARE(t.storedCells(0), std::size_t(0));
        QVERIFY(t.cell(0, 5).empty());
        QCOMPARE(t.rowCount(), std::size_t(3000));
    }

    void equality()
    {
        TableStore a, b;
        a.setCell(0, 0, "t");
        a.setCell(1, 1, "2");
        // b reaches the same grid by another road.
        b.setCell(1, 1, "9999");
        b.setCell(0, 0, "t");
        b.setCell(1, 1, "2");
        b.setCell(1, 3, "x");
        b.setCell(1, 3, "");
        QVERIFY(!(a == b)); // b has four rows
        a.resize(2, 4);
        QVERIFY(a == b);
        b.setCell(0, 0, "T");
        QVERIFY(!(a == b));
        b.setCell(0, 0, "t");
        QVERIFY(a == b);
        b.setCell(2, 0, "");
        QVERIFY(!(a == b)); // three columns against two
    }
};

VELMORA_TEST(TableStoreTest)
#include "test_table_store.moc"
