// Grids declared far larger than their cells: `table`, `convert --to ksdb`
// and `--to csv` cost what the cells reach, not what the grid declares.
// Each runs in a child process measured for memory and time.
#include "common/test_registry.h"
#include "database/hostile_measure.h"

#include "batch/batch_core.h"
#include "database/number_syntax.h"

#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace velmora;
using velmora::test::measured;
using velmora::test::Outcome;

namespace {

// Writes a small workbook with one sheet and returns false if the archive cannot be opened, filled
// or closed. The rows go into the sheet as they are, so the caller must pass well-formed row
// elements. The parts are tied by rId1: the workbook names it for its sheet, and the relationships
// lead from it to worksheets/sheet1.xml, taken relative to xl/.
bool writeXlsx(const std::string &path, const std::string &rows)
{
    const std::string workbook =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const std::string sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
        "</sheetData></worksheet>";
    // Points at the strings above instead of copying them. libzip does not copy a source buffer
    // either and reads it only in zip_close, so these strings must live until the function's last
    // line.
    const std::pair<const char *, const std::string *> parts[] = {
        {"xl/workbook.xml", &workbook}, {"xl/_rels/workbook.xml.rels", &rels}, {"xl/worksheets/sheet1.xml", &sheet}};
    int error = 0;
    zip_t *zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto &[name, text] : parts) {
        zip_source_t *source = zip_source_buffer(zip, text->data(), text->size(), 0);
        // zip_file_add takes over the source only when it succeeds. On failure the source is still
        // ours to free, and zip_discard then drops the archive without writing it.
        if (!source || zip_file_add(zip, name, source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

} // namespace

class BatchDeclaredGridTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Fixes the decimal point, so the results do not depend on the locale of the machine.
        setCurrentNumberSyntax(NumberSyntax{'.'});
    }

    void emptyTailCostsNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QByteArray>("ksdb");
        QTest::addColumn<QByteArray>("csv");

        // Although the grids declare huge sizes, a single filled cell is expected to print as 4 by
        // 4: A and three tabs, then three lines of tabs only. The CSV has the same shape with
        // commas.
        const QByteArray fourByFour = "A\t\t\t\n\t\t\t\n\t\t\t\n\t\t\t\n";
        {
            const std::string name = (m_dir.path() + "/declared.ksdb").toStdString();
            // The stream is a temporary, closed at the end of this statement, so the file is
            // complete before it is read. Its header declares about 1.1 million million cells, of
            // which one is given.
            std::ofstream(name, std::ios::binary) << "65535\r\n16777216\r\nA\r\n";
            QTest::newRow("ksdb header of 65535 x 16777216, one cell")
                << QString::fromStdString(name) << fourByFour << QByteArray("65535\r\n16777216\r\nA\r\n")
                << QByteArray("A,,,\r\n,,,\r\n,,,\r\n,,,\r\n");
        }
        {
            const std::string name = (m_dir.path() + "/corner.xlsx").toStdString();
            // XFD is column 16384 and 1048576 the last row an xlsx sheet can have. The corner cell
            // carries only a style and no value, yet it still sets the size: the .ksdb is expected
            // to declare 16384 by 1048576.
            QVERIFY(writeXlsx(name,
                              "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>A</t></is></c></row>"
                              "<row r=\"1048576\"><c r=\"XFD1048576\" s=\"1\"/></row>"));
            QTest::newRow("xlsx A1 and a formatted empty XFD1048576")
                << QString::fromStdString(name) << fourByFour << QByteArray("16384\r\n1048576\r\nA\r\n")
                << QByteArray("A,,,\r\n,,,\r\n,,,\r\n,,,\r\n");
        }
    }

    void emptyTailCostsNothing()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, table);
        QFETCH(QByteArray, ksdb);
        QFETCH(QByteArray, csv);
        const std::string name = file.toStdString();
        // Loading and all three ways of writing run inside one measured call, so the limits below
        // cover them together. The texts come back as one string joined by '|', a character none
        // of the expected texts contains.
        const Outcome out = measured([&] {
            const LoadedTable loaded = readDataBase(name, guessDataBaseKind(name));
            std::ostringstream grid;
            batch::writeGridText(loaded.table, grid);
            const QByteArray k = batch::ksdbBytes(loaded, "out.ksdb");
            const QByteArray c = batch::csvBytes(loaded);
            return grid.str() + '|' + k.toStdString() + '|' + c.toStdString();
        });
        QVERIFY2(out.finished, "the process did not report");
        QVERIFY2(!out.refused, out.text.substr(0, 300).c_str());
        QCOMPARE(QByteArray::fromStdString(out.text), table + '|' + ksdb + '|' + csv);
        const QByteArray cost =
            QByteArray::number(out.peakMb) + " MB, " + QByteArray::number(out.seconds, 'f', 2) + " s";
        qInfo("%s", cost.constData());
        // Even at one byte a cell the xlsx grid of 16384 x 1048576 would take some 17 GB, so
        // anything that fills in the declared grid goes far past this limit.
        QVERIFY2(out.peakMb < 500, cost.constData());
        QVERIFY2(out.seconds < 2.0, cost.constData());
    }

    // The .ksdb written reads back to the same declared grid and cells.
    void declaredGridReadsBack()
    {
        const std::string name = (m_dir.path() + "/back.ksdb").toStdString();
        std::ofstream(name, std::ios::binary) << "300\r\n5000000\r\nA\r\n1\r\n2\r\n";
        const LoadedTable first = readDataBase(name, DataBaseKind::Ksdb);
        const QByteArray bytes = batch::ksdbBytes(first, "back.ksdb");
        // Only the three given cells are written back; the rest of the 300 x 5000000 grid is
        // carried by the two header numbers alone.
        QCOMPARE(bytes, QByteArray("300\r\n5000000\r\nA\r\n1\r\n2\r\n"));
        const std::string again = (m_dir.path() + "/again.ksdb").toStdString();
        std::ofstream(again, std::ios::binary) << bytes.toStdString();
        const LoadedTable second = readDataBase(again, DataBaseKind::Ksdb);
        // The size is checked against plain numbers first, because the comparison of the two
        // tables would also hold if both reads had lost the declared size in the same way.
        QCOMPARE(second.table.columnCount(), std::size_t(300));
        QCOMPARE(second.table.rowCount(), std::size_t(5000000));
        QVERIFY(second.table == first.table);
    }
};

VELMORA_TEST(BatchDeclaredGridTest)
#include "test_batch_declared_grid.moc"
