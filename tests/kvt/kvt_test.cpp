// The five functions of the kvt library.
#include "common/test_registry.h"
#include "kvt/kvt.h"

#include <QtTest>
#include <cmath>
#include <vector>

// Lets a vector be the type of a test column, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(std::vector<double>)

class KvtTest : public QObject {
    Q_OBJECT

private slots:
    void maxa_data()
    {
        // Maxa gives the largest absolute value among the first n elements, so {-3, 2, 1} gives 3
        // and not 2.
        QTest::addColumn<std::vector<double>>("mass");
        QTest::addColumn<qulonglong>("n");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty") << std::vector<double>{} << 0ull << 0.0;
        // With a count of 0 no element is looked at, so the -6 has no effect and the result is 0.
        QTest::newRow("count 0") << std::vector<double>{5, -6} << 0ull << 0.0;
        QTest::newRow("negative largest") << std::vector<double>{-3, 2, 1} << 3ull << 3.0;
        QTest::newRow("positive largest") << std::vector<double>{-3, 4, 1} << 3ull << 4.0;
        // The 10 lies beyond the count of 2, so the answer is the absolute value of -5.
        QTest::newRow("only the first n") << std::vector<double>{1, -5, 10} << 2ull << 5.0;
        // A count of 9 for three elements must stop at the end of the vector, and the last element
        // still takes part.
        QTest::newRow("n past the end") << std::vector<double>{1, -5, 10} << 9ull << 10.0;
        QTest::newRow("all negative") << std::vector<double>{-0.5, -7.5, -1} << 3ull << 7.5;
        QTest::newRow("zeros") << std::vector<double>{0, -0.0, 0} << 3ull << 0.0;
    }
    void maxa()
    {
        QFETCH(std::vector<double>, mass);
        QFETCH(qulonglong, n);
        QFETCH(double, expected);
        QCOMPARE(kvt::Maxa(mass, n), expected);
    }

    void maxm_data()
    {
        // Unlike Maxa, Maxm compares signed values: {-3, 2, 1} gives 2 here and 3 there.
        QTest::addColumn<std::vector<double>>("mass");
        QTest::addColumn<qulonglong>("n");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty") << std::vector<double>{} << 0ull << 0.0;
        QTest::newRow("mixed") << std::vector<double>{-3, 2, 1} << 3ull << 2.0;
        // A search that began with 0 as its first maximum would return 0 here. It has to begin
        // with an element to give -2.
        QTest::newRow("all negative keeps the sign") << std::vector<double>{-3, -2, -7} << 3ull << -2.0;
        QTest::newRow("only the first n") << std::vector<double>{1, 0.5, 10} << 2ull << 1.0;
        QTest::newRow("first element") << std::vector<double>{-4, 100} << 1ull << -4.0;
        QTest::newRow("n past the end") << std::vector<double>{1, 3, 2} << 7ull << 3.0;
    }
    void maxm()
    {
        QFETCH(std::vector<double>, mass);
        QFETCH(qulonglong, n);
        QFETCH(double, expected);
        QCOMPARE(kvt::Maxm(mass, n), expected);
    }

    void normir_data()
    {
        // Normir divides element i by obmax, as in 2 / 4 = 0.5. When obmax is the column's Maxa,
        // the results lie between -1 and 1.
        QTest::addColumn<std::vector<double>>("mass");
        QTest::addColumn<qulonglong>("i");
        QTest::addColumn<double>("obmax");
        QTest::addColumn<double>("expected");
        QTest::newRow("scaled") << std::vector<double>{2, -4} << 0ull << 4.0 << 0.5;
        QTest::newRow("largest negative is -1") << std::vector<double>{2, -4} << 1ull << 4.0 << -1.0;
        // Plain division would give NaN here and infinity in the next row. An obmax of 0 must give
        // 0 in both, and so must an index past the end.
        QTest::newRow("obmax 0 on zeros") << std::vector<double>{0, 0} << 1ull << 0.0 << 0.0;
        QTest::newRow("obmax 0 on a value") << std::vector<double>{3} << 0ull << 0.0 << 0.0;
        QTest::newRow("index past the end") << std::vector<double>{3} << 5ull << 3.0 << 0.0;
    }
    void normir()
    {
        QFETCH(std::vector<double>, mass);
        QFETCH(qulonglong, i);
        QFETCH(double, obmax);
        QFETCH(double, expected);
        const double got = kvt::Normir(mass, i, obmax);
        // Tested before the value, so that a division by zero is reported as a result that is not
        // finite rather than as a plain mismatch.
        QVERIFY(std::isfinite(got));
        QCOMPARE(got, expected);
    }

    // A column of zeros normalised by its own Maxa draws a flat line at 0.
    void normirOfZeroColumnIsFlat()
    {
        const std::vector<double> zeros(100, 0.0);
        // Maxa of a hundred zeros is 0, which then goes in as the divisor. The two functions are
        // checked together because Maxa can hand Normir this 0.
        const double obmax = kvt::Maxa(zeros, zeros.size());
        for (std::size_t i = 0; i < zeros.size(); ++i)
            QCOMPARE(kvt::Normir(zeros, i, obmax), 0.0);
    }

    void probelDel_data()
    {
        // Spaces are removed wherever they stand, not only at the ends, so "  1 000,5 " becomes
        // "1000,5". Other blanks stay: the tab row loses its space but keeps its tab.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QByteArray("") << QByteArray("");
        QTest::newRow("inside and around") << QByteArray("  1 000,5 ") << QByteArray("1000,5");
        QTest::newRow("only spaces") << QByteArray("    ") << QByteArray("");
        QTest::newRow("no space") << QByteArray("abc") << QByteArray("abc");
        QTest::newRow("tab is not a space") << QByteArray("a\tb c") << QByteArray("a\tbc");
    }
    void probelDel()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(kvt::ProbelDel(text.toStdString())), expected);
    }

    void tchkVZpt_data()
    {
        // Every point becomes a comma, not just the first, and the rest of the text stays as it
        // is. Nothing checks that the text is a number: "1.2.3" becomes "1,2,3".
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QByteArray("") << QByteArray("");
        QTest::newRow("one point") << QByteArray("1.5") << QByteArray("1,5");
        QTest::newRow("every point") << QByteArray("1.2.3") << QByteArray("1,2,3");
        QTest::newRow("comma kept") << QByteArray("2,5") << QByteArray("2,5");
        QTest::newRow("no point") << QByteArray("abc") << QByteArray("abc");
    }
    void tchkVZpt()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(kvt::TchkVZpt(text.toStdString())), expected);
    }
};

VELMORA_TEST(KvtTest)

#include "kvt_test.moc"
