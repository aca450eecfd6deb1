// velmora-batch series: the points of one Schedule construction.  The
// expected points are computed here from the window's table after "Open
// data base", by the construction's rule: the column through CM, smoothed by
// mnk or spline, each point at x = i / (n - 1) (No, LSM) or k / SplineCount
// (Spline) with the value Normir(array, i, its normaliser).
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"
#include "batch/batch_process.h"

#include "kvt/kvt.h"
#include "main/charts/chart_view.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/schedule_page.h"
#include "numeric/cm.h"
#include "numeric/lsm.h"
#include "numeric/spline.h"

#include <QTemporaryDir>
#include <QtTest>

#include <charconv>
#include <cstring>

using namespace velmora;
using namespace velmora::test;

namespace {

// Compares the points printed by the series command with the same curve obtained elsewhere:
// recomputed by expectedPoints, read from the Schedule page's chart, or worked out by hand. Each
// printed line becomes a Point through parsePoints, and the recomputed and charted curves are
// compared bit for bit, so a printed number that loses a digit is an error. One table of cases
// drives both of these comparisons, with smoothingArguments turning a case into options. The
// remaining tests cover how a column is chosen, failures with exit code 1 and wrong usage with
// exit code 2, where nothing may be printed as points.
struct Point {
    double x, normalised, value;
};

// Without a precision, to_chars writes the shortest text that reads back as the same double, so
// two values that differ in the last bit also look different in a failure message.
std::string shortest(double v)
{
    char buffer[64];
    // to_chars adds no terminating zero; the returned pointer marks the end of the text.
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// Stricter than ==: 0.0 and -0.0 count as different, while two NaNs with the same bits count as
// equal.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// smoothing: "raw", "lsm" or "spline".
std::vector<Point> expectedPoints(const TableStore &table, std::size_t column, const QString &smoothing, int degree,
                                  bool derivative)
{
    // Everything below starts from the converted values of CM and not from the table's text.
    const CmResult cm = CM(table.column(column));
    std::vector<Point> points;
    // Adds one point for each value. The normaliser must belong to the same array: a derivative is
    // divided by its own maximum, not by that of the fitted curve.
    const auto timeCurve = [&](const TArray &mass, double obmax) {
        const std::size_t n = mass.size();
        // Dividing by n - 1 puts the last point at exactly x = 1: three values give 0, 0.5 and 1.
        // A single value would divide 0 by 0, so it gets x = 0.
        for (std::size_t i = 0; i < n; ++i)
            points.push_back({n > 1 ? double(i) / double(n - 1) : 0.0, kvt::Normir(mass, i, obmax), mass[i]});
    };
    // The derivative flag has no effect on a raw curve; the command refuses that pair, as badUsage
    // checks.
    if (smoothing == QLatin1String("raw")) {
        timeCurve(cm.Values, cm.ValuesMax);
    } else if (smoothing == QLatin1String("lsm")) {
        const LsmResult lsm = mnk(cm.Values, degree);
        if (derivative)
            timeCurve(lsm.LsmDerivs, lsm.LsmDerivMax);
        else
            timeCurve(lsm.LsmValues, lsm.LsmMax);
    } else {
        const SplineResult s = spline(cm.Values);
        const TArray &mass = derivative ? s.SplineDerivs : s.SplineValues;
        const double obmax = derivative ? s.SplineDerivMax : s.SplineMax;
        // Here x is divided by the count itself, so it never reaches 1: with 100 samples the last
        // one is at 0.99. The loop is bounded by SplineCount and not by the size of the array.
        for (std::size_t k = 0; k < s.SplineCount; ++k)
            points.push_back({double(k) / double(s.SplineCount), kvt::Normir(mass, k, obmax), mass[k]});
    }
    return points;
}

// The printed points; every number must read back whole.
std::vector<Point> parsePoints(const QByteArray &out, bool &ok)
{
    // Stays false until the last line has been read, so an early return reports failure even
    // though the points read so far are handed back.
    ok = false;
    std::vector<Point> points;
    QList<QByteArray> lines = out.split('\n');
    // Output ending in a newline splits with an empty last element: a header and one point give
    // three elements. A missing final newline is therefore refused, like a wrong header.
    if (lines.size() < 2 || lines.front() != "x,normalised,value" || !lines.back().isEmpty())
        return points;
    // Takes off the header and the empty element, leaving one line for each point.
    lines.removeFirst();
    lines.removeLast();
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() != 3)
            return points;
        double v[3];
        for (int f = 0; f < 3; ++f) {
            // from_chars ignores the locale and rounds to the nearest double, which the bitwise
            // comparison depends on. The end pointer must reach the end of the field, since "1x"
            // would otherwise be read as 1.
            const auto r = std::from_chars(fields[f].data(), fields[f].data() + fields[f].size(), v[f]);
            if (r.ec != std::errc() || r.ptr != fields[f].data() + fields[f].size())
                return points;
        }
        points.push_back({v[0], v[1], v[2]});
    }
    ok = true;
    return points;
}

