// CSV and TSV tables: fields, delimiters, encodings, bounds and bad files;
// the kind a file's content shows under each filter; a .ksdb read under the
// other decimal separator.
#include "common/test_registry.h"

#include "database/csv_format.h"
#include "database/data_base.h"
#include "database/number_syntax.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <string>

#include <sys/stat.h>
#include <vector>

using namespace velmora;

using Grid = std::vector<std::vector<std::string>>;

// QTest::addColumn and QFETCH carry their values through Qt's meta-type system, which knows
// neither of these types by itself. Both declarations have to stand at global scope and before the
// first test that uses them.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(Grid)

namespace {

// The whole grid, row by row, as the window shows it.
Grid gridOf(const LoadedTable &t)
{
    Grid grid;
    for (std::size_t r = 0; r < t.TableRows; ++r) {
        std::vector<std::string> row;
        // cell() takes the column first and the row second, while a Grid is indexed row first.
        // Swapping the two here would transpose the table.
        for (std::size_t c = 0; c < t.TableCols; ++c)
            row.emplace_back(t.table.cell(c, r));
        grid.push_back(row);
    }
    return grid;
}

// The brackets make empty cells and outer blanks visible in a failure message: the row {" 1 ", ""}
// becomes "[ 1 ] []". reads() compares the row and column counts before it compares this text.
QString gridText(const Grid &grid)
{
    QStringList lines;
    for (const auto &row : grid) {
        QStringList cells;
        for (const std::string &cell : row)
            cells << "[" + QString::fromStdString(cell) + "]";
        lines << cells.join(' ');
    }
    return lines.join('\n');
}

// Sets the process-wide number syntax for one block. The old syntax is saved before the new one is
// set and comes back in the destructor, so a QVERIFY that returns early from a test still restores
// it for the tests that follow.
class SyntaxScope {
public:
    explicit SyntaxScope(char separator) : m_old(currentNumberSyntax())
    {
        // Starts from a default NumberSyntax, so everything but the decimal separator has its
        // default value and nothing is carried over from m_old.
        NumberSyntax s;
        s.decimalSeparator = separator;
        setCurrentNumberSyntax(s);
    }
    ~SyntaxScope() { setCurrentNumberSyntax(m_old); }

private:
    NumberSyntax m_old;
};

// Puts the little-endian byte-order mark first and a zero byte after each character, so "a"
// becomes FF FE 61 00. This widening is right for ASCII input only; a byte of a multi-byte
// character would come out as a character of its own.
std::string utf16le(const std::string &ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

} // namespace

// Most tests here are pairs: a slot ending in _data lists rows, and Qt Test runs the slot of the
// same name once for each row. The tests share m_dir and reuse file names such as a.csv, so each
// one writes its file just before reading it and must not count on what an earlier row left there.
class CsvReaderTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Binary mode keeps CR LF and lone CR as given, and the explicit size lets NUL bytes through.
    // An earlier file of the same name is replaced. The stream closes when the function returns,
    // so the bytes are flushed before the caller opens the path.
    std::filesystem::path write(const std::string &name, const std::string &bytes)
    {
        const std::filesystem::path path = std::filesystem::path(m_dir.path().toStdString()) / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

private slots:
    // Qt Test runs this slot before the others and skips them if it fails, so no test writes into
    // a folder that could not be made.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each row holds a file name, the exact bytes and the cells expected from them. Every expected
    // grid must be rectangular, padded with empty strings, because reads() takes the column count
    // from its first row.
    void reads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<Grid>("grid");
        // Cells are compared as text: "-2e3" has to come back as written, not as -2000.
        QTest::newRow("comma, point decimals, CR LF") << "a.csv" << std::string("t,ALT\r\n0,1013.25\r\n0.5,-2e3\r\n")
                                                      << Grid{{"t", "ALT"}, {"0", "1013.25"}, {"0.5", "-2e3"}};
        QTest::newRow("semicolon, comma decimals")
            << "a.csv" << std::string("t;ALT\n0,5;1013,25\n") << Grid{{"t", "ALT"}, {"0,5", "1013,25"}};
        QTest::newRow("semicolon, point decimals")
            << "a.csv" << std::string("t;ALT\n0.5;1013.25\n") << Grid{{"t", "ALT"}, {"0.5", "1013.25"}};
        QTest::newRow("tab in a .tsv") << "a.tsv" << std::string("t\tALT\n1,5\t2.5\n")
                                       << Grid{{"t", "ALT"}, {"1,5", "2.5"}};
        QTest::newRow("tab in a .csv") << "a.csv" << std::string("t\tALT\n1\t2\n") << Grid{{"t", "ALT"}, {"1", "2"}};
        // Commas inside the names, semicolons between the fields.
        QTest::newRow("the delimiter that splits alike wins")
            << "a.csv" << std::string("speed, km/h;alt, m\n1,5;2,5\n3,5;4,5\n")
            << Grid{{"speed, km/h", "alt, m"}, {"1,5", "2,5"}, {"3,5", "4,5"}};
        QTest::newRow("quoted delimiter")
            << "a.csv" << std::string("name,v\n\"a,b\",1\n") << Grid{{"name", "v"}, {"a,b", "1"}};
        QTest::newRow("quoted number with a decimal comma")
            << "a.csv" << std::string("t,v\n\"0,5\",\"1,25\"\n") << Grid{{"t", "v"}, {"0,5", "1,25"}};
        // The second field is four quotes: one opens it, the middle two stand for one quote
        // character, and the last closes it. The cell is a single quote.
        QTest::newRow("doubled quotes") << "a.csv" << std::string("n,v\n\"say \"\"hi\"\"\",\"\"\"\"\n")
                                        << Grid{{"n", "v"}, {"say \"hi\"", "\""}};
        QTest::newRow("empty quoted field") << "a.csv" << std::string("n,v\n\"\",2\n") << Grid{{"n", "v"}, {"", "2"}};
        // A line break ends a record only outside quotes. Inside them it is cell text and is not
        // normalised: CR LF stays two characters and LF stays one.
        QTest::newRow("line breaks inside quotes are kept")
            << "a.csv" << std::string("n,v\r\n\"one\r\ntwo\",1\r\n\"x\ny\",2\r\n")
            << Grid{{"n", "v"}, {"one\r\ntwo", "1"}, {"x\ny", "2"}};
        // A quote opens a quoted field only as the field's first character. Here it comes after
        // the 5, so it is kept and needs no partner.
        QTest::newRow("a quote inside an unquoted field is a character")
            << "a.csv" << std::string("n,v\n5\" pipe,1\n") << Grid{{"n", "v"}, {"5\" pipe", "1"}};
        // A trailing delimiter starts one more field, so ",2," gives three cells: empty, "2" and
        // empty.
        QTest::newRow("empty fields and a trailing delimiter")
            << "a.csv" << std::string("a,b,c\n1,,3\n,2,\n") << Grid{{"a", "b", "c"}, {"1", "", "3"}, {"", "2", ""}};
        // The widest record sets the width for all rows. The last one has three fields, so the
        // names row gains an empty third name and the record "1" gains two empty cells.
        QTest::newRow("a short record leaves cells empty, a long one widens")
            << "a.csv" << std::string("a,b\n1\n1,2,3\n") << Grid{{"a", "b", ""}, {"1", "", ""}, {"1", "2", "3"}};
        // Only a line end with nothing after it is dropped at the end of the file; two in a row
        // further up make a row. The file gives four rows, not three or five.
        QTest::newRow("a blank line is an empty row")
            << "a.csv" << std::string("a,b\n1,2\n\n3,4\n") << Grid{{"a", "b"}, {"1", "2"}, {"", ""}, {"3", "4"}};
        QTest::newRow("no line end at the end") << "a.csv" << std::string("a,b\n1,2") << Grid{{"a", "b"}, {"1", "2"}};
        QTest::newRow("LF and CR line ends")
            << "a.csv" << std::string("a,b\r1,2\n3,4\r") << Grid{{"a", "b"}, {"1", "2"}, {"3", "4"}};
        QTest::newRow("one column") << "a.csv" << std::string("alt\n1.5\n2.5\n") << Grid{{"alt"}, {"1.5"}, {"2.5"}};
        QTest::newRow("blanks are kept") << "a.csv" << std::string(" a , b\n 1 ,2 \n")
                                         << Grid{{" a ", " b"}, {" 1 ", "2 "}};
        QTest::newRow("only the names") << "a.csv" << std::string("a;b;c\r\n") << Grid{{"a", "b", "c"}};
        // The three bytes of the mark must not become part of the first column's name, where they
        // would be invisible but would make the name compare unequal.
        QTest::newRow("UTF-8 with a byte-order mark")
            << "a.csv" << std::string("\xEF\xBB\xBF\xD0\x92\xD1\x8B\xD1\x81\xD0\xBE\xD1\x82\xD0\xB0,t\n1,2\n")
            << Grid{{"Высота", "t"}, {"1", "2"}};
        QTest::newRow("UTF-8 without a mark")
            << "a.csv" << std::string("\xD0\xA2,v\n1,2\n") << Grid{{"Т", "v"}, {"1", "2"}};
        // The bytes are not valid UTF-8: C2 announces a continuation byte and FB cannot be one.
        // The text is therefore read as Windows-1251, and the cells still come out in UTF-8.
        QTest::newRow("Windows-1251") << "a.csv" << std::string("\xC2\xFB\xF1\xEE\xF2\xE0;t\n1,5;2\n")
                                      << Grid{{"Высота", "t"}, {"1,5", "2"}};
        QTest::newRow("UTF-16 LE") << "a.csv" << utf16le("a\tb\r\n1\t2\r\n") << Grid{{"a", "b"}, {"1", "2"}};
        // Counted outside quotes, each of the three records holds one comma and no semicolon.
        // Counting raw characters, or raw lines, would favour the semicolon.
        QTest::newRow("a quoted field over lines does not sway the delimiter")
            << "a.csv" << std::string("\"a;b;c\",d\n\"x\n;;;\",1\n2,3\n")
            << Grid{{"a;b;c", "d"}, {"x\n;;;", "1"}, {"2", "3"}};
    }
    void reads()
    {
        QFETCH(QString, name);
        QFETCH(std::string, bytes);
        QFETCH(Grid, grid);
        const LoadedTable t = readCsv(write(name.toStdString(), bytes));
        // The row of names counts as a row of the table, so a file with names alone has one row.
        QCOMPARE(t.TableRows, grid.size());
        QCOMPARE(t.TableCols, grid[0].size());
        QCOMPARE(t.table.rowCount(), grid.size());
        QCOMPARE(t.table.columnCount(), grid[0].size());
        QCOMPARE(gridText(gridOf(t)), gridText(grid));
        QVERIFY(t.warnings.empty());
        // Through the kind's dispatch too.
        QVERIFY(readDataBase(write(name.toStdString(), bytes), DataBaseKind::Csv).table == t.table);
    }

