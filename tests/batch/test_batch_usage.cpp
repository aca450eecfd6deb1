// velmora-batch's command line: help, bad usage (exit 2) and bad input
// (exit 1) with the message the window shows for the same file.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"
#include "batch/batch_process.h"

#include "main/main_window.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

// Runs the batch program with help requests, faulty arguments and unreadable files, and checks the
// exit code together with both output streams. The three outcomes are kept apart: help exits 0 and
// writes to standard output only, bad usage exits 2 and bad input exits 1, both reporting on
// standard error. Expected usage messages are literals, while those for bad input are taken at run
// time from a TForm1 that fails on the same file, so a reworded window message needs no change
// here.
Q_DECLARE_METATYPE(velmora::DataBaseKind)

class BatchUsage : public QObject {
    Q_OBJECT
private slots:
    void help_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("usage");
        QTest::newRow("overall") << QStringList{"--help"} << QByteArray("Usage: velmora-batch COMMAND");
        QTest::newRow("help") << QStringList{"help"} << QByteArray("Usage: velmora-batch COMMAND");
        QTest::newRow("table") << QStringList{"table", "--help"} << QByteArray("Usage: velmora-batch table FILE");
        QTest::newRow("series") << QStringList{"help", "series"} << QByteArray("Usage: velmora-batch series FILE");
        QTest::newRow("convert") << QStringList{"convert", "-h"} << QByteArray("Usage: velmora-batch convert FILE");
        // Help wins over the command even after a file argument; x.ksp is just a name that this
        // test never creates.
        QTest::newRow("render") << QStringList{"render", "x.ksp", "--help"}
                                << QByteArray("Usage: velmora-batch render PROJECT.ksp");
    }
    void help()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, usage);
        const BatchRun run = runBatch(arguments);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        // Only the first words of the usage text are pinned, so the option list below them can
        // change freely. A failure prints the whole output.
        QVERIFY2(run.out.startsWith(usage), run.out.constData());
    }

    void badUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        // The table tests open this same file successfully, so in the rows that use it the
        // arguments are the only fault.
        const QString f = data("gui_flight.ksdb");
        QTest::newRow("nothing") << QStringList{} << QByteArray("velmora-batch: no command given\n");
        // Until a command is recognised the message carries the program name alone; later rows
        // also name the command, as in "velmora-batch: table: ".
        QTest::newRow("unknown command") << QStringList{"plot", f}
                                         << QByteArray("velmora-batch: unknown command plot\n");
        QTest::newRow("help on nothing known")
            << QStringList{"help", "plot"} << QByteArray("velmora-batch: unknown command plot\n");
        QTest::newRow("no file") << QStringList{"table"} << QByteArray("velmora-batch: table: FILE is required\n");
        QTest::newRow("two files") << QStringList{"table", f, f}
                                   << QByteArray("velmora-batch: table: one FILE only; also given: " + f.toUtf8() +
                                                 "\n");
        QTest::newRow("unknown option") << QStringList{"table", f, "--raw"}
                                        << QByteArray("velmora-batch: table: unknown option --raw\n");
        QTest::newRow("unknown kind") << QStringList{"table", f, "--kind", "xml"}
                                      << QByteArray(
                                             "velmora-batch: table: --kind must be excel, ksdb, txt or csv, not xml\n");
        // Here --kind is the last argument, so nothing is left to serve as its value.
        QTest::newRow("value missing") << QStringList{"table", f, "--kind"}
                                       << QByteArray("velmora-batch: table: --kind needs a value\n");
        QTest::newRow("unknown locale") << QStringList{"table", f, "--locale", "xx_QQ"}
                                        << QByteArray("velmora-batch: table: unknown locale xx_QQ\n");
        QTest::newRow("convert to what") << QStringList{"convert", f, "--out", "x.csv"}
                                         << QByteArray("velmora-batch: convert: --to is required\n");
        QTest::newRow("convert to xml") << QStringList{"convert", f, "--to", "xml", "--out", "x.xml"}
                                        << QByteArray("velmora-batch: convert: --to must be ksdb or csv, not xml\n");
        QTest::newRow("convert where") << QStringList{"convert", f, "--to", "csv"}
                                       << QByteArray("velmora-batch: convert: --out is required\n");
    }
    void badUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        const BatchRun run = runBatch(arguments);
        QCOMPARE(run.exitCode, 2);
        // A prefix match, because a hint on how to get help follows the message; the next check
        // looks for the end of that hint.
        QVERIFY2(run.err.startsWith(message), run.err.constData());
        QVERIFY(run.err.contains(" --help'.\n"));
        QCOMPARE(run.out, QByteArray());
    }

    // A file the window cannot open gives the window's own message, on
    // standard error, with exit code 1; convert then writes nothing.
    void badInputAsTheWindowSaysIt_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<DataBaseKind>("kind");
        QTest::addColumn<QString>("kindName");
        // Each row gives the kind twice, as the enumerator for the window and as the word for
        // --kind. The two must agree, or the messages would come from different readers.
        QTest::newRow("ksdb count") << data("gui_bad.ksdb") << DataBaseKind::Ksdb << "ksdb";
        QTest::newRow("xlsx corrupt") << data("gui_corrupt.xlsx") << DataBaseKind::Excel << "excel";
        QTest::newRow("xlsx bad xml") << data("xlsx_bad_xml.xlsx") << DataBaseKind::Excel << "excel";
        QTest::newRow("not a workbook") << data("xlsx_not_workbook.xlsx") << DataBaseKind::Excel << "excel";
        QTest::newRow("xls corrupt") << data("xls_corrupt.xls") << DataBaseKind::Excel << "excel";
        QTest::newRow("xls truncated") << data("xls_truncated.xls") << DataBaseKind::Excel << "excel";
        // (A workbook under --kind ksdb is read by its content now: see
        // test_batch_csv.cpp, readByContent.)
        QTest::newRow("missing file") << data("no_such_file.ksdb") << DataBaseKind::Ksdb << "ksdb";
        QTest::newRow("a folder") << QStringLiteral(VELMORA_TEST_DATA) << DataBaseKind::Txt << "txt";
        // The empty name asks the test slot to create the file itself: a temporary folder made in
        // this function would be deleted before the slot runs.
        QTest::newRow("empty txt") << QString() << DataBaseKind::Txt << "txt";
    }
    void badInputAsTheWindowSaysIt()
    {
        QFETCH(QString, file);
        QFETCH(DataBaseKind, kind);
        QFETCH(QString, kindName);
        QTemporaryDir dir;
        if (file.isEmpty())
            file = writeFile(QDir(dir.path()), "empty.txt", QByteArray());

        TForm1 form;
        ScriptedDialogs *dialogs = installScriptedDialogs(form);
        QVERIFY(!form.openDataBase(file, kind));
        // Exactly one error is expected, and front() below needs a list that is not empty.
        QCOMPARE(dialogs->log->errors.size(), 1);
        const QString message = dialogs->log->errors.front();

        BatchRun run = runBatch({"table", file, "--kind", kindName});
        QCOMPARE(run.exitCode, 1);
        // The window's text is compared whole, with only the program name before it and one line
        // feed after it.
        QCOMPARE(QString::fromUtf8(run.err), "velmora-batch: " + message + '\n');
        QCOMPARE(run.out, QByteArray());

        // The folder is new for each row and nothing else writes this name, so if out.csv exists
        // after the run, convert created it.
        const QString out = dir.filePath("out.csv");
        run = runBatch({"convert", file, "--kind", kindName, "--to", "csv", "--out", out});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err), "velmora-batch: " + message + '\n');
        QVERIFY(!QFile::exists(out));

        // The expected message is still the one about the file, so the load failure is what gets
        // reported, not anything about column 0.
        run = runBatch({"series", file, "--kind", kindName, "--column", "0"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err), "velmora-batch: " + message + '\n');
    }
};

// Registration happens during static initialisation, whose order between source files is not
// fixed, so this class must not rely on another test class having run first.
VELMORA_TEST(BatchUsage)
#include "test_batch_usage.moc"
