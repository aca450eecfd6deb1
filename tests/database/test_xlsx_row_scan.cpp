// Blocks of rows in the plain shape are read by the row scanner, every other
// block by expat; either way a sheet read in blocks is the table (or the
// message) that one pass through expat gives.  Each case writes every row in
// one way, so that all blocks are of one kind, and the counters tell which
// reader took them.
#include "common/test_registry.h"

#include "database/data_base.h"
#include "database/excel_internal.h"

#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <functional>
#include <limits>
#include <string>

using namespace velmora;

namespace {

using RowWriter = std::function<std::string(int row)>;

// Row 12 and column 'B' give "B12"; a single letter limits the cases to columns A to Z.
std::string cellOf(int row, char column) { return std::string(1, column) + std::to_string(row); }

// Writes just the parts that lead to the sheet: the workbook names rId1, and the relationships map
// that to worksheets/sheet1.xml. There is no shared string or style part, so the cases carry their
// texts inline. Returns false when the archive cannot be opened, filled or closed.
bool writeWorkbook(const std::string &path, const std::string &sheet)
{
    const std::string workbook =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
        "2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const std::pair<const char *, const std::string *> parts[] = {
        {"xl/workbook.xml", &workbook}, {"xl/_rels/workbook.xml.rels", &rels}, {"xl/worksheets/sheet1.xml", &sheet}};
    int error = 0;
    // ZIP_TRUNCATE drops the previous content, as each case writes to the same path.
    zip_t *zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto &[name, text] : parts) {
        // The 0 tells libzip not to free the buffer. It does not copy it either: the bytes are
        // read in zip_close, so the three strings must live until then.
        zip_source_t *source = zip_source_buffer(zip, text->data(), text->size(), 0);
        if (!source || zip_file_add(zip, name, source, ZIP_FL_OVERWRITE) < 0) {
            // libzip takes over a source only when the add succeeds; after a failure it still
            // belongs to the caller. zip_discard then drops the archive without writing it.
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    // The archive is written here, so a full disk or a bad path may first show up in this result.
    return zip_close(zip) == 0;
}

// `read` tells which of the other two counts: the table after a successful read, the message after
// a refusal.
struct Outcome {
    bool read = false;
    LoadedTable loaded;
    std::string message;
};

Outcome readIt(const std::string &path)
{
    Outcome o;
    try {
        o.loaded = readExcel(path);
        // Set after the assignment, so it stays false when readExcel throws. Exceptions other than
        // ReadError pass through and fail the test.
        o.read = true;
    } catch (const ReadError &e) {
        o.message = e.what();
    }
    return o;
}

} // namespace

// How a case's blocks are read.
enum class Reader { Scanner, Expat, Refused };
// Needed for addColumn and QFETCH to carry these types; the macro has to stand at global scope.
Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(RowWriter)

class XlsxRowScanTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    XlsxBlockReading m_saved;

