// The .xls reader's own BIFF8 record reading, on workbooks written record by
// record (tests/database/biff8_workbook.h): every kind of cell record, the
// cached results of formulas, the records that refuse a workbook, and which
// record counts when two give the same cell.
#include "common/test_registry.h"
#include "database/data_base.h"
#include "database/excel_internal.h"
#include "database/number_syntax.h"
#include "biff8_workbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::biff8;

namespace {

// Record data holds zero bytes; fromStdString copies by size, so nothing is cut at the first one.
QByteArray bytes(const std::string &s) { return QByteArray::fromStdString(s); }

// The expected texts are written with a point, as in "123.45", so the separator is fixed for as
// long as an instance lives. The other fields of the syntax stay as they were, and the destructor
// puts the earlier syntax back.
struct SyntaxScope {
    // Initialised before the constructor's body runs, so it holds the syntax from before the
    // change.
    NumberSyntax saved = currentNumberSyntax();
    SyntaxScope()
    {
        NumberSyntax s = saved;
        s.decimalSeparator = '.';
        setCurrentNumberSyntax(s);
    }
    ~SyntaxScope() { setCurrentNumberSyntax(saved); }
};

// The grid of a table of `rows`: its rows, then the two empty rows under it.
QList<QStringList> grid(QList<QStringList> rows)
{
    // The width comes from the first row, so the rows of a case must be equally long. Three rows
    // of 4 become five rows of 4.
    const qsizetype columns = rows.isEmpty() ? 0 : rows.first().size();
    rows.append(QStringList(columns, QString()));
    rows.append(QStringList(columns, QString()));
    return rows;
}

} // namespace

class XlsRecordTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each data row, and cleanup() also runs after a
    // failed check has returned early, so a changed separator does not leak into other tests.
    void init() { m_syntax = std::make_unique<SyntaxScope>(); }
    void cleanup() { m_syntax.reset(); }

    void records_data()
    {
        // The values streamed into a row must follow the order and the exact types of these
        // columns; records() fetches them by name.
        QTest::addColumn<QByteArray>("cells");   // the worksheet's records
        QTest::addColumn<QStringList>("sst");    // the shared strings
        QTest::addColumn<QByteArray>("globals"); // records put right after the globals' BOF
        QTest::addColumn<int>("tableRows");
        QTest::addColumn<int>("tableCols");
        QTest::addColumn<QList<QStringList>>("rows"); // the table; the two empty rows are added
        QTest::addColumn<QString>("error");           // non-empty: the read fails, the message is the path and this

        const QStringList noSst;
        const QByteArray noGlobals;
        // The table is laid out by hand, one case a block.
        // clang-format off
        QTest::newRow("RK integers")
            << bytes(rk(0, 0, rkInteger(123)) + rk(0, 1, rkInteger(-5)) + rk(0, 2, rkInteger(536870911)) +
                     rk(0, 3, rkInteger(-536870912)) + rk(0, 4, rkInteger(0)))
            << noSst << noGlobals << 1 << 5
            << QList<QStringList>{{"123", "-5", "536870911", "-536870912", "0"}} << QString();
        // The division comes after the integer is decoded: 12345 gives 123.45 and 100 gives "1",
        // without trailing zeros.
        QTest::newRow("RK integers divided by 100")
            << bytes(rk(0, 0, rkInteger(12345, true)) + rk(0, 1, rkInteger(-1, true)) +
                     rk(0, 2, rkInteger(100, true)) + rk(0, 3, rkInteger(7, true)))
            << noSst << noGlobals << 1 << 4 << QList<QStringList>{{"123.45", "-0.01", "1", "0.07"}} << QString();
        // An RK float keeps the upper 30 bits of the double: 0.1 loses its
        // lower 34 mantissa bits.
        QTest::newRow("RK floats")
            << bytes(rk(0, 0, rkFloat(1.5)) + rk(0, 1, rkFloat(-0.375)) + rk(0, 2, rkFloat(1024.25)) +
                     rk(0, 3, rkFloat(0.1)) + rk(0, 4, rkFloat(1180591620717411303424.0)))
            << noSst << noGlobals << 1 << 5
            << QList<QStringList>{{"1.5", "-0.375", "1024.25", "0.0999999046325684", "1.18059162071741E+21"}}
            << QString();
        // The same division on the float form: 1.5 / 100 is 0.015. Both inputs fit the shortened
        // mantissa exactly, so no rounding error shows.
        QTest::newRow("RK floats divided by 100")
            << bytes(rk(0, 0, rkFloat(1.5, true)) + rk(0, 1, rkFloat(-12.5, true)))
            << noSst << noGlobals << 1 << 2 << QList<QStringList>{{"0.015", "-0.125"}} << QString();
        // The second argument is the first column. Three values from column 1 fill columns 1 to 3,
        // which makes the table 4 wide, and the shorter rows are padded with empty texts. The
        // record in row 2 holds a single value, so its first column is also its last.
        QTest::newRow("MULRK: integer, float and divided values in one record")
            << bytes(label(0, 0, u"t") + mulrk(1, 1, {rkInteger(7), rkFloat(2.5), rkInteger(314, true)}) +
                     mulrk(2, 0, {rkFloat(-4, true)}))
            << noSst << noGlobals << 3 << 4
            << QList<QStringList>{{"t", "", "", ""}, {"", "7", "2.5", "3.14"}, {"-0.04", "", "", ""}} << QString();
        // Only A1 has a value. The three blanks from column 1 of row 3 reach column 3, and that
        // alone stretches the table to 4 by 4.
        QTest::newRow("MULBLANK: formatted blanks count as used")
            << bytes(number(0, 0, 1) + mulblank(3, 1, 3) + blank(1, 0))
            << noSst << noGlobals << 4 << 4
            << QList<QStringList>{{"1", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}}
            << QString();
        QTest::newRow("BOOLERR: booleans")
            << bytes(boolErr(0, 0, 1, false) + boolErr(0, 1, 0, false)) << noSst << noGlobals << 1 << 2
            << QList<QStringList>{{"TRUE", "FALSE"}} << QString();
        // The seven codes in row 0 are the ones BIFF8 defines. Code 1 in row 1 is none of them and
        // is expected to read as "#N/A".
        QTest::newRow("BOOLERR: error codes")
            << bytes(boolErr(0, 0, 0x00, true) + boolErr(0, 1, 0x07, true) + boolErr(0, 2, 0x0F, true) +
                     boolErr(0, 3, 0x17, true) + boolErr(0, 4, 0x1D, true) + boolErr(0, 5, 0x24, true) +
                     boolErr(0, 6, 0x2A, true) + boolErr(1, 0, 1, true))
            << noSst << noGlobals << 2 << 7
            << QList<QStringList>{{"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"},
                                  {"#N/A", "", "", "", "", "", ""}}
            << QString();
        // The empty string at (2, 1) is the one record in column 1, so the expected width of 2
        // shows that an empty text still counts as a used cell.
        QTest::newRow("RSTRING: the text without its formatting runs")
            << bytes(rstring(0, 0, u"bold start", 2) + rstring(1, 0, u"Высота", 1) + number(2, 0, 4) +
                     rstring(2, 1, u"", 1))
            << noSst << noGlobals << 3 << 2 << QList<QStringList>{{"bold start", ""}, {"Высота", ""}, {"4", ""}}
            << QString();
        // The last argument of labelSst is an index into the shared strings. Index 1 is used
        // before index 0, so a reader that handed the strings out in order of appearance would
        // fail.
        QTest::newRow("LABEL and LABELSST")
            << bytes(label(0, 0, u"name") + labelSst(0, 1, 1) + labelSst(1, 1, 0))
            << QStringList{"first", "Ёмкость"} << noGlobals << 2 << 2
            << QList<QStringList>{{"name", "Ёмкость"}, {"", "first"}} << QString();
        // The third argument of formulaSpecial is the kind of cached result, 1 for a boolean and 2
        // for an error, and the fourth is its value: (2, 0x07) gives "#DIV/0!".
        QTest::newRow("FORMULA: number, boolean and error results")
            << bytes(formulaNumber(0, 0, 10.5) + formulaSpecial(0, 1, 1, 1) + formulaSpecial(0, 2, 1, 0) +
                     formulaSpecial(0, 3, 2, 0x07) + formulaSpecial(0, 4, 2, 0x2A) + formulaNumber(0, 5, -1e-7))
            << noSst << noGlobals << 1 << 6
            << QList<QStringList>{{"10.5", "TRUE", "FALSE", "#DIV/0!", "#N/A", "-1E-07"}} << QString();
        // Kind 0 means that the text follows in a STRING record. In the second formula a shared
        // formula record stands between the two, so the reader has to keep waiting for the text
        // across it.
        QTest::newRow("FORMULA: text results in the STRING record after it")
            << bytes(formulaSpecial(0, 0, 0) + stringResult(u"sum text") + formulaSpecial(0, 1, 0) +
                     sharedFormula() + stringResult(u"Итог") + number(0, 2, 3))
            << noSst << noGlobals << 1 << 3 << QList<QStringList>{{"sum text", "Итог", "3"}} << QString();
        // The formula at (0, 0) announces a text, but a NUMBER record comes next: the cell stays
        // empty and the number must still be read as a cell of its own. Kind 3 is an empty text;
        // at (1, 3) it still sets the size to 2 by 4.
        QTest::newRow("FORMULA: empty text, and text without its STRING record")
            << bytes(formulaSpecial(0, 0, 0) + number(0, 1, 2) + formulaSpecial(1, 3, 3))
            << noSst << noGlobals << 2 << 4 << QList<QStringList>{{"", "2", "", ""}, {"", "", "", ""}}
            << QString();
        // The cell itself is readable, so the refusal comes from the FILEPASS record alone. The
        // message continues the path, hence the leading space.
        QTest::newRow("FILEPASS: a password-protected workbook is refused")
            << bytes(number(0, 0, 1)) << noSst << bytes(filePass()) << 0 << 0 << QList<QStringList>{}
            << " is password-protected and cannot be read";
        // Columns count from 0, so 255 is IV. The rows are left empty here because records()
        // builds the 256 expected cells itself.
        QTest::newRow("column IV is the last")
            << bytes(number(0, 255, 1)) << noSst << noGlobals << 1 << 256 << QList<QStringList>{} << QString();
        // The good cell in row 0 does not save the workbook: one cell at index 256 refuses the
        // whole read.
        QTest::newRow("a cell in column 257 is refused")
            << bytes(number(0, 0, 1) + rk(1, 256, rkInteger(1))) << noSst << noGlobals << 0 << 0
            << QList<QStringList>{} << ": a cell lies beyond the 256 columns of an .xls sheet";
        // The record starts at a permitted column, but its three blanks cover 254, 255 and 256, so
        // checking the first column would not be enough.
        QTest::newRow("a MULBLANK running past column 256 is refused")
            << bytes(mulblank(0, 254, 3)) << noSst << noGlobals << 0 << 0 << QList<QStringList>{}
            << ": a cell lies beyond the 256 columns of an .xls sheet";
        QTest::newRow("a MULRK running past column 256 is refused")
            << bytes(mulrk(0, 255, {rkInteger(1), rkInteger(2)})) << noSst << noGlobals << 0 << 0
            << QList<QStringList>{} << ": a cell lies beyond the 256 columns of an .xls sheet";
        // Records need not come in order; of two records for one cell the
        // later one counts, a blank as much as a value.
        QTest::newRow("the later record for a cell counts")
            << bytes(number(2, 0, 9) + number(0, 0, 1) + rk(0, 0, rkInteger(2)) + labelSst(0, 1, 0) +
                     number(0, 1, 3) + number(1, 0, 5) + blank(1, 0) + boolErr(1, 1, 1, false) +
                     formulaNumber(1, 1, 6) + number(2, 1, 7) + labelSst(2, 1, 0))
            << QStringList{"text"} << noGlobals << 3 << 2
            << QList<QStringList>{{"2", "3"}, {"", "6"}, {"9", "text"}} << QString();
        // clang-format on
    }

    void records()
    {
        QFETCH(QByteArray, cells);
        QFETCH(QStringList, sst);
        QFETCH(QByteArray, globals);
        QFETCH(int, tableRows);
        QFETCH(int, tableCols);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, error);

        std::vector<std::u16string> strings;
        for (const QString &s : sst)
            strings.push_back(s.toStdU16String());
        const std::string file = compoundFile(workbookStream(cells.toStdString(), strings, globals.toStdString()));
        QVERIFY(!file.empty());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("book.xls"));
        {
            // The inner block closes the file, and so flushes it, before readExcel opens it by
            // path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(file.data(), qint64(file.size())), qint64(file.size()));
        }

        if (!error.isEmpty()) {
            try {
                readExcel(std::filesystem::path(path.toStdString()));
                // QFAIL records the failure and leaves the function, so a workbook that is read by
                // mistake does not reach the checks below.
                QFAIL("the workbook was read");
            } catch (const ReadError &e) {
                QCOMPARE(QString::fromUtf8(e.what()), path + error);
            }
            return;
        }
        const LoadedTable loaded = readExcel(std::filesystem::path(path.toStdString()));
        // TableRows leaves out the two empty rows that rowCount() below includes: for one row of
        // data they are 1 and 3.
        QCOMPARE(loaded.TableRows, std::size_t(tableRows));
        QCOMPARE(loaded.TableCols, std::size_t(tableCols));
        if (rows.isEmpty()) { // one value in the last column of row 0
            rows.append(QStringList(tableCols, QString()));
            rows[0][tableCols - 1] = QStringLiteral("1");
        }
        const QList<QStringList> expected = grid(rows);
        QCOMPARE(loaded.table.rowCount(), std::size_t(expected.size()));
        QCOMPARE(loaded.table.columnCount(), std::size_t(tableCols));
        for (qsizetype r = 0; r < expected.size(); ++r) {
            for (qsizetype c = 0; c < expected[r].size(); ++c) {
                // cell() takes the column first and then the row, the reverse of the indices of
                // `expected`.
                const std::string_view text = loaded.table.cell(std::size_t(c), std::size_t(r));
                const QString got = QString::fromUtf8(text.data(), qsizetype(text.size()));
                // QCOMPARE returns at the first difference and shows just the two texts, so the
                // cell is named before it.
                if (got != expected[r][c])
                    qWarning("cell %s differs", cellName(std::uint32_t(c), std::uint32_t(r)).c_str());
                QCOMPARE(got, expected[r][c]);
            }
        }
    }

private:
    // Held by pointer so that the scope begins in init() and ends in cleanup(), not with the test
    // object.
    std::unique_ptr<SyntaxScope> m_syntax;
};

VELMORA_TEST(XlsRecordTest)
#include "test_xls_records.moc"
