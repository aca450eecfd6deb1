// A project save of a table that would not read back as it stands is
// refused with the explanation `convert --to ksdb` gives, before the file is
// touched; a table that reads back is saved and comes back cell for cell.
#include "common/test_registry.h"
#include "database/number_syntax.h"
#include "project/project_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <vector>

using namespace velmora;

using Columns = std::vector<std::vector<std::string>>;
// QTest::addColumn and QFETCH carry row values in a QVariant, which takes a type of its own only
// once it is declared to the meta-type system. The declaration has to stand in the global
// namespace.
Q_DECLARE_METATYPE(Columns)

namespace {

// Outer index is the column, inner index the row, and row 0 holds the column's name. The counts
// are read back from the store after the cells are set, so they match whatever grid the setCell
// calls produced. An empty inner list makes no setCell call.
ProjectData tableOf(const Columns &columns)
{
    ProjectData data;
    for (std::size_t c = 0; c < columns.size(); ++c)
        for (std::size_t r = 0; r < columns[c].size(); ++r)
            data.table.setCell(c, r, columns[c][r]);
    data.TableCols = data.table.columnCount();
    data.TableRows = data.table.rowCount();
    return data;
}

// A file that cannot be opened gives the same empty array as an empty file. Comparing with a
// non-empty expectation therefore also fails when the file has vanished.
QByteArray fileBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each refused table goes through both checks: writeProjectFile, which must throw before it
// touches p.ksp, and requireKsdbKeepable, which must give the same reason with its own ending.
// Accepted tables make the round trip through writeProjectFile and readProjectFile.
class ProjectKeepTest : public QObject {
    Q_OBJECT

private slots:
    // writeProjectFile is called here without a syntax, so the process-wide one is fixed to a
    // decimal point. Otherwise cells such as '0.5' could count as text under a comma locale and be
    // refused.
    void initTestCase() { setCurrentNumberSyntax(NumberSyntax{'.'}); }

