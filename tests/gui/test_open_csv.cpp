// "Open data base" of CSV tables through the window (the fourth filter);
// files read by their content whatever filter was chosen; the hint after a
// .ksdb read under the other decimal separator; a cell that is not a number
// named by its column and row on every page that reads columns.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"
#include "gui/test_schedule_fixture.h"

#include "database/number_syntax.h"
#include "main/dialog_service.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace velmora;

namespace {

// The path is joined at compile time, so VELMORA_TEST_DATA has to be a string literal. The name is
// read as Latin-1, which is enough for plain ASCII file names.
QString data(const char *name) { return QStringLiteral(VELMORA_TEST_DATA "/") + QString::fromLatin1(name); }

QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Returning destroys the QFile, which flushes and closes it, so the window can read the whole
// content afterwards. WriteOnly truncates, so a data row that writes the same name again replaces
// the earlier file. A failed or short write aborts the run through qFatal.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Replaces the program-wide number syntax for one block. The destructor puts the old one back even
// when a failing QCOMPARE returns early, so later tests do not inherit the separator.
class SyntaxScope {
public:
    explicit SyntaxScope(char separator) : m_old(currentNumberSyntax())
    {
        NumberSyntax s;
        s.decimalSeparator = separator;
        setCurrentNumberSyntax(s);
    }
    ~SyntaxScope() { setCurrentNumberSyntax(m_old); }

private:
    NumberSyntax m_old;
};

} // namespace

