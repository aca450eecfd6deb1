// The Excel readers: numbers as the spreadsheet shows them, the cells of
// .xlsx and .xls workbooks, the used range, and the files they refuse.
#include "common/test_registry.h"
#include "database/data_base.h"
#include "database/excel_internal.h"
#include "database/number_syntax.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace velmora;

namespace {

// Takes the column first and the row second, both counted from zero, so (1, 2) is cell B3. The
// other tests index the table in the same order.
QString cellText(const TableStore &table, std::size_t column, std::size_t row)
{
    // The view only points at the text, so its length is passed on explicitly: a string_view
    // promises no terminating zero. Decoding it as UTF-8 makes a QString that owns its characters.
    const std::string_view text = table.cell(column, row);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The folder macro has to expand to a string literal, because it is joined to "/" at compile time.
// Only the file name is added at run time.
QString fixture(const char *name) { return QStringLiteral(VELMORA_TEST_DATA "/") + QLatin1String(name); }

// badInputs expects an error's text to begin with the very string given here, so the path is
// handed on as it stands, neither shortened nor made absolute.
std::filesystem::path pathOf(const QString &file) { return std::filesystem::path(file.toStdString()); }

// Sets the number syntax for one test and restores the previous one.
struct SyntaxScope {
    // A member's default initialiser runs before the constructor's body, so the syntax in force is
    // captured before the body replaces it.
    NumberSyntax saved = currentNumberSyntax();
    explicit SyntaxScope(char separator)
    {
        // Starts from the saved syntax and changes the separator alone, so whatever else the
        // syntax holds stays as it was.
        NumberSyntax s = saved;
        s.decimalSeparator = separator;
        setCurrentNumberSyntax(s);
    }
    // Scopes may nest as long as they end in reverse order: decimalComma opens one for ',' inside
    // the one for '.' made by init, and each gives back what it found.
    ~SyntaxScope() { setCurrentNumberSyntax(saved); }
};

// Compares the whole grid: every row of `rows` lists the row's cells.
void compareGrid(const LoadedTable &loaded, const QList<QStringList> &rows)
{
    // The list has to cover the table's spare rows too. A loaded table has two empty rows below
    // the used ones, so a workbook with TableRows of 8 is listed with 10 rows. A failed QCOMPARE
    // returns from this function, which keeps the loops below from indexing rows that are not
    // there.
    QCOMPARE(loaded.table.rowCount(), std::size_t(rows.size()));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Checked for each row, since a list row that is too short would make the cell comparison
        // skip columns without a word.
        QCOMPARE(loaded.table.columnCount(), std::size_t(rows[r].size()));
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            // QCOMPARE shows the two texts but not where they lie, and it leaves the function when
            // they differ. The cell's name therefore has to be printed before it.
            if (cellText(loaded.table, std::size_t(c), std::size_t(r)) != rows[r][c])
                qWarning("cell %s differs", cellName(std::uint32_t(c), std::uint32_t(r)).c_str());
            QCOMPARE(cellText(loaded.table, std::size_t(c), std::size_t(r)), rows[r][c]);
        }
    }
}

} // namespace