    // Columns and rows in the messages count from 1, while the lists count from 0: 'abc' at index
    // 2 of the first list is reported as column 1, row 3.
    void refusedBeforeTheFileIsTouched_data()
    {
        QTest::addColumn<Columns>("columns");
        QTest::addColumn<QString>("why");  // after "Cannot save the project to <file>: "
        QTest::addColumn<QString>("ksdb"); // what the .ksdb check says after "t.ksdb, "
        QTest::newRow("text value") << Columns{{"v", "1", "abc"}}
                                    << "column 1, row 3: the cell 'abc' is not a number, so it would start a new "
                                       "column; a project file cannot hold this table"
                                    << "column 1, row 3: the cell 'abc' is not a number, so it would start a new "
                                       "column; a .ksdb data base cannot hold this table (CSV can)";
        // The position named is that of the value that would move, row 4, not that of the empty
        // cell in row 3 above it.
        QTest::newRow("gap") << Columns{{"v", "1", "", "3"}}
                             << "column 1, row 4: the value '3' below an empty cell would move up; a project file "
                                "cannot hold this table"
                             << "column 1, row 4: the value '3' below an empty cell would move up; a .ksdb data base "
                                "cannot hold this table (CSV can)";
        QTest::newRow("no name") << Columns{{"", "1"}, {"w", "2"}}
                                 << "column 1, row 1: the column has no name, so it would merge into its neighbour; "
                                    "a project file cannot hold this table"
                                 << "column 1, row 1: the column has no name, so it would merge into its neighbour; "
                                    "a .ksdb data base cannot hold this table (CSV can)";
        // The position matters: '2.5' is refused as the name of the second column, while
        // keptTablesReadBack accepts '5' as the name of the first, which has no column before it
        // to merge into.
        QTest::newRow("numeric name") << Columns{{"v", "1"}, {"2.5", "3"}}
                                      << "column 2, row 1: the name '2.5' is a number, so the column would merge "
                                         "into its neighbour; a project file cannot hold this table"
                                      << "column 2, row 1: the name '2.5' is a number, so the column would merge "
                                         "into its neighbour; a .ksdb data base cannot hold this table (CSV can)";
        // The explicit length 3 keeps the NUL and the 'b' in the string; built from the bare
        // literal it would end after 'a'. The message shows the NUL as '?', since what() returns a
        // C string that a real NUL would cut short.
        QTest::newRow("NUL in a name") << Columns{{"v", "1"}, {std::string("a\0b", 3), "2"}}
                                       << "column 2, row 1: the cell 'a?b' holds a NUL character, which a text file "
                                          "cannot keep; a project file cannot hold this table"
                                       << "column 2, row 1: the cell 'a?b' holds a NUL character, which a text file "
                                          "cannot keep; a .ksdb data base cannot hold this table (CSV can)";
        // A quoted cell is cut to its first 60 characters plus '...', so a cell of 5000 characters
        // cannot flood the message.
        QTest::newRow("long text value quoted short")
            << Columns{{"v", "1", std::string(5000, 'z')}}
            << "column 1, row 3: the cell '" + QString(60, QLatin1Char('z')) +
                   "...' is not a number, so it would start a new column; a project file cannot hold this table"
            << "column 1, row 3: the cell '" + QString(60, QLatin1Char('z')) +
                   "...' is not a number, so it would start a new column; a .ksdb data base cannot hold this table "
                   "(CSV can)";
    }
    void refusedBeforeTheFileIsTouched()
    {
        QFETCH(Columns, columns);
        QFETCH(QString, why);
        QFETCH(QString, ksdb);
        QTemporaryDir dir;
        const QString name = dir.filePath("p.ksp");
        {
            // The inner scope closes the file, and so flushes it, before the save is tried.
            QFile old(name);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old project\r\n");
        }
        const ProjectData data = tableOf(columns);
        // Stays empty if the writer throws nothing, so an accepted table fails at the comparison
        // below.
        QString message;
        try {
            writeProjectFile(name.toStdString(), data);
        } catch (const ProjectWriteError &e) {
            message = QString::fromUtf8(e.what());
        }
        QCOMPARE(message, "Cannot save the project to " + name + ": " + why);
        QCOMPARE(fileBytes(name), QByteArray("the old project\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.ksp"}); // no temporary file left

        // The .ksdb writer's check is the same one, with its own ending.
        QString ksdbMessage;
        try {
            // Here the syntax is passed in, and 't.ksdb' is just the label that opens the message;
            // the table is checked in memory.
            requireKsdbKeepable(data.table, data.TableCols, data.TableRows, NumberSyntax{'.'}, "t.ksdb");
        } catch (const TableNotKeepable &e) {
            ksdbMessage = QString::fromUtf8(e.what());
        }
        QCOMPARE(ksdbMessage, "t.ksdb, " + ksdb);
    }

    // What only a .ksdb data base cannot hold: a project writes a line
    // break as a space and keeps control characters.
    void projectKeepsWhatKsdbCannot_data()
    {
        QTest::addColumn<Columns>("columns");
        QTest::addColumn<QString>("ksdb");
        QTest::newRow("line break in a name")
            << Columns{{"a\nb", "1"}}
            << "t.ksdb, column 1, row 1: the cell 'a\nb' holds a line break; a .ksdb data "
               "base cannot hold this table (CSV can)";
        // The literal is split after \x1b because a hex escape takes in each hex digit that
        // follows it: written in one piece, the 'b' would become part of the escape.
        QTest::newRow("control character") << Columns{{"a\x1b"
                                                       "b",
                                                       "1"}}
                                           << "t.ksdb, column 1, row 1: the cell 'a\x1b"
                                              "b' holds the control character "
                                              "U+001B, which would make the file read as binary; a .ksdb data base "
                                              "cannot hold this table (CSV can)";
    }
    // The same table must be refused by the .ksdb check and then pass through a project file,
    // which shows that the two kinds of file differ in what they can hold.
    void projectKeepsWhatKsdbCannot()
    {
        QFETCH(Columns, columns);
        QFETCH(QString, ksdb);
        const ProjectData data = tableOf(columns);
        QString ksdbMessage;
        try {
            requireKsdbKeepable(data.table, data.TableCols, data.TableRows, NumberSyntax{'.'}, "t.ksdb");
        } catch (const TableNotKeepable &e) {
            ksdbMessage = QString::fromUtf8(e.what());
        }
        QCOMPARE(ksdbMessage, ksdb);
        QTemporaryDir dir;
        const QString name = dir.filePath("p.ksp");
        writeProjectFile(name.toStdString(), data);
        const ProjectReplay back = readProjectFile(name.toStdString(), NumberSyntax{'.'});
        // The line break is the one change a project makes to these names: 'a\nb' comes back as 'a
        // b', while the name with the control character has no line break to replace and must come
        // back unchanged.
        std::string expected = columns[0][0];
        std::replace(expected.begin(), expected.end(), '\n', ' ');
        QCOMPARE(std::string(back.table.cell(0, 0)), expected);
        // Shows that the name stayed on one line. Had the break been written as it is, 'b' would
        // have become a line of its own and opened a second column, and row 1 of the first would
        // not hold '1'.
        QCOMPARE(std::string(back.table.cell(0, 1)), std::string("1"));
    }

