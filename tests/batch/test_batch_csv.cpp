// velmora-batch and CSV tables, files read by their content, and the
// command line's frictions: --out - to standard output, --column without
// regard to case, a render of what is no project, every message named by
// the program, help in the words of the window.
#include "common/test_registry.h"
#include "batch/batch_process.h"

#include "batch/batch_core.h"
#include "database/data_base.h"
#include "database/number_syntax.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Reads a table in this process, as the expected value for what the program prints. encodeName
// gives the file name in the bytes Qt itself uses to open files, so a path with non-ASCII letters
// still reaches the same file.
LoadedTable read(const QString &file, DataBaseKind kind)
{
    return readDataBase(std::filesystem::path(QFile::encodeName(file).toStdString()), kind);
}

// Each cell tries something: semicolons separate, so the comma in 1,5 belongs to the number; the
// quotes around 7 must go; n/a is text in a column of numbers. The second line is expected to
// print as 0, 1,5 and 7 with tabs between.
const QByteArray kFlightCsv = "t;X1;x2\r\n0;1,5;\"7\"\r\n0,5;2,5;8\r\n1;n/a;9\r\n";

} // namespace

// Most tests start the program with runBatch and compare its exit code and both streams with
// literal text or with what the readers give in this process. They share one temporary directory
// and write their inputs there under fixed names, so a later row replaces the file of an earlier
// one; each test must write its input before running.
class BatchCsv : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_csv;