// Qt Test runs init() and cleanup() around each test function and each of its data rows, so every
// row starts with a new window. The object itself, and m_dir with it, lives through the whole run.
class OpenCsvWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    // Replaced by init() together with the form, so a pointer or log kept from an earlier row must
    // not be used.
    test::ScriptedDialogs *dialogs = nullptr;
    QTemporaryDir m_dir;

    // The answer has to be queued before the action is triggered, because the file dialog is asked
    // for during trigger(). filterIndex counts from 1: Excel 1, ksdb 2, TXT 3, CSV 4.
    void open(const QString &file, int filterIndex)
    {
        dialogs->answer(file, filterIndex);
        form->action("OpenAction")->trigger();
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        dialogs = test::installScriptedDialogs(*form);
    }
    void cleanup() { form.reset(); }

    void fourthFilter()
    {
        // The other tests pass filters as bare numbers, so a changed order here would make them
        // open files under the wrong filter.
        QCOMPARE(qtNameFilters(form->OpenDialog1.filter),
                 QStringLiteral("Excel files (*.xls *.xlsx);;KORVANT system data base (*.ksdb);;TXT (*.txt);;"
                                "CSV table (*.csv *.tsv)"));
        QCOMPARE(filterIndexOf(form->OpenDialog1.filter, QStringLiteral("CSV table (*.csv *.tsv)")), 4);
        // The three older filters keep their places.
        QCOMPARE(filterIndexOf(form->OpenDialog1.filter, QStringLiteral("TXT (*.txt)")), 3);
    }

    void opensCsv_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("cell"); // column 1, row 5 as the grid shows it
        // The 21 rows include the row of names. The third name holds a semicolon of its own, which
        // must not split it into two columns. The cell is compared as text, so "9,320" keeps its
        // comma and its last zero.
        QTest::newRow("csv") << data("csv_flight.csv") << 4 << 21
                             << QStringList{"t", "X1", QString::fromUtf8("Высота; м"), "note"} << "9,320";
        QTest::newRow("tsv") << data("csv_speed.tsv") << 2 << 11 << QStringList{"time", "speed"} << "105.0";
    }
    void opensCsv()
    {
        QFETCH(QString, file);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(QStringList, columns);
        QFETCH(QString, cell);
        open(file, 4);
        QVERIFY2(dialogs->log->errors.isEmpty(), qPrintable(dialogs->log->errors.join('\n')));
        QVERIFY(dialogs->log->informations.isEmpty());
        QCOMPARE(form->OpenDialog1.filterIndex, 4);
        QCOMPARE(form->windowTitle(), "VELMORA - " + QFileInfo(file).fileName());
        const MainState &s = form->state();
        QCOMPARE(s.TableCols, std::size_t(cols));
        QCOMPARE(s.TableRows, std::size_t(rows));
        auto *model = form->findChild<QTableView *>("StringGrid1")->model();
        QCOMPARE(model->columnCount(), cols);
        QCOMPARE(model->rowCount(), rows);
        // The model takes row first, then column. Row 0 holds the column names, so row 5 is the
        // fifth record.
        QCOMPARE(model->index(5, 1).data().toString(), cell);
        QCOMPARE(items(form->schedulePage()->ComboBox1()), columns);
        // This selector has an empty entry in front, so a column sits one index later here than in
        // ComboBox1 of the schedule page.
        QCOMPARE(items(form->fiveSchedulesPage()->selector(1)), QStringList{""} + columns);
        QVERIFY(form->schedulePage()->consGraphButton()->isEnabled());
    }

    void csvCellWithLineBreakAndQuotes()
    {
        open(data("csv_flight.csv"), 4);
        // Table.cell takes the column first, the reverse of the model: column 3 is "note", the
        // last of four. Inner quotes and the CR LF inside the field have to survive the reading.
        QCOMPARE(QString::fromUtf8(form->state().Table.cell(3, 4)), QStringLiteral("a \"quoted\"\r\nnote"));
        // The values with decimal commas construct.
        test::ScheduleFixture f;
        // The fixture has its own state and its own dialog log, apart from this class's form, so
        // its errors are checked separately.
        QVERIFY(f.create(data("csv_flight.csv"), DataBaseKind::Csv));
        f.construct(1, test::Smooth::No);
        QVERIFY2(f.dialogs->log->errors.isEmpty(), qPrintable(f.dialogs->log->errors.join('\n')));
        // 21 table rows less the row of names give 20 points.
        QCOMPARE(f.chart()->pointCount(0), std::size_t(20));
        QCOMPARE(f.state().Values[5], 9.975);
    }

    void badCsvChangesNothing()
    {
        // A good table is loaded first, so that there is a table and a caption the failed open
        // could damage.
        open(data("gui_flight.ksdb"), 2);
        QVERIFY(dialogs->log->errors.isEmpty());
        const TableStore before = form->state().Table;
        const QString caption = form->windowTitle();
        open(writeFile(m_dir, "bad.csv", "a,b\n1,\"2\n"), 4);
        QCOMPARE(dialogs->log->errors, QStringList{"bad.csv, line 2: field 2 opens a quote that is never closed"});
        QVERIFY(form->state().Table == before);
        QCOMPARE(form->windowTitle(), caption);
    }

    void cancelledCsvChangesNothing()
    {
        // The file is long enough for the reading to reach the third progress update, where the
        // script cancels.
        QByteArray text = "t,v\n";
        for (int r = 0; r < 200000; ++r)
            text += QByteArray::number(r) + "," + QByteArray::number(r * 0.5) + "\n";
        const QString file = writeFile(m_dir, "long.csv", text);
        form->setProgressDelay(0);
        dialogs->cancelAtUpdate = 3;
        const TableStore before = form->state().Table;
        open(file, 4);
        QVERIFY(dialogs->log->progressDialogs >= 1);
        QVERIFY(dialogs->log->errors.isEmpty());
        QVERIFY(form->state().Table == before);
        // Zero turns the scripted cancel off. The same file must then load completely, 200000
        // records plus the names, which shows that the cancelled attempt left nothing behind.
        dialogs->cancelAtUpdate = 0;
        open(file, 4);
        QCOMPARE(form->state().TableRows, std::size_t(200001));
    }

    // Content that plainly is another kind than the chosen filter is read as
    // what it is: the same table as under its own filter, no error.
    void readByContent_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("chosenFilter");
        QTest::addColumn<int>("ownFilter");
        // The numbers are the chosen filter and then the file's own one. Both xls and xlsx belong
        // to filter 1.
        QTest::newRow("ksdb under Excel") << data("gui_flight.ksdb") << 1 << 2;
        QTest::newRow("xlsx under ksdb") << data("gui_small.xlsx") << 2 << 1;
        QTest::newRow("xls under txt") << data("xls_one_cell.xls") << 3 << 1;
        QTest::newRow("xlsx under CSV") << data("gui_small.xlsx") << 4 << 1;
        QTest::newRow("CSV under Excel") << data("csv_flight.csv") << 1 << 4;
        QTest::newRow("CSV under txt") << data("csv_flight.csv") << 3 << 4;
    }
    void readByContent()
    {
        QFETCH(QString, file);
        QFETCH(int, chosenFilter);
        QFETCH(int, ownFilter);
        open(file, ownFilter);
        QVERIFY(dialogs->log->errors.isEmpty());
        const TableStore own = form->state().Table;
        const std::size_t rows = form->state().TableRows;
        // Without this open, a second open of the file that did nothing would still leave the
        // expected table in place and pass.
        open(data("txt_101.txt"), 3); // something else in between
        open(file, chosenFilter);
        QVERIFY2(dialogs->log->errors.isEmpty(), qPrintable(dialogs->log->errors.join('\n')));
        QVERIFY(form->state().Table == own);
        QCOMPARE(form->state().TableRows, rows);
        QCOMPARE(form->OpenDialog1.filterIndex, chosenFilter); // the dialog keeps the user's choice
    }

    void ksdbOtherSeparatorHintAfterTheOpen()
    {
        SyntaxScope scope('.');
        // Each column is written as its name followed by five values, one cell per line. The first
        // line declares 2 columns, and the 6 matches a name plus five values.
        QByteArray ksdb = "2\r\n6\r\nt\r\n";
        for (int r = 0; r < 5; ++r)
            ksdb += QByteArray::number(r) + ",5\r\n";
        ksdb += "alt\r\n";
        for (int r = 0; r < 5; ++r)
            ksdb += QByteArray::number(100 + r) + ",25\r\n";
        open(writeFile(m_dir, "comma.ksdb", ksdb), 2);
        QVERIFY(dialogs->log->errors.isEmpty());
        // The 12 equals the cells after the two counts: 2 names and 10 values such as "0,5", which
        // are not numbers while the separator is '.'. The hint goes to the informations and leaves
        // the error list empty.
        QCOMPARE(dialogs->log->informations,
                 QStringList{"comma.ksdb declares 2 columns but holds 12. The file may use the other decimal "
                             "separator: its numbers read as numbers with ',', and this computer uses '.'"});
        QCOMPARE(form->state().TableCols, std::size_t(12)); // opened all the same
        QCOMPARE(form->windowTitle(), QStringLiteral("VELMORA - comma.ksdb"));
    }

    // The message of a cell that is not a number names its column and its
    // row as the grid shows it, on each page that reads columns.
    void invalidNumberNamesTheCell_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("Schedule") << 1;
        QTest::newRow("Phase portrait") << 2;
        QTest::newRow("Pseudo-phase portrait") << 3;
        QTest::newRow("5 Schedules") << 4;
    }
    void invalidNumberNamesTheCell()
    {
        QFETCH(int, page);
        // Fields are split by semicolons because the values use decimal commas. Record 1 is
        // "1;1,5", and record 14 is "14;n/a", the only bad cell.
        QByteArray csv = "t;X1\r\n";
        for (int r = 1; r <= 20; ++r)
            csv += QByteArray::number(r) + ";" + (r == 14 ? QByteArray("n/a") : QByteArray::number(r) + ",5") + "\r\n";
        open(writeFile(m_dir, "cells.csv", csv), 4);
        // Opening accepts the text cell without complaint; the error is expected only once a page
        // constructs from that column.
        QVERIFY(dialogs->log->errors.isEmpty());
        QCOMPARE(form->findChild<QTableView *>("StringGrid1")->model()->index(14, 1).data().toString(), "n/a");
        QCOMPARE(form->findChild<QTableView *>("StringGrid1")->model()->headerData(14, Qt::Vertical).toInt(), 14);
        switch (page) {
        case 1:
            form->schedulePage()->ComboBox1()->setCurrentIndex(1);
            form->schedulePage()->consGraphButton()->click();
            break;
        case 2:
            form->phasePage()->ComboBox2()->setCurrentIndex(1);
            form->phasePage()->constructButton()->click();
            break;
        case 3:
            form->pseudoPhasePage()->ComboBox3()->setCurrentIndex(1);
            form->pseudoPhasePage()->ComboBox4()->setCurrentIndex(0);
            form->pseudoPhasePage()->constructButton()->click();
            break;
        case 4:
            // X1 is index 2 here because of the empty first entry; on the schedule page it is
            // index 1.
            form->fiveSchedulesPage()->selector(1)->setCurrentIndex(2);
            form->fiveSchedulesPage()->constructButton()->click();
            break;
        }
        // Comparing the whole list also proves that one click reports the bad cell exactly once,
        // with the same wording on all four pages.
        QCOMPARE(dialogs->log->errors, QStringList{"'n/a' is not a valid floating point value (column X1, row 14)"});
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output must be included after it; without
// that its meta-object and test slots would have no definition.
VELMORA_TEST(OpenCsvWindow)
#include "test_open_csv.moc"
