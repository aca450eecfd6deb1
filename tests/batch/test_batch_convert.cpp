// velmora-batch convert: a table written as a .ksdb data base reads back as
// the same table; CSV quoting; tables the .ksdb layout cannot hold and
// failed writes leave no file behind.
#include "common/test_registry.h"
#include "batch/batch_process.h"

#include "database/data_base.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// encodeName gives the name in the bytes Qt uses for the file system, which the path then takes
// over.
std::filesystem::path pathOf(const QString &file)
{
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

} // namespace

// The program runs as a separate process, while the library's readers run inside the test to
// supply the tables to compare with. Qt Test calls a slot ending in _data first and then the slot
// it belongs to, once per row. The files a test writes go to its own temporary folder, which is
// removed when the slot returns.
class BatchConvert : public QObject {
    Q_OBJECT
private slots:
    void ksdbReadsBackAsTheSameTable_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *name : {"gui_small.xlsx", "xls_one_cell.xls", "gui_flight.ksdb", "ksdb_cp1251.ksdb",
                                 "ksdb_utf16le.ksdb", "flow_three_columns.ksdb", "gui_speed.txt", "txt_101.txt"})
            QTest::newRow(name) << data(name);
    }
    void ksdbReadsBackAsTheSameTable()
    {
        QFETCH(QString, file);
        // The source may be of several kinds, so its kind is guessed from the path; the result is
        // read with readKsdb directly.
        const LoadedTable original = readDataBase(pathOf(file), guessDataBaseKind(pathOf(file)));
        QTemporaryDir dir;
        const QString out = dir.filePath("out.ksdb");
        const BatchRun run = runBatch({"convert", file, "--to", "ksdb", "--out", out});
        // Compared before the exit code, so that a failing run shows the program's own message.
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray());

        const QByteArray bytes = readFile(out);
        // The count below would still match if the last line had no end at all, so the end is
        // checked separately.
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n")); // every line ends with CR LF
        QVERIFY(bytes.startsWith(QByteArray::number(qulonglong(original.TableCols)) + "\r\n" +
                                 QByteArray::number(qulonglong(original.TableRows)) + "\r\n"));

        const LoadedTable back = readKsdb(pathOf(out));
        // Equal counts are established first, so the loop can use the same indexes in both tables.
        QCOMPARE(back.TableCols, original.TableCols);
        QCOMPARE(back.TableRows, original.TableRows);
        for (std::size_t c = 0; c < original.TableCols; ++c)
            for (std::size_t r = 0; r < original.TableRows; ++r)
                if (back.table.cell(c, r) != original.table.cell(c, r))
                    QFAIL(qPrintable(QStringLiteral("cell (%1, %2): '%3' came back as '%4'")
                                         .arg(c)
                                         .arg(r)
                                         .arg(QString::fromUtf8(original.table.cell(c, r)))
                                         .arg(QString::fromUtf8(back.table.cell(c, r)))));
    }

    // Compares the bytes with a layout built by hand; a round trip alone would miss a mistake that
    // reader and writer share.
    void ksdbLayout()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("golden.ksdb");
        // The three-column table of the golden project, as a .ksdb data base.
        const BatchRun run = runBatch({"convert", data("flow_three_columns.ksdb"), "--to", "ksdb", "--out", out});
        QCOMPARE(run.exitCode, 0);
        const LoadedTable original = readKsdb(pathOf(data("flow_three_columns.ksdb")));
        QByteArray expected = QByteArray::number(qulonglong(original.TableCols)) + "\r\n" +
                              QByteArray::number(qulonglong(original.TableRows)) + "\r\n";
        for (std::size_t c = 0; c < original.TableCols; ++c)
            for (std::size_t r = 0; r < original.TableRows; ++r)
                if (!original.table.cell(c, r).empty())
                    expected +=
                        QByteArray(original.table.cell(c, r).data(), qsizetype(original.table.cell(c, r).size())) +
                        "\r\n";
        QCOMPARE(readFile(out), expected);

        // A Windows-1251 table comes out as UTF-8.
        const QString small = dir.filePath("small.ksdb");
        QCOMPARE(runBatch({"convert", data("ksdb_cp1251.ksdb"), "--to", "ksdb", "--out", small}).exitCode, 0);
        const QByteArray bytes = readFile(small);
        // The line end is part of the match, so the name must finish its line.
        QVERIFY(bytes.contains(QStringLiteral("Высота").toUtf8() + "\r\n"));
    }

    void csv()
    {
        QTemporaryDir dir;
        // Two columns and three rows, the name row included. A line that is no number starts a
        // column, so the first is a,b with 1 and 2, and the second is say "hi" with 3.
        const QString in = writeFile(QDir(dir.path()), "quotes.ksdb", "2\r\n3\r\na,b\r\n1\r\n2\r\nsay \"hi\"\r\n3\r\n");
        const QString out = dir.filePath("quotes.csv");
        BatchRun run = runBatch({"convert", in, "--to", "csv", "--out", out});
        QCOMPARE(run.exitCode, 0);
        // A field with a comma or a quote is enclosed in quotes and its inner quotes are doubled.
        // The second column is one cell shorter, so the last record ends in an empty field: "2,".
        QCOMPARE(readFile(out), QByteArray("\"a,b\",\"say \"\"hi\"\"\"\r\n1,3\r\n2,\r\n"));

        // A workbook: one record per table row, not the grid's empty rows;
        // text cells are kept as they stand.
        run = runBatch({"convert", data("xlsx_d11.xlsx"), "--to", "csv", "--out", out});
        QCOMPARE(run.exitCode, 0);
        const QByteArray d11 = readFile(out);
        // Eleven records, counting the one with the names.
        QCOMPARE(d11.count("\r\n"), 11);
        // The two trailing commas stand for empty cells in columns c and d, so short rows still
        // have four fields.
        QVERIFY(d11.startsWith("a,b,c,d\r\n1,0.25,,\r\n"));
        run = runBatch({"convert", data("xls_writeexcel.xls"), "--to", "csv", "--out", out});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(readFile(out).startsWith("t,value,name,sum,when\r\n0,0.1,alpha,10,15.03.2023\r\n"));
    }

    // Tables whose columns would not read back as they stand are refused,
    // and nothing is written: a file already there stays as it was.
    void refusesWhatKsdbCannotHold_data()
    {
        QTest::addColumn<QByteArray>("content"); // a .txt table, or a .ksdb one when it starts with a count
        QTest::addColumn<QString>("message");
        // Rows count from 1 with the name as row 1, so abc is in row 3. Read back from a .ksdb
        // file, it would be taken for a column's name.
        QTest::newRow("text value") << QByteArray("v\r\n1\r\nabc\r\n")
                                    << "in.txt, column 1, row 3: the cell 'abc' is not a number, so it would start "
                                       "a new column; a .ksdb data base cannot hold this table (CSV can)";
        // The blank line is an empty cell in row 3. Since empty cells are not written, the 3 from
        // row 4 would come back in row 3.
        QTest::newRow("gap") << QByteArray("v\r\n1\r\n\r\n3\r\n")
                             << "in.txt, column 1, row 4: the value '3' below an empty cell would move up; a .ksdb "
                                "data base cannot hold this table (CSV can)";
        // The empty first line leaves the column nameless, so the fault is reported at row 1.
        QTest::newRow("no name") << QByteArray("\r\n1\r\n")
                                 << "in.txt, column 1, row 1: the column has no name, so it would merge into its "
                                    "neighbour; a .ksdb data base cannot hold this table (CSV can)";
    }
    void refusesWhatKsdbCannotHold()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString in = writeFile(QDir(dir.path()), "in.txt", content);
        // The old content shows whether a refused conversion touched an existing file.
        const QString out = writeFile(QDir(dir.path()), "out.ksdb", "old");
        const BatchRun run = runBatch({"convert", in, "--to", "ksdb", "--out", out});
        QCOMPARE(run.exitCode, 1);
        // The whole error output is compared, so the refusal must be this single line and nothing
        // else.
        QCOMPARE(QString::fromUtf8(run.err), "velmora-batch: " + message + '\n');
        QCOMPARE(readFile(out), QByteArray("old"));
        // The two files are in.txt and out.ksdb. This count has to come before the CSV run, which
        // adds a third.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no stray temporary file
        // CSV keeps the same table.
        QCOMPARE(runBatch({"convert", in, "--to", "csv", "--out", dir.filePath("out.csv")}).exitCode, 0);
    }

    // Workbooks with text cells, line breaks in cells, a gap in a column.
    void refusesWorkbooksWithTextCells_data()
    {
        QTest::addColumn<QString>("file");
        // Only a part of the message, from the file's name up to the reason; the test looks for it
        // anywhere in the error output.
        QTest::addColumn<QByteArray>("where");
        QTest::newRow("xls") << data("xls_writeexcel.xls")
                             << QByteArray(
                                    "xls_writeexcel.xls, column 1, row 6: the cell 'textresult' is not a number");
        // The message quotes the cell as it stands, so the expected text has a real line break in
        // it.
        QTest::newRow("xlsx") << data("xlsx_features.xlsx")
                              << QByteArray(
                                     "xlsx_features.xlsx, column 2, row 3: the cell 'line\ntwo' holds a line break");
        QTest::newRow("gap") << data("xlsx_d11.xlsx")
                             << QByteArray("xlsx_d11.xlsx, column 4, row 11: the value 'last' below an empty cell");
    }
    void refusesWorkbooksWithTextCells()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, where);
        QTemporaryDir dir;
        const QString out = dir.filePath("out.ksdb");
        const BatchRun run = runBatch({"convert", file, "--to", "ksdb", "--out", out});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(where), run.err.constData());
        // Here no output file existed beforehand, so a refusal must not create one either.
        QVERIFY(!QFile::exists(out));
    }

    void failedWrite_data()
    {
        QTest::addColumn<QString>("out"); // relative to a temporary folder
        QTest::newRow("missing folder") << "no/such/folder/out.ksdb";
        // The output path is itself a directory, which the test creates before the run.
        QTest::newRow("a folder") << "folder";
    }
    void failedWrite()
    {
        QFETCH(QString, out);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        const BatchRun run = runBatch({"convert", data("gui_flight.ksdb"), "--to", "ksdb", "--out", dir.filePath(out)});
        QCOMPARE(run.exitCode, 1);
        // The message gives the bare file name, out.ksdb for the first row and folder for the
        // second, without the path. Only its beginning is compared; the text after it is left
        // open.
        QVERIFY2(
            run.err.startsWith("velmora-batch: Cannot write file \"" + QFileInfo(out).fileName().toUtf8() + "\". "),
            run.err.constData());
        // With the second row this shows that the directory was not replaced by a file, and the
        // next check that nothing was left inside it.
        QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
        QCOMPARE(QDir(dir.filePath("folder")).entryList(QDir::Files).size(), 0);
    }
};

// The include after this line is needed because a Q_OBJECT class defined in a .cpp file gets its
// generated code from the matching .moc file; without it the program would not link.
VELMORA_TEST(BatchConvert)
#include "test_batch_convert.moc"