// Turns a case into command options. Degree 7 with "lsm" adds no option at all, so those rows test
// the command's default; "lsm", 3 and true give --lsm 3 --derivative. For raw and spline the
// degree is ignored.
QStringList smoothingArguments(const QString &smoothing, int degree, bool derivative)
{
    QStringList args;
    if (smoothing == QLatin1String("raw"))
        args << "--raw";
    else if (smoothing == QLatin1String("spline"))
        args << "--spline";
    else if (degree != 7)
        args << "--lsm" << QString::number(degree);
    if (derivative)
        args << "--derivative";
    return args;
}

} // namespace

class BatchSeries : public QObject {
    Q_OBJECT
private slots:
    // columnArgument is what the command is given, by name or by index, and column is the index
    // used on the window's side; both must mean the same column. In the raw and spline rows the
    // degree 7 is only a filler.
    void sameNumbersAsTheConstruction_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("columnArgument");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("smoothing");
        QTest::addColumn<int>("degree");
        QTest::addColumn<bool>("derivative");
        QTest::newRow("xlsx by name, LSM 7 by default") << data("gui_small.xlsx") << "alt" << 1 << "lsm" << 7 << false;
        QTest::newRow("xlsx by index, LSM 3 derivative") << data("gui_small.xlsx") << "2" << 2 << "lsm" << 3 << true;
        QTest::newRow("xlsx spline") << data("gui_small.xlsx") << "speed" << 2 << "spline" << 7 << false;
        QTest::newRow("xlsx spline derivative") << data("gui_small.xlsx") << "time" << 0 << "spline" << 7 << true;
        QTest::newRow("ksdb raw") << data("flow_three_columns.ksdb") << "altitude" << 1 << "raw" << 7 << false;
        QTest::newRow("ksdb spline") << data("gui_flight.ksdb") << "X2" << 2 << "spline" << 7 << false;
        QTest::newRow("txt LSM 10") << data("txt_101.txt") << "0" << 0 << "lsm" << 10 << false;
        QTest::newRow("txt LSM 10 derivative") << data("txt_101.txt") << "Tangage" << 0 << "lsm" << 10 << true;
        QTest::newRow("txt spline derivative") << data("txt_101.txt") << "0" << 0 << "spline" << 7 << true;
        QTest::newRow("txt raw") << data("txt_101.txt") << "0" << 0 << "raw" << 7 << false;
    }
    void sameNumbersAsTheConstruction()
    {
        QFETCH(QString, file);
        QFETCH(QString, columnArgument);
        QFETCH(int, column);
        QFETCH(QString, smoothing);
        QFETCH(int, degree);
        QFETCH(bool, derivative);

        TForm1 form;
        installScriptedDialogs(form);
        QVERIFY(form.openDataBase(file, guessDataBaseKind(std::filesystem::path(file.toStdString()))));
        // The expected curve is built from the table the window has loaded, so the command must
        // also read the file as the window does.
        const std::vector<Point> expected =
            expectedPoints(form.state().Table, std::size_t(column), smoothing, degree, derivative);
        // Keeps a row from passing on a curve of hardly any points.
        QVERIFY(expected.size() > 2);

        const BatchRun run = runBatch(QStringList{"series", file, "--column", columnArgument} +
                                      smoothingArguments(smoothing, degree, derivative));
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        bool ok = false;
        const std::vector<Point> printed = parsePoints(run.out, ok);
        // Shows only the first 200 bytes of output that cannot be parsed, to keep the log
        // readable.
        QVERIFY2(ok, run.out.left(200).constData());
        QCOMPARE(printed.size(), expected.size());
        const QList<QByteArray> lines = run.out.split('\n');
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const Point &e = expected[k], &p = printed[k];
            if (!sameBits(e.x, p.x) || !sameBits(e.normalised, p.normalised) || !sameBits(e.value, p.value))
                QFAIL(qPrintable(QStringLiteral("point %1: printed %2, expected %3,%4,%5")
                                     .arg(k)
                                     .arg(QString::fromUtf8(lines[qsizetype(k) + 1]))
                                     .arg(QString::fromStdString(shortest(e.x)),
                                          QString::fromStdString(shortest(e.normalised)),
                                          QString::fromStdString(shortest(e.value)))));
        }
    }

    // The same points as the series the Schedule page draws on Chart1, to
    // the last digit.
    void sameNumbersAsTheWindowsChart_data() { sameNumbersAsTheConstruction_data(); }
    void sameNumbersAsTheWindowsChart()
    {
        QFETCH(QString, file);
        QFETCH(QString, columnArgument);
        QFETCH(int, column);
        QFETCH(QString, smoothing);
        QFETCH(int, degree);
        QFETCH(bool, derivative);

        TForm1 form;
        ScriptedDialogs *dialogs = installScriptedDialogs(form);
        QVERIFY(form.openDataBase(file, guessDataBaseKind(std::filesystem::path(file.toStdString()))));
        Ui::SchedulePage *ui = form.schedulePage()->ui();
        // Sets the page up as a user would, choosing the column, the smoothing, the degree and the
        // derivative before the button is pressed.
        ui->ComboBox1->setCurrentIndex(column);
        (smoothing == "raw"   ? ui->RadioButton3
         : smoothing == "lsm" ? ui->RadioButton1
                              : ui->RadioButton2)
            ->setChecked(true);
        ui->UpDown2->setPosition(degree);
        ui->CheckBox5->setChecked(derivative);
        ui->CheckBox1->setChecked(false);
        // A click on a disabled button does nothing, so without this check the fault would only
        // show later as a wrong or missing series.
        QVERIFY(ui->consGraph->isEnabled());
        ui->consGraph->click();
        QCOMPARE(dialogs->log->errors, QStringList());
        // The chart holds x and the normalised value, so only these two of the three printed
        // numbers can be compared with it.
        const std::vector<QPointF> drawn = form.schedulePage()->Chart1()->seriesData(0);

        const BatchRun run = runBatch(QStringList{"series", file, "--column", columnArgument} +
                                      smoothingArguments(smoothing, degree, derivative));
        QCOMPARE(run.exitCode, 0);
        bool ok = false;
        const std::vector<Point> printed = parsePoints(run.out, ok);
        QVERIFY(ok);
        // Equal sizes are required first because the loop indexes both lists with the same k.
        QCOMPARE(printed.size(), drawn.size());
        for (std::size_t k = 0; k < drawn.size(); ++k)
            if (!sameBits(drawn[k].x(), printed[k].x) || !sameBits(drawn[k].y(), printed[k].normalised))
                QFAIL(qPrintable(QStringLiteral("point %1: the chart has %2,%3, the program printed %4,%5")
                                     .arg(k)
                                     .arg(QString::fromStdString(shortest(drawn[k].x())),
                                          QString::fromStdString(shortest(drawn[k].y())),
                                          QString::fromStdString(shortest(printed[k].x)),
                                          QString::fromStdString(shortest(printed[k].normalised)))));
    }

    // Curves whose points are known by hand.
    void knownPoints()
    {
        QTemporaryDir dir;
        // y: 0 1 0; z: 0 1 5; one: 2.5; zero: 0 0
        const QString file =
            writeFile(QDir(dir.path()), "known.ksdb",
                      "4\r\n4\r\ny\r\n0\r\n1\r\n0\r\nz\r\n0\r\n1\r\n5\r\none\r\n2.5\r\nzero\r\n0\r\n0\r\n");

        BatchRun run = runBatch({"series", file, "--column", "z", "--raw"});
        QCOMPARE(run.exitCode, 0);
        // The largest value of z is 5, so the middle value 1 is normalised to 1 / 5 = 0.2.
        QCOMPARE(run.out, QByteArray("x,normalised,value\n0,0,0\n0.5,0.2,1\n1,1,5\n"));

        // The ordinary least-squares line through (0, 0), (1, 1), (2, 5):
        // -0.5 + 2.5 x.
        run = runBatch({"series", file, "--column", "z", "--lsm", "1"});
        QCOMPARE(run.exitCode, 0);
        bool ok = false;
        std::vector<Point> p = parsePoints(run.out, ok);
        QVERIFY(ok);
        QCOMPARE(p.size(), std::size_t(3));
        // With row numbers 0, 1, 2 the mean of x is 1 and that of y is 2. The slope is (2 + 0 + 3)
        // / 2 = 2.5 and the line starts at 2 - 2.5 = -0.5, giving -0.5, 2 and 4.5.
        const double fit[3] = {-0.5, 2.0, 4.5};
        for (int i = 0; i < 3; ++i) {
            // The printed x is scaled to 0 .. 1, whereas the fit counts in rows, so x = 0.5
            // belongs to row 1.
            QCOMPARE(p[i].x, i * 0.5);
            QVERIFY(qAbs(p[i].value - fit[i]) < 1e-12);
            // The normaliser is the largest fitted value, 4.5, not the largest value of the
            // column, 5.
            QVERIFY(qAbs(p[i].normalised - fit[i] / 4.5) < 1e-12);
        }
        // The slope is 2.5 for each row, not for each unit of the printed x, where it would be 5.
        // A constant derivative divided by itself is 1 everywhere.
        run = runBatch({"series", file, "--column", "z", "--lsm", "1", "--derivative"});
        p = parsePoints(run.out, ok);
        QVERIFY(ok);
        QCOMPARE(p.size(), std::size_t(3));
        for (const Point &q : p) {
            QVERIFY(qAbs(q.value - 2.5) < 1e-12);
            QVERIFY(qAbs(q.normalised - 1.0) < 1e-12);
        }

        // The spline through 0 1 0: 100 samples at k / 100, the 50th of each
        // interval on its node.
        run = runBatch({"series", file, "--column", "y", "--spline"});
        QCOMPARE(run.exitCode, 0);
        p = parsePoints(run.out, ok);
        QVERIFY(ok);
        // Three values make two intervals of 50 samples each.
        QCOMPARE(p.size(), std::size_t(100));
        QCOMPARE(p[0].x, 0.0);
        // Index 49 is the 50th sample and lies on the middle node, where the curve is 1, although
        // its printed x is 0.49 and not 0.5. In the same way index 99 lies on the last node.
        QCOMPARE(p[49].x, 0.49);
        QCOMPARE(p[49].value, 1.0);
        QCOMPARE(p[49].normalised, 1.0);
        QCOMPARE(p[99].value, 0.0);
        // On the first interval the natural spline through 0, 1, 0 is 1.5 t - 0.5 t^3. The first
        // sample is at t = 1 / 50, which gives 0.03 - 0.000004 = 0.029996.
        QVERIFY(qAbs(p[0].value - 0.029996) < 1e-6);
        run = runBatch({"series", file, "--column", "y", "--spline", "--derivative"});
        p = parsePoints(run.out, ok);
        QVERIFY(ok);
        // The slope 1.5 - 1.5 t^2 is zero at t = 1, the top of the curve on the middle node.
        QCOMPARE(p[49].value, 0.0);

        // One value: a single point at x = 0 unsmoothed; a spline has no
        // piece, and the window refuses it.
        run = runBatch({"series", file, "--column", "one", "--raw"});
        // The single value is its own maximum, so it is normalised to 2.5 / 2.5 = 1.
        QCOMPARE(run.out, QByteArray("x,normalised,value\n0,1,2.5\n"));
        run = runBatch({"series", file, "--column", "one", "--spline"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QByteArray("velmora-batch: A spline needs at least two values; the column has 1.\n"));
        // A failed construction prints nothing at all, not even the header line.
        QCOMPARE(run.out, QByteArray());

        // A column of zeros draws a flat line, never NaN.
        run = runBatch({"series", file, "--column", "zero", "--raw"});
        // The maximum of this column is 0, so a plain division would be 0 / 0; the expected
        // normalised value is 0. With two values x runs from 0 straight to 1.
        QCOMPARE(run.out, QByteArray("x,normalised,value\n0,0,0\n1,0,0\n"));
    }

    // A name is looked up before an index: column 0 named "1" is taken for
    // "--column 1", column 1 only for "--column b".
    void columnNameBeforeIndex()
    {
        QTemporaryDir dir;
        // Column 0 is named "1" and holds 7, column 1 is named "b" and holds 8, so the printed
        // value tells which column was taken.
        const QString file = writeFile(QDir(dir.path()), "names.ksdb", "2\r\n2\r\n1\r\n7\r\nb\r\n8\r\n");
        BatchRun run = runBatch({"series", file, "--column", "1", "--raw"});
        QCOMPARE(run.exitCode, 0);
        // Taking the argument as an index would have printed 8.
        QCOMPARE(run.out, QByteArray("x,normalised,value\n0,1,7\n"));
        run = runBatch({"series", file, "--column", "b", "--raw"});
        QCOMPARE(run.out, QByteArray("x,normalised,value\n0,1,8\n"));
        // No column is named "0", so this argument falls through to the index and again gives the
        // column holding 7.
        run = runBatch({"series", file, "--column", "0", "--raw"});
        QCOMPARE(run.out, QByteArray("x,normalised,value\n0,1,7\n"));
    }

    // An empty message stands for the text of the fit's own exception, which badInput fetches. An
    // empty smoothing list leaves the command at its default, a fit of degree 7.
    void badInput_data()
    {
        QTest::addColumn<QByteArray>("content"); // of a one-column .txt table
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("smoothing");
        QTest::addColumn<QString>("message");
        QTest::newRow("no number") << QByteArray("v\r\n\r\n7\r\n") << "v" << QStringList{"--raw"}
                                   << QString::fromLatin1(kNoNumberMessage);
        // Rows are counted from 1 and the heading is not counted, so the bad text on the third
        // line of the file is in row 2.
        QTest::newRow("not a number") << QByteArray("v\r\n1\r\n1x\r\n") << "v" << QStringList{"--spline"}
                                      << "'1x' is not a valid floating point value (column v, row 2)";
        QTest::newRow("too few for the degree")
            << QByteArray("v\r\n1\r\n2\r\n3\r\n") << "v" << QStringList{} << QString();
        QTest::newRow("unknown name") << QByteArray("v\r\n1\r\n") << "nope" << QStringList{}
                                      << "bad.txt has no column named 'nope'; its columns are 0 v";
        // A number that matches no name is reported as an index together with the valid range,
        // while other text, as in the row above, is reported as an unknown name.
        QTest::newRow("index beyond the table") << QByteArray("v\r\n1\r\n") << "9" << QStringList{}
                                                << "bad.txt has no column 9 (its columns are 0 .. 0: 0 v)";
    }
    void badInput()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, column);
        QFETCH(QStringList, smoothing);
        QFETCH(QString, message);
        if (message.isEmpty()) { // the fit's own message
            try {
                // Uses the same three values as the row's file and the default degree, so both
                // sides fail for the same reason. If the fit succeeded, QFAIL would end the test
                // here.
                mnk(TArray{1, 2, 3}, 7);
                QFAIL("mnk fitted a degree 7 through three values");
            } catch (const FitError &e) {
                message = QString::fromUtf8(e.what());
            }
        }
        QTemporaryDir dir;
        const QString file = writeFile(QDir(dir.path()), "bad.txt", content);
        const BatchRun run = runBatch(QStringList{"series", file, "--column", column} + smoothing);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err), "velmora-batch: " + message + '\n');
        QCOMPARE(run.out, QByteArray());
    }

    // A construction that fails in the window fails here with the message
    // the window shows.
    void sameMessagesAsTheWindow_data()
    {
        // The contents are chosen so that the table itself opens, which the slot checks; the
        // failure has to come from the construction.
        QTest::addColumn<QByteArray>("content"); // of a one-column .txt table
        QTest::addColumn<QString>("smoothing");
        QTest::newRow("no number") << QByteArray("v\r\n\r\n7\r\n") << "raw";
        QTest::newRow("not a number") << QByteArray("v\r\n1\r\n1x\r\n") << "lsm";
        QTest::newRow("too few for the degree") << QByteArray("v\r\n1\r\n2\r\n3\r\n") << "lsm";
        QTest::newRow("spline through one value") << QByteArray("v\r\n4\r\n") << "spline";
    }
    void sameMessagesAsTheWindow()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, smoothing);
        QTemporaryDir dir;
        const QString file = writeFile(QDir(dir.path()), "bad.txt", content);

        TForm1 form;
        ScriptedDialogs *dialogs = installScriptedDialogs(form);
        QVERIFY(form.openDataBase(file, DataBaseKind::Txt));
        // Only the smoothing is chosen here. The column, degree and derivative stay as the window
        // starts, and they have to agree with column v, degree 7 and no derivative in the command
        // below.
        Ui::SchedulePage *ui = form.schedulePage()->ui();
        (smoothing == "raw"   ? ui->RadioButton3
         : smoothing == "lsm" ? ui->RadioButton1
                              : ui->RadioButton2)
            ->setChecked(true);
        ui->consGraph->click();
        // One click must log exactly one error; its text is then the whole message expected from
        // the command, after the program's prefix.
        QCOMPARE(dialogs->log->errors.size(), 1);

        const BatchRun run =
            runBatch(QStringList{"series", file, "--column", "v"} + smoothingArguments(smoothing, 7, false));
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err), "velmora-batch: " + dialogs->log->errors.front() + '\n');
    }

    // Each row is wrong in its options alone and names a workbook the other tests read
    // successfully, except for the row that leaves the file out.
    void badUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        const QString f = data("gui_small.xlsx");
        QTest::newRow("raw derivative") << QStringList{"series", f, "--column", "alt", "--raw", "--derivative"};
        QTest::newRow("two smoothings") << QStringList{"series", f, "--column", "alt", "--raw", "--spline"};
        QTest::newRow("lsm and spline") << QStringList{"series", f, "--column", "alt", "--lsm", "3", "--spline"};
        // 0 and 11 lie just outside the accepted degrees; 1 and 10 are used with success in the
        // tests above.
        QTest::newRow("degree 0") << QStringList{"series", f, "--column", "alt", "--lsm", "0"};
        QTest::newRow("degree 11") << QStringList{"series", f, "--column", "alt", "--lsm", "11"};
        QTest::newRow("degree text") << QStringList{"series", f, "--column", "alt", "--lsm", "seven"};
        // The option is the last word on the line, so there is no value left for it to take.
        QTest::newRow("degree missing") << QStringList{"series", f, "--column", "alt", "--lsm"};
        QTest::newRow("no column") << QStringList{"series", f, "--raw"};
        QTest::newRow("no file") << QStringList{"series", "--column", "alt"};
        // --raw is a switch, so giving it a value with an equals sign is an error and not another
        // way of turning it on.
        QTest::newRow("a flag with a value") << QStringList{"series", f, "--column", "alt", "--raw=1"};
    }
    void badUsage()
    {
        QFETCH(QStringList, arguments);
        const BatchRun run = runBatch(arguments);
        QCOMPARE(run.exitCode, 2);
        // Only the prefix and the hint about --help are fixed here; the wording in between may
        // change without breaking the test.
        QVERIFY2(run.err.startsWith("velmora-batch: series: "), run.err.constData());
        QVERIFY(run.err.contains("Try 'velmora-batch series --help'."));
        QCOMPARE(run.out, QByteArray());
    }
};

VELMORA_TEST(BatchSeries)
#include "test_batch_series.moc"