private slots:
    // The block limits outlive a test, so they are saved before each data row and put back after
    // it, even when a check fails.
    void init() { m_saved = xlsxBlockReading(); }
    void cleanup() { setXlsxBlockReading(m_saved); }

    void blocksMatchOnePass_data()
    {
        QTest::addColumn<RowWriter>("rowXml");
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QString>("prefix"); // of sheetData: the rows are cut after row end tags of it
        // Row 3 gives A3 = 3.25 and B3 = -21, so a row lost or misplaced at a block's edge changes
        // the table.
        const auto plain = [](int r) {
            return "<row r=\"" + std::to_string(r) + "\"><c r=\"" + cellOf(r, 'A') + "\"><v>" + std::to_string(r) +
                   ".25</v></c><c r=\"" + cellOf(r, 'B') + "\" t=\"n\"><v>-" + std::to_string(r * 7) + "</v></c></row>";
        };
        QTest::newRow("numbers") << RowWriter(plain) << Reader::Scanner << QString();
        // Single quotes, line feeds and tabs between attributes, and spaces before the closing
        // bracket of start and end tags are all legal XML and still count as the plain shape.
        QTest::newRow("quotes and spaces in tags") << RowWriter([](int r) {
            return "<row r='" + std::to_string(r) + "' ><c\n r = '" + cellOf(r, 'A') + "'\tt=\"n\" ><v >" +
                   std::to_string(r) + "</v ></c\t></row>\n";
        }) << Reader::Scanner << QString();
        // The worksheet binds x to the same namespace as the default one, so x:row is the same
        // element as row. sheetData gets the prefix as well.
        QTest::newRow("prefixed names") << RowWriter([](int r) {
            return "<x:row r=\"" + std::to_string(r) + "\"><x:c r=\"" + cellOf(r, 'C') + "\"><x:v>" +
                   std::to_string(r) + "</x:v></x:c></x:row>";
        }) << Reader::Scanner << QStringLiteral("x:");
        // The second text begins with a space under xml:space="preserve" and mixes two-byte
        // letters with a four-byte character, U+1F6E9.
        QTest::newRow("inline strings, ASCII and UTF-8") << RowWriter([](int r) {
            return "<row r=\"" + std::to_string(r) + "\"><c r=\"" + cellOf(r, 'A') +
                   "\" t=\"inlineStr\"><is><t>phase " + std::to_string(r % 9) + "</t></is></c><c r=\"" +
                   cellOf(r, 'B') + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> Высота \xF0\x9F\x9B\xA9 " +
                   "</t></is></c></row>";
        }) << Reader::Scanner << QString();
        // One row mixes a formula with a number, an empty value, a formula with text, a cell
        // without content and a boolean. Its spans attribute says 1:3 although the cells run to E.
        // Just the text is a parameter, so the two cases below differ in nothing else.
        const auto formulas = [](int r, const char *text) {
            return "<row r=\"" + std::to_string(r) + "\" spans=\"1:3\"><c r=\"" + cellOf(r, 'A') + "\"><f>B" +
                   std::to_string(r) + "*2</f><v>" + std::to_string(2 * r) + "</v></c><c r=\"" + cellOf(r, 'B') +
                   "\" s=\"0\"><v/></c><c r=\"" + cellOf(r, 'C') + "\" t=\"str\"><f>\"x\"</f><v>" + text +
                   "</v></c><c r=\"" + cellOf(r, 'D') + "\"/><c r=\"" + cellOf(r, 'E') +
                   "\" t=\"b\"><v>1</v></c></row>";
        };
        // A bare > is legal in XML text, so the scanner may keep this block; written as an entity,
        // the same text sends the block to expat.
        QTest::newRow("formulas, empty values, styled cells")
            << RowWriter([formulas](int r) { return formulas(r, "x > y"); }) << Reader::Scanner << QString();
        QTest::newRow("entity in a formula's text")
            << RowWriter([formulas](int r) { return formulas(r, "x &gt; y"); }) << Reader::Expat << QString();
        // Without r attributes a cell's place follows from its order, so a block in the middle of
        // the sheet has to know how many rows came before it.
        QTest::newRow("cells without references")
            << RowWriter([](int r) { return "<row><c><v>" + std::to_string(r) + "</v></c><c><v>1</v></c></row>"; })
            << Reader::Scanner << QString();
        QTest::newRow("entity in a string") << RowWriter([](int r) {
            return "<row r=\"" + std::to_string(r) + "\"><c r=\"" + cellOf(r, 'A') +
                   "\" t=\"inlineStr\"><is><t>a &amp; b</t></is></c></row>";
        }) << Reader::Expat << QString();
        // One decimal and one hexadecimal reference: 1040 is the Cyrillic А and 0x42 is B.
        QTest::newRow("character reference") << RowWriter([](int r) {
            return "<row r=\"" + std::to_string(r) + "\"><c r=\"" + cellOf(r, 'A') +
                   "\" t=\"inlineStr\"><is><t>&#1040;&#x42;</t></is></c></row>";
        }) << Reader::Expat << QString();
        // The comment follows the row's end tag, right where blocks are cut, so it can fall at the
        // start of a block.
        QTest::newRow("comment between rows")
            << RowWriter([plain](int r) { return plain(r) + "<!-- row " + std::to_string(r) + " -->"; })
            << Reader::Expat << QString();
        // XML turns CR LF into a line feed. Here that touches no cell text, yet a CR between tags
        // is enough to leave the block to expat.
        QTest::newRow("CR LF between tags")
            << RowWriter([plain](int r) { return plain(r) + "\r\n"; }) << Reader::Expat << QString();
        // After XML's line end rule the text is a, b and c with a single line feed between them.
        QTest::newRow("CR in a string") << RowWriter([](int r) {
            return "<row r=\"" + std::to_string(r) + "\"><c r=\"" + cellOf(r, 'A') +
                   "\" t=\"inlineStr\"><is><t>a\rb\r\nc</t></is></c></row>";
        }) << Reader::Expat << QString();
        // XML reads a tab inside an attribute value as a space, so the raw bytes are not the
        // value.
        QTest::newRow("tab in an attribute") << RowWriter([](int r) {
            return "<row r=\"" + std::to_string(r) + "\" spans=\"1:\t1\"><c r=\"" + cellOf(r, 'A') +
                   "\"><v>1</v></c></row>";
        }) << Reader::Expat << QString();
        QTest::newRow("CDATA") << RowWriter([](int r) {
            return "<row r=\"" + std::to_string(r) + "\"><c r=\"" + cellOf(r, 'A') +
                   "\" t=\"inlineStr\"><is><t><![CDATA[<x>]]></t></is></c></row>";
        }) << Reader::Expat << QString();
        // The cell's text is split over two runs and has to be put together from both t elements.
        QTest::newRow("rich text runs") << RowWriter([](int r) {
            return "<row r=\"" + std::to_string(r) + "\"><c r=\"" + cellOf(r, 'A') +
                   "\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is></c></row>";
        }) << Reader::Expat << QString();
        QTest::newRow("bracket in a value") << RowWriter([](int r) {
            return "<row r=\"" + std::to_string(r) + "\"><c r=\"" + cellOf(r, 'A') +
                   "\" t=\"inlineStr\"><is><t>[a]</t></is></c></row>";
        }) << Reader::Expat << QString();
        // faults in row 150 only: both readings refuse with one message
        const auto faultAt = [plain](std::string fault) {
            // The lambdas are stored in the test data and called after this function has returned,
            // so `plain` and `fault` are captured by value. With the fault in row 150 of 300, good
            // rows stand on both sides of it.
            return RowWriter([plain, fault](int r) { return r == 150 ? fault : plain(r); });
        };
        QTest::newRow("mismatched end tags")
            << faultAt("<row r=\"150\"><c r=\"A150\"><v>1</v></row></c>") << Reader::Refused << QString();
        // The prefix x is declared, so the error is the mismatch between v and x:v, not an unknown
        // prefix.
        QTest::newRow("end tag of another prefix")
            << faultAt("<row r=\"150\"><c r=\"A150\"><v>1</x:v></c></row>") << Reader::Refused << QString();
        // Both values are the same, but XML forbids repeating an attribute whatever its value.
        QTest::newRow("duplicate attribute")
            << faultAt("<row r=\"150\"><c r=\"A150\" r=\"A150\"><v>1</v></c></row>") << Reader::Refused << QString();
        QTest::newRow("attributes without space")
            << faultAt("<row r=\"150\"><c r=\"A150\"t=\"n\"><v>1</v></c></row>") << Reader::Refused << QString();
        QTest::newRow("unquoted attribute")
            << faultAt("<row r=150><c r=\"A150\"><v>1</v></c></row>") << Reader::Refused << QString();
        QTest::newRow("bare ampersand") << faultAt("<row r=\"150\"><c r=\"A150\"><v>1&2</v></c></row>")
                                        << Reader::Refused << QString();
        QTest::newRow("control character")
            << faultAt("<row r=\"150\"><c r=\"A150\" t=\"inlineStr\"><is><t>a\x01</t></is></c></row>")
            << Reader::Refused << QString();
        // C3 opens a two-byte sequence, and 28 is not a continuation byte.
        QTest::newRow("malformed UTF-8")
            << faultAt("<row r=\"150\"><c r=\"A150\" t=\"inlineStr\"><is><t>a\xC3\x28</t></is></c></row>")
            << Reader::Refused << QString();
        // The bytes ED A0 80 would decode to U+D800, a surrogate, which UTF-8 does not allow.
        QTest::newRow("encoded surrogate")
            << faultAt("<row r=\"150\"><c r=\"A150\" t=\"inlineStr\"><is><t>\xED\xA0\x80</t></is></c></row>")
            << Reader::Refused << QString();
        // These bytes are well-formed UTF-8, but XML excludes the character U+FFFE.
        QTest::newRow("U+FFFE") << faultAt(
                                       "<row r=\"150\"><c r=\"A150\" t=\"inlineStr\"><is><t>\xEF\xBF\xBE</t>"
                                       "</is></c></row>")
                                << Reader::Refused << QString();
        // This case and the next are well-formed XML, so the refusal has to come from the checks
        // on cell references, not from the XML parser.
        QTest::newRow("bad cell reference")
            << faultAt("<row r=\"150\"><c r=\"1A\"><v>1</v></c></row>") << Reader::Refused << QString();
        QTest::newRow("cell out of order")
            << faultAt("<row r=\"150\"><c r=\"B150\"><v>1</v></c><c r=\"A150\"><v>2</v></c></row>") << Reader::Refused
            << QString();
        QTest::newRow("text at the end of a value's tag")
            << faultAt("<row r=\"150\"><c r=\"A150\"><v>1</v x></c></row>") << Reader::Refused << QString();
    }
    void blocksMatchOnePass()
    {
        QFETCH(RowWriter, rowXml);
        QFETCH(Reader, reader);
        QFETCH(QString, prefix);
        std::string sheet =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><" +
            prefix.toStdString() + "sheetData>";
        // The shortest rows, those without references, take about 43 bytes, so 300 of them fill
        // roughly a dozen blocks of 1000 bytes, well over the five that the checks below ask for.
        for (int r = 1; r <= 300; ++r)
            sheet += rowXml(r);
        sheet += "</" + prefix.toStdString() + "sheetData></worksheet>";
        const std::string file = m_dir.filePath(QStringLiteral("rows.xlsx")).toStdString();
        QVERIFY(writeWorkbook(file, sheet));

        XlsxBlockReading s = m_saved;
        // No sheet reaches this size, so the first read is the single pass that serves as the
        // reference.
        s.minimumBytes = std::numeric_limits<std::uint64_t>::max();
        setXlsxBlockReading(s);
        const Outcome onePass = readIt(file);

        // The struct holds counters besides the limits, so it is fetched again after the first
        // read instead of reusing the older copy.
        s = xlsxBlockReading();
        s.minimumBytes = 0;
        s.blockBytes = 1000;
        setXlsxBlockReading(s);
        // Taken after the limits are set and right before the second read, so the differences
        // below belong to that read alone.
        const XlsxBlockReading before = xlsxBlockReading();
        const Outcome blocks = readIt(file);
        const XlsxBlockReading after = xlsxBlockReading();

        // The case's own expectation comes first; without it, two readings that were wrong in the
        // same way would pass. On success both messages are empty, so comparing them is harmless.
        QCOMPARE(blocks.read, reader != Reader::Refused);
        QCOMPARE(onePass.read, blocks.read);
        QCOMPARE(QString::fromStdString(blocks.message), QString::fromStdString(onePass.message));
        if (blocks.read) {
            QCOMPARE(blocks.loaded.TableRows, onePass.loaded.TableRows);
            QCOMPARE(blocks.loaded.TableCols, onePass.loaded.TableCols);
            QVERIFY(blocks.loaded.table == onePass.loaded.table);
            // Guards against both readings dropping the same rows.
            QCOMPARE(blocks.loaded.TableRows, std::size_t(300));
            const std::uint64_t scanned = after.blocksScanned - before.blocksScanned;
            const std::uint64_t parsed = after.blocksThroughExpat - before.blocksThroughExpat;
            // Shows that the second read did go through blocks; otherwise the comparison would set
            // one pass against another.
            QCOMPARE(after.sheetsInBlocks - before.sheetsInBlocks, std::uint64_t(1));
            if (reader == Reader::Scanner) {
                // The rows of a case share one form, so a single block taken by the other reader
                // is a failure. The message gives the scanned count and then the parsed one.
                QVERIFY2(scanned > 5 && parsed == 0, qPrintable(QString("%1 %2").arg(scanned).arg(parsed)));
            } else {
                QVERIFY2(parsed > 5 && scanned == 0, qPrintable(QString("%1 %2").arg(scanned).arg(parsed)));
            }
        }
    }
};

VELMORA_TEST(XlsxRowScanTest)
#include "test_xlsx_row_scan.moc"
