// Number syntax, text decoding and line splitting, and the .ksdb and .txt
// readers, the column selectors' items and the guess of a file's kind.
#include "common/test_registry.h"

#include "database/data_base.h"
#include "database/number_syntax.h"
#include "database/text_lines.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <string>
#include <vector>

using namespace velmora;

// The test tables below carry std::string and std::vector<std::string> in their columns, and
// QTest::addColumn and QFETCH pass column values through Qt's meta-type system. The declarations
// stand at global scope, outside the anonymous namespace, as the macro requires.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

std::string dataFile(const char *name) { return std::string(VELMORA_TEST_DATA) + "/" + name; }

// Binary mode keeps CR, LF and every other byte as stored, which the byte-for-byte comparisons
// need. A file that cannot be opened gives an empty string, not an error.
std::string fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Walks the stored cells, not the rows of the grid, so empty cells after a column's last text do
// not appear while empty ones between texts do. In a grid of 4 rows, a column holding "t" and "0"
// gives two strings. The texts are copied, so the result does not depend on the table's lifetime.
std::vector<std::string> columnTexts(const TableStore &table, std::size_t column)
{
    std::vector<std::string> texts;
    for (std::size_t r = 0; r < table.storedCells(column); ++r)
        texts.emplace_back(table.cell(column, r));
    return texts;
}

// Only the separator differs from a default-made syntax; whatever else NumberSyntax holds keeps
// its default.
NumberSyntax syntaxWith(char separator)
{
    NumberSyntax s;
    s.decimalSeparator = separator;
    return s;
}

// Sets the current syntax for one test and puts the old one back.
class SyntaxScope {
public:
    // The old syntax is saved in the initialiser, before the body replaces it; the other way round
    // the destructor would restore the new one. Since QCOMPARE and QVERIFY leave a test by
    // returning, the destructor also puts the old syntax back when a check fails, and the next
    // test is not affected.
    explicit SyntaxScope(char separator) : m_old(currentNumberSyntax())
    {
        setCurrentNumberSyntax(syntaxWith(separator));
    }
    ~SyntaxScope() { setCurrentNumberSyntax(m_old); }

private:
    NumberSyntax m_old;
};

} // namespace

