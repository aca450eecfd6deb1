// velmora_batch_core on its own: this executable links no widgets, and the
// table, series and convert commands run here in-process give exactly what
// the program prints and writes.  render without the window checks the
// project and refuses.
#include "common/test_registry.h"
#include "batch/batch_process.h"

#include "batch/batch_core.h"
#include "project/project_file.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sstream>

using namespace velmora;
using namespace velmora::test;

namespace {

// Holds one in-process run in the same terms as a BatchRun, so the two compare field by field.
// exitCode starts at -1, which none of the runs here expects, so a result that was never filled in
// cannot pass for a success.
struct InProcess {
    int exitCode = -1;
    QByteArray out, err;
};

// Hands batch::run two string streams in place of the real standard output and error, then copies
// their text with its full length, so a zero byte in the output would still take part in the
// comparison.
InProcess runHere(const QStringList &arguments)
{
    std::ostringstream out, err;
    InProcess run;
    run.exitCode = batch::run(arguments, out, err);
    run.out = QByteArray::fromStdString(out.str());
    run.err = QByteArray::fromStdString(err.str());
    return run;
}

} // namespace

class BatchCore : public QObject {
    Q_OBJECT
private slots:
    void sameAsTheProgram_data()
    {
        QTest::addColumn<QStringList>("arguments"); // OUT: a file to write
        QTest::newRow("table xlsx") << QStringList{"table", data("gui_small.xlsx")};
        QTest::newRow("table txt as ksdb") << QStringList{"table", data("txt_101.txt"), "--kind", "ksdb"};
        QTest::newRow("series LSM 3 derivative")
            << QStringList{"series", data("gui_small.xlsx"), "--column", "alt", "--lsm", "3", "--derivative"};
        QTest::newRow("series spline") << QStringList{"series", data("gui_flight.ksdb"), "--column", "X2", "--spline"};
        QTest::newRow("series raw") << QStringList{"series", data("txt_101.txt"), "--column", "0", "--raw"};
        QTest::newRow("series of a column without numbers")
            << QStringList{"series", data("xls_one_cell.xls"), "--column", "0", "--lsm", "2"};
        QTest::newRow("convert to ksdb") << QStringList{"convert", data("gui_small.xlsx"), "--to", "ksdb", "--out",
                                                        "OUT"};
        QTest::newRow("convert to csv") << QStringList{"convert", data("five_mixed.ksdb"), "--to", "csv", "--out",
                                                       "OUT"};
        QTest::newRow("convert a table ksdb cannot hold")
            << QStringList{"convert", data("xlsx_d11.xlsx"), "--to", "ksdb", "--out", "OUT"};
        QTest::newRow("not a workbook") << QStringList{"convert", data("xlsx_text.xlsx"), "--to", "csv", "--out",
                                                       "OUT"};
        QTest::newRow("missing file") << QStringList{"table", data("no such file.ksdb")};
        QTest::newRow("bad usage") << QStringList{"series", data("gui_small.xlsx"), "--raw", "--spline"};
        QTest::newRow("help") << QStringList{"convert", "--help"};
    }
    void sameAsTheProgram()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        // Two separate output files, so the second run cannot overwrite the first one's result
        // before they are compared. The paths differ, so a row whose message quoted its output
        // path would fail where the errors are compared.
        const QString here = dir.filePath("here.out"), there = dir.filePath("there.out");
        // replaceInStrings changes the list it is called on, hence the copy: the fetched arguments
        // must still hold OUT for the second run. It replaces substrings in each argument, so OUT
        // must appear in a row only as the placeholder.
        const InProcess a = runHere(QStringList(arguments).replaceInStrings(QStringLiteral("OUT"), here));
        const BatchRun b = runBatch(QStringList(arguments).replaceInStrings(QStringLiteral("OUT"), there));
        QVERIFY(!b.crashed);
        QCOMPARE(a.exitCode, b.exitCode);
        QCOMPARE(a.out, b.out);
        QCOMPARE(a.err, b.err);
        // Existence is compared apart from content, so that a missing file on one side is not
        // taken for an empty one on the other. For the table and series rows neither file is
        // there.
        QCOMPARE(QFile::exists(here), QFile::exists(there));
        QCOMPARE(readFile(here), readFile(there));
        // Every row says something: printed points or a grid, a written file,
        // or a message.
        QVERIFY(!a.out.isEmpty() || QFileInfo(here).size() > 0 || !a.err.isEmpty());
        // Holds for these rows only because none of them succeeds with a warning. A run such as
        // the one in BatchCsv::ksdbSeparatorHint, which exits with 0 and still writes to standard
        // error, would not fit this table.
        QCOMPARE(a.err.isEmpty(), a.exitCode == 0);
    }

    // render through the core alone: the project is read and checked, a bad
    // one gets the reader's message; a good one is refused, nothing written.
    void renderWithoutTheWindow()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("chart.png");
        InProcess run = runHere({"render", data("batch_render.ksp"), "--page", "schedule", "--out", out});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err,
                 QByteArray("velmora-batch: render is not available: this VELMORA was built without its window\n"));
        QVERIFY(!QFile::exists(out));

        const QString bad = writeFile(QDir(dir.path()), "bad.ksp", "3\r\n4\r\n1\r\n");
        // The expected text is taken from the project reader itself, so a change in its wording
        // does not break this test; only the program's name in front and the newline behind are
        // spelled out below.
        QString message;
        try {
            (void)readProjectFile(std::filesystem::path(QFile::encodeName(bad).toStdString()));
            QFAIL("the project reader took the file");
        } catch (const std::exception &e) {
            message = QString::fromUtf8(e.what());
        }
        run = runHere({"render", bad, "--page", "schedule", "--out", out});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err), "velmora-batch: " + message + '\n');
        QVERIFY(!QFile::exists(out));
    }
};

VELMORA_TEST(BatchCore)
#include "test_batch_core.moc"
