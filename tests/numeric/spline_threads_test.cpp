// A long spline's samples and extremes worked out on several threads are the
// same bytes as on one thread, and its progress reports the same numbers.
#include "common/test_registry.h"
#include "numeric/spline.h"
#include "test_inputs.h"

#include <QtTest>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

using velmora::SampleRange;
using velmora::SplineResult;
using velmora::SplineThreading;

namespace {

template <class T> bool sameBytes(const std::vector<T> &a, const std::vector<T> &b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct ThreadingRestored {
    SplineThreading saved = velmora::splineThreading();
    ~ThreadingRestored() { velmora::setSplineThreading(saved); }
};

constexpr SplineThreading kOneThread{std::size_t(1) << 40, 8, 1};

using Reports = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

SplineResult made(const std::vector<double> &y, bool store, Reports *reports = nullptr)
{
    velmora::SmoothingProgress progress;
    if (reports)
        progress = [reports](std::uint64_t done, std::uint64_t total) {
            reports->emplace_back(done, total);
            return true;
        };
    return velmora::spline(y, store, progress);
}

// Everything spline() leaves, compared byte for byte.
void compareResults(const SplineResult &a, const SplineResult &b)
{
    QVERIFY(sameBytes(a.CoefA, b.CoefA));
    QVERIFY(sameBytes(a.CoefC, b.CoefC));
    QVERIFY(sameBytes(a.SplineValues, b.SplineValues));
    QVERIFY(sameBytes(a.SplineDerivs, b.SplineDerivs));
    QCOMPARE(a.SplineCount, b.SplineCount);
    QVERIFY(sameBits(a.SplineMax, b.SplineMax));
    QVERIFY(sameBits(a.SplineDerivMax, b.SplineDerivMax));
    QCOMPARE(a.ValueBlocks.size(), b.ValueBlocks.size());
    QCOMPARE(a.DerivBlocks.size(), b.DerivBlocks.size());
    QVERIFY(sameBytes(a.ValueBlocks, b.ValueBlocks));
    QVERIFY(sameBytes(a.DerivBlocks, b.DerivBlocks));
}

} // namespace

class SplineThreadsTest : public QObject {
    Q_OBJECT

private slots:
    void sameAsOneThread_data()
    {
        QTest::addColumn<int>("values");
        QTest::addColumn<int>("chunkPieces");
        QTest::addColumn<bool>("store");
        QTest::addColumn<bool>("withNaN"); // a NaN and an infinity among the values
        for (const bool store : {false, true}) {
            const char *s = store ? "samples stored" : "extremes only";
            QTest::addRow("%s, pieces a multiple of the chunk", s) << 65 << 8 << store << false;
            QTest::addRow("%s, a short last chunk", s) << 70 << 16 << store << false;
            QTest::addRow("%s, a short last block", s) << 1004 << 24 << store << false;
            QTest::addRow("%s, chunk not a multiple of a block", s) << 999 << 13 << store << false;
            QTest::addRow("%s, one piece a chunk", s) << 40 << 1 << store << false;
            QTest::addRow("%s, more threads than chunks", s) << 20 << 8 << store << false;
            QTest::addRow("%s, NaN and infinity", s) << 500 << 16 << store << true;
            QTest::addRow("%s, long", s) << 20000 << 512 << store << false;
        }
    }
    void sameAsOneThread()
    {
        QFETCH(int, values);
        QFETCH(int, chunkPieces);
        QFETCH(bool, store);
        QFETCH(bool, withNaN);
        std::vector<double> y = velmora::test::noisySine(std::size_t(values), 4.0, 0.2, 0.5);
        if (withNaN) {
            y[std::size_t(values) / 3] = std::nan("");
            y[std::size_t(values) / 2] = HUGE_VAL;
        }
        ThreadingRestored restored;
        velmora::setSplineThreading(kOneThread);
        const SplineResult one = made(y, store);
        QCOMPARE(velmora::lastSplineParts(), 1u);
        velmora::setSplineThreading(SplineThreading{1, std::size_t(chunkPieces), 4});
        const SplineResult many = made(y, store);
        QVERIFY(velmora::lastSplineParts() > 1);
        compareResults(many, one);
        QVERIFY(withNaN || one.SplineMax > 0.5); // a NaN spreads through the whole spline
        QCOMPARE(one.ValueBlocks.empty(), store);
    }