// Tests run one after another and share one temporary folder: each writes the bytes it needs
// through write(), reads them back with a reader and compares cells, counts or the error's exact
// message. Larger samples come from the test data folder. Readings of .ksdb that depend on the
// decimal separator fix it with a SyntaxScope, so the result does not hang on the machine's
// locale. A slot ending in _data fills the table of rows for the slot named without that ending.
class TextReadersTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The stream is closed when the function returns, so the caller's reader finds all the bytes
    // on disk. Binary mode stops line ends from being translated, and truncation lets the rows of
    // one test reuse a file name without leaving the tail of a longer text behind. Writing by size
    // keeps NUL bytes inside the text.
    std::filesystem::path write(const std::string &name, const std::string &bytes)
    {
        const std::filesystem::path path = std::filesystem::path(m_dir.path().toStdString()) / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

    // A .ksdb of `columns` columns of `rows` values each, about 1 MB.
    std::string bigKsdb()
    {
        // The header gives 40 columns and 2001 rows: a name in row 0 and 2000 values below it. A
        // name such as "P7" is no number and so opens the next column. std::to_string writes six
        // decimals, so the last value, 1999 * 0.125 + 39, becomes "288.875000".
        std::string s = "40\r\n2001\r\n";
        for (int c = 0; c < 40; ++c) {
            s += "P" + std::to_string(c) + "\r\n";
            for (int r = 0; r < 2000; ++r)
                s += std::to_string(r * 0.125 + c) + "\r\n";
        }
        return s;
    }

private slots:
    // QtTest calls this before the tests and runs none of them if it fails, so no test writes to a
    // path built from a folder that was not created.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // ---- number syntax ------------------------------------------------

    void numberSyntax_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withPoint");
        QTest::addColumn<bool>("withComma");
        QTest::addColumn<double>("value"); // when a number under either
        QTest::newRow("integer") << "12" << true << true << 12.0;
        QTest::newRow("point") << "-1.5" << true << false << -1.5;
        QTest::newRow("comma") << "-1,5" << false << true << -1.5;
        QTest::newRow("plus sign") << "+3" << true << true << 3.0;
        QTest::newRow("blanks around") << " \t2.25 " << true << false << 2.25;
        QTest::newRow("leading separator") << ".5" << true << false << 0.5;
        QTest::newRow("trailing separator") << "5," << false << true << 5.0;
        QTest::newRow("exponent") << "1e5" << true << true << 1e5;
        QTest::newRow("exponent with point") << "1.5E-3" << true << false << 1.5e-3;
        QTest::newRow("exponent with comma") << "2,5e+2" << false << true << 250.0;
        QTest::newRow("two separators") << "1.2.3" << false << false << 0.0;
        // Neither syntax knows a thousands separator: under the point the comma is a foreign
        // character, and under the comma the point is. The blank in the next row is refused for
        // the same reason, though blanks around a number are allowed.
        QTest::newRow("thousands and point") << "1,000.5" << false << false << 0.0;
        QTest::newRow("inner blank") << "1 000" << false << false << 0.0;
        QTest::newRow("empty") << "" << false << false << 0.0;
        QTest::newRow("blank") << "  " << false << false << 0.0;
        QTest::newRow("separator alone") << "." << false << false << 0.0;
        QTest::newRow("sign alone") << "-" << false << false << 0.0;
        QTest::newRow("exponent alone") << "e5" << false << false << 0.0;
        QTest::newRow("exponent without digits") << "1e" << false << false << 0.0;
        QTest::newRow("fraction in exponent") << "1e5.5" << false << false << 0.0;
        QTest::newRow("inf") << "inf" << false << false << 0.0;
        QTest::newRow("nan") << "nan" << false << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << false << 0.0;
        QTest::newRow("name") << "t" << false << false << 0.0;
        // A text with the right form is still refused when its value does not fit a double,
        // instead of giving infinity. The limit is on the value and not on the length: 400 nines
        // are about 1e400 and fail, while the 300 ones further down are about 1.1e299 and pass.
        QTest::newRow("beyond double") << "1e999" << false << false << 0.0;
        QTest::newRow("400 digits") << QString(400, '9') << false << false << 0.0;
        QTest::newRow("sign inside") << "1-2" << false << false << 0.0;
        QTest::newRow("sign after") << "5+" << false << false << 0.0;
        QTest::newRow("two signs") << "+-1" << false << false << 0.0;
        QTest::newRow("sign and separator") << "-." << false << false << 0.0;
        // This text is exactly 16 bytes long and the next one 17, so both sides of that length are
        // covered. The row after them puts its only wrong character at index 15, the last of 16
        // bytes, where a test that stops one byte early would accept it.
        QTest::newRow("16 bytes") << "-123456789.12345" << true << false << -123456789.12345;
        QTest::newRow("17 bytes") << "1234567890,123456" << false << true << 1234567890.123456;
        QTest::newRow("letter at byte 15") << "123456789012345x" << false << false << 0.0;
        QTest::newRow("300 digits") << QString(300, '1') << true << true << 1.1111111111111111e299;
    }
    void numberSyntax()
    {
        QFETCH(QString, text);
        QFETCH(bool, withPoint);
        QFETCH(bool, withComma);
        QFETCH(double, value);
        const std::string bytes = text.toStdString();
        const NumberSyntax point = syntaxWith('.'), comma = syntaxWith(',');
        QCOMPARE(point.isNumber(bytes), withPoint);
        QCOMPARE(comma.isNumber(bytes), withComma);
        // No row has -777 as its value, so a parse that returns true without storing a result is
        // caught by the comparison below. The variable is set again before the second parse so
        // that the first result cannot stand in for it.
        double v = -777;
        QCOMPARE(point.parse(bytes, v), withPoint);
        // The 0.0 in a refused row is only filler, and what parse leaves in v after a refusal is
        // not checked. QCOMPARE on doubles allows a small relative difference, so the last digits
        // of a value are not pinned down here.
        if (withPoint)
            QCOMPARE(v, value);
        v = -777;
        QCOMPARE(comma.parse(bytes, v), withComma);
        if (withComma)
            QCOMPARE(v, value);
        // The quick test inside a file's text agrees, whatever follows the
        // line (digits and separators here) and also at the text's very end.
        const std::string buffer = bytes + "\r\n0123456789.,+-0123456789";
        // The view has to point into buffer itself, because isNumberIn is given both the line and
        // the text around it. In the last two checks the line is the whole text, so nothing at all
        // may be read after it.
        const std::string_view inside(buffer.data(), bytes.size());
        QCOMPARE(point.isNumberIn(inside, buffer), withPoint);
        QCOMPARE(comma.isNumberIn(inside, buffer), withComma);
        QCOMPARE(point.isNumberIn(bytes, bytes), withPoint);
        QCOMPARE(comma.isNumberIn(bytes, bytes), withComma);
    }

    void systemSyntaxFollowsLocale()
    {
        const QString point = QLocale::system().decimalPoint();
        const char expected = point == "," ? ',' : '.';
        // Some locales use another decimal character, for which this test has no expected value,
        // so it is skipped there.
        if (point != "," && point != ".")
            QSKIP("the locale's decimal separator is neither point nor comma");
        QCOMPARE(NumberSyntax::system().decimalSeparator, expected);
        // The scope sets the separator the system does not use, which proves that the current
        // syntax can be changed apart from what NumberSyntax::system() reports.
        SyntaxScope scope(expected == '.' ? ',' : '.');
        QVERIFY(currentNumberSyntax().decimalSeparator != expected);
    }

    // ---- decoding and lines -------------------------------------------

    void decode_data()
    {
        // The rows spell out std::string because QTest stores a bare literal as a QString, which
        // would not match the column's type. Texts with NUL bytes also pass their length, since
        // the constructor would otherwise stop at the first NUL.
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<std::string>("utf8");
        QTest::newRow("empty") << std::string() << std::string();
        QTest::newRow("ascii") << std::string("t\r\n1.5") << std::string("t\r\n1.5");
        QTest::newRow("utf-8") << std::string("Высота") << std::string("Высота");
        QTest::newRow("utf-8 bom") << std::string("\xEF\xBB\xBFВысота\r\n") << std::string("Высота\r\n");
        // A byte order mark settles the encoding, so the bad byte becomes U+FFFD and the rest
        // stays UTF-8. Without the mark the same kind of byte turns the whole text into
        // Windows-1251, as the rows at the end show. The literal is split because "a" and "b" are
        // hex digits and would be read as part of the escape before them.
        QTest::newRow("utf-8 bom, bad byte") << std::string(
                                                    "\xEF\xBB\xBF"
                                                    "a\xFF"
                                                    "b")
                                             << std::string("a\uFFFDb");
        QTest::newRow("utf-16 le") << std::string("\xFF\xFE\x12\x04\x4B\x04\r\0\n\0", 10) << std::string("Вы\r\n");
        QTest::newRow("utf-16 be") << std::string("\xFE\xFF\x04\x12\x04\x4B\0\r\0\n", 10) << std::string("Вы\r\n");
        // The units are D83D and DE00, low byte first. Together they make 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600, one character of four UTF-8 bytes and not two of three.
        QTest::newRow("utf-16 le pair") << std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6) << std::string("\U0001F600");
        // DE00 is the second half of a pair with no first half before it. It alone is replaced by
        // U+FFFD, and the "a" after it is still read.
        QTest::newRow("utf-16 lone surrogate") << std::string(
                                                      "\xFF\xFE\x00\xDE"
                                                      "a\0",
                                                      6)
                                               << std::string("\uFFFDa");
        // After the mark and one whole unit a single byte is left over; it becomes one U+FFFD
        // instead of being dropped.
        QTest::newRow("utf-16 odd byte") << std::string(
                                                "\xFF\xFE"
                                                "a\0b",
                                                5)
                                         << std::string("a\uFFFD");
        QTest::newRow("1251") << std::string("\xC2\xFB\xF1\xEE\xF2\xE0") << std::string("Высота");
        QTest::newRow("1251 yo and sign") << std::string("\xA8\xB8\xB9") << std::string("Ёё№");
        // One ill-formed byte makes the whole file Windows-1251.
        QTest::newRow("mostly utf-8") << std::string("\xD0\xB0\xC0") << std::string("Р°А");
        // C0 80 has the bit pattern of a two-byte character but encodes NUL in more bytes than
        // needed, which UTF-8 forbids. It therefore counts as ill-formed and reads as two
        // Windows-1251 letters. The next row does the same with ED A0 80, which would encode the
        // surrogate D800.
        QTest::newRow("overlong") << std::string("\xC0\x80") << std::string("АЂ");
        QTest::newRow("utf-8 surrogate") << std::string("\xED\xA0\x80") << std::string("н\u00A0Ђ");
    }
    void decode()
    {
        QFETCH(std::string, bytes);
        QFETCH(std::string, utf8);
        QCOMPARE(decodeToUtf8(bytes), utf8);
    }

    void decodeWholeCp1251()
    {
        // Every assigned byte of Windows-1251 above 0x7F, against a
        // reference decoding made by another codec.
        QCOMPARE(decodeToUtf8(fileBytes(dataFile("txt_cp1251_all.txt"))), fileBytes(dataFile("txt_cp1251_all.utf8")));
    }

    void splitLines_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::vector<std::string>>("lines");
        using V = std::vector<std::string>;
        // A line end closes a line and does not open one: an empty text has no lines, a lone CR LF
        // gives one empty line, and "a\r\nb" gives the same two lines with or without a final end.
        QTest::newRow("empty") << std::string() << V{};
        QTest::newRow("crlf") << std::string("a\r\nb\r\n") << V{"a", "b"};
        QTest::newRow("no final end") << std::string("a\r\nb") << V{"a", "b"};
        QTest::newRow("lf") << std::string("a\nb\n") << V{"a", "b"};
        QTest::newRow("cr") << std::string("a\rb\r") << V{"a", "b"};
        QTest::newRow("only an end") << std::string("\r\n") << V{""};
        QTest::newRow("empty line inside") << std::string("a\r\n\r\nb") << V{"a", "", "b"};
        QTest::newRow("empty line at end") << std::string("a\r\n\r\n") << V{"a", ""};
        QTest::newRow("lf cr is two ends") << std::string("a\n\rb") << V{"a", "", "b"};
        // The first CR stands alone and ends "a"; the second joins the LF and ends an empty line.
        // Only CR directly followed by LF counts as one end, so LF CR in the row above makes two.
        QTest::newRow("cr cr lf") << std::string("a\r\r\nb") << V{"a", "", "b"};
        QTest::newRow("mixed") << std::string("a\rb\nc\r\nd") << V{"a", "b", "c", "d"};
    }
    void splitLines()
    {
        QFETCH(std::string, text);
        QFETCH(std::vector<std::string>, lines);
        // The qualified name is needed because this slot, also called splitLines, hides the free
        // function. The result holds views into text, so they are copied into strings only for the
        // comparison, while text is still alive.
        const std::vector<std::string_view> got = velmora::splitLines(text);
        QCOMPARE(std::vector<std::string>(got.begin(), got.end()), lines);
    }

    void readTextFileErrors()
    {
        // Nothing in this class writes nothing.ksdb, so the path stays missing. The message must
        // name the whole path.
        const std::string missing = (std::filesystem::path(m_dir.path().toStdString()) / "nothing.ksdb").string();
        try {
            readTextFileUtf8(missing);
            QFAIL("a missing file was read");
        } catch (const ReadError &e) {
            QVERIFY2(std::string(e.what()).find(missing) != std::string::npos, e.what());
        }
        try {
            readTextFileUtf8(m_dir.path().toStdString());
            QFAIL("a folder was read");
        } catch (const ReadError &e) {
            QVERIFY2(std::string(e.what()).find("folder") != std::string::npos, e.what());
        }
        try {
            // The device never reports an end, so it has to be refused by its kind before any
            // reading starts; a limit on the size read would come too late to give this message.
            readKsdb("/dev/zero");
            QFAIL("a device was read");
        } catch (const ReadError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QString("Cannot open file \"/dev/zero\". It is not a regular file"));
        }
        // A file beyond the limit is refused before it is read (a sparse file
        // costs no disk).
        QFile huge(m_dir.filePath("huge.txt"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused. Where the file system
        // cannot make such a file the rest is skipped, and the temporary folder takes the file
        // away with it.
        if (!huge.resize(qint64(kMaxTextFileBytes) + 1))
            QSKIP("no sparse files here");
        huge.close();
        try {
            readTxt(huge.fileName().toStdString());
            QFAIL("a file beyond the limit was read");
        } catch (const ReadError &e) {
            QVERIFY2(std::string(e.what()).find("huge.txt") != std::string::npos, e.what());
            QVERIFY2(std::string(e.what()).find("too large") != std::string::npos, e.what());
        }
        QFile::remove(huge.fileName());
    }

    // ---- .ksdb ----------------------------------------------------------

    void ksdbCommaLocale()
    {
        SyntaxScope scope(',');
        const LoadedTable t = readKsdb(dataFile("ksdb_comma.ksdb"));
        QCOMPARE(t.table.columnCount(), std::size_t(3));
        QCOMPARE(t.table.rowCount(), std::size_t(4));
        QCOMPARE(t.TableCols, std::size_t(3));
        QCOMPARE(t.TableRows, std::size_t(4));
        QCOMPARE(columnTexts(t.table, 0), (std::vector<std::string>{"t", "0", "0,5", "1"}));
        QCOMPARE(columnTexts(t.table, 1), (std::vector<std::string>{"x", "2", "3", "4"}));
        // Column 2 exists only because the header asks for three columns; no line of the file
        // reaches it, so it stores nothing.
        QCOMPARE(t.table.storedCells(2), std::size_t(0));
    }

    void ksdbPointLocale()
    {
        // Under the point, "0,5" is no number and opens a column of its own.
        SyntaxScope scope('.');
        // The file is the one read under the comma above. Now "0,5" opens column 1, "1" joins it
        // as a number, and "x" moves on to column 2. The counts stay 3 and 4, as the header
        // already has room for three columns.
        const LoadedTable t = readKsdb(dataFile("ksdb_comma.ksdb"));
        QCOMPARE(t.TableCols, std::size_t(3));
        QCOMPARE(t.TableRows, std::size_t(4));
        QCOMPARE(columnTexts(t.table, 0), (std::vector<std::string>{"t", "0"}));
        QCOMPARE(columnTexts(t.table, 1), (std::vector<std::string>{"0,5", "1"}));
        QCOMPARE(columnTexts(t.table, 2), (std::vector<std::string>{"x", "2", "3", "4"}));
    }

    void ksdbLayout_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<std::vector<std::string>>("column0");
        QTest::addColumn<std::vector<std::string>>("column1");
        using V = std::vector<std::string>;
        // The first line after the counts starts column 0 even when it is a number: "5" takes the
        // name's place and "6" follows it. Only a later line that is no number, here "name", opens
        // the next column. The row count stays 3 from the header though neither column has more
        // than two cells.
        QTest::newRow("number in line 2 names column 0")
            << std::string("2\r\n3\r\n5\r\n6\r\nname\r\n7\r\n") << 2 << 3 << V{"5", "6"} << V{"name", "7"};
        QTest::newRow("empty line opens a column")
            << std::string("2\r\n2\r\na\r\n1\r\n\r\n2\r\n") << 2 << 2 << V{"a", "1"} << V{"", "2"};
        // The header asks for one column, yet the grid ends with two: the empty line is no number
        // and opens column 1. Its only cell is empty, so that column stores nothing.
        QTest::newRow("empty line at the end opens a column")
            << std::string("1\r\n2\r\na\r\n1\r\n\r\n") << 2 << 2 << V{"a", "1"} << V{};
        QTest::newRow("header larger than the cells")
            << std::string("10\r\n100\r\nt\r\n1\r\n") << 10 << 100 << V{"t", "1"} << V{};
        // Header and cells each set a lower bound for the grid. The header says 1 by 1, column 0
        // holds "a", "1", "2" and column 1 holds "b", "3", so the result is 2 columns and 3 rows.
        QTest::newRow("cells beyond the header widen the grid")
            << std::string("1\r\n1\r\na\r\n1\r\n2\r\nb\r\n3") << 2 << 3 << V{"a", "1", "2"} << V{"b", "3"};
        QTest::newRow("counts below 1 give 1") << std::string("0\r\n-5\r\n") << 1 << 1 << V{} << V{};
        QTest::newRow("blanks around the counts") << std::string(" 2 \r\n+3\r\n") << 2 << 3 << V{} << V{};
        // Blanks are ignored when deciding whether a line is a number, so " 1.5" and "2e3 " stay
        // in column 0, but the cell keeps the line's text with its blanks.
        QTest::newRow("cells kept as written")
            << std::string("2\r\n3\r\n Alt \r\n 1.5\r\n2e3 \r\n") << 2 << 3 << V{" Alt ", " 1.5", "2e3 "} << V{};
        QTest::newRow("lf and cr line ends")
            << std::string("2\n3\ra\n1\r2\nb\r\n4") << 2 << 3 << V{"a", "1", "2"} << V{"b", "4"};
        // Both counts are the largest allowed; badInput has the rows that go one above them.
        QTest::newRow("largest header") << std::string("65535\r\n16777216\r\n") << 65535 << 16777216 << V{} << V{};
    }
    void ksdbLayout()
    {
        QFETCH(std::string, text);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(std::vector<std::string>, column0);
        QFETCH(std::vector<std::string>, column1);
        SyntaxScope scope('.');
        const LoadedTable t = readKsdb(write("layout.ksdb", text));
        QCOMPARE(t.table.columnCount(), std::size_t(cols));
        QCOMPARE(t.table.rowCount(), std::size_t(rows));
        QCOMPARE(t.TableCols, std::size_t(cols));
        QCOMPARE(t.TableRows, std::size_t(rows));
        QCOMPARE(columnTexts(t.table, 0), column0);
        // One row of the table gives a grid of a single column. Column 1 then lies outside the
        // grid and must read as a column without cells.
        QCOMPARE(columnTexts(t.table, 1), column1);
    }

    void ksdbEncodings_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("windows-1251") << "ksdb_cp1251.ksdb";
        QTest::newRow("utf-16 le") << "ksdb_utf16le.ksdb";
    }
    void ksdbEncodings()
    {
        QFETCH(QString, file);
        SyntaxScope scope('.');
        const LoadedTable t = readKsdb(dataFile(file.toUtf8().constData()));
        QCOMPARE(t.TableCols, std::size_t(2));
        QCOMPARE(t.TableRows, std::size_t(3));
        QCOMPARE(columnTexts(t.table, 0), (std::vector<std::string>{"Высота", "1.5", "2"}));
        QCOMPARE(columnTexts(t.table, 1), (std::vector<std::string>{"Скорость", "3"}));
    }

    void badInput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::string>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty ksdb") << "bad.ksdb" << std::string() << "bad.ksdb, line 1: List index out of bounds (0)";
        QTest::newRow("one-line ksdb") << "bad.ksdb" << std::string("3\r\n")
                                       << "bad.ksdb, line 2: List index out of bounds (1)";
        // This text also lacks a second line. The message shows that the column count is parsed
        // before the row count is looked up.
        QTest::newRow("bad column count is found first")
            << "data.ksdb" << std::string("abc") << "data.ksdb, line 1: ''abc'' is not a valid integer value";
        QTest::newRow("fractional row count") << "data.ksdb" << std::string("3\r\n4.5\r\nt\r\n")
                                              << "data.ksdb, line 2: ''4.5'' is not a valid integer value";
        QTest::newRow("empty row count") << "data.ksdb" << std::string("3\r\n\r\nt\r\n")
                                         << "data.ksdb, line 2: '''' is not a valid integer value";
        QTest::newRow("count beyond 32 bits") << "data.ksdb" << std::string("99999999999\r\n4\r\n")
                                              << "data.ksdb, line 1: ''99999999999'' is not a valid integer value";
        QTest::newRow("too many columns") << "data.ksdb" << std::string("65536\r\n4\r\n")
                                          << "data.ksdb, line 1: the column count 65536 is more than 65535";
        QTest::newRow("too many rows") << "data.ksdb" << std::string("3\r\n16777217\r\n")
                                       << "data.ksdb, line 2: the row count 16777217 is more than 16777216";
        // The quoted text is cut to its first 60 characters followed by "...", so a huge line
        // cannot fill the message.
        QTest::newRow("long bad count is cut short")
            << "data.ksdb" << std::string(1000, 'z') + "\r\n4\r\n"
            << "data.ksdb, line 1: ''" + QString(60, 'z') + "...'' is not a valid integer value";
        std::string names = "1\r\n1\r\n";
        for (int i = 0; i < 65536; ++i)
            names += "n\r\n";
        QTest::newRow("more columns than a table holds")
            << "wide.ksdb" << names << "wide.ksdb, line 65538: more than 65535 columns";
        QTest::newRow("more rows than a table holds")
            << "long.txt" << std::string(16777217, '\n') << "long.txt, line 16777217: more than 16777216 rows";
        QTest::newRow("binary ksdb") << "bin.ksdb" << std::string("3\r\n4\r\n\x01\x00\x02\x03", 10)
                                     << "bin.ksdb is not a text file";
        QTest::newRow("empty txt") << "bad.txt" << std::string() << "bad.txt, line 1: List index out of bounds (0)";
        QTest::newRow("binary txt with nul")
            << "bin.txt" << std::string("MZ\x90\x00\x03\x00", 6) << "bin.txt is not a text file";
        // The codes run from 1 to 8, which leaves out NUL, tab, LF and CR. The file must therefore
        // be refused for its control characters alone.
        std::string controls;
        for (int i = 0; i < 200; ++i)
            controls += char(1 + i % 8);
        QTest::newRow("binary txt of controls") << "ctl.txt" << controls << "ctl.txt is not a text file";
    }
    void badInput()
    {
        QFETCH(QString, name);
        QFETCH(std::string, text);
        QFETCH(QString, message);
        const std::filesystem::path path = write(name.toStdString(), text);
        // Without the flag a reader that accepts the bad text would pass the test, since the
        // message is compared only inside the handler.
        bool threw = false;
        try {
            if (name.endsWith(".txt"))
                readTxt(path);
            else
                readKsdb(path);
        } catch (const ReadError &e) {
            threw = true;
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
        QVERIFY2(threw, "no error for bad input");
    }

    // A line longer than a cell may be is refused, whatever the encoding,
    // at its own line number; one of the longest allowed length reads.  The
    // characters count as the spreadsheet counts them (UTF-16 units).
    void longLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::string>("text");
        QTest::addColumn<int>("rows");        // rows read, or 0 when refused
        QTest::addColumn<QString>("message"); // when refused

        const auto repeat = [](std::string_view unit, std::size_t n) {
            std::string s;
            for (std::size_t i = 0; i < n; ++i)
                s += unit;
            return s;
        };
        // Writes the byte order mark and then each unit's two bytes in the order asked for.
        // Surrogate pairs are not formed here; the units go out as given.
        const auto utf16 = [](std::u16string_view text, bool bigEndian) {
            std::string s = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
            for (const char16_t u : text) {
                const char hi = char(u >> 8), lo = char(u & 0xFF);
                s += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
            }
            return s;
        };
        // Chained arg() calls fill the lowest-numbered place left, so each row gives the file
        // name, the line number and the quoted beginning in that order.
        const QString tooLong = QStringLiteral(
            "%1, line %2: the line holds more than 32767 characters, the most one cell may hold "
            "(it begins \"%3...\")");
        // The letter U+0416 is D0 96 in UTF-8 and C6 in Windows-1251, so one expected beginning
        // serves the rows of all three encodings that use it.
        const QString zhe60(60, QChar(0x0416));
        // These letters take 65534 bytes in UTF-8 and are accepted, so the limit cannot be on
        // bytes.
        QTest::newRow("UTF-8: 32767 Cyrillic letters read") << "u8.txt"
                                                            << "a\r\n" + repeat("\xD0\x96", 32767) << 2 << QString();
        QTest::newRow("UTF-8: 32768 Cyrillic letters refused")
            << "u8.txt"
            << "a\r\n" + repeat("\xD0\x96", 32768) + "\r\nb" << 0 << tooLong.arg("u8.txt").arg(2).arg(zhe60);
        QTest::newRow("UTF-8 with its mark: a first line of 32767 characters read")
            << "bom.txt"
            << "\xEF\xBB\xBF" + std::string(32767, 'x') + "\n"
            << 1 << QString();
        QTest::newRow("Windows-1251: 32767 letters read") << "w.txt"
                                                          << "a\r" + std::string(32767, '\xC6') << 2 << QString();
        // The ends are LF after "a", CR LF after an empty line, CR after "b" and CR LF after "c",
        // which puts the long line at number 5. Counting CR and LF separately would give a higher
        // number.
        QTest::newRow("Windows-1251: after LF, CR LF and CR, line 5 refused")
            << "w.txt"
            << "a\n\r\nb\rc\r\n" + std::string(40000, '\xC6') << 0 << tooLong.arg("w.txt").arg(5).arg(zhe60);
        QTest::newRow("UTF-16 LE: 32767 units read")
            << "le.txt" << utf16(u"a\r\n" + std::u16string(32767, u'\x0416'), false) << 2 << QString();
        QTest::newRow("UTF-16 LE: 32768 units refused")
            << "le.txt" << utf16(u"a\r\n" + std::u16string(32768, u'\x0416'), false) << 0
            << tooLong.arg("le.txt").arg(2).arg(zhe60);
        // In big-endian order the unit 0A0D is the bytes 0A and 0D. A search for line ends byte by
        // byte would cut the long line into pieces and never see it as too long.
        QTest::newRow("UTF-16 BE: a unit holding byte 0x0A is no line end")
            << "be.txt" << utf16(u"a\n" + std::u16string(40000, u'\x0A0D'), true) << 0
            << tooLong.arg("be.txt").arg(2).arg(QString(60, QChar(0x0A0D)));
        // Each character is a surrogate pair, so 16384 of them reach 32768 units, one over the
        // limit. The quoted beginning is counted in characters instead: 60 of them, which is 120
        // units.
        QTest::newRow("four-byte characters: 16384 of them are 32768 units, refused")
            << "emoji.txt" << repeat("\xF0\x9F\x98\x80", 16384) << 0
            << tooLong.arg("emoji.txt").arg(1).arg(QString::fromUtf8(repeat("\xF0\x9F\x98\x80", 60).c_str()));
        QTest::newRow("ksdb: a value line refused at its line")
            << "v.ksdb"
            << "1\r\n3\r\nP\r\n1\r\n" + std::string(50000, '7') << 0
            << tooLong.arg("v.ksdb").arg(5).arg(QString(60, QLatin1Char('7')));
        // The line would also be no valid integer, so this fixes which message wins: the length is
        // complained about first.
        QTest::newRow("ksdb: the column count line refused as too long")
            << "c.ksdb" << std::string(70000, '1') << 0
            << tooLong.arg("c.ksdb").arg(1).arg(QString(60, QLatin1Char('1')));
    }
    void longLines()
    {
        QFETCH(QString, name);
        QFETCH(std::string, text);
        QFETCH(int, rows);
        QFETCH(QString, message);
        const std::filesystem::path path = write(name.toStdString(), text);
        try {
            const LoadedTable t = name.endsWith(".txt") ? readTxt(path) : readKsdb(path);
            // A row to be refused has rows 0 and fails here if the reader returns. A row to be
            // read has an empty message, so an unexpected ReadError fails the comparison in the
            // handler.
            QVERIFY2(rows > 0, "the long line was read");
            QCOMPARE(t.table.rowCount(), std::size_t(rows));
            // The size is in UTF-8 bytes, so it equals 32767 for the plain "x" line and is 65534
            // for Cyrillic letters; the check needs only the lower bound.
            QVERIFY(t.table.cell(0, std::size_t(rows) - 1).size() >= 32767);
        } catch (const ReadError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    // ---- .txt -----------------------------------------------------------

    void txt101Lines()
    {
        const LoadedTable t = readTxt(dataFile("txt_101.txt"));
        QCOMPARE(t.TableCols, std::size_t(1));
        QCOMPARE(t.TableRows, std::size_t(101));
        QCOMPARE(t.table.columnCount(), std::size_t(1));
        QCOMPARE(t.table.rowCount(), std::size_t(101));
        QCOMPARE(t.table.cell(0, 0), std::string_view("Tangage"));
        QCOMPARE(t.table.cell(0, 1), std::string_view("-3.000"));
        QCOMPARE(t.table.cell(0, 100), std::string_view("21.750"));
    }

    void txtTakesLinesAsTheyAre()
    {
        // No number test: every line lands in column 0, empty ones too,
        // and a UTF-16 file with its NUL bytes is text.
        SyntaxScope scope('.');
        // The ten units take 20 bytes, passed as a length because of the NULs. The final "5" is a
        // literal of its own, as "\05" would be read as a single octal escape.
        const std::string text = "\xFE\xFF" + std::string(
                                                  "\0a\0\r\0\n\0x\0y\0\r\0\n\0\r\0\n\0"
                                                  "5",
                                                  20);
        const LoadedTable t = readTxt(write("lines.txt", text));
        QCOMPARE(t.TableCols, std::size_t(1));
        QCOMPARE(t.TableRows, std::size_t(4));
        QCOMPARE(columnTexts(t.table, 0), (std::vector<std::string>{"a", "xy", "", "5"}));
    }

    // ---- progress and cancel ----------------------------------------------

    void progressReportsWholeRead()
    {
        SyntaxScope scope('.');
        const std::filesystem::path path = write("big.ksdb", bigKsdb());
        std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
        const LoadedTable t = readKsdb(path, [&](std::uint64_t done, std::uint64_t total) {
            calls.emplace_back(done, total);
            return true;
        });
        QCOMPARE(t.TableCols, std::size_t(40));
        QCOMPARE(t.TableRows, std::size_t(2001));
        // The column's name is in row 0, so value 1999 lands in row 2000. This last cell of the
        // last column shows that the file was read to its end.
        QCOMPARE(t.table.cell(39, 2000), std::string_view(std::to_string(1999 * 0.125 + 39)));
        QVERIFY(calls.size() > 10);
        // The done amount may repeat but never fall, and the total must stay the same through
        // reading and filling. What the total measures is left open; only the last call has to
        // reach it.
        for (std::size_t i = 1; i < calls.size(); ++i) {
            QVERIFY(calls[i].first >= calls[i - 1].first);
            QCOMPARE(calls[i].second, calls[0].second);
        }
        QCOMPARE(calls.back().first, calls.back().second);
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("txt");
        QTest::addColumn<bool>("whileFilling"); // else at once, while reading
        QTest::newRow("ksdb, reading") << false << false;
        QTest::newRow("ksdb, filling") << false << true;
        QTest::newRow("txt, reading") << true << false;
        QTest::newRow("txt, filling") << true << true;
    }
    void cancel()
    {
        QFETCH(bool, txt);
        QFETCH(bool, whileFilling);
        SyntaxScope scope('.');
        const std::filesystem::path path = write(txt ? "big.txt" : "big.ksdb", bigKsdb());
        int calls = 0;
        const ReadProgress progress = [&](std::uint64_t done, std::uint64_t total) {
            ++calls;
            // Returning false asks the reader to stop. For a total of 1000 the filling rows go on
            // up to 750 and refuse the first report above it, while the reading rows refuse the
            // very first report.
            return whileFilling ? done <= total / 2 + total / 4 : false;
        };
        bool cancelled = false;
        try {
            if (txt)
                readTxt(path, progress);
            else
                readKsdb(path, progress);
        } catch (const ReadCancelled &) {
            cancelled = true;
        }
        QVERIFY(cancelled);
        // Exactly one call in the reading rows proves that the reader does not report again after
        // a refusal. More than two in the filling rows prove that it had gone on before being
        // stopped.
        QVERIFY(whileFilling ? calls > 2 : calls == 1);
    }

    // ---- selectors and kinds -----------------------------------------------

    void selectorItemsFromRowZero()
    {
        TableStore table;
        table.setCell(0, 0, "t");
        table.setCell(0, 1, "0");
        table.setCell(1, 0, "Высота");
        // Setting a cell in column 3 widens the grid to four columns, and each column gets an item
        // even when its row 0 is empty.
        table.setCell(3, 2, "7"); // column 2 and 3 have no name
        const SelectorItems items = selectorItems(table);
        QCOMPARE(items.columns, (std::vector<std::string>{"t", "Высота", "", ""}));
        // The second list is the first with an empty item put in front, so its length follows the
        // table: five items for four columns here, and two for the one-column table below.
        QCOMPARE(items.fiveColumns, (std::vector<std::string>{"", "t", "Высота", "", ""}));

        const SelectorItems empty = selectorItems(TableStore());
        QCOMPARE(empty.columns, std::vector<std::string>{""});
        QCOMPARE(empty.fiveColumns, (std::vector<std::string>{"", ""}));
    }

    void guessKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<int>("kind");
        const int excel = int(DataBaseKind::Excel), ksdb = int(DataBaseKind::Ksdb), txt = int(DataBaseKind::Txt);
        // The first bytes outrank the extension: this row and the next are Excel files under other
        // readers' names.
        QTest::newRow("ole2 named txt") << "a.txt" << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest") << excel;
        QTest::newRow("zip named ksdb") << "a.ksdb" << std::string("PK\x03\x04rest") << excel;
        // The extension is matched without regard to case and outranks the text, which has no
        // counts here. The next row is the reverse: two counts, but named .txt. Only a name with
        // neither extension is judged by whether its first two lines are counts.
        QTest::newRow("ksdb by extension") << "a.KSDB" << std::string("t\r\n1\r\n") << ksdb;
        QTest::newRow("txt by extension") << "a.txt" << std::string("3\r\n4\r\n") << txt;
        QTest::newRow("counts in lines 0 and 1") << "a.dat" << std::string("3\r\n4\r\nt\r\n") << ksdb;
        QTest::newRow("a name in line 0") << "a.dat" << std::string("t\r\n4\r\n") << txt;
        QTest::newRow("one line") << "a.dat" << std::string("3") << txt;
        QTest::newRow("missing file") << "" << std::string() << txt;
    }
    void guessKind()
    {
        QFETCH(QString, name);
        QFETCH(std::string, bytes);
        QFETCH(int, kind);
        // An empty name stands for a file that is not there. No test writes none.dat, and the
        // guess must then fall back to text without throwing.
        const std::filesystem::path path = name.isEmpty()
                                               ? std::filesystem::path(m_dir.path().toStdString()) / "none.dat"
                                               : write(name.toStdString(), bytes);
        QCOMPARE(int(guessDataBaseKind(path)), kind);
    }
};

VELMORA_TEST(TextReadersTest)
#include "test_text_readers.moc"