    // The messages are compared whole. Lines, fields and columns in them count from 1.
    void badFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "bad.csv" << std::string()
                               << "bad.csv is empty: a CSV table needs at least its row of column names";
        QTest::newRow("a byte-order mark only")
            << "bad.csv" << std::string("\xEF\xBB\xBF")
            << "bad.csv is empty: a CSV table needs at least its row of column names";
        // The error names the line where the quote opens, not the end of the file where the reader
        // finds out that it is missing.
        QTest::newRow("quote never closed") << "bad.csv" << std::string("a,b\n1,\"2\n3,4\n")
                                            << "bad.csv, line 2: field 2 opens a quote that is never closed";
        QTest::newRow("text after the closing quote")
            << "bad.csv" << std::string("a,b\n\"1\"x,2\n")
            << "bad.csv, line 2: field 1 goes on after its closing quote (a quote inside a quoted field is written "
               "twice)";
        QTest::newRow("the line counts the breaks inside quotes")
            << "bad.csv" << std::string("a,b\n\"x\r\ny\",z\n1,\"q\"w\n")
            << "bad.csv, line 4: field 2 goes on after its closing quote (a quote inside a quoted field is written "
               "twice)";
        QTest::newRow("field too long") << "long.csv"
                                        << "a,b\n1," + std::string(40000, 'z') + "\n"
                                        << "long.csv, line 2: field 2 holds more than 32767 characters, the most one "
                                           "cell may hold (it begins \"" +
                                               QString(60, 'z') + "...\")";
        // One character over the bound. The enclosing quotes are not part of the count, nor of the
        // 60 characters that the message repeats.
        QTest::newRow("quoted field too long")
            << "long.csv"
            << "a\n\"" + std::string(32768, 'q') + "\"\n"
            << "long.csv, line 2: field 1 holds more than 32767 characters, the most one cell may hold (it begins \"" +
                   QString(60, 'q') + "...\")";
        // One "a" and 65535 times ",a" make 65536 fields, one more than the bound.
        std::string wide = "a";
        for (int i = 0; i < 65535; ++i)
            wide += ",a";
        QTest::newRow("more columns than a table holds") << "wide.csv"
                                                         << "n\n" + wide + "\n"
                                                         << "wide.csv, line 2: more than 65535 columns";
        // Each line end alone makes an empty row, so 16777217 of them exceed the bound by exactly
        // one, and the error names the last line.
        QTest::newRow("more rows than a table holds")
            << "long.csv" << std::string(16777217, '\n') << "long.csv, line 16777217: more than 16777216 rows";
        QTest::newRow("a column that begins far down")
            << "far.csv" << std::string(1100000, '\n') + "a,b,c\n"
            << "far.csv, line 1100001: column 3 begins too far below the others: the table would hold too many "
               "empty cells to be loaded";
        // The length 7 is given because the text holds a NUL: without it the string would end
        // after the byte 01 and the NUL would never reach the file.
        QTest::newRow("binary") << "bin.csv" << std::string("a,b\n\x01\x00\x02", 7) << "bin.csv is not a text file";
    }
    void badFiles()
    {
        QFETCH(QString, name);
        QFETCH(std::string, bytes);
        QFETCH(QString, message);
        const std::filesystem::path path = write(name.toStdString(), bytes);
        // Without this flag a file that is read without an error would skip the catch block and
        // pass.
        bool threw = false;
        try {
            readCsv(path);
        } catch (const ReadError &e) {
            threw = true;
            QCOMPARE(QString::fromUtf8(e.what()), message);
            QVERIFY(e.message() != nullptr); // translatable
        }
        QVERIFY2(threw, "no error for a bad file");
    }

    // Files of a megabyte and more are read where the system maps them when
    // they are UTF-8: every encoding and refusal comes out as for a small file.
    void largeFiles_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::newRow("UTF-8") << "utf8";
        QTest::newRow("UTF-8 with a mark") << "bom";
        QTest::newRow("Windows-1251") << "cp1251";
        QTest::newRow("UTF-16 LE") << "utf16";
        QTest::newRow("a NUL past the first 64 KB") << "nul";
    }
    void largeFiles()
    {
        QFETCH(QString, encoding);
        // Rows run to about 22 bytes, which makes some 1.5 MB. The size check below fails if this
        // number is lowered so far that the file drops to a megabyte or less.
        constexpr int kRows = 70000;
        std::string body;
        for (int r = 0; r < kRows; ++r)
            body += std::to_string(r) + ";" + std::to_string(r) + ",25;\"x;" + std::to_string(r % 7) + "\"\r\n";
        std::string bytes;
        if (encoding == "utf8")
            bytes = "\xD0\xA2;v;n\r\n" + body;
        else if (encoding == "bom")
            bytes = "\xEF\xBB\xBF\xD0\xA2;v;n\r\n" + body;
        else if (encoding == "cp1251")
            bytes = "\xD2;v;n\r\n" + body;
        else if (encoding == "utf16")
            bytes = utf16le("T;v;n\r\n" + body);
        else
            bytes = "t;v;n\r\n" + body + std::string(1, '\0') + "1;2;3\r\n";
        QVERIFY(bytes.size() > (1u << 20));
        const std::filesystem::path path = write("large.csv", bytes);
        // The NUL comes after the whole body, more than a megabyte in, so a check of the file's
        // beginning alone would miss it. The first read pins the type of the error, the second its
        // message.
        if (encoding == "nul") {
            QVERIFY_THROWS_EXCEPTION(ReadError, readCsv(path));
            try {
                readCsv(path);
            } catch (const ReadError &e) {
                QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("large.csv is not a text file"));
            }
            return;
        }
        const LoadedTable t = readCsv(path);
        QCOMPARE(t.TableRows, std::size_t(kRows + 1));
        QCOMPARE(t.TableCols, std::size_t(3));
        // utf16le() takes ASCII only, so that file has a Latin T in its first name, while the
        // others that get here have the Cyrillic letter that looks the same.
        QCOMPARE(t.table.cell(0, 0), encoding == "utf16" ? std::string_view("T") : std::string_view("Т"));
        // Row 0 holds the names, so row kRows is the last record, made with r = 69999: its cells
        // are "69999,25" and, as 69999 % 7 is 6, "x;6".
        QCOMPARE(t.table.cell(1, kRows), std::string_view(std::to_string(kRows - 1) + ",25"));
        QCOMPARE(t.table.cell(2, kRows), std::string_view("x;" + std::to_string((kRows - 1) % 7)));
    }

    void cellLengthBound()
    {
        // 32 767 characters is the most a cell holds; Cyrillic letters take
        // two bytes each but count one.
        std::string cyrillic;
        for (int i = 0; i < 32767; ++i)
            cyrillic += "\xD0\xAF";
        const LoadedTable t = readCsv(write("edge.csv", "a,b\n1,\"" + cyrillic + "\"\n"));
        // size() counts bytes, so this expects 65534 for the 32767 letters: the cell is neither
        // refused nor cut.
        QCOMPARE(t.table.cell(1, 1).size(), cyrillic.size());
    }

    void delimiter_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<char>("delimiter");
        QTest::newRow("comma") << std::string("a,b\n1,2\n") << ".csv" << ',';
        QTest::newRow("semicolon") << std::string("a;b\n1,5;2,5\n") << ".csv" << ';';
        QTest::newRow("tab") << std::string("a\tb\n1,5\t2\n") << ".csv" << '\t';
        QTest::newRow("none: comma") << std::string("a\n1\n") << ".csv" << ',';
        // With no delimiter in the text the extension decides, and its case does not matter.
        QTest::newRow("none in a .tsv: tab") << std::string("a\n1\n") << ".TSV" << '\t';
        // A comma would split the second line into four fields, but it does not occur among the
        // names, so it is ruled out.
        QTest::newRow("not in the names: not the delimiter") << std::string("a;b\n1,5;2,5,7\n") << ".csv" << ';';
        // The comma gives three fields in the first line and one in the others; the semicolon
        // gives two in every line and wins.
        QTest::newRow("alike wins over more") << std::string("a,b,c;d\n1;2\n3;4\n") << ".csv" << ';';
        // With one line there is nothing to compare, and each of the three candidates splits it
        // into two fields. Only their order of preference is left to decide.
        QTest::newRow("only the names: tab first") << std::string("a\tb;c,d\n") << ".csv" << '\t';
        QTest::newRow("a tie of fields: semicolon before comma") << std::string("a,b;c\n1,2;3\n") << ".csv" << ';';
        QTest::newRow("quoted delimiters do not count") << std::string("\"a;b\",c\n\"1;2\",3\n") << ".csv" << ',';
    }
    void delimiter()
    {
        QFETCH(std::string, text);
        QFETCH(QString, extension);
        QFETCH(char, delimiter);
        QCOMPARE(csvDelimiter(text, extension.toStdString()), delimiter);
    }

    void progressAndCancel_data()
    {
        QTest::addColumn<int>("cancelAt"); // 0: never; else the call that cancels
        QTest::newRow("whole read") << 0;
        QTest::newRow("cancel while reading") << 1;
        QTest::newRow("cancel while filling") << 20;
    }
    void progressAndCancel()
    {
        QFETCH(int, cancelAt);
        std::string text = "t,a,b\r\n";
        for (int r = 0; r < 60000; ++r)
            text += std::to_string(r) + "," + std::to_string(r * 0.25) + ",\"q" + std::to_string(r) + "\"\r\n";
        const std::filesystem::path path = write("big.csv", text);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
        const ReadProgress progress = [&](std::uint64_t done, std::uint64_t total) {
            calls.emplace_back(done, total);
            // The call is recorded before this test, so with cancelAt 20 the calls 1 to 19 return
            // true and the 20th returns false. The count checked below then shows that the reader
            // makes no further call once it has been told to stop.
            return cancelAt == 0 || int(calls.size()) < cancelAt;
        };
        if (cancelAt) {
            QVERIFY_THROWS_EXCEPTION(ReadCancelled, readCsv(path, progress));
            QCOMPARE(int(calls.size()), cancelAt);
            return;
        }
        const LoadedTable t = readCsv(path, progress);
        QCOMPARE(t.TableRows, std::size_t(60001));
        QCOMPARE(t.table.cell(2, 60000), std::string_view("q59999"));
        QVERIFY(calls.size() > 10);
        // A progress bar relies on this: the done value never goes back, and the total stays what
        // the first call gave.
        for (std::size_t i = 1; i < calls.size(); ++i) {
            QVERIFY(calls[i].first >= calls[i - 1].first);
            QCOMPARE(calls[i].second, calls[0].second);
        }
        QCOMPARE(calls.back().first, calls.back().second);
        // The filling half is reported too, not only the reading.
        QVERIFY(std::count_if(calls.begin(), calls.end(),
                              [&](const auto &c) { return c.first > c.second / 2 && c.first < c.second; }) > 2);
    }

    // ---- the kind a file's content shows -------------------------------

    void detectKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("kind");
        const int excel = int(DataBaseKind::Excel), ksdb = int(DataBaseKind::Ksdb), txt = int(DataBaseKind::Txt),
                  csv = int(DataBaseKind::Csv);
        // Only the opening bytes are real; the word after them is filler. The kind has to be found
        // from the signature, without opening the workbook.
        const std::string ole2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest"), zip("PK\x03\x04rest");
        // The .ksdb text announces 2 columns of 3 entries and stops after one name and one value,
        // so a plausible beginning is enough for detection.
        const std::string ksdbText("2\r\n3\r\nt\r\n1\r\n"), csvText("t,v\r\n1,2\r\n3,4\r\n");
        QTest::newRow("ksdb under Excel") << "a.ksdb" << ksdbText << excel << ksdb;
        QTest::newRow("ksdb named xls under Excel") << "a.xls" << ksdbText << excel << ksdb;
        QTest::newRow("xlsx under ksdb") << "a.xlsx" << zip << ksdb << excel;
        QTest::newRow("xls under txt") << "a.xls" << ole2 << txt << excel;
        QTest::newRow("xlsx under CSV") << "a.csv" << zip << csv << excel;
        QTest::newRow("CSV under Excel") << "a.xls" << csvText << excel << csv;
        // A single column has no delimiter to show its kind, so the extension settles it. The same
        // sort of content named .xls, further down, stays with the chosen kind.
        QTest::newRow("CSV named csv under Excel") << "a.csv" << std::string("t\n1\n") << excel << csv;
        QTest::newRow("CSV named csv under txt") << "a.csv" << csvText << txt << csv;
        QTest::newRow("CSV under ksdb") << "a.ksdb" << csvText << ksdb << csv;
        QTest::newRow("txt under ksdb") << "a.txt" << std::string("speed\n1\n") << ksdb << txt;
        QTest::newRow("txt under Excel") << "a.txt" << std::string("speed\n1\n") << excel << txt;
        // Not clear: the chosen reader reads it or says what is wrong.
        QTest::newRow("text of no kind under Excel") << "a.xls" << std::string("speed\n1\n") << excel << excel;
        QTest::newRow("binary under Excel") << "a.xls" << std::string("\x01\x02\x00\x03", 4) << excel << excel;
        QTest::newRow("empty under Excel") << "a.xls" << std::string() << excel << excel;
        QTest::newRow("damaged ksdb stays ksdb") << "a.ksdb" << std::string("x\r\n") << ksdb << ksdb;
        // Plain text chosen as txt or CSV is not turned into ksdb, since either reader can take
        // such lines. The workbook signatures above do override both choices.
        QTest::newRow("ksdb under txt stays txt") << "a.ksdb" << ksdbText << txt << txt;
        QTest::newRow("commas in a txt stay txt") << "a.txt" << csvText << txt << txt;
        QTest::newRow("ksdb under CSV stays CSV") << "a.ksdb" << ksdbText << csv << csv;
        QTest::newRow("ksdb under ksdb") << "a.ksdb" << ksdbText << ksdb << ksdb;
        QTest::newRow("missing file") << "" << std::string() << ksdb << ksdb;
        // Opening a pipe for reading blocks until someone writes to it. Nobody does here, so
        // detection that opened it would hang the test.
        QTest::newRow("a pipe is not looked into") << "fifo" << std::string() << excel << excel;
    }
    void detectKind()
    {
        QFETCH(QString, name);
        QFETCH(std::string, bytes);
        QFETCH(int, chosen);
        QFETCH(int, kind);
        QString path;
        if (name == "fifo") {
            path = m_dir.filePath("pipe.xls");
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else {
            path = name.isEmpty() ? m_dir.filePath("none.dat")
                                  : QString::fromStdString(write(name.toStdString(), bytes).string());
        }
        QCOMPARE(int(detectDataBaseKind(path, DataBaseKind(chosen))), kind);
    }

    void guessCsvByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("csv") << "a.csv";
        QTest::newRow("tsv") << "a.TSV";
    }
    void guessCsvByExtension()
    {
        QFETCH(QString, name);
        // The content has no delimiter and could as well be the start of a .ksdb, so the result
        // rests on the extension, in either case of letters.
        QCOMPARE(int(guessDataBaseKind(write(name.toStdString(), "3\r\n4\r\n"))), int(DataBaseKind::Csv));
    }

    // ---- a .ksdb under the other decimal separator ------------------------

    void ksdbOtherSeparator_data()
    {
        QTest::addColumn<char>("written");
        QTest::addColumn<char>("read");
        QTest::newRow("comma file, point computer") << ',' << '.';
        QTest::newRow("point file, comma computer") << '.' << ',';
    }
    void ksdbOtherSeparator()
    {
        QFETCH(char, written);
        QFETCH(char, read);
        // A .ksdb file gives the number of columns, then the entries per column, then each column
        // as its name followed by its values. The 11 entries here are one name and ten values.
        std::string text = "2\r\n11\r\nt\r\n";
        for (int r = 0; r < 10; ++r)
            text += std::to_string(r) + std::string(1, written) + "5\r\n";
        text += "alt\r\n";
        for (int r = 0; r < 10; ++r)
            text += std::to_string(1000 + r) + std::string(1, written) + "25\r\n";
        const std::filesystem::path path = write("sep.ksdb", text);
        {
            // The inner block ends this scope before the next one begins, so the second scope
            // saves the original syntax and not this one.
            SyntaxScope scope(written);
            const LoadedTable right = readKsdb(path);
            QCOMPARE(right.TableCols, std::size_t(2));
            QVERIFY(right.warnings.empty());
        }
        SyntaxScope scope(read);
        const LoadedTable t = readKsdb(path);
        // A value that does not read as a number is taken for the name of a new column. The names
        // t and alt and their 2 x 10 values make 22.
        QCOMPARE(t.TableCols, std::size_t(22)); // every value a column of its own
        QCOMPARE(t.warnings.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(t.warnings[0].english()),
                 QString("sep.ksdb declares 2 columns but holds 22. The file may use the other decimal separator: its "
                         "numbers read as numbers with '%1', and this computer uses '%2'")
                     .arg(written)
                     .arg(read));
    }

    // Eight columns are found where one is declared, as with a wrong separator, but "p0" to "p7"
    // are not numbers under either separator, so the mismatch alone must not raise the warning.
    void ksdbNewColumnsAreNoHint()
    {
        // More columns than declared, named by words: no hint.
        SyntaxScope scope('.');
        std::string text = "1\r\n2\r\n";
        for (int c = 0; c < 8; ++c)
            text += "p" + std::to_string(c) + "\r\n1.5\r\n";
        const LoadedTable t = readKsdb(write("more.ksdb", text));
        QCOMPARE(t.TableCols, std::size_t(8));
        QVERIFY(t.warnings.empty());
    }

    void ksdbOtherSeparatorBeyondTheBound()
    {
        SyntaxScope scope('.');
        std::string text = "1\r\n70000\r\nt\r\n";
        for (int r = 0; r < 70000; ++r)
            text += std::to_string(r) + ",5\r\n";
        bool threw = false;
        try {
            readKsdb(write("huge.ksdb", text));
        } catch (const ReadError &e) {
            threw = true;
            QCOMPARE(QString::fromUtf8(e.what()),
                     QString("huge.ksdb, line 65538: more than 65535 columns. The file may use the other decimal "
                             "separator: its numbers read as numbers with ',', and this computer uses '.'"));
        }
        QVERIFY(threw);
    }
};

VELMORA_TEST(CsvReaderTest)

#include "test_csv_reader.moc"
