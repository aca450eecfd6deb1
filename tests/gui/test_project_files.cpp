// Projects through the main window: the file a save writes, byte for byte;
// every construction redrawn alike after reopening; bad project files that
// change nothing; constructions of a good file that fail while replayed.
#include "common/test_registry.h"
#include "gui/test_project_fixture.h"

#include "numeric/lsm.h"
#include "project/project_file.h"

#include <QTemporaryDir>

using namespace velmora;
using namespace velmora::test;

namespace {

// The cells of projgui_three.ksdb, as a project holds them from line 33 on.
const QStringList kThreeCells{"t", "0", "0.5", "1", "X1", "12.5", "13", "13.75", "X2", "-0.25", "0", "0.25"};

// A project of the given header lines (2 .. 32; the rest "-1") and cells.
QByteArray projectText(int cols, int rows, const QList<QPair<int, QString>> &header, const QStringList &cells)
{
    QStringList lines(33, QStringLiteral("-1"));
    lines[0] = QString::number(cols);
    lines[1] = QString::number(rows);
    for (const auto &[line, text] : header)
        lines[line] = text;
    lines += cells;
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// Builds the constructions of a case: items separated by spaces,
//   S<column><N|L|S>[degree][d]  a schedule ("S1L7d": column 1, LSM 7, derivative)
//   P<column><L|S>[degree]       a phase portrait
//   Q<x><y><L|S>[degree]         a pseudo-phase portrait
void build(ProjectFixture &f, const QString &plan)
{
    for (const QString &item : plan.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const char kind = item[0].toLatin1();
        int i = 1;
        const int column = item[i++].digitValue();
        const int columnY = kind == 'Q' ? item[i++].digitValue() : 0;
        const char smoothing = item[i++].toLatin1();
        QString digits;
        while (i < item.size() && item[i].isDigit())
            digits += item[i++];
        const int degree = digits.isEmpty() ? 7 : digits.toInt();
        const bool derivative = i < item.size() && item[i] == QLatin1Char('d');
        if (kind == 'S')
            f.constructSchedule(column, smoothing, degree, derivative);
        else if (kind == 'P')
            f.constructPhase(column, smoothing, degree);
        else
            f.constructPseudo(column, columnY, smoothing, degree);
    }
}

} // namespace

class ProjectFilesTest : public QObject {
    Q_OBJECT

private slots:
    // The three-column example: a schedule of column 1 by least squares
    // with its derivative and one of column 2 without smoothing.  Three
    // values carry no fit of degree 7 (too few values), so the first is
    // fitted with degree 2; the file is the example's with the degree line.
    void savesTheExampleByteForByte()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ProjectFixture f;
        QVERIFY(f.open("projgui_three.ksdb"));
        f.constructSchedule(1, 'L', 2, true);
        f.schedule().UpDown2->setPosition(7); // the No record keeps the label's degree
        f.constructSchedule(2, 'N');
        QCOMPARE(f.state().SeriesNo, 2);
        QVERIFY(f.dialogs->log->errors.isEmpty());
        const ChartsPicture drawn = f.picture();

        const QString path = dir.filePath("three.ksp");
        f.saveAs(path);
        QVERIFY(f.dialogs->log->errors.isEmpty());
        QByteArray golden = fileBytes(dataFile("project_golden.ksp"));
        QCOMPARE(fileLines(dataFile("project_golden.ksp")).size(), 45);
        // line 5 (the first record's degree): "7" in the example
        const QByteArray goldenHead = "3\r\n4\r\n1\r\n2\r\n1\r\n7\r\n2\r\n1\r\n0\r\n7\r\n";
        QVERIFY(golden.startsWith(goldenHead));
        golden.replace(0, goldenHead.size(), "3\r\n4\r\n1\r\n2\r\n1\r\n2\r\n2\r\n1\r\n0\r\n7\r\n");
        QCOMPARE(fileBytes(path), golden);
        QCOMPARE(QString::fromStdString(f.state().ProjectFileName), path);

        // Opened again in a fresh window: the same two schedules, no portrait,
        // the portrait selectors at item 1, the same eight history lines.
        ProjectFixture g;
        g.create();
        g.openProject(path);
        QVERIFY2(g.dialogs->log->errors.isEmpty(), qPrintable(g.dialogs->log->errors.join('\n')));
        QVERIFY(g.picture() == drawn);
        QCOMPARE(g.state().SeriesNo, 2);
        QCOMPARE(g.state().TableCols, std::size_t(3));
        QCOMPARE(g.state().TableRows, std::size_t(4));
        QVERIFY(g.state().Table == f.state().Table);
        QCOMPARE(toQStrings(g.state().History), (QStringList{"1", "2", "1", "2", "2", "1", "0", "7"}));
        QCOMPARE(g.phase().ComboBox2->currentIndex(), 1);
        QCOMPARE(g.pseudo().ComboBox3->currentIndex(), 1);
        QCOMPARE(g.pseudo().ComboBox4->currentIndex(), 1);
        QVERIFY(!g.state().PhaseBuilt);
        QVERIFY(!g.state().PseudoBuilt);
        QCOMPARE(g.form->phasePage()->Chart2()->pointCount(PhasePage::Series6), std::size_t(0));
        QCOMPARE(g.form->pseudoPhasePage()->Chart3()->pointCount(PseudoPhasePage::LineSeries1), std::size_t(0));
        QVERIFY(!g.schedule().CheckBox1->isChecked()); // drawn at once
        QCOMPARE(g.form->windowTitle(), QStringLiteral("VELMORA - three.ksp"));
        // Saved again unchanged, it is the same file.
        const QString again = dir.filePath("again.ksp");
        g.saveAs(again);
        QCOMPARE(fileBytes(again), fileBytes(path));
    }

