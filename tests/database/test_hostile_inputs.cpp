// Small files made to cost a reader far more than their size: each is read
// in a child process, which reports the outcome, its peak memory
// (getrusage) and the time taken; each must be refused with its message or
// read right, within 2 s and 500 MB.
#include "common/test_registry.h"

#include "database/data_base.h"
#include "database/number_syntax.h"
#include "biff8_workbook.h"
#include "hostile_measure.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace velmora;
using velmora::test::measured;
using velmora::test::Outcome;

namespace {

struct Part {
    std::string name;
    std::string text;
};

bool writeZip(const std::string &path, const std::vector<Part> &parts)
{
    int error = 0;
    zip_t *zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const Part &p : parts) {
        zip_source_t *source = zip_source_buffer(zip, p.text.data(), p.text.size(), 0);
        if (!source || zip_file_add(zip, p.name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

const char *const kRelsHead = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const char *const kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string relationship(const std::string &id, const char *type, const std::string &target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"" + kRelType + type + "\" Target=\"" + target + "\"/>";
}

std::string workbookXml(const std::string &sheets)
{
    return "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" +
           sheets + "</sheets></workbook>";
}

std::string sheetXml(const std::string &rows)
{
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
           "</sheetData></worksheet>";
}

// A workbook of one sheet holding `rows`, with `moreRels` beside the sheet's
// relationship and `moreParts` beside its parts.
std::vector<Part> package(const std::string &rows, const std::string &moreRels = {}, std::vector<Part> moreParts = {})
{
    std::vector<Part> parts = {
        {"xl/workbook.xml", workbookXml("<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>")},
        {"xl/_rels/workbook.xml.rels",
         kRelsHead + relationship("rId1", "worksheet", "worksheets/sheet1.xml") + moreRels + "</Relationships>"},
        {"xl/worksheets/sheet1.xml", sheetXml(rows)},
    };
    for (Part &p : moreParts)
        parts.push_back(std::move(p));
    return parts;
}

const std::string kOneCell = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";

// A BIFF8 SST record of one string of 8-bit characters, running on in
// CONTINUE records (each starting with its option byte) past the 8224
// bytes a record holds.
std::string sstOfOneString(const std::string &chars)
{
    constexpr std::size_t kRecord = 8224;
    biff8::Body first;
    first.u32(1).u32(1).u16(unsigned(chars.size())).u8(0);
    std::size_t at = std::min(chars.size(), kRecord - 11);
    first.bytes(std::string_view(chars).substr(0, at));
    std::string out = biff8::record(0x00FC, first);
    while (at < chars.size()) {
        const std::size_t n = std::min(chars.size() - at, kRecord - 1);
        biff8::Body more;
        more.u8(0).bytes(std::string_view(chars).substr(at, n));
        out += biff8::record(0x003C, more);
        at += n;
    }
    return out;
}

} // namespace

class HostileInputsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    std::string path(const char *name) const
    {
        return (m_dir.path() + QLatin1Char('/') + QLatin1String(name)).toStdString();
    }

    std::string write(const char *name, const std::string &bytes) const
    {
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return path(name);
    }

    std::string zipFile(const char *name, const std::vector<Part> &parts) const
    {
        if (!writeZip(path(name), parts))
            qFatal("cannot write %s", name);
        return path(name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setCurrentNumberSyntax(NumberSyntax{'.'});
    }

    void readers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("expected"); // part of the message, or the text of A1 and the row count

        const auto excel = int(DataBaseKind::Excel);
        {
            // One shared string of 8 MB used by 100 cells: a copy per cell
            // took 800 MB; the cell is longer than a cell may be.
            std::string rows;
            for (int r = 1; r <= 100; ++r)
                rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
                        "\" t=\"s\"><v>0</v></c></row>";
            const std::string sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>" +
                                    std::string(8u << 20, 'w') + "</t></si></sst>";
            QTest::newRow("xlsx: 8 MB shared string in 100 cells")
                << QString::fromStdString(
                       zipFile("sst.xlsx", package(rows, relationship("rId2", "sharedStrings", "sharedStrings.xml"),
                                                   {{"xl/sharedStrings.xml", sst}})))
                << excel << true
                << "cell A1 holds more than 32767 characters, the most one cell may hold (it begins "
                   "\"wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww...\")";
        }
        {
            // A BIFF8 shared string longer than a cell, used by 1500 cells.
            std::string cells;
            for (unsigned r = 0; r < 1500; ++r)
                cells += biff8::labelSst(r, 0, 0);
            const std::string stream = biff8::workbookStream(cells, {std::u16string(33000, u'q')});
            QTest::newRow("xls: 33000-character shared string in 1500 cells")
                << QString::fromStdString(write("sst.xls", biff8::compoundFile(stream))) << excel << true
                << "cell A1 holds more than 32767 characters";
        }
        {
            // The longest cell there may be, in a shared string used by 1000
            // cells, reads as it is.
            std::string cells;
            for (unsigned r = 0; r < 1000; ++r)
                cells += biff8::labelSst(r, 0, 0);
            const std::string stream = biff8::workbookStream(cells, {std::u16string(32767, u'k')});
            QTest::newRow("xls: 32767-character shared string in 1000 cells")
                << QString::fromStdString(write("sstmax.xls", biff8::compoundFile(stream))) << excel << false
                << QString(QStringLiteral("%1 1002").arg(QString(32767, QLatin1Char('k'))));
        }
        {
            // The 60 KB workbook: one shared string of 60 MB used by
            // 60 cells took 10.8 GB, a copy per cell.
            std::string rows;
            for (int r = 1; r <= 60; ++r)
                rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r) +
                        "\" t=\"s\"><v>0</v></c></row>";
            const std::string sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>" +
                                    std::string(60u << 20, 'm') + "</t></si></sst>";
            QTest::newRow("xlsx: 60 MB shared string in 60 cells")
                << QString::fromStdString(
                       zipFile("sst60.xlsx", package(rows, relationship("rId2", "sharedStrings", "sharedStrings.xml"),
                                                     {{"xl/sharedStrings.xml", sst}})))
                << excel << true << "cell B1 holds more than 32767 characters";
        }
        {
            // The longest cell there may be, shared by 60 000 cells: 2 GB of
            // cell text, kept once.
            std::string rows;
            for (int r = 1; r <= 60000; ++r)
                rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
                        "\" t=\"s\"><v>0</v></c></row>";
            const std::string sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>" +
                                    std::string(32767, 'k') + "</t></si></sst>";
            QTest::newRow("xlsx: 32767-character shared string in 60000 cells")
                << QString::fromStdString(
                       zipFile("sstmax.xlsx", package(rows, relationship("rId2", "sharedStrings", "sharedStrings.xml"),
                                                      {{"xl/sharedStrings.xml", sst}})))
                << excel << false << QString(QStringLiteral("%1 60002").arg(QString(32767, QLatin1Char('k'))));
        }
        {
            // The 176 KB workbook: one 65 535-character SST string
            // (running on in CONTINUE records) in 3 000 LABELSST cells.
            std::string cells;
            for (unsigned r = 0; r < 3000; ++r)
                cells += biff8::labelSst(r, 0, 0);
            const std::string stream = biff8::workbookStream(cells, {}, sstOfOneString(std::string(65535, 'q')));
            QTest::newRow("xls: 65535-character shared string in 3000 cells")
                << QString::fromStdString(write("sst65535.xls", biff8::compoundFile(stream))) << excel << true
                << "cell A1 holds more than 32767 characters";
        }
        {
            // The longest cell there may be in 60 000 LABELSST cells.
            std::string cells;
            for (unsigned r = 0; r < 60000; ++r)
                cells += biff8::labelSst(r, 0, 0);
            const std::string stream = biff8::workbookStream(cells, {}, sstOfOneString(std::string(32767, 'k')));
            QTest::newRow("xls: 32767-character shared string in 60000 cells")
                << QString::fromStdString(write("sstmax60000.xls", biff8::compoundFile(stream))) << excel << false
                << QString(QStringLiteral("%1 60002").arg(QString(32767, QLatin1Char('k'))));
        }
        {
            // 2 M nested elements in the package's relationships.
            std::string rels = kRelsHead;
            rels.reserve(8u << 20);
            for (int i = 0; i < 2000000; ++i)
                rels += "<a>";
            std::vector<Part> parts = package(kOneCell);
            parts.push_back({"_rels/.rels", rels});
            QTest::newRow("xlsx: _rels/.rels nested 2 M deep")
                << QString::fromStdString(zipFile("deep.xlsx", parts)) << excel << true
                << "the part _rels/.rels nests its XML elements more than 256 deep";
        }
        {
            // An element name and an attribute of 40 MB: expat scanned the
            // unfinished tag again with every chunk of the part.
            QTest::newRow("xlsx: 40 MB element name")
                << QString::fromStdString(
                       zipFile("name.xlsx", package(kOneCell + "<" + std::string(40u << 20, 'n') + "/>")))
                << excel << true << "the part xl/worksheets/sheet1.xml holds an XML tag longer than 4 MB";
            QTest::newRow("xlsx: 40 MB attribute")
                << QString::fromStdString(zipFile("attribute.xlsx", package(kOneCell + "<row r=\"2\" x=\"" +
                                                                            std::string(40u << 20, 'v') + "\"/>")))
                << excel << true << "the part xl/worksheets/sheet1.xml holds an XML tag longer than 4 MB";
        }
        {
            // 200 styles relationships to one styles part of 4 MB without
            // cell formats: it was parsed once per relationship.
            std::string styles =
                "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>";
            while (styles.size() < (4u << 20))
                styles += "<numFmt numFmtId=\"170\" formatCode=\"0.000\"/>";
            styles += "</numFmts></styleSheet>";
            std::string rels;
            for (int i = 0; i < 200; ++i)
                rels += relationship("s" + std::to_string(i), "styles", "styles.xml");
            QTest::newRow("xlsx: 200 relationships to one styles part")
                << QString::fromStdString(zipFile("styles.xlsx", package(kOneCell, rels, {{"xl/styles.xml", styles}})))
                << excel << false << "1 3";
        }
        {
            // 20 000 sheets and 20 000 relationships, the worksheet last of
            // both: every sheet was looked for in every relationship.
            std::string sheets, rels;
            for (int i = 0; i < 20000; ++i) {
                sheets += "<sheet name=\"S" + std::to_string(i) + "\" sheetId=\"" + std::to_string(i + 1) +
                          "\" r:id=\"x" + std::to_string(i) + "\"/>";
                rels += relationship("y" + std::to_string(i), "worksheet", "worksheets/sheet1.xml");
            }
            sheets += "<sheet name=\"Last\" sheetId=\"20001\" r:id=\"last\"/>";
            rels += relationship("last", "worksheet", "worksheets/sheet1.xml");
            const std::vector<Part> parts = {
                {"xl/workbook.xml", workbookXml(sheets)},
                {"xl/_rels/workbook.xml.rels", kRelsHead + rels + "</Relationships>"},
                {"xl/worksheets/sheet1.xml", sheetXml(kOneCell)},
            };
            QTest::newRow("xlsx: 20000 sheets, 20000 relationships")
                << QString::fromStdString(zipFile("sheets.xlsx", parts)) << excel << false << "1 3";
        }
        {
            // 1 GB of NUL bytes in a sparse file: it was read whole first.
            const std::string name = path("nul.ksdb");
            QFile f(QString::fromStdString(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64(1) << 30));
            f.close();
            QTest::newRow("ksdb: 1 GB of NUL bytes")
                << QString::fromStdString(name) << int(DataBaseKind::Ksdb) << true << "nul.ksdb is not a text file";
        }
        {
            // One line of 16 MB: the message quotes its start only.
            QTest::newRow("txt: one line of 16 MB")
                << QString::fromStdString(write("line.txt", std::string(16u << 20, 'L'))) << int(DataBaseKind::Txt)
                << true
                << "line.txt, line 1: the line holds more than 32767 characters, the most one cell may hold (it begins "
                   "\"LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL...\")";
        }
        {
            // 2 GB of one line: text for its first megabyte, the rest a
            // sparse run of NUL bytes.  The line is refused once the bytes
            // read show it too long, not after the whole file.
            const auto sparse = [&](const char *name, const std::string &head) {
                QFile f(QString::fromStdString(path(name)));
                if (!f.open(QIODevice::WriteOnly) || f.write(head.data(), qint64(head.size())) != qint64(head.size()) ||
                    !f.resize(qint64(2) << 30))
                    qFatal("cannot write %s", name);
                return QString::fromStdString(path(name));
            };
            QTest::newRow("txt: one line of 2 GB")
                << sparse("line2g.txt", std::string(1u << 20, 'L')) << int(DataBaseKind::Txt) << true
                << "line2g.txt, line 1: the line holds more than 32767 characters, the most one cell may hold (it "
                   "begins \"LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL...\")";
            QTest::newRow("ksdb: a column name of 2 GB")
                << sparse("line2g.ksdb", "2\r\n3\r\n" + std::string(1u << 20, 'N')) << int(DataBaseKind::Ksdb) << true
                << "line2g.ksdb, line 3: the line holds more than 32767 characters, the most one cell may hold (it "
                   "begins \"NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN...\")";
        }
        {
            // 12 MB of Windows-1251 whose signs take three bytes as UTF-8
            // (U+2026, U+2116): decoded to the size it needs.
            std::string text = "\x85\n";
            for (int i = 0; i < (1 << 19); ++i)
                text += "\xB9\x85\xB9\x85\xB9\x85\xB9\x85\xB9\x85\xB9\x85\xB9\x85\xB9\x85\xB9\x85\xB9\x85\xB9\x85\n";
            QTest::newRow("txt: 12 MB of Windows-1251")
                << QString::fromStdString(write("cp1251.txt", text)) << int(DataBaseKind::Txt) << false
                << QStringLiteral("\u2026 %1").arg((1 << 19) + 1);
        }
    }

    void readers()
    {
        QFETCH(QString, file);
        QFETCH(int, kind);
        QFETCH(bool, refused);
        QFETCH(QString, expected);
        const std::string name = file.toStdString();
        const Outcome out = measured([&] {
            const LoadedTable t = readDataBase(name, DataBaseKind(kind));
            return std::string(t.table.cell(0, 0)) + " " + std::to_string(t.table.rowCount());
        });
        QVERIFY2(out.finished, "the reader's process did not report");
        QVERIFY2(out.refused == refused, out.text.substr(0, 300).c_str());
        if (refused)
            QVERIFY2(QString::fromStdString(out.text).contains(expected), out.text.substr(0, 300).c_str());
        else
            QCOMPARE(QString::fromStdString(out.text), expected);
        QVERIFY2(out.text.size() < (refused ? 400u : 40000u), "the outcome is longer than it should be");
        const QByteArray cost =
            QByteArray::number(out.peakMb) + " MB, " + QByteArray::number(out.seconds, 'f', 2) + " s";
        qInfo("%s", cost.constData());
        QVERIFY2(out.peakMb < 500, cost.constData());
        QVERIFY2(out.seconds < 2.0, cost.constData());
    }
};

VELMORA_TEST(HostileInputsTest)
#include "test_hostile_inputs.moc"
