// Column extraction and the number syntax it accepts.
#include "common/test_registry.h"
#include "numeric/cm.h"

#include <QtTest>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Needed for the vector column of expected values in columns_data().
Q_DECLARE_METATYPE(std::vector<double>)

using velmora::CM;
using velmora::CmResult;
using velmora::ColumnView;
using velmora::InvalidNumberError;

namespace {

// A column stored the way the table store keeps it: bytes back to back and
// one offset per cell boundary.
struct Column {
    // Cell k is the bytes from offsets[k] up to offsets[k + 1], so n cells have n + 1 offsets. The
    // cells "t" and "0,5" give the bytes "t0,5" and the offsets 0, 1, 4.
    std::string bytes;
    std::vector<std::uint32_t> offsets;

    explicit Column(const QStringList &cells)
    {
        // The leading 0 is stored even for an empty list, so a column without cells still has one
        // offset and bytes.size() as its last boundary.
        offsets.push_back(0);
        for (const QString &cell : cells) {
            bytes += cell.toStdString();
            // The offset is taken after the cell is added and counts UTF-8 bytes, not characters.
            // A Cyrillic name therefore moves it by two for each letter.
            offsets.push_back(std::uint32_t(bytes.size()));
        }
    }
    Column(const std::vector<std::string> &cells)
    {
        offsets.push_back(0);
        for (const std::string &cell : cells) {
            bytes += cell;
            offsets.push_back(std::uint32_t(bytes.size()));
        }
    }
    // Each test keeps its Column in a local variable while CM() works, so the view stays valid
    // even if it only refers to these members.
    ColumnView view() const { return ColumnView{bytes, offsets}; }
};

} // namespace