    // The example file itself: its table comes back whole; the fit of
    // degree 7 over three values is refused with its message, and the replay
    // stops there.  The same happens for a column without numbers, after
    // the constructions before it have been drawn.
    void failingReplayStopsThere_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<QStringList>("history");
        QTest::newRow("example: degree 7 over three values")
            << fileBytes(dataFile("project_golden.ksp")) << QString::fromStdString([] {
                   try {
                       mnk({12.5, 13, 13.75}, 7);
                   } catch (const FitError &e) {
                       return std::string(e.what());
                   }
                   return std::string();
               }())
            << 0 << QStringList{};
        QTest::newRow("second record's column has no number")
            << projectText(3, 4,
                           {{2, "2"},
                            {3, "1"},
                            {4, "0"},
                            {5, "7"},
                            {6, "1"},
                            {7, "1"},
                            {8, "0"},
                            {9, "7"},
                            {10, "0"},
                            {11, "1"},
                            {12, "0"},
                            {13, "7"},
                            {26, "0"},
                            {27, "1"},
                            {28, "2"}},
                           {"t", "0", "0.5", "1", "Empty", "X2", "-0.25", "0", "0.25"})
            << "There is no number in column!" << 1 << QStringList{"2", "1", "0", "7"};
    }
    void failingReplayStopsThere()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(int, drawn);
        QFETCH(QStringList, history);
        QVERIFY(!message.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath("stops.ksp");
        QVERIFY(writeBytes(path, bytes));
        ProjectFixture f;
        f.create();
        f.openProject(path);
        QCOMPARE(f.dialogs->log->errors, QStringList{message});
        QCOMPARE(f.state().SeriesNo, drawn);
        QCOMPARE(toQStrings(f.state().History), history);
        QCOMPARE(f.state().TableCols, std::size_t(3));
        QVERIFY(!f.state().PhaseBuilt); // nothing replayed after the failure
        // The table is the file's, and the window names it.
        QCOMPARE(f.state().Table.column(0).cell(0), std::string_view("t"));
        QCOMPARE(f.form->windowTitle(), QStringLiteral("VELMORA - stops.ksp"));
        QCOMPARE(QString::fromStdString(f.state().ProjectFileName), path);
        // Every control is given back.
        QVERIFY(f.schedule().consGraph->isEnabled());
        QVERIFY(f.schedule().RadioButton1->isEnabled());
        QVERIFY(f.schedule().RadioButton2->isEnabled());
        QVERIFY(f.schedule().RadioButton3->isEnabled());
        QVERIFY(f.phase().Button5->isEnabled());
        QVERIFY(f.pseudo().Button6->isEnabled());
        QVERIFY(!f.form->runInProgress());
        QVERIFY(!f.action("SaveProjectAction")->isEnabled());
        QVERIFY(!f.action("RedoAction")->isEnabled());
    }

    // Saved, reopened in a fresh window: every chart holds what it held.
    void roundTrips_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::newRow("schedule No") << "S1N";
        QTest::newRow("schedule LSM") << "S1L7";
        QTest::newRow("schedule LSM derivative") << "S2L4d";
        QTest::newRow("schedule Spline") << "S3S";
        QTest::newRow("schedule Spline derivative") << "S1Sd";
        QTest::newRow("phase LSM") << "P1L5";
        QTest::newRow("phase Spline") << "P2S";
        QTest::newRow("pseudo-phase LSM") << "Q12L3";
        QTest::newRow("pseudo-phase Spline") << "Q31S";
        QTest::newRow("all at once") << "S1N S2L7 S3L10d S1S S2Sd S3L1 P3L6 Q21S";
    }
    void roundTrips()
    {
        QFETCH(QString, plan);
        QTemporaryDir dir;
        ProjectFixture f;
        QVERIFY(f.open());
        build(f, plan);
        QVERIFY2(f.dialogs->log->errors.isEmpty(), qPrintable(f.dialogs->log->errors.join('\n')));
        const ChartsPicture drawn = f.picture();
        QVERIFY(drawn.schedulePoints() + drawn.phase.size() + drawn.pseudo.size() > 0);
        const QString path = dir.filePath("trip.ksp");
        f.saveAs(path);
        QVERIFY(f.dialogs->log->errors.isEmpty());

        ProjectFixture g;
        g.create();
        g.openProject(path);
        QVERIFY2(g.dialogs->log->errors.isEmpty(), qPrintable(g.dialogs->log->errors.join('\n')));
        const ChartsPicture replayed = g.picture();
        for (int k = 0; k < SchedulePage::kSeriesCount; ++k) {
            QCOMPARE(replayed.scheduleTitles[k], drawn.scheduleTitles[k]);
            QVERIFY2(replayed.schedule[std::size_t(k)] == drawn.schedule[std::size_t(k)],
                     qPrintable(QString::number(k)));
        }
        QCOMPARE(replayed.phaseTitle, drawn.phaseTitle);
        QVERIFY(replayed.phase == drawn.phase);
        QVERIFY(replayed.phaseValue == drawn.phaseValue);
        QVERIFY(replayed.phaseDeriv == drawn.phaseDeriv);
        QCOMPARE(replayed.pseudoTitle, drawn.pseudoTitle);
        QVERIFY(replayed.pseudo == drawn.pseudo);
        QVERIFY(replayed.pseudoX == drawn.pseudoX);
        QVERIFY(replayed.pseudoY == drawn.pseudoY);
        QCOMPARE(g.state().History, f.state().History);
        QCOMPARE(g.state().SeriesNo, f.state().SeriesNo);
        QCOMPARE(g.state().PhaseBuilt, f.state().PhaseBuilt);
        QCOMPARE(g.state().PseudoBuilt, f.state().PseudoBuilt);
        // A save of the reopened project is the same file.
        const QString again = dir.filePath("again.ksp");
        g.saveAs(again);
        QCOMPARE(fileBytes(again), fileBytes(path));
    }

    // A bad file gives its message; the table, the charts, the history, the
    // caption and the project name stay as they were.
    void badFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray good = fileBytes(dataFile("project_golden.ksp"));
        QByteArray shortFile;
        for (int i = 0; i < 20; ++i)
            shortFile += "-1\r\n";
        QByteArray smoothing2a = good;
        smoothing2a.replace("1\r\n2\r\n1\r\n7\r\n", "1\r\n2a\r\n1\r\n7\r\n");
        QByteArray binary = good;
        binary.replace("X1", QByteArray("X\0\x01", 3));
        QTest::newRow("fewer than 33 lines") << shortFile << "bad.ksp, line 20: the line is missing";
        QTest::newRow("header line not an integer")
            << smoothing2a << "bad.ksp, line 3: ''2a'' is not a valid integer value";
        QTest::newRow("column count x") << QByteArray("x" + good.mid(1))
                                        << "bad.ksp, line 0: ''x'' is not a valid integer value";
        QTest::newRow("row count 4.5") << QByteArray(good).replace(3, 1, "4.5")
                                       << "bad.ksp, line 1: ''4.5'' is not a valid integer value";
        QTest::newRow("column beyond the table")
            << QByteArray(good).replace(6, 1, "9") << "bad.ksp, line 2: column 9 does not exist";
        QTest::newRow("empty") << QByteArray() << "bad.ksp: the file is empty";
        QTest::newRow("binary") << binary << "bad.ksp, line 37: the file holds binary data";
        QTest::newRow("missing file") << QByteArray("<none>") << "bad.ksp";
    }
    void badFilesChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.ksp");
        if (bytes != "<none>")
            QVERIFY(writeBytes(path, bytes));

        ProjectFixture f;
        QVERIFY(f.open());
        build(f, "S1L7 S2Sd P1L5 Q12S");
        const QString saved = dir.filePath("before.ksp");
        f.saveAs(saved);
        f.constructSchedule(3, 'N'); // "Save project" enabled again
        QVERIFY(f.dialogs->log->errors.isEmpty());
        const TableStore table = f.state().Table;
        const std::size_t cols = f.state().TableCols, rows = f.state().TableRows;
        const ChartsPicture drawn = f.picture();
        const std::vector<std::string> history = f.state().History;
        const QString caption = f.form->windowTitle();
        const std::string projectName = f.state().ProjectFileName;
        const int comboBox1 = f.schedule().ComboBox1->count();

        f.openProject(path);
        QCOMPARE(f.dialogs->log->errors.size(), 1);
        QVERIFY2(f.dialogs->log->errors[0].contains(message), qPrintable(f.dialogs->log->errors[0]));
        QVERIFY(f.state().Table == table);
        QCOMPARE(f.state().TableCols, cols);
        QCOMPARE(f.state().TableRows, rows);
        QVERIFY(f.picture() == drawn);
        QCOMPARE(f.state().History, history);
        QCOMPARE(f.state().SeriesNo, 3);
        QCOMPARE(f.form->windowTitle(), caption);
        QCOMPARE(f.state().ProjectFileName, projectName);
        QCOMPARE(f.schedule().ComboBox1->count(), comboBox1);
        QVERIFY(f.state().PhaseBuilt);
        QVERIFY(f.state().PseudoBuilt);
        QVERIFY(f.action("SaveProjectAction")->isEnabled());
        QVERIFY(f.action("UndoAction")->isEnabled());
    }
};

VELMORA_TEST(ProjectFilesTest)
#include "test_project_files.moc"