    // Tables that read back: empty columns at the end, a numeric name in
    // column 0, numbers of the current syntax; a grid declared far larger
    // than its cells is checked by its stored cells only.
    void keptTablesReadBack_data()
    {
        QTest::addColumn<Columns>("columns");
        QTest::newRow("two columns") << Columns{{"t", "0", "0.5"}, {"x", "1", "-2e3"}};
        QTest::newRow("empty columns at the end") << Columns{{"t", "1"}, {}, {}};
        QTest::newRow("numeric name in column 0") << Columns{{"5", "1", "2"}};
    }
    void keptTablesReadBack()
    {
        QFETCH(Columns, columns);
        const ProjectData data = tableOf(columns);
        // Asks for the Ksdb kind, which refuses more than a project does; the project's own check
        // is exercised by the writeProjectFile call below.
        QVERIFY(!tableKeepProblem(data.table, data.TableCols, data.TableRows, NumberSyntax{'.'}, TableFileKind::Ksdb));
        QTemporaryDir dir;
        const QString name = dir.filePath("p.ksp");
        writeProjectFile(name.toStdString(), data);
        const ProjectReplay back = readProjectFile(name.toStdString(), NumberSyntax{'.'});
        for (std::size_t c = 0; c < columns.size(); ++c)
            for (std::size_t r = 0; r < columns[c].size(); ++r)
                QCOMPARE(std::string(back.table.cell(c, r)), columns[c][r]);
    }

    // The declared grid has 65535 * 16777216 cells, about 1.1 million million. A check that
    // visited each of them would not end in a usable time, so this test also guards the cost of
    // tableKeepProblem.
    void declaredGridCheckedByItsCells()
    {
        TableStore table;
        table.resize(65535, 16777216);
        table.setCell(0, 0, "t");
        table.setCell(0, 1, "1");
        QVERIFY(!tableKeepProblem(table, 65535, 16777216, NumberSyntax{'.'}, TableFileKind::Project));
        // This one value gives columns 1 to 40000 something to their right or inside them while
        // none of them has a name. The problem is reported at the first, column 1, and not at
        // column 40000 where the value lies.
        table.setCell(40000, 5, "7");
        const std::optional<TableKeepProblem> problem =
            tableKeepProblem(table, 65535, 16777216, NumberSyntax{'.'}, TableFileKind::Project);
        // Must come before the uses of problem->, as QVERIFY leaves the function when the optional
        // is empty.
        QVERIFY(problem);
        // The fields of TableKeepProblem count from 0, unlike the positions in the message texts
        // above.
        QCOMPARE(problem->column, std::size_t(1)); // the first column without a name before a filled one
        QCOMPARE(problem->row, std::size_t(0));
    }
};

VELMORA_TEST(ProjectKeepTest)
#include "test_project_keep.moc"
