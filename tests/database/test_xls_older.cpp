// Workbooks of Excel 95 (BIFF5) and worksheets of Excel 2.x-4.0, written
// record by record (tests/database/biff5_workbook.h), read to the grid Excel
// shows; and what every .xls version shares: dual-stream files, embedded
// charts inside a sheet, the built-in date formats of other locales, dates
// whose format hides a part, encrypted packages, and damaged compound files
// refused within bounded time and memory.
#include "common/test_registry.h"
#include "database/data_base.h"
#include "database/excel_internal.h"
#include "database/number_syntax.h"
#include "biff5_workbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

using namespace velmora;

namespace {

// Converts by length rather than up to a terminator, so the zero bytes that fill binary records
// survive. The result is a QByteArray because the "file" column is declared with that type, and
// QtTest checks each streamed value against its column.
QByteArray bytes(const std::string &s) { return QByteArray::fromStdString(s); }

// Forces '.' as the decimal separator for as long as the object lives and puts the earlier syntax
// back on destruction. The default member initialiser of saved runs before the constructor body,
// so it captures the syntax before it is changed.
struct SyntaxScope {
    NumberSyntax saved = currentNumberSyntax();
    SyntaxScope()
    {
        NumberSyntax s = saved;
        s.decimalSeparator = '.';
        setCurrentNumberSyntax(s);
    }
    ~SyntaxScope() { setCurrentNumberSyntax(saved); }
};

// Turns a row's expected cells into the full grid to compare: two empty rows, as wide as the first
// row, go below the table. A 1 x 1 table {"3"} becomes three rows of one column. The width comes
// from the first row alone, so a shorter later row would have fewer of its cells compared.
QList<QStringList> grid(QList<QStringList> rows)
{
    const qsizetype columns = rows.isEmpty() ? 0 : rows.first().size();
    rows.append(QStringList(columns, QString()));
    rows.append(QStringList(columns, QString()));
    return rows;
}

// Builds the BIFF8 counterpart of the BOF that biff5's bof() supplies, so that chartSubstream can
// be used with both versions. The substream kind is the one field that varies; the rows below pass
// 0x0020 for a chart.
std::string biff8Bof(unsigned kind)
{
    return biff8::record(0x0809, biff8::Body().u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06));
}

// An embedded chart's substream: its own BOF, records that would be cells
// of rows 0 ... 99 if they were read as the sheet's, its EOF.
std::string chartSubstream(const std::string &bofRecord)
{
    // The caller supplies the BOF because that record differs between BIFF5 and BIFF8, while the
    // NUMBER records and the EOF are shared.
    std::string s = bofRecord;
    // The values make a leak visible: taken as sheet cells they would stretch the table to 100
    // rows and put 1009 at row 9, column 1, where the test rows expect 2.
    for (unsigned r = 0; r < 100; ++r)
        s += biff8::number(r, 1, 1000 + r);
    // This EOF closes the chart alone. A reader that took it for the sheet's end would lose the
    // cells that follow the chart.
    return s + biff8::record(0x000A, biff8::Body());
}

