// velmora-batch table: the grid that the window's "Open data base" fills,
// compared with the window's own table after opening the same file.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"
#include "batch/batch_process.h"

#include "database/number_syntax.h"
#include "main/main_window.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

// Runs the batch program's table command on sample files and compares its output byte for byte
// with text made from the table a TForm1 holds after opening the same file. Slots ending in _data
// supply rows that Qt Test feeds, one by one, to the slot named without the suffix, so column
// names and types must match the QFETCH lines. Two slots compare with literal text alone and so
// pin the format: tabs between cells, LF after each line.
Q_DECLARE_METATYPE(velmora::DataBaseKind)

namespace {

// The words must be those --kind accepts. A value outside the four enumerators falls through the
// switch to a null string.
QString kindName(DataBaseKind kind)
{
    switch (kind) {
    case DataBaseKind::Excel:
        return QStringLiteral("excel");
    case DataBaseKind::Ksdb:
        return QStringLiteral("ksdb");
    case DataBaseKind::Txt:
        return QStringLiteral("txt");
    case DataBaseKind::Csv:
        return QStringLiteral("csv");
    }
    return {};
}

// The window's table after "Open data base" of the file.
TableStore windowTable(const QString &file, DataBaseKind kind)
{
    TForm1 form;
    // Must precede openDataBase, whose error text is read from this log. A failed open only warns;
    // the form's table is returned either way, by value, as the form ends here.
    ScriptedDialogs *dialogs = installScriptedDialogs(form);
    if (!form.openDataBase(file, kind))
        qWarning("the window did not open %s: %s", qPrintable(file), qPrintable(dialogs->log->errors.join('\n')));
    return form.state().Table;
}

} // namespace

class BatchTable : public QObject {
    Q_OBJECT
private slots:
    void sameGridAsTheWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<DataBaseKind>("kind");
        QTest::addColumn<bool>("guessed"); // the kind the program picks by itself is the same
        const auto row = [](const char *name, DataBaseKind kind, bool guessed = true) {
            QTest::newRow(name) << data(name) << kind << guessed;
        };
        row("gui_small.xlsx", DataBaseKind::Excel);
        row("xlsx_d11.xlsx", DataBaseKind::Excel);
        row("xlsx_features.xlsx", DataBaseKind::Excel);
        row("xls_writeexcel.xls", DataBaseKind::Excel);
        row("xls_one_cell.xls", DataBaseKind::Excel);
        row("gui_flight.ksdb", DataBaseKind::Ksdb);
        row("ksdb_cp1251.ksdb", DataBaseKind::Ksdb);
        row("ksdb_utf16le.ksdb", DataBaseKind::Ksdb);
        row("flow_three_columns.ksdb", DataBaseKind::Ksdb);
        row("gui_speed.txt", DataBaseKind::Txt);
        row("txt_101.txt", DataBaseKind::Txt);
        row("txt_cp1251_all.txt", DataBaseKind::Txt);
        row("csv_flight.csv", DataBaseKind::Csv);
        row("csv_speed.tsv", DataBaseKind::Csv);
        // The earlier row for this file expects the guess to give the ksdb grid, so a run without
        // --kind cannot match the txt grid; false skips it.
        QTest::newRow("ksdb read as txt") << data("gui_flight.ksdb") << DataBaseKind::Txt << false;
    }
    void sameGridAsTheWindow()
    {
        QFETCH(QString, file);
        QFETCH(DataBaseKind, kind);
        QFETCH(bool, guessed);
        const QByteArray expected = expectedGridText(windowTable(file, kind));
        // Two empty grids would compare equal, so an empty one from the window fails here.
        QVERIFY(!expected.isEmpty());

        const BatchRun run = runBatch({"table", file, "--kind", kindName(kind)});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, expected);
        if (guessed) {
            const BatchRun byGuess = runBatch({"table", file});
            QCOMPARE(byGuess.exitCode, 0);
            QCOMPARE(byGuess.out, expected);
        }
    }

    // The grid of a workbook whose last used cell is D11: 4 columns, 13 rows,
    // the last two empty.
    void workbookGridKeepsItsTwoEmptyRows()
    {
        const BatchRun run = runBatch({"table", data("xlsx_d11.xlsx")});
        QCOMPARE(run.exitCode, 0);
        const QList<QByteArray> lines = run.out.split('\n');
        // Also guards the fixed indexes below: a shorter list leaves the slot here.
        QCOMPARE(lines.size(), 14); // 13 lines and the empty text after the last LF
        QCOMPARE(lines[0], QByteArray("a\tb\tc\td"));
        QCOMPARE(lines[1], QByteArray("1\t0.25\t\t"));
        QCOMPARE(lines[11], QByteArray("\t\t\t"));
        QCOMPARE(lines[12], QByteArray("\t\t\t"));
        QCOMPARE(lines[13], QByteArray());
    }

    void separatorsInsideACellPrintAsSpaces()
    {
        QTemporaryDir dir;
        // A tab printed as it stands would split the first column's name into two cells. That
        // column has values 1 and 2 but x only 3, so the last line ends in an empty cell.
        const QString file = writeFile(QDir(dir.path()), "tabs.ksdb", "2\r\n3\r\nna\tme\r\n1\r\n2\r\nx\r\n3\r\n");
        const BatchRun run = runBatch({"table", file});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("na me\tx\n1\t3\n2\t\n"));
    }

    // Whether "0,5" is a value or the name of a new column follows the
    // decimal separator of the locale the run is given.
    void localeDecidesWhereAColumnStarts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<char>("separator");
        QTest::addColumn<QByteArray>("expected");
        // With a comma, 0,5 is a value of t between 0 and 1, and the third column stays empty.
        // With a point it is a name: t keeps 0, column 0,5 gets 1, and x gets 2, 3 and 4.
        QTest::newRow("comma") << "de_DE" << ',' << QByteArray("t\tx\t\n0\t2\t\n0,5\t3\t\n1\t4\t\n");
        QTest::newRow("point") << "en_US" << '.' << QByteArray("t\t0,5\tx\n0\t1\t2\n\t\t3\n\t\t4\n");
    }
    void localeDecidesWhereAColumnStarts()
    {
        QFETCH(QString, locale);
        QFETCH(char, separator);
        QFETCH(QByteArray, expected);
        const BatchRun run = runBatch({"--locale", locale, "table", data("ksdb_comma.ksdb")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, expected);
        // --locale may also follow the command.
        QCOMPARE(runBatch({"table", data("ksdb_comma.ksdb"), "--locale", locale}).out, expected);

        const NumberSyntax before = currentNumberSyntax();
        NumberSyntax syntax;
        syntax.decimalSeparator = separator;
        setCurrentNumberSyntax(syntax);
        const TableStore window = windowTable(data("ksdb_comma.ksdb"), DataBaseKind::Ksdb);
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave the changed separator to later tests.
        setCurrentNumberSyntax(before);
        QCOMPARE(expectedGridText(window), expected);
    }
};

VELMORA_TEST(BatchTable)
#include "test_batch_table.moc"