// The slots go from one text in parseNumber(), through whole columns in CM(), to the message of
// the error that CM() throws for a bad cell.
class CmTest : public QObject {
    Q_OBJECT

private slots:
    void parseNumber_data()
    {
        // At most one separator is allowed, point or comma, and the whole text apart from blanks
        // around it must be used up. The value column has a meaning only where ok is true.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << QByteArray("42") << true << 42.0;
        QTest::newRow("zero") << QByteArray("0") << true << 0.0;
        QTest::newRow("minus") << QByteArray("-1") << true << -1.0;
        QTest::newRow("plus") << QByteArray("+2.5") << true << 2.5;
        QTest::newRow("point") << QByteArray("2.5") << true << 2.5;
        QTest::newRow("comma") << QByteArray("0,5") << true << 0.5;
        QTest::newRow("negative comma") << QByteArray("-1,25") << true << -1.25;
        QTest::newRow("leading separator") << QByteArray(".5") << true << 0.5;
        QTest::newRow("leading comma") << QByteArray(",5") << true << 0.5;
        QTest::newRow("minus, leading comma") << QByteArray("-,5") << true << -0.5;
        QTest::newRow("plus, leading point") << QByteArray("+.25") << true << 0.25;
        QTest::newRow("trailing separator") << QByteArray("5,") << true << 5.0;
        QTest::newRow("exponent") << QByteArray("1e3") << true << 1000.0;
        QTest::newRow("exponent upper, minus") << QByteArray("1E-2") << true << 0.01;
        QTest::newRow("comma and exponent") << QByteArray("-1,5e+2") << true << -150.0;
        QTest::newRow("blanks around") << QByteArray("  3.25 ") << true << 3.25;
        QTest::newRow("tabs around") << QByteArray("\t4\t") << true << 4.0;
        // The text has more digits than a double can hold, so the extra ones must be accepted and
        // rounded, not refused.
        QTest::newRow("many digits") << QByteArray("3.14159265358979323846264338327950288") << true
                                     << 3.14159265358979323846;
        // A value too small for a double is a success that reads as 0, whereas one too large, such
        // as "1e400" below, is a failure.
        QTest::newRow("underflow reads as 0") << QByteArray("1e-400") << true << 0.0;
        // The digits and the exponent together make 1e-330, which is below the smallest double.
        // Neither part alone decides this.
        QTest::newRow("tiny after many zeros") << QByteArray("0,0000000001e-320") << true << 0.0;
        // The 20 digits exceed what a double holds exactly, but the exponent brings the number
        // back to about 1234567890.12.
        QTest::newRow("large mantissa, small exponent")
            << QByteArray("12345678901234567890e-10") << true << 1234567890.1234567890;
        // Refused because it could be meant as 1000.5 or as two numbers. No separator is ever
        // dropped as a thousands mark.
        QTest::newRow("thousands separator") << QByteArray("1,000.5") << false << 0.0;
        QTest::newRow("two points") << QByteArray("1.2.3") << false << 0.0;
        QTest::newRow("two commas") << QByteArray("1,2,3") << false << 0.0;
        // std::from_chars accepts "inf" and "nan" as numbers, so a parser built on it has to
        // refuse them itself.
        QTest::newRow("inf") << QByteArray("inf") << false << 0.0;
        QTest::newRow("infinity") << QByteArray("-Infinity") << false << 0.0;
        QTest::newRow("nan") << QByteArray("nan") << false << 0.0;
        QTest::newRow("exponent without digits") << QByteArray("1e") << false << 0.0;
        QTest::newRow("exponent sign only") << QByteArray("1e+") << false << 0.0;
        QTest::newRow("exponent alone") << QByteArray("e5") << false << 0.0;
        QTest::newRow("double sign") << QByteArray("--1") << false << 0.0;
        QTest::newRow("sign only") << QByteArray("-") << false << 0.0;
        QTest::newRow("separator only") << QByteArray(".") << false << 0.0;
        QTest::newRow("empty") << QByteArray("") << false << 0.0;
        QTest::newRow("blanks only") << QByteArray("   ") << false << 0.0;
        // A parser that stopped at the first strange character would read this as 0 and "12a" as
        // 12. Both must fail as a whole.
        QTest::newRow("hex") << QByteArray("0x10") << false << 0.0;
        QTest::newRow("letters after") << QByteArray("12a") << false << 0.0;
        QTest::newRow("plus minus") << QByteArray("+-1") << false << 0.0;
        QTest::newRow("minus plus") << QByteArray("-+1") << false << 0.0;
        QTest::newRow("sign and separator only") << QByteArray("-,") << false << 0.0;
        QTest::newRow("comma then exponent only") << QByteArray(",e5") << false << 0.0;
        // parseNumber() refuses a blank inside, though CM() reads the cell "  1 000,5  " as
        // 1000.5, because there the spaces are gone before the number is read.
        QTest::newRow("blank inside") << QByteArray("1 000") << false << 0.0;
        QTest::newRow("overflow") << QByteArray("1e400") << false << 0.0;
        // Four hundred nines are about 1e400, past the largest double of about 1.8e308, so
        // overflow must be noticed without any exponent in the text.
        QTest::newRow("overflow from digits") << QByteArray(std::string(400, '9').c_str()) << false << 0.0;
    }
    void parseNumber()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // This start value appears in no row, so finding it again after a failure shows that
        // parseNumber() wrote nothing.
        double got = -12345.0;
        QCOMPARE(velmora::parseNumber(std::string_view(text.constData(), std::size_t(text.size())), got), ok);
        if (ok)
            QCOMPARE(got, value);
        else
            QCOMPARE(got, -12345.0); // untouched
    }

    void parseNumberWithOneSeparator()
    {
        double v = 0;
        // The last two arguments are the accepted separators. Passing the same character twice
        // leaves just that one, so "2,5" fails with points and "2.5" fails with commas.
        QVERIFY(velmora::parseNumber("2.5", v, '.', '.'));
        QCOMPARE(v, 2.5);
        QVERIFY(!velmora::parseNumber("2,5", v, '.', '.'));
        QVERIFY(velmora::parseNumber("2,5", v, ',', ','));
        QCOMPARE(v, 2.5);
        QVERIFY(!velmora::parseNumber("2.5", v, ',', ','));
    }

    // Decimals of every length the cells hold, either separator, signs,
    // blanks around, many digits after the separator (past 22) and many in
    // all (past 2^53 and past 19 digits): read bit for bit as from_chars
    // reads the same text with a point; texts with two separators, or a
    // separator at either end, as from_chars takes them too.
    void decimalsAsFromChars_data()
    {
        // The lengths lie on both sides of the limits where a fast path loses exactness: 2^53 has
        // 16 digits, 19 digits always fit in 64 bits, and 10^22 is the largest power of ten a
        // double holds exactly.
        QTest::addColumn<int>("intDigits");
        // A count of 0 is not the same as -1: it writes the separator with nothing after it, as in
        // "12,".
        QTest::addColumn<int>("fracDigits"); // -1: no separator
        for (const int i : {1, 3, 9, 15, 16, 17, 19, 20})
            for (const int f : {-1, 0, 1, 6, 15, 22, 23, 30})
                QTest::addRow("%d digits, %d after the separator", i, f) << i << f;
    }
    void decimalsAsFromChars()
    {
        QFETCH(int, intDigits);
        QFETCH(int, fracDigits);
        // The seed comes from the row's own two numbers, so each row has its own sequence and a
        // failing text turns up again on the next run.
        std::mt19937_64 rng(std::uint64_t(intDigits * 100 + fracDigits + 1));
        std::uniform_int_distribution<int> digit(0, 9), coin(0, 3);
        for (int j = 0; j < 400; ++j) {
            std::string digits;
            // Three times in four the first digit is made 1 to 9, so the number really has the
            // full length. Otherwise it may be 0, which brings in texts with leading zeros.
            for (int k = 0; k < intDigits; ++k)
                digits += char('0' + (k == 0 && coin(rng) != 0 ? 1 + digit(rng) % 9 : digit(rng)));
            const char separator = coin(rng) % 2 ? ',' : '.';
            std::string withPoint = digits;
            if (fracDigits >= 0) {
                std::string fraction;
                for (int k = 0; k < fracDigits; ++k)
                    fraction += char('0' + digit(rng));
                digits += separator + fraction;
                // Both strings get the same digits and differ only in the separator, since
                // from_chars knows the point alone.
                withPoint += '.' + fraction;
            }
            const bool negative = coin(rng) == 0;
            // The blank and the tab go only into the text for parseNumber(). from_chars skips no
            // blanks, so the reference is built without them.
            const std::string text =
                (coin(rng) == 0 ? " " : "") + std::string(negative ? "-" : "") + digits + (coin(rng) == 0 ? "\t" : "");
            double expected = 0.0;
            const std::string reference = (negative ? "-" : "") + withPoint;
            const auto r = std::from_chars(reference.data(), reference.data() + reference.size(), expected);
            // from_chars succeeds even when it stops early, so the end pointer is compared too.
            // Only a text read to its end counts as a number.
            const bool expectedOk = r.ec == std::errc() && r.ptr == reference.data() + reference.size();
            double got = -12345.0;
            const bool ok = velmora::parseNumber(text, got);
            QVERIFY2(ok == expectedOk, text.c_str());
            if (ok)
                QVERIFY2(std::memcmp(&got, &expected, sizeof got) == 0,
                         qPrintable(QString("%1 read as %2, not %3")
                                        .arg(QString::fromStdString(text))
                                        .arg(got, 0, 'g', 17)
                                        .arg(expected, 0, 'g', 17)));
        }
        // Two separators, or one at an end.
        double v = -12345.0;
        QVERIFY(!velmora::parseNumber("1,000.5", v));
        QVERIFY(!velmora::parseNumber("1.2.3", v));
        QVERIFY(!velmora::parseNumber("12.5-", v));
        // One check after three failures is enough: if any of them had written to v, the start
        // value would be gone.
        QCOMPARE(v, -12345.0);
        // Here from_chars decides whether the text is a number at all. Commas are turned into
        // points for it, while parseNumber() gets the text unchanged.
        for (const char *text : {"5.", "-5,", ".5", "-,25"}) {
            std::string point(text);
            for (char &ch : point)
                ch = ch == ',' ? '.' : ch;
            double expected = 0.0;
            const auto r = std::from_chars(point.data(), point.data() + point.size(), expected);
            const bool expectedOk = r.ec == std::errc() && r.ptr == point.data() + point.size();
            double got = 0.0;
            QCOMPARE(velmora::parseNumber(text, got), expectedOk);
            if (expectedOk)
                QCOMPARE(got, expected);
        }
        QVERIFY(velmora::parseNumber("-0,000", v));
        // Negative zero equals 0.0, so the comparison alone would also pass for a lost minus sign.
        // signbit() tells the two apart.
        QVERIFY(v == 0.0 && std::signbit(v));
    }

    void underflowKeepsSign()
    {
        // Starts at 1 so that the 0 checked below must come from the call.
        double v = 1;
        QVERIFY(velmora::parseNumber("-1e-400", v));
        QCOMPARE(v, 0.0);
        QVERIFY(std::signbit(v));
    }

    void columns_data()
    {
        // The first cell is the column's name and takes no part in the values. Numbers start at
        // row 1 and go on to the first empty cell or the end.
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<double>("valuesMax");
        // The empty cell stops the reading, so the 7 after it is neither a value nor part of the
        // maximum: three points, with a maximum of 1.
        QTest::newRow("comma values, empty cell ends the column")
            << QStringList{"t", "0", "0,5", "1", "", "7"} << std::vector<double>{0, 0.5, 1} << 1.0;
        QTest::newRow("point value") << QStringList{"p", "2.5"} << std::vector<double>{2.5} << 2.5;
        QTest::newRow("both separators") << QStringList{"p", "2.5", "-0,75"} << std::vector<double>{2.5, -0.75} << 2.5;
        QTest::newRow("spaces around and inside")
            << QStringList{"h", "  1 000,5  "} << std::vector<double>{1000.5} << 1000.5;
        // A cell of spaces alone counts as empty once they are removed. It ends the column and is
        // not an error.
        QTest::newRow("blank cell ends the column")
            << QStringList{"h", "3", "   ", "4"} << std::vector<double>{3} << 3.0;
        // ValuesMax is the largest absolute value, so -7.5 gives 7.5.
        QTest::newRow("negative only: positive maximum")
            << QStringList{"n", "-3", "-7,5", "-1"} << std::vector<double>{-3, -7.5, -1} << 7.5;
        QTest::newRow("zeros") << QStringList{"z", "0", "0"} << std::vector<double>{0, 0} << 0.0;
        QTest::newRow("exponents") << QStringList{"e", "1e3", "-2,5E-1"} << std::vector<double>{1000, -0.25} << 1000.0;
    }
    void columns()
    {
        QFETCH(QStringList, cells);
        QFETCH(std::vector<double>, values);
        QFETCH(double, valuesMax);
        const Column column(cells);
        const CmResult r = CM(column.view());
        // Checked first, because the values mean something only when the column has a number.
        QVERIFY(!r.NoNumber);
        QCOMPARE(r.Values, values);
        QCOMPARE(r.PointCount(), values.size());
        QCOMPARE(r.ValuesMax, valuesMax);
    }

    void textOnlyKeepsTheOldPhrase()
    {
        // Where no cell is known the message is the text alone.
        const InvalidNumberError e("abc");
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("'abc' is not a valid floating point value"));
        // Row 0 is the name row, which never holds a number, so it can stand for "no cell known".
        QCOMPARE(e.row(), std::size_t(0));
    }

    void noNumber_data()
    {
        // The first cell under the name decides. When it is empty or blank the column has no
        // number, even if a 5 follows. A column without even a name ends the same way.
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("name only") << QStringList{"name"};
        QTest::newRow("empty first value") << QStringList{"name", "", "5"};
        QTest::newRow("blank first value") << QStringList{"name", "    ", "5"};
        QTest::newRow("no cell at all") << QStringList{};
    }
    void noNumber()
    {
        QFETCH(QStringList, cells);
        const Column column(cells);
        const CmResult r = CM(column.view());
        // A column without numbers is reported by this flag with zero points and a maximum of 0,
        // not by an exception. The exception is kept for a cell whose text is not a number.
        QVERIFY(r.NoNumber);
        QCOMPARE(r.PointCount(), std::size_t(0));
        QCOMPARE(r.ValuesMax, 0.0);
        QCOMPARE(QString::fromUtf8(velmora::kNoNumberMessage), QString("There is no number in column!"));
    }

    void invalidCell_data()
    {
        // The message names the cell: the column by its name (row 0), the
        // row as the grid numbers it.
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("cellText");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("message");
        // The row is the cell's index in the list, because the name takes index 0. In the next row
        // of the table "1,000.5" is at index 3, after two good values.
        QTest::newRow("letters") << QStringList{"x", "abc"} << "abc" << 1
                                 << "'abc' is not a valid floating point value (column x, row 1)";
        QTest::newRow("after good rows") << QStringList{"X1", "1", "2", "1,000.5", "4"} << "1,000.5" << 3
                                         << "'1,000.5' is not a valid floating point value (column X1, row 3)";
        // The message quotes the cell as it was parsed, so " 1 2a " appears as "12a". The column's
        // name is quoted unchanged, with its own comma and space.
        QTest::newRow("spaces removed in the message")
            << QStringList{"Высота, м", " 1 2a "} << "12a" << 1
            << QString::fromUtf8("'12a' is not a valid floating point value (column Высота, м, row 1)");
        QTest::newRow("nan") << QStringList{"x", "1", "nan"} << "nan" << 2
                             << "'nan' is not a valid floating point value (column x, row 2)";
        // With an empty name the message leaves out the column part and gives the row alone.
        QTest::newRow("a column without a name") << QStringList{"", "1", "2", "3", "n/a"} << "n/a" << 4
                                                 << "'n/a' is not a valid floating point value (row 4)";
    }
    void invalidCell()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, cellText);
        QFETCH(int, row);
        QFETCH(QString, message);
        const Column column(cells);
        try {
            // The result is dropped because the call must throw. Coming back normally leads to the
            // failure on the next line.
            CM(column.view());
            QFAIL("no InvalidNumberError");
        } catch (const InvalidNumberError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
            QCOMPARE(e.row(), std::size_t(row));
            QCOMPARE(QString::fromStdString(e.cellText()), cellText);
        }
    }

    // Counts are not 16-bit: rows past 65535 are read, and nothing wraps back
    // to the name row.
    void longColumn()
    {
        std::vector<std::string> cells{"name"};
        const std::size_t rows = 70000;
        // Odd rows use a comma and even rows a point, so both separators occur throughout: row 1
        // is "1,5" and row 70000 is "70000.25".
        for (std::size_t r = 1; r <= rows; ++r)
            cells.push_back(std::to_string(r) + (r % 2 ? ",5" : ".25"));
        const Column column(cells);
        const CmResult r = CM(column.view());
        QCOMPARE(r.PointCount(), rows);
        QCOMPARE(r.Values[0], 1.5);
        // Index 65535 is row 65536, the first that a 16-bit row counter would turn into 0, the
        // name row. It is even, hence the .25.
        QCOMPARE(r.Values[65535], 65536.25);
        QCOMPARE(r.Values[rows - 1], double(rows) + 0.25);
        // The values grow with the row, so the maximum is right only if the last row was reached.
        QCOMPARE(r.ValuesMax, double(rows) + 0.25);
    }
};

VELMORA_TEST(CmTest)

#include "cm_test.moc"
