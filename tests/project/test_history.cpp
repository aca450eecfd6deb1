// The construction history: four lines per Schedule construction.
#include "common/test_registry.h"
#include "project/history.h"

#include <QtTest>

using namespace velmora;

class HistoryTest : public QObject {
    Q_OBJECT
private slots:
    void recordLines_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("smoothing");
        QTest::addColumn<bool>("derivative");
        QTest::addColumn<QString>("degree");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("LSM with derivative") << 1 << 2 << true << "7" << QStringList{"1", "2", "1", "7"};
        QTest::newRow("No") << 2 << 1 << false << "7" << QStringList{"2", "1", "0", "7"};
        QTest::newRow("Spline, column 300") << 300 << 3 << false << "10" << QStringList{"300", "3", "0", "10"};
    }
    void recordLines()
    {
        QFETCH(int, column);
        QFETCH(int, smoothing);
        QFETCH(bool, derivative);
        QFETCH(QString, degree);
        QFETCH(QStringList, lines);
        QStringList got;
        for (const std::string &line : historyLines({column, smoothing, derivative, degree.toStdString()}))
            got << QString::fromStdString(line);
        QCOMPARE(got, lines);
    }

    void appendAndRemoveRecords()
    {
        std::vector<std::string> History;
        QVERIFY(!removeLastHistoryRecord(History));
        appendHistoryRecord(History, {1, 2, true, "7"});
        appendHistoryRecord(History, {2, 1, false, "5"});
        appendHistoryRecord(History, {0, 3, false, "7"});
        QCOMPARE(historyRecordCount(History), std::size_t(3));
        QVERIFY(removeLastHistoryRecord(History));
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