// A 987 KB compound file of 4096-byte sectors whose FAT is its sector 0
// listed 240 times (by the header and a DIFAT sector) and whose directory
// sector points to itself: a walk bounded by the FAT's 245 760 entries
// rather than by the file's 241 sectors would gather a gigabyte.
std::string loopingDirectory()
{
    // The extra sector in the file size is the header, which fills a whole 4096-byte block, so
    // sector n starts at (n + 1) * 4096. The length is 241 * 4096 = 987 136 bytes, and a FAT
    // sector holds 4096 / 4 = 1024 entries of 32 bits.
    constexpr std::size_t kSector = 4096, kSectors = 240, kEntries = kSector / 4;
    std::string file((kSectors + 1) * kSector, '\0');
    // Writes v least significant byte first, the byte order of compound files, whatever the order
    // of the host.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = char(v >> (8 * i) & 0xFF);
    };
    file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    file[24] = 0x3E;
    file[26] = 4;
    file[28] = char(0xFE);
    file[29] = char(0xFF);
    // Sector sizes are stored as powers of two: 12 gives 1 << 12 = 4096, which has to agree with
    // kSector, and 6 in the next line gives mini sectors of 64 bytes.
    file[30] = 12;
    file[32] = 6;
    // 240 FAT sectors of 1024 entries claim 245 760 entries. Following the directory's loop that
    // many times at 4096 bytes a step would collect 1 006 632 960 bytes.
    put32(44, kSectors); // FAT sectors
    put32(48, 1);        // the directory starts in sector 1
    put32(56, 4096);
    put32(60, 0xFFFFFFFE); // no mini FAT
    // The header has room for 109 FAT sector numbers, and here each of them names sector 0. The
    // other 240 - 109 = 131 have to come from the DIFAT sector.
    for (int i = 0; i < 109; ++i)
        put32(76 + 4 * i, 0);
    // DIFAT sector 2 lists sector 0 the remaining times
    put32(68, 2);
    // Sector 2 begins after the header and sectors 0 and 1, hence the factor 3.
    const std::size_t difat = 3 * kSector;
    // The loop stops one entry short because the last slot of a DIFAT sector is no FAT sector
    // number but the link to the next DIFAT sector. Entries 0 to 130 name sector 0, and the
    // remaining ones are marked free.
    for (std::size_t i = 0; i + 1 < kEntries; ++i)
        put32(difat + 4 * i, i < kSectors - 109 ? 0 : 0xFFFFFFFF);
    // Ends the DIFAT chain after this one sector, so the loop under test is the directory's and
    // not the DIFAT's.
    put32(difat + 4 * (kEntries - 1), 0xFFFFFFFE);
    // the FAT (sector 0): sector 1, the directory, is followed by itself
    const std::size_t fat = kSector;
    // Every entry starts as free; the three sectors in use are then overwritten.
    for (std::size_t i = 0; i < kEntries; ++i)
        put32(fat + 4 * i, 0xFFFFFFFF);
    // Sector 0 is marked as a FAT sector, and sector 2, two lines below, as a DIFAT sector, so
    // their entries match what the header says about them.
    put32(fat, 0xFFFFFFFD);
    // The loop itself: entry 1 names sector 1 as its own successor, so the directory chain never
    // reaches an end marker.
    put32(fat + 4, 1);
    put32(fat + 8, 0xFFFFFFFC);
    // a root entry in the directory sector
    const std::size_t dir = 2 * kSector;
    const char16_t root[] = u"Root Entry";
    // The name is stored as UTF-16 little-endian. Writing the low bytes is enough, since the
    // letters are ASCII and the buffer was filled with zeros.
    for (int i = 0; i < 10; ++i)
        file[dir + 2 * i] = char(root[i]);
    // The name length counts bytes including the terminating zero character: (10 + 1) * 2 = 22.
    file[dir + 64] = 22;
    file[dir + 66] = 5;
    return file;
}

// A BIFF5 workbook whose globals carry an SST (which only BIFF8 has) whose
// one string claims 65 535 characters, running on into a CONTINUE record,
// and a sheet whose cell refers to it.
std::string biff5WithSst()
{
    // The SST carries 100 characters and the CONTINUE record another 100 after its leading flag
    // byte, so 200 of the claimed 65 535 are present. The read has to end in a refusal when the
    // data runs out.
    biff8::Body sst;
    sst.u32(1).u32(1).u16(65535).u8(0).bytes(std::string(100, 'a'));
    const std::string globals =
        biff8::record(0x00FC, sst) + biff8::record(0x003C, biff8::Body().u8(0).bytes(std::string(100, 'b')));
    return biff5::compoundFile(biff5::workbookStream(biff8::labelSst(0, 0, 0), globals));
}

// The defaults describe a failed run: if fork or wait4 fails, exited stays false and the test's
// first check on the result rejects it.
struct Usage {
    bool exited = false;
    int status = -1;
    double seconds = 0;
    long maxRssKb = 0;
};