// Checks the conversion of numbers and date serials to text directly, without a workbook. The
// number tests use a NumberSyntax of their own, so the current syntax neither affects them nor is
// changed by them.
class NumberFormatTest : public QObject {
    Q_OBJECT
private slots:
    // The rows sit on both sides of each rule: 15 significant digits, no trailing zeros in the
    // fraction, and an exponent once the rounded value reaches 1E+15 or falls below 0.0001.
    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<char>("separator");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.1") << 0.1 << '.' << "0.1";
        // In binary the sum is slightly above 0.3 (0.30000000000000004). Fifteen digits give
        // 0.300000000000000, and dropping the trailing zeros leaves 0.3.
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << '.' << "0.3";
        QTest::newRow("1/3") << 1.0 / 3 << '.' << "0.333333333333333";
        QTest::newRow("2/3 rounds") << 2.0 / 3 << '.' << "0.666666666666667";
        QTest::newRow("-2/3") << -2.0 / 3 << '.' << "-0.666666666666667";
        QTest::newRow("zero") << 0.0 << '.' << "0";
        // The sign of a negative zero must not reach the text, although printf would write "-0".
        QTest::newRow("minus zero") << -0.0 << '.' << "0";
        QTest::newRow("integer") << 42.0 << '.' << "42";
        QTest::newRow("negative integer") << -17.0 << '.' << "-17";
        QTest::newRow("15 digits") << 123456789012345.0 << '.' << "123456789012345";
        // Sixteen digits are one too many: the last 6 rounds the 5 before it up, giving ...346,
        // and the value's exponent of 15 calls for the E form.
        QTest::newRow("16 digits") << 1234567890123456.0 << '.' << "1.23456789012346E+15";
        QTest::newRow("1E+15") << 1e15 << '.' << "1E+15";
        // The form is chosen after rounding. To 15 digits this becomes 1.00000000000000E+15, so it
        // takes an exponent although the value itself is below 1E+15.
        QTest::newRow("rounds up to 1E+15") << 999999999999999.9 << '.' << "1E+15";
        // The counterpart one power lower: it rounds up to 1E+14, whose exponent of 14 is still
        // below 15, so all the digits are written out.
        QTest::newRow("rounds up to 1E+14") << 99999999999999.99 << '.' << "100000000000000";
        QTest::newRow("1E+20") << 1e20 << '.' << "1E+20";
        QTest::newRow("1E+100") << 1e100 << '.' << "1E+100";
        QTest::newRow("max") << std::numeric_limits<double>::max() << '.' << "1.79769313486232E+308";
        QTest::newRow("0.0001 is fixed") << 0.0001 << '.' << "0.0001";
        QTest::newRow("0.00012345") << 0.00012345 << '.' << "0.00012345";
        // One power below 0.0001, the smallest power of ten still written out. The exponent has at
        // least two digits, hence -05 and not -5.
        QTest::newRow("1E-05") << 1e-5 << '.' << "1E-05";
        QTest::newRow("-2.5E-07") << -2.5e-7 << '.' << "-2.5E-07";
        // The smallest positive double. It carries far fewer than 15 digits of real precision, yet
        // the text still has 15, as printf would give.
        QTest::newRow("denormal") << 5e-324 << '.' << "4.94065645841247E-324";
        QTest::newRow("fraction") << 123.456 << '.' << "123.456";
        QTest::newRow("comma") << 1.5 << ',' << "1,5";
        QTest::newRow("comma 1/3") << 1.0 / 3 << ',' << "0,333333333333333";
        QTest::newRow("comma exponent") << -2.5e-7 << ',' << "-2,5E-07";
        // With no fraction there is no separator to write, so the comma must not appear, not even
        // as a grouping mark.
        QTest::newRow("comma integer") << 1e14 << ',' << "100000000000000";
    }
    void format()
    {
        QFETCH(double, value);
        QFETCH(char, separator);
        QFETCH(QString, expected);
        // Only the separator is set on a fresh syntax, and format is called on that object, so
        // rows with '.' and ',' need no restoring afterwards.
        NumberSyntax syntax;
        syntax.decimalSeparator = separator;
        QCOMPARE(QString::fromStdString(syntax.format(value)), expected);
    }

    // Every double must give the same text as the C library's %.15G with the
    // trailing zeros of the fraction removed.
    void agreesWithPrintf()
    {
        // The default separator has to be the point, since the text from printf is searched for
        // '.' and compared as it is.
        NumberSyntax syntax;
        // A fixed start makes each run test the same values, so a failure can be repeated. It must
        // not be zero, because the shifts and XORs below would then yield zero for ever.
        std::uint64_t state = 0x9E3779B97F4A7C15ull;
        for (int i = 0; i < 200000; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            double v;
            // Odd rounds take the 64 random bits as a double, which reaches the whole exponent
            // range, denormals included. Even rounds make everyday decimals, which raw bits would
            // hardly ever hit.
            if (i % 2) {
                std::uint64_t bits = state;
                std::memcpy(&v, &bits, sizeof v);
                // Bit patterns with all exponent bits set are infinities or NaNs, for which no
                // number text is compared.
                if (!std::isfinite(v))
                    continue;
            } else {
                // Up to 2000000 divided by a power of ten from 1 to 1E+8, less 1000. The values
                // run from -1000 to 1999000 and have short fractions, so trailing zeros and
                // rounding are met often.
                v = double(state % 2000001) / std::pow(10.0, double(state % 9)) - 1000.0;
            }
            // The longest text has 22 characters, as in -1.79769313486232E+308, so 64 bytes leave
            // ample room.
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.15G", v);
            std::string expected(buf);
            const std::size_t e = expected.find('E');
            // The exponent is set aside so that trimming zeros cannot turn E+20 into E+2. Without
            // an E, find gives npos, and substr(0, npos) takes the whole text as mantissa.
            std::string mantissa = expected.substr(0, e), exponent = e == std::string::npos ? "" : expected.substr(e);
            if (mantissa.find('.') != std::string::npos) {
                // The loop needs no check for an empty string: it is entered only when there is a
                // point, and it stops there at the latest.
                while (mantissa.back() == '0')
                    mantissa.pop_back();
                if (mantissa.back() == '.')
                    mantissa.pop_back();
            }
            expected = mantissa + exponent;
            // (Assigning a literal here trips a false -Wrestrict of GCC 12 under the sanitizers.)
            if (expected == "-0")
                expected.assign(1, '0');
            // The first difference ends the test. The value is then reported with 17 significant
            // digits, enough to tell any double from its neighbours and so to repeat the case.
            const std::string got = syntax.format(v);
            if (got != expected)
                QFAIL(qPrintable(
                    QString("%1: got %2, expected %3").arg(v, 0, 'g', 17).arg(got.c_str(), expected.c_str())));
        }
    }

    // Serials count days, with the time of day as the fraction. The parts travel as int, which the
    // data table can hold as it is, and dates() turns them back into DateParts.
    void dates_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("expected");
        QTest::newRow("day 0") << 0.0 << false << int(DatePart) << "00.01.1900";
        QTest::newRow("day 1") << 1.0 << false << int(DatePart) << "01.01.1900";
        QTest::newRow("28 Feb 1900") << 59.0 << false << int(DatePart) << "28.02.1900";
        // The 1900 system counts a 29 February that the calendar did not have. Serial 59 is 28
        // February and 61 is 1 March, so 60 must give the day between them.
        QTest::newRow("fictitious 29 Feb 1900") << 60.0 << false << int(DatePart) << "29.02.1900";
        QTest::newRow("1 Mar 1900") << 61.0 << false << int(DatePart) << "01.03.1900";
        QTest::newRow("2023") << 45000.0 << false << int(DatePart) << "15.03.2023";
        QTest::newRow("date and time") << 45000.5 << false << int(DateTimeParts) << "15.03.2023 12:00:00";
        QTest::newRow("time only") << 0.75 << false << int(TimePart) << "18:00:00";
        // 59.6 seconds round to 60, which must carry into the minute and give 00:01:00, not
        // 00:00:60.
        QTest::newRow("seconds round") << 45000.0 + 59.6 / 86400 << false << int(DateTimeParts)
                                       << "15.03.2023 00:01:00";
        // 0.999999 of a day is 86399.91 seconds. Rounded, that is a full 86400, so the carry goes
        // through to the date and the 15th becomes the 16th.
        QTest::newRow("midnight carries") << 45000.999999 << false << int(DateTimeParts) << "16.03.2023 00:00:00";
        QTest::newRow("last day") << 2958465.0 << false << int(DatePart) << "31.12.9999";
        QTest::newRow("1904 day 0") << 0.0 << true << int(DatePart) << "01.01.1904";
        // 96 years of 365 days make 35040, and the 24 leap days from 1904 to 1996 bring it to
        // 35064. This system has no invented day to allow for.
        QTest::newRow("1904 2000") << 35064.0 << true << int(DatePart) << "01.01.2000";
        // the format tells a date; the text keeps what the format hides
        QTest::newRow("date format keeps the time") << 38200.5214 << false << int(DatePart) << "01.08.2004 12:30:49";
        // The fraction 0.5214 of a day is 45048.96 seconds, rounded to 45049, or 12:30:49. The
        // whole days, 38200, give the date that a time format alone would drop.
        QTest::newRow("time format keeps the day") << 38200.5214 << false << int(TimePart) << "01.08.2004 12:30:49";
        // One whole day and a half: day 1 is 01.01.1900 and the half is noon. The serial 0.75
        // above has no whole day and so gives the time alone.
        QTest::newRow("duration keeps its whole days") << 1.5 << false << int(TimePart) << "01.01.1900 12:00:00";
        QTest::newRow("midnight under a time format") << 0.0 << false << int(TimePart) << "00:00:00";
        QTest::newRow("whole day under a date-time format")
            << 45000.0 << false << int(DateTimeParts) << "15.03.2023 00:00:00";
    }
    void dates()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(int, parts);
        QFETCH(QString, expected);
        std::string out;
        // Success is the return value and the text comes back through out, so the result is
        // checked before the text is compared.
        QVERIFY(formatDateSerial(serial, date1904, DateParts(parts), out));
        QCOMPARE(QString::fromStdString(out), expected);
    }
    // Built-in formats without a FORMAT record or numFmt: the general ones
    // and those Excel keeps per locale.
    void builtinDateFormats_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("parts");
        for (int id = 0; id < 14; ++id)
            QTest::newRow(qPrintable(QString::number(id))) << id << int(NoDate);
        for (int id : {14, 15, 16, 17, 27, 28, 29, 30, 31, 34, 35, 36, 50, 51, 52, 53, 54, 55, 56, 57, 58})
            QTest::newRow(qPrintable(QString::number(id))) << id << int(DatePart);
        for (int id : {18, 19, 20, 21, 32, 33, 45, 46, 47})
            QTest::newRow(qPrintable(QString::number(id))) << id << int(TimePart);
        QTest::newRow("22") << 22 << int(DateTimeParts);
        // Ids just outside the date and time ranges (26, 37, 44, 48, 59) and some farther off.
        // They catch a range that was drawn one too wide.
        for (int id : {23, 26, 37, 44, 48, 49, 59, 81, 164})
            QTest::newRow(qPrintable(QString::number(id))) << id << int(NoDate);
    }
    void builtinDateFormats()
    {
        QFETCH(int, id);
        QFETCH(int, parts);
        QCOMPARE(int(builtinDateParts(unsigned(id))), parts);
    }
    // A refusal is a false return here, not an exception. Each bound is tried one step beyond its
    // last good value: -1 below day 0, and 2958466 after 31.12.9999.
    void datesOutsideTheCalendar()
    {
        std::string out;
        QVERIFY(!formatDateSerial(-1, false, DatePart, out));
        QVERIFY(!formatDateSerial(2958466, false, DatePart, out));
        // NaN is neither below nor above any bound, so a pair of range comparisons that look for
        // values outside would let it through. It has to be refused as well.
        QVERIFY(!formatDateSerial(std::nan(""), false, DatePart, out));
        QVERIFY(!formatIsoDate("2023-13-01", out));
        QVERIFY(!formatIsoDate("yesterday", out));
        // The ISO text gives the same day-first form as a serial does. The trailing Z is accepted
        // and shifts nothing: 07:08:09 stays 07:08:09.
        QVERIFY(formatIsoDate("2023-03-15T07:08:09Z", out));
        QCOMPARE(QString::fromStdString(out), QString("15.03.2023 07:08:09"));
    }
};
VELMORA_TEST(NumberFormatTest)

class ExcelReaderTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so the expected texts with a
    // point hold whatever syntax was current before.
    void init() { m_syntax = std::make_unique<SyntaxScope>('.'); }
    // Destroying the scope restores the earlier syntax. Qt Test calls this after a failed row too,
    // so one failure does not alter the next test.
    void cleanup() { m_syntax.reset(); }

    // tableRows and tableCols give the used range, while grid lists what the table holds: the same
    // columns, but two more rows, both empty.
    void workbooks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("tableRows");
        QTest::addColumn<int>("tableCols");
        QTest::addColumn<QList<QStringList>>("grid");

        QTest::newRow("openpyxl: inline strings, booleans, errors, dates, second sheet")
            << fixture("xlsx_openpyxl.xlsx") << 8 << 6
            << QList<QStringList>{{"t", "value", "name", "flag", "when", "err"},
                                  {"0", "0.1", "alpha", "TRUE", "15.03.2023", "#DIV/0!"},
                                  {"0.5", "0.333333333333333", "beta gamma", "FALSE", "15.03.2023 12:30:15", "#N/A"},
                                  {"1", "1E+20", "  spaced  ", "", "18:00:00", ""},
                                  {"1.5", "1E-05", "Высота", "", "", ""},
                                  {"2", "0", "", "", "", ""},
                                  {"2.5", "1.23456789012346E+17", "", "", "", ""},
                                  {"3", "-2.5E-07", "", "", "", ""},
                                  {"", "", "", "", "", ""},
                                  {"", "", "", "", "", ""}};

        // The first worksheet in the workbook's order, behind a chart sheet;
        // shared strings with rich text, phonetic runs and escapes; cached
        // formula results; cells and rows without references; a <dimension>
        // of A1:B2 that lies; an empty shared string in E9 that counts and
        // bare cells in F7, G9 and H12 that do not.
        QTest::newRow("raw parts: shared strings, formulas, references, styles")
            << fixture("xlsx_features.xlsx") << 9 << 5
            << QList<QStringList>{{"time", "altitude", "label", "name", ""},
                                  {"0", "100.5", "TRUE", "#DIV/0!", ""},
                                  {"0.5", "line\ntwo", "cached text", "FALSE", ""},
                                  {"1", "15.03.2023", "15.03.2023 12:00:00", "18:00:00", ""},
                                  {"1.25", "3", "", "#N/A", ""},
                                  {"0.1", "#DIV/0!", "15.03.2023", " padded ", ""},
                                  {"2", "A & B <c>", "", "", ""},
                                  {"", "in line", "", "", ""},
                                  {"", "", "", "", ""},
                                  {"", "", "", "", ""},
                                  {"", "", "", "", ""}};

        QTest::newRow("one cell") << fixture("xlsx_one_cell.xlsx") << 1 << 1 << QList<QStringList>{{"42"}, {""}, {""}};

        // Built up to match the used range A1:D11: a heading, nine rows with i and a quarter of i
        // (3 gives 0.75), and "last" alone in D11. That one cell is what makes the table 11 rows
        // by 4 columns; the two rows after it are the spare ones.
        QList<QStringList> d11{{"a", "b", "c", "d"}};
        for (int i = 1; i <= 9; ++i)
            d11.append({QString::number(i), QString::number(i * 0.25), "", ""});
        d11.append({"", "", "", "last"});
        d11.append({"", "", "", ""});
        d11.append({"", "", "", ""});
        QTest::newRow("last used cell D11") << fixture("xlsx_d11.xlsx") << 11 << 4 << d11;

        QTest::newRow("1904 date system")
            << fixture("xlsx_date1904.xlsx") << 1 << 1 << QList<QStringList>{{"01.01.2000"}, {""}, {""}};
        QTest::newRow("prefixed names, workbook elsewhere")
            << fixture("xlsx_prefixed.xlsx") << 2 << 1 << QList<QStringList>{{"speed"}, {"2.75"}, {""}, {""}};

        QTest::newRow("xls by WriteExcel: numbers, strings, formulas, dates")
            << fixture("xls_writeexcel.xls") << 7 << 5
            << QList<QStringList>{{"t", "value", "name", "sum", "when"},
                                  {"0", "0.1", "alpha", "10", "15.03.2023"},
                                  {"0.5", "0.333333333333333", "beta gamma", "10.5", "15.03.2023 12:30:15"},
                                  {"1", "1E+20", "Высота", "11", ""},
                                  {"1.5", "-2.5E-07", "", "11.5", ""},
                                  {"textresult", "123456789", "", "", ""},
                                  {"", "", "7", "", ""},
                                  {"", "", "", "", ""},
                                  {"", "", "", "", ""}};
        QTest::newRow("xls: chart sheet before the first worksheet")
            << fixture("xls_chart_first.xls") << 4 << 2
            << QList<QStringList>{{"x", "twice"}, {"1", "2"}, {"2", "4"}, {"3", "6"}, {"", ""}, {"", ""}};
        // The ö is text from a code page, not Unicode, and must have become UTF-8 on the way in,
        // since cellText decodes the cell as UTF-8.
        QTest::newRow("xls of Excel 95 (BIFF5, code page 1252)")
            << fixture("xls_biff5.xls") << 3 << 2
            << QList<QStringList>{{"t", "Höhe"}, {"0", "0.1"}, {"0.5", "0.333333333333333"}, {"", ""}, {"", ""}};
        QTest::newRow("xls one cell") << fixture("xls_one_cell.xls") << 1 << 1
                                      << QList<QStringList>{{"2.5"}, {""}, {""}};
    }
    void workbooks()
    {
        QFETCH(QString, file);
        QFETCH(int, tableRows);
        QFETCH(int, tableCols);
        QFETCH(QList<QStringList>, grid);
        // Numbers become text while the workbook is read, so the syntax that counts is the one
        // init has set by now.
        const LoadedTable loaded = readExcel(pathOf(file));
        QCOMPARE(loaded.TableRows, std::size_t(tableRows));
        QCOMPARE(loaded.TableCols, std::size_t(tableCols));
        compareGrid(loaded, grid);
    }

    // The reader goes by content: a workbook with the other extension, or
    // with none, reads the same.
    void kindByContent_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("newName");
        QTest::newRow("xlsx named .xls") << fixture("xlsx_d11.xlsx") << "book.xls";
        QTest::newRow("xls named .xlsx") << fixture("xls_writeexcel.xls") << "book.xlsx";
        QTest::newRow("xlsx without extension") << fixture("xlsx_features.xlsx") << "book";
    }
    void kindByContent()
    {
        QFETCH(QString, file);
        QFETCH(QString, newName);
        // A fresh folder for each row: QFile::copy will not overwrite an existing file, and the
        // folder goes with its contents when the test returns.
        QTemporaryDir dir;
        const QString copy = dir.filePath(newName);
        QVERIFY(QFile::copy(file, copy));
        const LoadedTable original = readExcel(pathOf(file));
        const LoadedTable renamed = readExcel(pathOf(copy));
        // The original is the yardstick here, as workbooks() already checks its content. The used
        // range is kept beside the table, so it is compared separately.
        QVERIFY(original.table == renamed.table);
        QCOMPARE(renamed.TableRows, original.TableRows);
        QCOMPARE(renamed.TableCols, original.TableCols);
    }

    // Column and row count from zero, with the heading as row 0: column 1, row 7 of the openpyxl
    // workbook is B8, which reads -2.5E-07 with a point.
    void decimalComma_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expected");
        QTest::newRow("xlsx 0.1") << fixture("xlsx_openpyxl.xlsx") << 1 << 1 << "0,1";
        QTest::newRow("xlsx 1/3") << fixture("xlsx_openpyxl.xlsx") << 1 << 2 << "0,333333333333333";
        QTest::newRow("xlsx exponent") << fixture("xlsx_openpyxl.xlsx") << 1 << 7 << "-2,5E-07";
        QTest::newRow("xlsx text keeps its point") << fixture("xlsx_features.xlsx") << 1 << 1 << "100,5";
        QTest::newRow("xls 0.5") << fixture("xls_writeexcel.xls") << 0 << 2 << "0,5";
        QTest::newRow("xls formula") << fixture("xls_writeexcel.xls") << 3 << 2 << "10,5";
    }
    void decimalComma()
    {
        QFETCH(QString, file);
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, expected);
        // Must stand before the read. It ends with this function, ahead of cleanup, so the two
        // scopes are undone in the right order.
        SyntaxScope comma(',');
        const LoadedTable loaded = readExcel(pathOf(file));
        QCOMPARE(cellText(loaded.table, std::size_t(column), std::size_t(row)), expected);
    }

    // The far corner of the largest sheet, XFD1048576, is column 16383 and row 1048575 counted
    // from zero. The grid has 2^34 cells, so a few are picked out instead of comparing it whole.
    void lastCellOfTheSheet()
    {
        const LoadedTable loaded = readExcel(pathOf(fixture("xlsx_far_cell.xlsx")));
        QCOMPARE(loaded.TableRows, std::size_t(1048576));
        QCOMPARE(loaded.TableCols, std::size_t(16384));
        // The two spare rows are added even when the sheet is full, which takes the table past the
        // sheet's own limit of 1048576 rows.
        QCOMPARE(loaded.table.rowCount(), std::size_t(1048578));
        QCOMPARE(cellText(loaded.table, 0, 0), QString("x"));
        QCOMPARE(cellText(loaded.table, 16383, 1048575), QString("1"));
        // The neighbour just above the last cell shows that its value landed in one row only.
        QCOMPARE(cellText(loaded.table, 16383, 1048574), QString());
    }

    // Each message is a fragment that must occur somewhere in the error's text, so the wording
    // around it may change without breaking the test.
    void badInputs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << fixture("xlsx_no_such_file.xlsx") << "cannot be opened";
        QTest::newRow("folder") << QStringLiteral(VELMORA_TEST_DATA) << "cannot be opened";
        QTest::newRow("empty file") << fixture("xlsx_empty.xlsx") << "is not an Excel workbook";
        QTest::newRow("text file") << fixture("xlsx_text.xlsx") << "is not an Excel workbook";
        QTest::newRow("truncated zip") << fixture("xlsx_truncated.xlsx") << "ZIP archive is damaged";
        QTest::newRow("zip that is no workbook") << fixture("xlsx_not_workbook.xlsx") << "holds no workbook part";
        QTest::newRow("workbook without sheets") << fixture("xlsx_no_sheets.xlsx") << "holds no worksheet";
        QTest::newRow("malformed sheet XML") << fixture("xlsx_bad_xml.xlsx") << "not well-formed XML (line";
        QTest::newRow("column beyond XFD") << fixture("xlsx_column_too_far.xlsx") << "outside the largest sheet";
        QTest::newRow("row beyond 1048576") << fixture("xlsx_row_too_far.xlsx") << "outside the largest sheet";
        QTest::newRow("rows out of order") << fixture("xlsx_out_of_order.xlsx") << "cell A1 is out of order";
        QTest::newRow("missing shared string") << fixture("xlsx_missing_string.xlsx") << "refers to shared string 3";
        // The index is 2^64 - 1, the largest a 64-bit number can hold. Adding one to it wraps
        // round to 0, so a bounds test written as index + 1 > count would accept it.
        QTest::newRow("shared string index at the end of the range")
            << fixture("xlsx_huge_string_index.xlsx") << "refers to shared string 18446744073709551615";
        QTest::newRow("malformed number") << fixture("xlsx_bad_number.xlsx") << "malformed number '12abc'";
        QTest::newRow("entity declarations") << fixture("xlsx_doctype.xlsx") << "document type declaration";
        QTest::newRow("zip bomb") << fixture("xlsx_bomb.xlsx") << "inflates to more than a sound workbook holds";
        QTest::newRow("zip bomb with lying sizes") << fixture("xlsx_bomb_lying.xlsx") << "xl/worksheets/sheet1.xml";
        QTest::newRow("sparse sheet") << fixture("xlsx_sparse.xlsx") << "too many empty cells";
        QTest::newRow("corrupt OLE2") << fixture("xls_corrupt.xls") << "is not a readable Excel workbook";
        QTest::newRow("truncated xls") << fixture("xls_truncated.xls") << "is not a readable Excel workbook";
    }
    void badInputs()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        try {
            const LoadedTable loaded = readExcel(pathOf(file));
            // Reached only if the read did not throw. The row count in the message hints at what
            // was taken for a table.
            QFAIL(qPrintable("read a table of " + QString::number(loaded.TableRows) + " rows"));
        } catch (const ReadError &e) {
            const QString what = QString::fromUtf8(e.what());
            // The text must open with the path as it was given, so that a user who opens several
            // files can tell which one was refused.
            QVERIFY2(what.startsWith(file), qPrintable(what));
            QVERIFY2(what.contains(message), qPrintable(what));
        }
    }

    void progressAndCancel_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << fixture("xlsx_openpyxl.xlsx");
        QTest::newRow("xls") << fixture("xls_writeexcel.xls");
    }
    void progressAndCancel()
    {
        QFETCH(QString, file);
        int calls = 0;
        std::uint64_t lastDone = 0, lastTotal = 0;
        readExcel(pathOf(file), [&](std::uint64_t done, std::uint64_t total) {
            ++calls;
            // QVERIFY leaves its function with a bare return, which does not compile in a lambda
            // that returns bool. The inner lambda returns void and takes it. A failure there marks
            // the test as failed, but the read goes on.
            [&] { QVERIFY(done <= total && done >= lastDone); }();
            lastDone = done;
            lastTotal = total;
            return true;
        });
        QVERIFY(calls > 0);
        QVERIFY(lastTotal > 0);
        // Returning false from the very first call must end the read with ReadCancelled, not with
        // a table cut short.
        QVERIFY_THROWS_EXCEPTION(ReadCancelled,
                                 readExcel(pathOf(file), [](std::uint64_t, std::uint64_t) { return false; }));
    }