private slots:
    void initTestCase()
    {
        // Checked before anything else: when initTestCase fails, Qt Test runs none of the test
        // functions, so no test works in a directory that could not be made.
        QVERIFY(m_dir.isValid());
        m_csv = writeFile(QDir(m_dir.path()), "flight.csv", kFlightCsv);
    }

    // table prints the grid the CSV reader fills, whether the kind comes
    // from the extension, from --kind or from the content.
    void tableOfCsv_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("by extension") << "a.csv" << QStringList{};
        QTest::newRow("tsv by extension") << "a.tsv" << QStringList{};
        QTest::newRow("--kind csv") << "a.dat" << QStringList{"--kind", "csv"};
        // Both the extension and the option say Excel here, so only the content can lead to the
        // CSV reader.
        QTest::newRow("under --kind excel, by content") << "a.xls" << QStringList{"--kind", "excel"};
    }
    void tableOfCsv()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, options);
        const QString file = writeFile(QDir(m_dir.path()), name, kFlightCsv);
        const BatchRun run = runBatch(QStringList{"table", file} + options);
        // Standard error is compared before the exit code because the first mismatch ends the
        // test: a failed run then shows its message and not just a number.
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const LoadedTable expected = read(file, DataBaseKind::Csv);
        // The column count and the literal start of the output below do not depend on the reader.
        // Without them, a CSV reader that split the lines wrongly would give the same wrong grid
        // on both sides and pass.
        QCOMPARE(expected.TableCols, std::size_t(3));
        QCOMPARE(run.out, expectedGridText(expected.table));
        QVERIFY(run.out.startsWith("t\tX1\tx2\n0\t1,5\t7\n"));
    }

    // A file whose content plainly is another kind than --kind says is read
    // as what it is, as the window reads it.
    void readByContent_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kindName");
        // The kind travels as an int and is cast back for the comparison, so the enum need not be
        // known to Qt's meta-type system.
        QTest::addColumn<int>("realKind");
        QTest::newRow("workbook as ksdb") << data("gui_small.xlsx") << "ksdb" << int(DataBaseKind::Excel);
        QTest::newRow("ksdb as excel") << data("gui_flight.ksdb") << "excel" << int(DataBaseKind::Ksdb);
        QTest::newRow("xls as txt") << data("xls_one_cell.xls") << "txt" << int(DataBaseKind::Excel);
    }
    void readByContent()
    {
        QFETCH(QString, file);
        QFETCH(QString, kindName);
        QFETCH(int, realKind);
        const BatchRun run = runBatch({"table", file, "--kind", kindName});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        // The expected grid is read with the true kind named outright, while the program was given
        // the wrong one. They match only if the program set --kind aside in favour of the content.
        QCOMPARE(run.out, expectedGridText(read(file, DataBaseKind(realKind)).table));
    }

    void convertToStandardOutput_data()
    {
        QTest::addColumn<QString>("to");
        QTest::newRow("csv") << "csv";
        QTest::newRow("ksdb") << "ksdb";
    }
    void convertToStandardOutput()
    {
        QFETCH(QString, to);
        const QString file = data("gui_flight.ksdb");
        const QString out = m_dir.filePath("converted." + to);
        const BatchRun toFile = runBatch({"convert", file, "--to", to, "--out", out});
        QCOMPARE(toFile.exitCode, 0);
        // If a child that inherits this directory took "-" for a file name, the file would land in
        // m_dir, where the last check looks for it. The setting outlasts this method: relative
        // paths in tests run after it start from m_dir as well.
        QDir::setCurrent(m_dir.path());
        const BatchRun toStdout = runBatch({"convert", file, "--to", to, "--out", "-"});
        QCOMPARE(toStdout.err, QByteArray());
        QCOMPARE(toStdout.exitCode, 0);
        // Compared byte for byte with the file from the same conversion, so a newline translated
        // on its way to standard output, or an extra line printed there, would show.
        QCOMPARE(toStdout.out, readFile(out));
        QVERIFY(!toStdout.out.isEmpty());
        QVERIFY(!QFile::exists(m_dir.filePath("-"))); // no file named "-"
    }

    void renderToStandardOutput_data()
    {
        QTest::addColumn<QStringList>("format");
        QTest::addColumn<QByteArray>("magic");
        // The hex escape ends before P, which is no hex digit, so the literal is the byte 0x89
        // followed by the letters PNG.
        QTest::newRow("png by default") << QStringList{} << QByteArray("\x89PNG");
        QTest::newRow("bmp") << QStringList{"--format", "bmp"} << QByteArray("BM");
        QTest::newRow("pdf") << QStringList{"--format", "pdf"} << QByteArray("%PDF");
    }
    void renderToStandardOutput()
    {
        QFETCH(QStringList, format);
        QFETCH(QByteArray, magic);
        if (!VELMORA_BATCH_RENDERS)
            QSKIP("this velmora-batch is built without the window");
        const QString project = data("batch_render.ksp");
        // The options of the row come last; with none given, the output must be PNG, since "-" has
        // no extension to tell the format.
        const BatchRun run =
            runBatch(QStringList{"render", project, "--page", "schedule", "--out", "-", "--size", "200x100"} + format);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        // Shows the first eight bytes in hex on failure, as image data would be unreadable as
        // text.
        QVERIFY2(run.out.startsWith(magic), run.out.left(8).toHex().constData());
        if (magic != QByteArray("%PDF")) {
            // The same picture as the one written to a file of that kind
            // (a PDF carries its creation time, so only its start is checked).
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            // Here the extension picks the format. --format cannot be passed along, because with a
            // named output file it is a usage error, as a row of everyMessageNamesTheProgram
            // checks.
            const QString file = dir.filePath(magic == QByteArray("BM") ? "chart.bmp" : "chart.png");
            const BatchRun toFile =
                runBatch(QStringList{"render", project, "--page", "schedule", "--out", file, "--size", "200x100"});
            QCOMPARE(toFile.exitCode, 0);
            QFile written(file);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(run.out, written.readAll());
        }
        if (format.isEmpty()) {
            // The PNG header's width: the chart's, the caption going under it.
            const auto word = [&](int at) {
                // Joins four bytes, highest first, as PNG stores its numbers. The casts matter
                // where char is signed: the width 200 is stored as 00 00 00 C8, and C8 without the
                // cast would be -56 and spoil the result.
                return (uchar(run.out[at]) << 24) | (uchar(run.out[at + 1]) << 16) | (uchar(run.out[at + 2]) << 8) |
                       uchar(run.out[at + 3]);
            };
            // A PNG starts with an 8-byte signature, then the first chunk's 4-byte length and its
            // type at offset 12; width and height follow at 16 and 20. The height may exceed the
            // 100 asked for, since the caption takes room of its own below the chart.
            QCOMPARE(run.out.mid(12, 4), QByteArray("IHDR"));
            QCOMPARE(word(16), 200);
            QVERIFY(word(20) >= 100);
        }
    }

    void columnWithoutRegardToCase_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("exact");
        QTest::newRow("lower for upper") << "x1"
                                         << "X1";
        QTest::newRow("upper for lower") << "X2"
                                         << "x2";
        QTest::newRow("exact") << "X1"
                               << "X1";
        // Columns are counted from 0, so index 1 is X1, the one after t.
        QTest::newRow("index") << "1"
                               << "X1";
    }
    void columnWithoutRegardToCase()
    {
        QFETCH(QString, given);
        QFETCH(QString, exact);
        // No two names here are alike but for case, so x1 can only mean X1, and X2 only x2. The
        // ambiguous case is a row of columnMessages.
        const QString file = writeFile(QDir(m_dir.path()), "numbers.csv", "t,X1,x2\n0,1.5,7\n1,2.5,8\n2,3,9\n");
        const BatchRun a = runBatch({"series", file, "--column", given, "--raw"});
        const BatchRun b = runBatch({"series", file, "--column", exact, "--raw"});
        QCOMPARE(a.err, QByteArray());
        QCOMPARE(a.exitCode, 0);
        QCOMPARE(a.out, b.out);
        // Equal outputs alone would also hold for two empty ones; the header line shows that the
        // series was really printed.
        QVERIFY(a.out.startsWith("x,normalised,value\n"));
    }

    void columnMessages_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such name lists the columns")
            << QByteArray("t,ALT,VS\n0,1,2\n") << "speed"
            << "velmora-batch: cols.csv has no column named 'speed'; its columns are 0 t, 1 ALT, 2 VS\n";
        // Index 3 is the first one past the end of three columns, so this row catches a bound that
        // is off by one.
        QTest::newRow("no such index lists them too")
            << QByteArray("t,ALT,VS\n0,1,2\n") << "3"
            << "velmora-batch: cols.csv has no column 3 (its columns are 0 .. 2: 0 t, 1 ALT, 2 VS)\n";
        QTest::newRow("a column without a name")
            << QByteArray("t,,VS\n0,1,2\n") << "alt"
            << "velmora-batch: cols.csv has no column named 'alt'; its columns are 0 t, 1 (no name), 2 VS\n";
        // The given alt equals neither Alt nor ALT exactly and matches both without regard to
        // case, so the program must refuse and not pick the first.
        QTest::newRow("names alike but for case")
            << QByteArray("t,Alt,ALT\n0,1,2\n") << "alt"
            << "velmora-batch: cols.csv has several columns named 'alt' but for upper and lower case (1 Alt, 2 ALT); "
               "give the name exactly or the column's index\n";
        // Rows are counted from 1 without the header line: n/a stands in the third line of data,
        // hence row 3. The message gives the column as the file spells it, X1, although x1 was
        // asked for. That 1,5 draws no complaint shows the decimal comma was accepted.
        QTest::newRow("the cell that is not a number")
            << QByteArray("t;X1\n0;1,5\n1;2\n2;n/a\n") << "x1"
            << "velmora-batch: 'n/a' is not a valid floating point value (column X1, row 3)\n";
    }
    void columnMessages()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, column);
        QFETCH(QString, message);
        const QString file = writeFile(QDir(m_dir.path()), "cols.csv", csv);
        const BatchRun run = runBatch({"series", file, "--column", column, "--raw"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err), message);
        // A failed run prints nothing at all on standard output. In the n/a row two good values
        // come before the bad cell, so this also rules out points printed ahead of the error.
        QCOMPARE(run.out, QByteArray());
    }

    void longColumnListIsCut()
    {
        // Builds a header of 45 names, c0 to c44; the loop starts at 1 because c0 is already there
        // and needs no comma before it.
        QByteArray names = "c0";
        for (int c = 1; c < 45; ++c)
            names += ",c" + QByteArray::number(c);
        const QString file = writeFile(QDir(m_dir.path()), "wide.csv", names + "\n");
        const BatchRun run = runBatch({"series", file, "--column", "nope"});
        QCOMPARE(run.exitCode, 1);
        // The list stops after 40 columns, indexes 0 to 39, and counts the rest: 45 - 40 = 5 more.
        QVERIFY2(run.err.endsWith(", 38 c38, 39 c39 and 5 more\n"), run.err.constData());
    }

    // render of a file that is no project says so in words.
    void renderOfWhatIsNoProject_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("a workbook") << data("gui_small.xlsx")
                                    << "velmora-batch: gui_small.xlsx is not a VELMORA project but an Excel workbook; "
                                       "render takes a project file (.ksp)\n";
        QTest::newRow("an old workbook") << data("xls_one_cell.xls")
                                         << "velmora-batch: xls_one_cell.xls is not a VELMORA project but an Excel "
                                            "workbook; render takes a project file (.ksp)\n";
        // The empty file name tells the test to write the binary file itself. Its name ends in
        // .ksp, so the refusal has to come from the content and not from the extension.
        QTest::newRow("binary") << QString()
                                << "velmora-batch: picture.ksp is not a VELMORA project: it is not a "
                                   "text file; render takes a project file (.ksp)\n";
    }
    void renderOfWhatIsNoProject()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        // The length 16 must be given because the bytes contain zeros: without it the QByteArray
        // would end at the first one, after 8 bytes. It counts 8 bytes of signature, 4 of length
        // and the 4 letters IHDR.
        if (file.isEmpty())
            file = writeFile(QDir(m_dir.path()), "picture.ksp", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        const QString out = m_dir.filePath("never.png");
        const BatchRun run = runBatch({"render", file, "--page", "schedule", "--out", out});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err), message);
        QVERIFY(!QFile::exists(out));
    }

    // Whatever goes wrong, the message names the program first.
    void everyMessageNamesTheProgram_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Two codes are told apart: 2 for a command line that is wrong in itself, such as an
        // unknown command, kind or format, and 1 for a well-formed command that fails on its
        // files, be it a missing input, bad content or an output that cannot be written.
        QTest::addColumn<int>("exitCode");
        const QString f = data("gui_flight.ksdb");
        QTest::newRow("no command") << QStringList{} << 2;
        QTest::newRow("unknown command") << QStringList{"plot"} << 2;
        QTest::newRow("usage of a command") << QStringList{"table"} << 2;
        QTest::newRow("unknown kind") << QStringList{"table", f, "--kind", "xml"} << 2;
        QTest::newRow("format without standard output")
            << QStringList{"render", data("batch_render.ksp"), "--page", "phase", "--out", "x.png", "--format", "bmp"}
            << 2;
        QTest::newRow("unknown format") << QStringList{"render",   data("batch_render.ksp"),
                                                       "--page",   "phase",
                                                       "--out",    "-",
                                                       "--format", "gif"}
                                        << 2;
        QTest::newRow("missing file") << QStringList{"table", data("no_such.ksdb")} << 1;
        QTest::newRow("bad ksdb") << QStringList{"table", data("gui_bad.ksdb")} << 1;
        QTest::newRow("bad workbook") << QStringList{"table", data("gui_corrupt.xlsx")} << 1;
        QTest::newRow("no number") << QStringList{"series", data("schedule_bad.txt"), "--column", "0"} << 1;
        QTest::newRow("missing project") << QStringList{"render", "none.ksp", "--page", "phase", "--out", "x.png"} << 1;
        // No directory can be created under /proc, not even by root, so this path fails whoever
        // runs the test; a directory merely without write permission would not stop root.
        QTest::newRow("unwritable out") << QStringList{"convert", f, "--to", "csv", "--out", "/proc/none/x.csv"} << 1;
    }
    void everyMessageNamesTheProgram()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        const BatchRun run = runBatch(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // An empty message fails here already. The loop below trims the text before splitting it,
        // since the final newline would otherwise leave an empty last piece that starts with
        // neither prefix.
        QVERIFY2(run.err.startsWith("velmora-batch: "), run.err.constData());
        // Each line of the message is the program's, or its hint.
        for (const QByteArray &line : run.err.trimmed().split('\n'))
            QVERIFY2(line.startsWith("velmora-batch: ") || line.startsWith("Try 'velmora-batch"), line.constData());
    }

    // The help speaks of pages and charts as the window shows them.
    void helpWithoutInternalNames_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Covers both ways to ask for help: the --help option for the program as a whole and the
        // help command followed by a command's name. Each must exit with 0 and write to standard
        // output.
        QTest::newRow("overall") << QStringList{"--help"};
        QTest::newRow("table") << QStringList{"help", "table"};
        QTest::newRow("series") << QStringList{"help", "series"};
        QTest::newRow("convert") << QStringList{"help", "convert"};
        QTest::newRow("render") << QStringList{"help", "render"};
    }
    void helpWithoutInternalNames()
    {
        QFETCH(QStringList, arguments);
        const BatchRun run = runBatch(arguments);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("Usage: velmora-batch"));
        // Matching is case-sensitive and most names need a digit, so ordinary words such as chart
        // or Chart pass while Chart1 is caught. The word boundaries keep short names like mnk from
        // matching inside a longer word.
        const QRegularExpression internal(
            QStringLiteral("\\b(Chart\\d|ComboBox\\d|TabSheet\\d|TForm1|Form1|PageControl1|StringGrid1|consGraph|"
                           "CheckBox\\d|UpDown\\d|TrackBar\\d|graphspostr|mnk)\\b"));
        const QRegularExpressionMatch m = internal.match(QString::fromUtf8(run.out));
        QVERIFY2(!m.hasMatch(), qPrintable(m.captured(0)));
    }

    void helpNamesCsv()
    {
        const BatchRun run = runBatch({"help", "table"});
        QVERIFY(run.out.contains("--kind excel|ksdb|txt|csv"));
        QVERIFY(run.out.contains("csv (.csv, .tsv)"));
    }

    // A .ksdb under the other decimal separator: the table is printed and
    // the hint goes to standard error.
    void ksdbSeparatorHint()
    {
        // The file declares 2 columns of 6 rows, then lists the cells one to a line, column after
        // column: t with 0,5 to 4,5, then alt with 100,25 to 104,25. That makes 2 x 6 = 12 lines
        // of cells.
        QByteArray ksdb = "2\r\n6\r\nt\r\n";
        for (int r = 0; r < 5; ++r)
            ksdb += QByteArray::number(r) + ",5\r\n";
        ksdb += "alt\r\n";
        for (int r = 0; r < 5; ++r)
            ksdb += QByteArray::number(100 + r) + ",25\r\n";
        const QString file = writeFile(QDir(m_dir.path()), "comma.ksdb", ksdb);
        const BatchRun run = runBatch({"table", file, "--locale", "en_US"});
        // The warning does not make the run a failure: the exit code stays 0 and the table is
        // still printed, with the hint kept apart on standard error.
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromUtf8(run.err),
                 QString("velmora-batch: warning: comma.ksdb declares 2 columns but holds 12. The file may use the "
                         "other decimal separator: its numbers read as numbers with ',', and this computer uses "
                         "'.'\n"));
        // With '.' as the separator the 12 cells come out as 12 columns, so the first printed line
        // runs t, 0,5, 1,5 and on, where the declared layout would have t and alt.
        QVERIFY(run.out.startsWith("t\t0,5\t1,5"));
        // The same file under a locale with a decimal comma: no hint, and the first two lines pair
        // t with alt and 0,5 with 100,25. This shows that the separator alone caused the warning
        // above.
        const BatchRun right = runBatch({"table", file, "--locale", "de_DE"});
        QCOMPARE(right.err, QByteArray());
        QVERIFY(right.out.startsWith("t\talt\n0,5\t100,25\n"));
    }
};

VELMORA_TEST(BatchCsv)
#include "test_batch_csv.moc"
