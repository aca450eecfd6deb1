// The construction history: four lines per Schedule construction.
#include "common/test_registry.h"
#include "project/history.h"

#include <QtTest>

using namespace velmora;

// Checks the text form of construction records and the numeric codes for smoothing. Two of the
// tests are driven by tables: each `_data` slot fills rows that Qt Test feeds one at a time to the
// slot of the same name. The last test keeps one flat vector of lines and passes it through
// appends and removals, so its checks depend on their order.
class HistoryTest : public QObject {
    Q_OBJECT
private slots:
    void recordLines_data()
    {
        QTest::addColumn<int>("column");
        // The enum travels as an int, so the table needs no metatype declared for it; the test
        // casts it back.
        QTest::addColumn<int>("smoothing");
        QTest::addColumn<bool>("derivative");
        QTest::addColumn<QString>("degree");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("LSM with derivative")
            << 1 << int(Smoothing::Lsm) << true << "7" << QStringList{"1", "2", "1", "7"};
        QTest::newRow("No") << 2 << int(Smoothing::No) << false << "7" << QStringList{"2", "1", "0", "7"};
        // 300 does not fit in a byte: a column number cut to 8 bits would come out as 44.
        QTest::newRow("Spline, column 300")
            << 300 << int(Smoothing::Spline) << false << "10" << QStringList{"300", "3", "0", "10"};
    }
    void recordLines()
    {
        QFETCH(int, column);
        QFETCH(int, smoothing);
        QFETCH(bool, derivative);
        QFETCH(QString, degree);
        QFETCH(QStringList, lines);
        QStringList got;
        for (const std::string &line : historyLines({column, Smoothing(smoothing), derivative, degree.toStdString()}))
            got << QString::fromStdString(line);
        QCOMPARE(got, lines);
    }

    // The file's codes and the smoothing they stand for, both ways; a code
    // that is none gives no smoothing.
    void smoothingCodes_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<int>("schedule"); // -1: none
        QTest::addColumn<int>("portrait");
        QTest::newRow("0") << qint64(0) << -1 << -1;
        // The two numberings differ by one here, so swapping the schedule and portrait lookups
        // fails on this row.
        QTest::newRow("1") << qint64(1) << int(Smoothing::No) << int(Smoothing::Lsm);
        QTest::newRow("2") << qint64(2) << int(Smoothing::Lsm) << int(Smoothing::Spline);
        QTest::newRow("3") << qint64(3) << int(Smoothing::Spline) << -1;
        QTest::newRow("-1") << qint64(-1) << -1 << -1;
        // 2^40 + 1 has 1 in its low 32 bits, so narrowing the code to 32 bits before the lookup
        // would wrongly accept it as code 1.
        QTest::newRow("huge") << qint64(1) + (qint64(1) << 40) << -1 << -1;
    }
    void smoothingCodes()
    {
        QFETCH(qint64, code);
        QFETCH(int, schedule);
        QFETCH(int, portrait);
        const std::optional<Smoothing> s = scheduleSmoothingOfCode(code);
        QCOMPARE(s ? int(*s) : -1, schedule);
        // The way back is checked only where a smoothing was found, since an empty optional has
        // nothing to encode.
        if (s)
            QCOMPARE(qint64(scheduleSmoothingCode(*s)), code);
        const std::optional<Smoothing> p = portraitSmoothingOfCode(code);
        QCOMPARE(p ? int(*p) : -1, portrait);
        if (p)
            QCOMPARE(qint64(portraitSmoothingCode(*p)), code);
    }

    void appendAndRemoveRecords()
    {
        std::vector<std::string> History;
        QVERIFY(!removeLastHistoryRecord(History));
        appendHistoryRecord(History, {1, Smoothing::Lsm, true, "7"});
        appendHistoryRecord(History, {2, Smoothing::No, false, "5"});
        appendHistoryRecord(History, {0, Smoothing::Spline, false, "7"});
        QCOMPARE(historyRecordCount(History), std::size_t(3));
        QVERIFY(removeLastHistoryRecord(History));
        // Eight lines remain of twelve: removal takes the newest record's four and leaves the
        // older ones in order.
        const std::vector<std::string> two{"1", "2", "1", "7", "2", "1", "0", "5"};
        QVERIFY(History == two);
        QVERIFY(removeLastHistoryRecord(History));
        QVERIFY(removeLastHistoryRecord(History));
        QVERIFY(History.empty());
        QCOMPARE(historyRecordCount(History), std::size_t(0));
        QVERIFY(!removeLastHistoryRecord(History));
    }
};

VELMORA_TEST(HistoryTest)
#include "test_history.moc"