    // Progress on several threads: the same reports in the same order, all
    // from the calling thread, and a cancel ends the spline.
    void progressAsOnOneThread()
    {
        const std::vector<double> y = velmora::test::noisySine(300'000);
        ThreadingRestored restored;
        velmora::setSplineThreading(kOneThread);
        Reports one;
        const SplineResult a = made(y, false, &one);
        QCOMPARE(one.size(), std::size_t(2 + 4)); // 0, the coefficients, pieces 64 Ki .. 256 Ki
        velmora::setSplineThreading(SplineThreading{1, 4096, 4});
        Reports many;
        const std::thread::id caller = std::this_thread::get_id();
        bool elsewhere = false;
        const SplineResult b = velmora::spline(y, false, [&](std::uint64_t done, std::uint64_t total) {
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
            many.emplace_back(done, total);
            return true;
        });
        QCOMPARE(velmora::lastSplineParts(), 4u);
        QVERIFY(!elsewhere);
        QCOMPARE(many, one);
        compareResults(b, a);

        int calls = 0;
        QVERIFY_THROWS_EXCEPTION(velmora::SmoothingCancelled,
                                 velmora::spline(y, false, [&](std::uint64_t, std::uint64_t) { return ++calls < 4; }));
        QCOMPARE(calls, 4);
    }

    // A cancel at any report ends a spline on several threads, samples
    // stored or not: at the start, when the coefficients are done (the
    // samples' threads are under way then, behind the back substitution),
    // between pieces, at the last report.
    void cancelAtAnyReport_data()
    {
        QTest::addColumn<int>("at"); // the report that says no, from 1
        QTest::addColumn<bool>("store");
        for (const bool store : {false, true}) {
            const char *s = store ? "samples stored" : "extremes only";
            QTest::addRow("%s, the first report", s) << 1 << store;
            QTest::addRow("%s, the coefficients' report", s) << 2 << store;
            QTest::addRow("%s, the first pieces' report", s) << 3 << store;
            QTest::addRow("%s, the last report", s) << 6 << store;
        }
    }
    void cancelAtAnyReport()
    {
        QFETCH(int, at);
        QFETCH(bool, store);
        const std::vector<double> y = velmora::test::noisySine(300'000);
        ThreadingRestored restored;
        velmora::setSplineThreading(SplineThreading{1, 1024, 4});
        int calls = 0;
        QVERIFY_THROWS_EXCEPTION(velmora::SmoothingCancelled,
                                 velmora::spline(y, store, [&](std::uint64_t, std::uint64_t) { return ++calls < at; }));
        QCOMPARE(calls, at);
        // The next spline on the same thread is whole.
        velmora::setSplineThreading(kOneThread);
        const SplineResult one = made(y, store);
        velmora::setSplineThreading(SplineThreading{1, 1024, 4});
        compareResults(made(y, store), one);
    }

    // Two splines at once, each on threads of its own.
    void twoCallersAtOnce()
    {
        const std::vector<double> x = velmora::test::noisySine(40000, 3.0), y = velmora::test::noisySine(30000, 5.0);
        ThreadingRestored restored;
        velmora::setSplineThreading(kOneThread);
        const SplineResult xOne = made(x, false), yOne = made(y, true);
        velmora::setSplineThreading(SplineThreading{1, 1000, 4});
        for (int round = 0; round < 3; ++round) {
            SplineResult xMany, yMany;
            std::thread other([&] { yMany = made(y, true); });
            xMany = made(x, false);
            other.join();
            compareResults(xMany, xOne);
            compareResults(yMany, yOne);
        }
    }
};

VELMORA_TEST(SplineThreadsTest)

#include "spline_threads_test.moc"
