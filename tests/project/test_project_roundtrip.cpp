// What the writer saves, the reader gives back: table, history records,
// phase and pseudo-phase settings.
#include "common/test_registry.h"
#include "project/history.h"
#include "project/project_file.h"
#include "project_test_util.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Checks that a project survives being written and parsed back, both through a real file and in
// memory. Each test fills a ProjectData with a table, its counts, history records and portrait
// settings, writes it, and compares the resulting ProjectReplay field by field with expectations
// computed from the input. The main test then builds a second ProjectData from the replay and
// requires identical bytes, which catches losses the field comparison could miss. The syntax
// passed to the reader has to match the decimal separator used in the table.
TableStore sampleTable()
{
    // The columns differ in length, from two cells to eight, so short columns must come back
    // short. The headers mix a comma, non-ASCII letters and a trailing digit, and the values
    // include a negative number with an exponent.
    return tableOf({{"t", "0", "0.5", "1", "1.5", "2"},
                    {"Высота, м", "100", "101.25", "-3e2", "7"},
                    {"X2", "-0.25"},
                    {"Tₐ °C", "1", "2", "3", "4", "5", "6", "7"}});
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one of the same name ending in
// _data, so the two names must change together.
class ProjectRoundTripTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        // Smoothing numbers differ by list: in a record LSM is 2 and spline 3, while in the phase
        // and pseudo lists LSM is 1 and spline 2.
        QTest::addColumn<QList<int>>("records"); // column, smoothing, derivative, degree per record
        QTest::addColumn<QList<int>>("phase");   // column, smoothing, degree, or empty
        QTest::addColumn<QList<int>>("pseudo");  // X, Y, smoothing, degree, or empty
        QTest::newRow("nothing built") << QList<int>{} << QList<int>{} << QList<int>{};
        QTest::newRow("No") << QList<int>{0, 1, 0, 7} << QList<int>{} << QList<int>{};
        QTest::newRow("No, derivative") << QList<int>{3, 1, 1, 7} << QList<int>{} << QList<int>{};
        QTest::newRow("LSM") << QList<int>{1, 2, 0, 1} << QList<int>{} << QList<int>{};
        QTest::newRow("LSM, derivative") << QList<int>{2, 2, 1, 10} << QList<int>{} << QList<int>{};
        QTest::newRow("Spline") << QList<int>{1, 3, 0, 7} << QList<int>{} << QList<int>{};
        QTest::newRow("Spline, derivative") << QList<int>{0, 3, 1, 4} << QList<int>{} << QList<int>{};
        QTest::newRow("phase LSM") << QList<int>{} << QList<int>{2, 1, 3} << QList<int>{};
        QTest::newRow("phase spline") << QList<int>{} << QList<int>{3, 2, 7} << QList<int>{};
        QTest::newRow("pseudo LSM") << QList<int>{} << QList<int>{} << QList<int>{1, 3, 1, 9};
        QTest::newRow("pseudo spline") << QList<int>{} << QList<int>{} << QList<int>{0, 0, 2, 7};
        // Six records fill the whole history, so this row leaves no unused place before the
        // portrait settings.
        QTest::newRow("all at once") << QList<int>{0, 1, 0, 7,  1, 2, 1, 5, 2, 3, 0, 7,
                                                   3, 2, 0, 10, 1, 3, 1, 7, 2, 1, 1, 2}
                                     << QList<int>{1, 1, 6} << QList<int>{3, 1, 2, 8};
        QTest::newRow("seven records: six are kept")
            << QList<int>{0, 1, 0, 7, 1, 2, 1, 5, 2, 3, 0, 7, 3, 2, 0, 10, 1, 3, 1, 7, 2, 1, 1, 2, 3, 3, 1, 7}
            << QList<int>{0, 2, 7} << QList<int>{};
    }
    void roundTrip()
    {
        QFETCH(QList<int>, records);
        QFETCH(QList<int>, phase);
        QFETCH(QList<int>, pseudo);
        ProjectData data;
        data.table = sampleTable();
        // The writer bounds the cells by these counts, not by the table alone; left at zero, no
        // cell would be written.
        data.TableCols = data.table.columnCount();
        data.TableRows = data.table.rowCount();
        // Takes four numbers per record, so {0, 1, 0, 7} becomes column 0, code 1, no derivative,
        // degree text "7". The code is dereferenced at once, so a row may use only codes that
        // recordCode knows.
        for (qsizetype i = 0; i + 3 < records.size(); i += 4)
            appendHistoryRecord(data.History, {records[i], *test::recordCode(records[i + 1]), records[i + 2] == 1,
                                               std::to_string(records[i + 3])});
        if (!phase.isEmpty())
            data.phase = phaseSettings(true, phase[0], *test::portraitCode(phase[1]), phase[2]);
        if (!pseudo.isEmpty())
            data.pseudo = pseudoSettings(true, pseudo[0], pseudo[1], *test::portraitCode(pseudo[2]), pseudo[3]);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string path = dir.filePath("round trip.ksp").toStdString();
        ProjectReplay replay;
        VELMORA_VERIFY_NO_THROW(writeProjectFile(path, data));
        VELMORA_VERIFY_NO_THROW(replay = readProjectFile(path, pointSyntax()));

        QVERIFY(replay.table == data.table);
        QCOMPARE(replay.TableCols, data.TableCols);
        QCOMPARE(replay.TableRows, data.TableRows);
        // Seven records give 28 / 4 = 7, capped to the six the file has room for.
        const std::size_t kept = std::min<std::size_t>(std::size_t(records.size() / 4), 6);
        QCOMPARE(replay.records.size(), kept);
        // Four strings per record: with six kept, the first 24 strings are what the reader must
        // return.
        const std::vector<std::string> history(data.History.begin(), data.History.begin() + std::ptrdiff_t(kept * 4));
        QVERIFY(replay.history == history);
        for (std::size_t k = 0; k < kept; ++k) {
            // A record keeps its degree both as a number and as text, whatever its smoothing is;
            // the portraits below differ in this.
            const ReplayRecord expected{std::size_t(records[qsizetype(4 * k)]),
                                        test::recordCode(records[qsizetype(4 * k + 1)]), records[qsizetype(4 * k + 2)],
                                        records[qsizetype(4 * k + 3)], std::to_string(records[qsizetype(4 * k + 3)])};
            QVERIFY2(replay.records[k] == expected, qPrintable(QString("record %1").arg(k)));
        }
        // A mismatch here leaves the test function, so the block below reads phase[0] to phase[2]
        // only when the row supplied them.
        QCOMPARE(replay.phase.has_value(), !phase.isEmpty());
        if (replay.phase) {
            // The numeric degree counts only for code 1, LSM. The spline row {3, 2, 7} therefore
            // expects degree 0 but still the text "7".
            const ReplayPhase expected{std::size_t(phase[0]), test::portraitCode(phase[1]),
                                       phase[1] == 1 ? phase[2] : 0, std::to_string(phase[2])};
            QVERIFY(*replay.phase == expected);
        }
        QCOMPARE(replay.pseudo.has_value(), !pseudo.isEmpty());
        if (replay.pseudo) {
            // Same rule as for the phase, shifted by the second column: {0, 0, 2, 7} expects
            // degree 0 and text "7".
            const ReplayPseudo expected{std::size_t(pseudo[0]), std::size_t(pseudo[1]), test::portraitCode(pseudo[2]),
                                        pseudo[2] == 1 ? pseudo[3] : 0, std::to_string(pseudo[3])};
            QVERIFY(*replay.pseudo == expected);
        }

        // writing what was read gives the same bytes again
        ProjectData again;
        again.table = replay.table;
        again.TableCols = replay.TableCols;
        again.TableRows = replay.TableRows;
        again.History = replay.history;
        // Drops any record past the sixth from the original too, so both sides of the byte
        // comparison hold the same history.
        data.History = history;
        // The degree is taken from the text because the numeric one is 0 for a spline; using that
        // would write "0" where the first file has "7".
        if (replay.phase)
            again.phase =
                PhaseSettings{int(replay.phase->column), *replay.phase->smoothing, std::stoi(replay.phase->degreeText)};
        if (replay.pseudo)
            again.pseudo = PseudoSettings{int(replay.pseudo->columnX), int(replay.pseudo->columnY),
                                          *replay.pseudo->smoothing, std::stoi(replay.pseudo->degreeText)};
        QCOMPARE(projectBytes(again), projectBytes(data));
    }

    // Values with a decimal comma need the comma syntax on reading. The second column is one cell
    // shorter than the row count, so the gap is covered as well.
    void commaLocaleTableRoundTrips()
    {
        ProjectData data;
        data.table = tableOf({{"t", "0", "0,5", "1"}, {"x", "-1,25", "3"}});
        data.TableCols = 2;
        data.TableRows = 4;
        const QByteArray bytes = projectBytes(data);
        ProjectReplay replay;
        VELMORA_VERIFY_NO_THROW(replay = parseProject(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                                      "c.ksp", commaSyntax()));
        QVERIFY(replay.table == data.table);
    }

    // Column c holds a header and 2999 - c values, so column 0 is full and column 59 has 2940. The
    // file stores no column lengths, so the reader has to find 60 different column ends from the
    // texts themselves.
    void largeTableRoundTrips()
    {
        ProjectData data;
        const std::size_t columns = 60, rows = 3000;
        data.table.resize(columns, rows);
        for (std::size_t c = 0; c < columns; ++c) {
            data.table.setCell(c, 0, "P" + std::to_string(c));
            // Dividing by 8 gives at most three decimals, which std::to_string prints exactly: c =
            // 0, r = 1 becomes "0.125000".
            for (std::size_t r = 1; r < rows - c; ++r)
                data.table.setCell(c, r, std::to_string(double(r * (c + 1)) / 8.0));
        }
        data.TableCols = columns;
        data.TableRows = rows;
        // Column 59 is the last valid index of the 60 columns, so the record refers to the very
        // edge of the table.
        appendHistoryRecord(data.History, {59, Smoothing::Spline, true, "7"});
        const QByteArray bytes = projectBytes(data);
        ProjectReplay replay;
        VELMORA_VERIFY_NO_THROW(replay = parseProject(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                                      "big.ksp", pointSyntax()));
        QVERIFY(replay.table == data.table);
        QCOMPARE(replay.records.size(), std::size_t(1));
        QCOMPARE(replay.records[0].column, std::size_t(59));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included here, after the
// class definition.
VELMORA_TEST(ProjectRoundTripTest)
#include "test_project_roundtrip.moc"