// Reads `path` in a child process; its exit status tells whether the read
// was refused (1), read (0) or went wrong otherwise.
Usage readInChild(const std::string &path)
{
    // The clock starts before the fork and is read after the child has been reaped, so the time
    // covers process start and exit as well as the read.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // Code 2 remains when something other than ReadError is thrown, which keeps an unexpected
        // exception apart from a proper refusal.
        int code = 2;
        try {
            readExcel(std::filesystem::path(path));
            code = 0;
        } catch (const ReadError &) {
            code = 1;
        } catch (...) {
        }
        // _exit ends the child without running the exit handlers or flushing the stdio buffers it
        // inherited from the test process; with exit, those could act a second time.
        _exit(code);
    }
    Usage u;
    int status = 0;
    rusage ru{};
    // wait4 is used instead of waitpid because it also returns the resource usage of this one
    // child. Linux reports ru_maxrss in kilobytes, the unit the 500 * 1024 limit is written in.
    if (pid > 0 && wait4(pid, &status, 0, &ru) == pid) {
        u.exited = WIFEXITED(status);
        // The status has a meaning only when exited is true; a child killed by a signal leaves
        // exited false, so callers check that first.
        u.status = WEXITSTATUS(status);
        u.maxRssKb = ru.ru_maxrss;
    }
    u.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return u;
}

} // namespace

