// The sample interval: its default, what it refuses, its signal and its
// memory between runs (the settings file).
#include "common/test_registry.h"

#include "main/app_settings.h"
#include "main/sample_interval.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace velmora;

// Tests the sample interval, a number of seconds shared by the whole process: setting and reading
// it, its change signal, its stored copy, and the conversion of a point's index to whole elapsed
// seconds. Because the value outlives a test, init clears the stored key and reloads before each
// one. reloadSampleInterval plays the part of a program restart throughout.
class SampleInterval : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The key goes first, because the reload reads the store; in the other order the previous
        // test's interval would stay in memory.
        appSettings()->remove(QStringLiteral("options/sampleInterval"));
        reloadSampleInterval();
    }
    void cleanupTestCase() { init(); }

    void startsAtHalfASecond() { QCOMPARE(sampleInterval(), 0.5); }

    void setAndRemembered_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("tenth") << 0.1;
        QTest::newRow("two") << 2.0;
        QTest::newRow("small") << 0.00125;
    }
    void setAndRemembered()
    {
        QFETCH(double, seconds);
        QSignalSpy spy(sampleIntervalNotifier(), &SampleIntervalNotifier::changed);
        setSampleInterval(seconds);
        QCOMPARE(sampleInterval(), seconds);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toDouble(), seconds);
        // A new run reads it from the settings.
        reloadSampleInterval();
        QCOMPARE(sampleInterval(), seconds);
        // Setting the same value again is no change.
        setSampleInterval(seconds);
        QCOMPARE(spy.count(), 1);
    }

    void refused_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -0.5;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    }
    void refused()
    {
        QFETCH(double, seconds);
        // Neither the default nor a refused value, so falling back to 0.5 would be noticed too.
        setSampleInterval(0.25);
        // The spy starts after the valid set, so that set's signal is not counted.
        QSignalSpy spy(sampleIntervalNotifier(), &SampleIntervalNotifier::changed);
        setSampleInterval(seconds);
        QCOMPARE(sampleInterval(), 0.25);
        QCOMPARE(spy.count(), 0);
    }

    void badStoredValueGivesTheDefault_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("text") << QVariant(QStringLiteral("fast"));
        QTest::newRow("negative") << QVariant(-3.0);
        QTest::newRow("zero") << QVariant(0.0);
    }
    void badStoredValueGivesTheDefault()
    {
        QFETCH(QVariant, stored);
        // Written past setSampleInterval, which would refuse the numbers in these rows.
        appSettings()->setValue(QStringLiteral("options/sampleInterval"), stored);
        reloadSampleInterval();
        QCOMPARE(sampleInterval(), 0.5);
    }

    void elapsedSeconds_data()
    {
        QTest::addColumn<double>("interval");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<int>("seconds");
        // Two rows a second: row k is k div 2 s, spline sample k is k div 100 s.
        QTest::newRow("default row 0") << 0.5 << 0 << 1 << 0;
        QTest::newRow("default row 1") << 0.5 << 1 << 1 << 0;
        QTest::newRow("default row 21") << 0.5 << 21 << 1 << 10;
        QTest::newRow("default row 100") << 0.5 << 100 << 1 << 50;
        QTest::newRow("default spline 99") << 0.5 << 99 << 50 << 0;
        QTest::newRow("default spline 100") << 0.5 << 100 << 50 << 1;
        QTest::newRow("default spline 5000") << 0.5 << 5000 << 50 << 50;
        // 37 rows of 0.1 s are 3.7 s, cut to 3 and not rounded to 4.
        QTest::newRow("tenth row 37") << 0.1 << 37 << 1 << 3;
        QTest::newRow("tenth row 30") << 0.1 << 30 << 1 << 3;
        // In doubles 0.29 * 100 comes out just below 29, so plain truncation would give 28.
        QTest::newRow("hundredths just whole") << 0.29 << 100 << 1 << 29;
        QTest::newRow("two seconds row 7") << 2.0 << 7 << 1 << 14;
        // 75 samples at 50 a row are 1.5 rows, or 3 s; cutting to whole rows first would give 2 s.
        QTest::newRow("two seconds spline 75") << 2.0 << 75 << 50 << 3;
    }
    void elapsedSeconds()
    {
        QFETCH(double, interval);
        QFETCH(int, index);
        QFETCH(int, perRow);
        QFETCH(int, seconds);
        setSampleInterval(interval);
        // Qualified because the test method of the same name hides the free function.
        QCOMPARE(velmora::elapsedSeconds(std::size_t(index), std::size_t(perRow)), std::size_t(seconds));
    }

    void settingsAreNotTheUsers()
    {
        // The tests' settings live in a temporary folder.
        const QString file = appSettings()->fileName();
        // A path under the home folder passes only when the temporary folder holds it as well.
        QVERIFY2(!file.startsWith(QDir::homePath()) || file.startsWith(QDir::tempPath()), qPrintable(file));
    }
};

VELMORA_TEST(SampleInterval)

#include "test_sample_interval.moc"