private:
    // Held by pointer because the scope has to outlive init and end in cleanup, which a local
    // variable could not do.
    std::unique_ptr<SyntaxScope> m_syntax;
};
VELMORA_TEST(ExcelReaderTest)

// Long sheets are parsed in blocks of rows on helper threads; whatever the
// cuts, the table must be the one a single pass gives, and a block that
// cannot stand on its own must send the sheet back to the single pass.
class XlsxBlockReadingTest : public QObject {
    Q_OBJECT
    XlsxBlockReading m_saved;
    std::unique_ptr<SyntaxScope> m_syntax;

    // Gives the yardstick for the block tests: with the threshold at the largest number, no sheet
    // is long enough for blocks. If the read throws, the lines after it are skipped and the
    // threshold stays up, until useBlocks or cleanup sets it again.
    static LoadedTable onePass(const QString &file)
    {
        XlsxBlockReading s = xlsxBlockReading();
        const XlsxBlockReading saved = s;
        s.minimumBytes = std::numeric_limits<std::uint64_t>::max();
        setXlsxBlockReading(s);
        LoadedTable t = readExcel(pathOf(file));
        // Fetched anew because the read has moved the counters kept in the same structure. Writing
        // back the copy taken earlier would undo the counting, so only minimumBytes is restored.
        s = xlsxBlockReading();
        s.minimumBytes = saved.minimumBytes;
        setXlsxBlockReading(s);
        return t;
    }
    // A threshold of 0 lets even the smallest sheet be cut into blocks. The setting lasts beyond
    // this call, and cleanup takes it back.
    static void useBlocks(std::size_t blockBytes)
    {
        XlsxBlockReading s = xlsxBlockReading();
        s.minimumBytes = 0;
        s.blockBytes = blockBytes;
        setXlsxBlockReading(s);
    }

private slots:
    void init()
    {
        // Taken before any test changes the settings. The whole structure is put back in cleanup,
        // counters included, so tests may rely only on how far a counter moves within themselves.
        m_saved = xlsxBlockReading();
        m_syntax = std::make_unique<SyntaxScope>(',');
    }
    void cleanup()
    {
        setXlsxBlockReading(m_saved);
        m_syntax.reset();
    }