// The tests are data-driven: QtTest runs a test function once for each row that the function of
// the same name with _data adds.
class XlsOlderVersionsTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init and cleanup around each data row. Expected texts such as 123.45 need the
    // point as separator, and resetting in cleanup means the next scope saves the original syntax
    // and not the forced one.
    void init() { m_syntax = std::make_unique<SyntaxScope>(); }
    void cleanup() { m_syntax.reset(); }

    void workbooks_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("tableRows");
        QTest::addColumn<int>("tableCols");
        QTest::addColumn<QList<QStringList>>("rows"); // the table; the two empty rows are added
        QTest::addColumn<QString>("error");           // non-empty: the read fails, the message is the path and this
        QTest::addColumn<bool>("bounded");            // read in a child: at most 2 s and 500 MB

        using namespace biff5;
        // Stands in for the table in rows that expect a refusal; workbooks returns before it looks
        // at the table size or the cells.
        const QList<QStringList> none;
        const QString read;
        // clang-format off
        QTest::newRow("BIFF5: numbers, RK, labels without CODEPAGE (Windows-1252)")
            << bytes(compoundFile(workbookStream(
                   label(0, 0, "H\xF6he") + label(0, 1, "\x80 5") + number(1, 0, 0.1) +
                   rk(1, 1, biff8::rkInteger(12345, true)) + rstring(2, 0, "bold", 1))))
            << 3 << 2 << QList<QStringList>{{"Höhe", "€ 5"}, {"0.1", "123.45"}, {"bold", ""}} << read << false;
        // The same six bytes would read as "Âûñîòà" in Windows-1252, so the result shows that the
        // CODEPAGE record was applied.
        QTest::newRow("BIFF5: CODEPAGE 1251")
            << bytes(compoundFile(workbookStream(label(0, 0, "\xC2\xFB\xF1\xEE\xF2\xE0") + number(1, 0, 2),
                                                 codePage(1251))))
            << 2 << 1 << QList<QStringList>{{"Высота"}, {"2"}} << read << false;
        // Code page 1200 is UTF-16, which cannot apply to text stored one byte per character: the
        // four bytes of this label would pair up into two unrelated characters.
        QTest::newRow("BIFF5: CODEPAGE 1200 reads 8-bit text as Windows-1252")
            << bytes(compoundFile(workbookStream(label(0, 0, "caf\xE9"), codePage(1200))))
            << 1 << 1 << QList<QStringList>{{"café"}} << read << false;
        // The second argument group selects the result type: 0 is text, 1 a boolean, 2 an error
        // code and 3 an empty result. The text is not in the formula record, so stringResult has
        // to come directly after the formula it belongs to.
        QTest::newRow("BIFF5: formula results of every type")
            << bytes(compoundFile(workbookStream(
                   formulaNumber(0, 0, 10.5) + formulaSpecial(0, 1, 0) + stringResult("sum") +
                   formulaSpecial(0, 2, 1, 1) + formulaSpecial(0, 3, 1, 0) + formulaSpecial(0, 4, 2, 0x07) +
                   formulaSpecial(0, 5, 3))))
            << 1 << 6 << QList<QStringList>{{"10.5", "sum", "TRUE", "FALSE", "#DIV/0!", ""}} << read << false;
        // The last argument tells an error from a boolean: with false the value 1 or 0 is TRUE or
        // FALSE, with true the value is an error code, here 0x2A for #N/A.
        QTest::newRow("BIFF5: booleans and errors")
            << bytes(compoundFile(workbookStream(boolErr(0, 0, 1, false) + boolErr(0, 1, 0, false) +
                                                 boolErr(0, 2, 0x2A, true))))
            << 1 << 3 << QList<QStringList>{{"TRUE", "FALSE", "#N/A"}} << read << false;
        // One cell has a value, yet the blank in row 2 makes three rows and the blanks that reach
        // column 3 make four columns.
        QTest::newRow("BIFF5: formatted blanks count in the used range")
            << bytes(compoundFile(workbookStream(number(0, 0, 1) + blank(2, 0) + mulblank(1, 1, 3))))
            << 3 << 4 << QList<QStringList>{{"1", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}} << read << false;
        // The declared size is empty although a cell follows, so the table size must follow the
        // cells found and not the DIMENSION record.
        QTest::newRow("BIFF5: DIMENSION 0 x 0")
            << bytes(compoundFile(workbookStream(dimension(0, 0) + number(0, 0, 3))))
            << 1 << 1 << QList<QStringList>{{"3"}} << read << false;
        // Cell formats 16 to 19 select entries 0 to 3 of the list {14, 164, 165, 20}. A value
        // shows its date and its time where it has them: 38200.5214 has the fraction 0.5214 * 86
        // 400 = 45 048.96 s, rounded to 12:30:49, while 0.75 has no whole day and gives 18:00:00
        // alone.
        QTest::newRow("BIFF5: dates by built-in and custom formats, the hidden parts kept")
            << bytes(compoundFile(workbookStream(
                   number(0, 0, 45000, 16) + number(0, 1, 38200.5214, 16) + number(0, 2, 45000, 17) +
                   number(0, 3, 1.5, 18) + number(0, 4, 0.75, 18) + number(0, 5, 45000.5, 19),
                   format(164, "dd/mm/yyyy") + format(165, "[h]:mm:ss"), {14, 164, 165, 20})))
            << 1 << 6
            << QList<QStringList>{{"15.03.2023", "01.08.2004 12:30:49", "15.03.2023", "01.01.1900 12:00:00",
                                   "18:00:00", "15.03.2023 12:00:00"}}
            << read << false;
        // The cell after the chart proves that reading resumes in the sheet: ten rows with 2 at
        // the bottom, not one row and not 100.
        QTest::newRow("BIFF5: an embedded chart's records are not cells")
            << bytes(compoundFile(workbookStream(number(0, 0, 1) + chartSubstream(bof(0x0020)) + number(9, 1, 2))))
            << 10 << 2 << QList<QStringList>{{"1", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""},
                                             {"", ""}, {"", ""}, {"", "2"}}
            << read << false;
        QTest::newRow("BIFF5: FILEPASS refused")
            << bytes(compoundFile(workbookStream(number(0, 0, 1), record(0x002F, Body().u16(0).u16(0)))))
            << 0 << 0 << none << " is password-protected and cannot be read" << false;
        // Columns count from 0, so 255 is the last one allowed and 256 is the first to be refused.
        QTest::newRow("BIFF5: a cell beyond column 256 refused")
            << bytes(compoundFile(workbookStream(number(0, 256, 1))))
            << 0 << 0 << none << ": a cell lies beyond the 256 columns of an .xls sheet" << false;
        // The record is put together by hand so that its length field can disagree with its
        // content: 50 characters are announced and two follow.
        QTest::newRow("BIFF5: a label running past its record refused")
            << bytes(compoundFile(workbookStream(record(0x0204, Body().u16(0).u16(0).u16(kXf).u16(50).bytes("ab")))))
            << 0 << 0 << none << " is not a readable Excel workbook: its workbook stream is damaged" << false;
        QTest::newRow("BIFF5: an SST whose string runs past its CONTINUE refused, bounded")
            << bytes(biff5WithSst())
            << 0 << 0 << none << " is not a readable Excel workbook: its workbook stream is damaged" << true;
        // The FORMAT records carry no usable number, so their position counts: the second is
        // format 1, the second 0x0443 record points to it, and the cell with 45000 uses that one.
        // The formula's result field ends in 0xFFFF, which marks it as no number, and the text
        // comes from the record after it.
        QTest::newRow("BIFF4 worksheet: formats in order, numbers, formula text")
            << bytes(compoundFile(olderWorksheet(4,
                   record(0x041E, text8(Body().u16(0), "General", false)) +
                   record(0x041E, text8(Body().u16(0), "dd.mm.yyyy", false)) +
                   record(0x0443, Body().u8(0).u8(0).bytes(std::string(10, '\0'))) +
                   record(0x0443, Body().u8(0).u8(1).bytes(std::string(10, '\0'))) +
                   biff8::record(0x0203, Body().u16(0).u16(0).u16(1).f64(45000)) +
                   biff8::record(0x0406, Body().u16(0).u16(1).u16(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u16(0xFFFF)
                                                .u16(0).u16(3).u8(0x1E).u16(1)) +
                   stringResult("four"))))
            << 1 << 2 << QList<QStringList>{{"15.03.2023", "four"}} << read << false;
        // Cell records of this version have three single bytes after row and column where the
        // later ones have a 16-bit format index. Row 0 has no record for column 2, so that cell is
        // expected empty.
        QTest::newRow("BIFF2 worksheet: integer, number, label, boolean, formula")
            << bytes(compoundFile(olderWorksheet(2,
                   record(0x0002, Body().u16(0).u16(0).u8(0).u8(0).u8(0).u16(42)) +
                   record(0x0003, Body().u16(0).u16(1).u8(0).u8(0).u8(0).f64(-2.5)) +
                   record(0x0004, text8(Body().u16(1).u16(0).u8(0).u8(0).u8(0), "Gr\xFC\xDF", false)) +
                   record(0x0005, Body().u16(1).u16(1).u8(0).u8(0).u8(0).u8(1).u8(0)) +
                   record(0x0006, Body().u16(1).u16(2).u8(0).u8(0).u8(0).f64(7).u8(0).u8(1).u8(0x1E)))))
            << 2 << 3 << QList<QStringList>{{"42", "-2.5", ""}, {"Grüß", "TRUE", "7"}} << read << false;

        // Excel 2.x - 4.0 saved a worksheet as its bare record stream, with
        // no compound file around it.
        const std::string biff3Cells =
            record(0x001E, text8(Body().bytes({}), "General", false)) +
            record(0x001E, text8(Body().bytes({}), "hh:mm:ss", false)) +
            record(0x0243, Body().u8(0).u8(0).bytes(std::string(8, '\0'))) +
            record(0x0243, Body().u8(0).u8(1).bytes(std::string(8, '\0'))) +
            record(0x0204, text8(Body().u16(0).u16(0).u16(0), "Zeit")) +
            record(0x0204, text8(Body().u16(0).u16(1).u16(0), "Wert")) +
            biff8::record(0x0203, Body().u16(1).u16(0).u16(1).f64(0.75)) +
            rk(1, 1, biff8::rkInteger(-7, false), 0) + boolErr(2, 1, 0x07, true) + blank(3, 0) +
            biff8::record(0x0206, Body().u16(2).u16(0).u16(0).f64(3.25).u16(0).u16(3).u8(0x1E).u16(1));
        // The error at row 2, column 1 is written before the formula at column 0, so cells must be
        // placed by their own coordinates and not by record order. The blank in row 3 accounts for
        // the fourth, empty row.
        QTest::newRow("plain BIFF3 worksheet file: labels, time, RK, error, formula, formatted blank")
            << bytes(olderWorksheet(3, biff3Cells))
            << 4 << 2 << QList<QStringList>{{"Zeit", "Wert"}, {"18:00:00", "-7"}, {"3.25", "#DIV/0!"}, {"", ""}}
            << read << false;
        // The same records as in the BIFF4 row above, without the compound file, so both
        // containers must lead to the same grid.
        QTest::newRow("plain BIFF4 worksheet file: formats in order, numbers, formula text")
            << bytes(olderWorksheet(4,
                   record(0x041E, text8(Body().u16(0), "General", false)) +
                   record(0x041E, text8(Body().u16(0), "dd.mm.yyyy", false)) +
                   record(0x0443, Body().u8(0).u8(0).bytes(std::string(10, '\0'))) +
                   record(0x0443, Body().u8(0).u8(1).bytes(std::string(10, '\0'))) +
                   biff8::record(0x0203, Body().u16(0).u16(0).u16(1).f64(45000)) +
                   biff8::record(0x0406, Body().u16(0).u16(1).u16(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u16(0xFFFF)
                                                .u16(0).u16(3).u8(0x1E).u16(1)) +
                   stringResult("four")))
            << 1 << 2 << QList<QStringList>{{"15.03.2023", "four"}} << read << false;
        QTest::newRow("plain BIFF2 worksheet file: integer, label, number")
            << bytes(olderWorksheet(2,
                   record(0x0002, Body().u16(0).u16(0).u8(0).u8(0).u8(0).u16(42)) +
                   record(0x0004, text8(Body().u16(0).u16(1).u8(0).u8(0).u8(0), "\xC4ra", false)) +
                   record(0x0003, Body().u16(2).u16(0).u8(0).u8(0).u8(0).f64(1e-5))))
            << 3 << 2 << QList<QStringList>{{"42", "Ära"}, {"", ""}, {"1E-05", ""}} << read << false;
        QTest::newRow("plain BIFF3 worksheet file cut inside a record refused")
            << bytes(olderWorksheet(3, biff3Cells).substr(0, 60))
            << 0 << 0 << none << " is not a readable Excel workbook: its workbook stream is damaged" << false;
        QTest::newRow("plain BIFF4 worksheet file whose label runs past its record refused")
            << bytes(olderWorksheet(4, record(0x0204, Body().u16(0).u16(0).u16(0).u16(900).bytes("abc"))))
            << 0 << 0 << none << " is not a readable Excel workbook: its workbook stream is damaged" << false;
        // The stream is well formed, so the message has to say that there is no worksheet and not
        // that the stream is damaged.
        QTest::newRow("plain BIFF4 workbook (several sheets in one stream) refused as holding no worksheet")
            << bytes(biff8::record(0x0409, Body().u16(0).u16(0x0100)) + biff8::record(0x000A, Body()))
            << 0 << 0 << none << " holds no worksheet" << false;
        QTest::newRow("plain BIFF2 file of 30 000 records cut at its end refused, bounded")
            << bytes([] {
                   std::string cells;
                   // The row wraps at 16 384 and the column then rises: r = 16384 lands in row 0
                   // of column 1, and the last record, r = 29999, in row 13 615 of column 1.
                   for (unsigned r = 0; r < 30000; ++r)
                       cells += record(0x0002, Body().u16(r % 16384).u16(r / 16384).u8(0).u8(0).u8(0).u16(r));
                   const std::string s = olderWorksheet(2, cells);
                   // Cutting at the very end means the damage is met after nearly all records have
                   // been read, so the time and memory limits apply to a full pass.
                   return s.substr(0, s.size() - 7);
               }())
            << 0 << 0 << none << " is not a readable Excel workbook: its workbook stream is damaged" << true;

        // what every version shares
        QTest::newRow("dual-stream file: the Excel 97 \"Workbook\" stream is read, not \"Book\"")
            << bytes(biff8::compoundFileOf({{u"Book", workbookStream(label(0, 0, "old"))},
                                            {u"Workbook", biff8::workbookStream(biff8::label(0, 0, u"new"))}}))
            << 1 << 1 << QList<QStringList>{{"new"}} << read << false;
        QTest::newRow("BIFF8: an embedded chart's records are not cells")
            << bytes(biff8::compoundFile(biff8::workbookStream(biff8::number(0, 0, 1) + chartSubstream(biff8Bof(0x0020)) +
                                                               biff8::number(9, 1, 2))))
            << 10 << 2 << QList<QStringList>{{"1", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""},
                                             {"", ""}, {"", ""}, {"", "2"}}
            << read << false;
        // The inner BOF has no EOF to match it, so the stream ends while a substream is still
        // open.
        QTest::newRow("BIFF8: an embedded chart cut off by the stream's end refused")
            << bytes(biff8::compoundFile(biff8::workbookStream(biff8::number(0, 0, 1) + biff8Bof(0x0020))))
            << 0 << 0 << none << " is not a readable Excel workbook: its workbook stream is damaged" << false;
        // Cell formats 16, 17 and 18 select 57, 30 and 32. The value is a whole day in all three
        // cells; 00:00:00 appears in the last because format 32 itself shows a time.
        QTest::newRow("BIFF8: Japanese built-in date formats 57 and 30 without FORMAT records")
            << bytes(biff8::compoundFile(biff8::workbookStream(biff8::number(0, 0, 23459, 16) +
                                                               biff8::number(0, 1, 23459, 17) +
                                                               biff8::number(0, 2, 23459, 18), {}, {}, {57, 30, 32})))
            << 1 << 3 << QList<QStringList>{{"23.03.1964", "23.03.1964", "23.03.1964 00:00:00"}} << read << false;
        // Format 14 shows a date alone and format 21 a time alone, yet both cells must give the
        // full value, so neither part is lost.
        QTest::newRow("BIFF8: a date-time under a date-only format keeps its time")
            << bytes(biff8::compoundFile(biff8::workbookStream(biff8::number(0, 0, 38200.5214, 16) +
                                                               biff8::number(0, 1, 38200.5214, 17), {}, {}, {14, 21})))
            << 1 << 2 << QList<QStringList>{{"01.08.2004 12:30:49", "01.08.2004 12:30:49"}} << read << false;
        // The streams hold one repeated filler byte, so the package has to be recognised by its
        // stream names. The message differs from the one for FILEPASS.
        QTest::newRow("an encrypted .xlsx package refused as encrypted")
            << bytes(biff8::compoundFileOf({{u"EncryptionInfo", std::string(300, '\x04')},
                                            {u"EncryptedPackage", std::string(5000, '\x5A')}}))
            << 0 << 0 << none << " is encrypted with a password and cannot be read" << false;
        QTest::newRow("a compound file whose directory chain loops refused, bounded")
            << bytes(loopingDirectory())
            << 0 << 0 << none << " is not a readable Excel workbook: its compound file structure is damaged" << true;
        // clang-format on
    }

    // Writes the row's bytes to a temporary file, reads it in a child first if the row is bounded,
    // then reads it in this process to compare either the message or the size and every expected
    // cell.
    void workbooks()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, tableRows);
        QFETCH(int, tableCols);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, error);
        QFETCH(bool, bounded);
        QVERIFY(!file.isEmpty());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("book.xls"));
        {
            // The inner block closes the file before anything reads it; until then part of the
            // data could still sit in QFile's buffer.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(file), qint64(file.size()));
        }
        // The child goes first because a failed check returns from the test, so a read that
        // exceeds the limits is not repeated inside the test process.
        if (bounded) {
            const Usage u = readInChild(path.toStdString());
            QVERIFY(u.exited);
            QCOMPARE(u.status, error.isEmpty() ? 0 : 1);
            QVERIFY2(u.seconds <= 2.0, qPrintable(QString::number(u.seconds)));
            QVERIFY2(u.maxRssKb <= 500 * 1024, qPrintable(QString::number(u.maxRssKb)));
        }
        if (!error.isEmpty()) {
            try {
                readExcel(std::filesystem::path(path.toStdString()));
                // Reached when readExcel returns normally. An exception other than ReadError is
                // not caught here and goes on to QtTest.
                QFAIL("the workbook was read");
            } catch (const ReadError &e) {
                // The whole message is compared. The path is joined without a separator, which is
                // why the expected texts begin with a space or a colon.
                QCOMPARE(QString::fromUtf8(e.what()), path + error);
            }
            return;
        }
        const LoadedTable loaded = readExcel(std::filesystem::path(path.toStdString()));
        // TableRows and TableCols count the workbook's own range, whereas rowCount below includes
        // the two added empty rows: a sheet of 3 rows gives 3 here and 5 there.
        QCOMPARE(loaded.TableRows, std::size_t(tableRows));
        QCOMPARE(loaded.TableCols, std::size_t(tableCols));
        const QList<QStringList> expected = grid(rows);
        QCOMPARE(loaded.table.rowCount(), std::size_t(expected.size()));
        QCOMPARE(loaded.table.columnCount(), std::size_t(tableCols));
        for (qsizetype r = 0; r < expected.size(); ++r) {
            for (qsizetype c = 0; c < expected[r].size(); ++c) {
                // cell takes the column first and then the row, the reverse of the order of the
                // loops and of expected[r][c].
                const std::string_view text = loaded.table.cell(std::size_t(c), std::size_t(r));
                const QString got = QString::fromUtf8(text.data(), qsizetype(text.size()));
                // QCOMPARE reports the two texts but not where they stand, so the cell's name is
                // logged before it ends the test.
                if (got != expected[r][c])
                    qWarning("cell %s differs", cellName(std::uint32_t(c), std::uint32_t(r)).c_str());
                QCOMPARE(got, expected[r][c]);
            }
        }
    }

    // A bare Excel 2.x worksheet is known by its content, whatever its name
    // or the filter chosen: it is read as the workbook it is, not refused as
    // text.
    void plainWorksheetKnownByContent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("chosen");
        QTest::newRow("no extension, text filter") << "sheet" << int(DataBaseKind::Txt);
        QTest::newRow(".dat, .ksdb filter") << "sheet.dat" << int(DataBaseKind::Ksdb);
        QTest::newRow(".txt, CSV filter") << "sheet.txt" << int(DataBaseKind::Csv);
    }
    void plainWorksheetKnownByContent()
    {
        QFETCH(QString, name);
        QFETCH(int, chosen);
        using namespace biff5;
        // One number cell is enough: the stream has no compound file around it, so neither a
        // container signature nor the file name can identify it as Excel.
        const QByteArray file =
            bytes(olderWorksheet(2, record(0x0003, Body().u16(0).u16(0).u8(0).u8(0).u8(0).f64(2.5))));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(name);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(file), qint64(file.size()));
        }
        // The chosen filter is passed to this call alone; the next one sees nothing but the path.
        // Both must arrive at Excel for each name in the table.
        QCOMPARE(detectDataBaseKind(path, DataBaseKind(chosen)), DataBaseKind::Excel);
        QCOMPARE(guessDataBaseKind(std::filesystem::path(path.toStdString())), DataBaseKind::Excel);
        const LoadedTable loaded = readDataBase(std::filesystem::path(path.toStdString()), DataBaseKind::Excel);
        const std::string_view cell = loaded.table.cell(0, 0);
        QCOMPARE(QString::fromUtf8(cell.data(), qsizetype(cell.size())), QStringLiteral("2.5"));
    }

private:
    // Held by pointer so that the scope begins in init and ends in cleanup instead of lasting as
    // long as the test object.
    std::unique_ptr<SyntaxScope> m_syntax;
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included after the definition, as the next line does.
VELMORA_TEST(XlsOlderVersionsTest)
#include "test_xls_older.moc"