    void sameTable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("blockBytes");
        QTest::addColumn<bool>("inBlocks");
        // From blocks of 64 bytes, which put cuts at many places in a sheet, to 65536, which make
        // few or none. The traps workbook must go back to the single pass at each of these sizes,
        // hence false.
        for (int bytes : {64, 1000, 65536}) {
            const QByteArray b = QByteArray::number(bytes);
            QTest::newRow("long sheet, blocks of " + b) << fixture("xlsx_blocks.xlsx") << bytes << true;
            QTest::newRow("features, blocks of " + b) << fixture("xlsx_features.xlsx") << bytes << true;
            QTest::newRow("openpyxl, blocks of " + b) << fixture("xlsx_openpyxl.xlsx") << bytes << true;
            QTest::newRow("prefixed, blocks of " + b) << fixture("xlsx_prefixed.xlsx") << bytes << true;
            QTest::newRow("traps, blocks of " + b) << fixture("xlsx_blocks_traps.xlsx") << bytes << false;
        }
        QTest::newRow("last sheet cell") << fixture("xlsx_far_cell.xlsx") << 64 << true;
    }
    void sameTable()
    {
        QFETCH(QString, file);
        QFETCH(int, blockBytes);
        QFETCH(bool, inBlocks);
        // Comes before useBlocks, because onePass works by raising the threshold that useBlocks
        // then sets to 0.
        const LoadedTable expected = onePass(file);
        useBlocks(std::size_t(blockBytes));
        // Read after onePass has run, so that its own single pass is not counted in the
        // differences below.
        const XlsxBlockReading before = xlsxBlockReading();
        const LoadedTable got = readExcel(pathOf(file));
        const XlsxBlockReading after = xlsxBlockReading();
        // Equal tables alone would not show which way the sheet was read. One worksheet is read
        // for each workbook, so exactly one of the two counters must go up, and by one.
        QCOMPARE(after.sheetsInBlocks - before.sheetsInBlocks, std::uint64_t(inBlocks ? 1 : 0));
        QCOMPARE(after.sheetsInOnePass - before.sheetsInOnePass, std::uint64_t(inBlocks ? 0 : 1));
        QCOMPARE(got.TableRows, expected.TableRows);
        QCOMPARE(got.TableCols, expected.TableCols);
        QVERIFY(got.table == expected.table);
    }

    // sameTable only compares two reads with each other, so a mistake common to both would pass
    // there. These fixed texts tie the single pass to known values, with the decimal comma set by
    // init.
    void longSheetContent()
    {
        // what the single pass itself gives for a few cells of the long sheet
        const LoadedTable t = onePass(fixture("xlsx_blocks.xlsx"));
        QCOMPARE(cellText(t.table, 0, 1), QString("-9419,89543432771"));   // rounded to 15 digits
        QCOMPARE(cellText(t.table, 2, 1), QString("06.07.2009 06:00:00")); // the time the date format hides stays
        QCOMPARE(cellText(t.table, 2, 2), QString("0"));
        QCOMPARE(cellText(t.table, 0, 4), QString("1,5"));
        QCOMPARE(cellText(t.table, 1, 4), QString("7"));
    }

    void sameErrors_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("out of order") << fixture("xlsx_out_of_order.xlsx");
        QTest::newRow("malformed number") << fixture("xlsx_bad_number.xlsx");
        QTest::newRow("missing string") << fixture("xlsx_missing_string.xlsx");
        QTest::newRow("malformed XML") << fixture("xlsx_bad_xml.xlsx");
        QTest::newRow("column too far") << fixture("xlsx_column_too_far.xlsx");
        QTest::newRow("row too far") << fixture("xlsx_row_too_far.xlsx");
        QTest::newRow("sparse") << fixture("xlsx_sparse.xlsx");
        QTest::newRow("document type") << fixture("xlsx_doctype.xlsx");
    }
    // The whole text must match, not a fragment as in badInputs. For malformed XML it includes the
    // line, so a block that counted lines from its own start would be found out.
    void sameErrors()
    {
        QFETCH(QString, file);
        QString expected;
        try {
            onePass(file);
        } catch (const ReadError &e) {
            expected = e.what();
        }
        // Makes sure that the single pass did throw. Otherwise two reads without an error would
        // leave both texts empty and compare equal.
        QVERIFY(!expected.isEmpty());
        // Also undoes the raised threshold that onePass leaves behind when its read throws.
        // Without this the second read would be a single pass too.
        useBlocks(64);
        QString got;
        try {
            readExcel(pathOf(file));
        } catch (const ReadError &e) {
            got = e.what();
        }
        QCOMPARE(got, expected);
    }

    void cancelStopsBlockReading()
    {
        useBlocks(1000);
        int calls = 0;
        // The callback answers true to calls 1 to 4 and false to the fifth, so the read is stopped
        // after it has begun reporting, not at its first report.
        QVERIFY_THROWS_EXCEPTION(ReadCancelled, readExcel(pathOf(fixture("xlsx_blocks.xlsx")),
                                                          [&](std::uint64_t, std::uint64_t) { return ++calls < 5; }));
        // Exactly five: once the callback has said no, neither the helper threads' work nor a
        // return to the single pass may call it again.
        QCOMPARE(calls, 5);
    }
};
VELMORA_TEST(XlsxBlockReadingTest)

#include "test_excel_readers.moc"
