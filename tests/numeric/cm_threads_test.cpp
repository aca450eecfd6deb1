// A long column read in parts on several threads gives what one thread
// gives: the same values up to the first empty cell, the same error for the
// first bad cell before it, the same maximum.
#include "common/test_registry.h"
#include "numeric/cm.h"

#include <QtTest>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using velmora::CM;
using velmora::CmResult;
using velmora::CmThreadedReading;
using velmora::ColumnView;
using velmora::InvalidNumberError;

namespace {

// Packs texts end to end in one string with their boundaries beside it: cell i runs from
// offsets[i] to offsets[i + 1], so n cells need n + 1 offsets. The cells "Alt" and "12" give the
// bytes "Alt12" and the offsets 0, 3, 5; an empty cell repeats the offset before it.
struct Column {
    std::string bytes;
    std::vector<std::uint32_t> offsets;

    explicit Column(const std::vector<std::string> &cells)
    {
        offsets.push_back(0);
        for (const std::string &cell : cells) {
            bytes += cell;
            offsets.push_back(std::uint32_t(bytes.size()));
        }
    }
    ColumnView view() const { return ColumnView{bytes, offsets}; }
};

// Rows 1 .. rows of varied numbers (both separators, signs, exponents,
// blanks around), under the name "Alt".
std::vector<std::string> numbers(std::size_t rows)
{
    // The name takes index 0, so the index of a cell is also its row number; the edits in the
    // tests rely on that.
    std::vector<std::string> cells{"Alt"};
    // A fixed seed gives the same cells on each run, and a shorter column is the beginning of a
    // longer one.
    std::uint64_t state = 12345;
    for (std::size_t r = 1; r <= rows; ++r) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The shift leaves the top 24 bits, which fit an unsigned and vary better than the low
        // bits of such a generator.
        const unsigned k = unsigned(state >> 40);
        // With k = 1001 the separator is a comma and 1001 % 997 is 4, giving "1001,4"; as 1001 is
        // 7 * 11 * 13, all three decorations follow and the cell becomes "  -1001,4e-2 ".
        std::string text = std::to_string(k % 100000) + (k & 1 ? "," : ".") + std::to_string(k % 997);
        if (k % 7 == 0)
            text = "-" + text;
        if (k % 11 == 0)
            text += "e-2";
        if (k % 13 == 0)
            text = "  " + text + " ";
        cells.push_back(text);
    }
    return cells;
}

// What CM gives: the values, the maximum and NoNumber, or the error.
struct Outcome {
    std::vector<double> values;
    double valuesMax = 0;
    bool noNumber = false;
    bool threw = false;
    std::string what, text;
    // Stays 0 when nothing is thrown, so it can be compared directly with badRow, where 0 means no
    // error.
    std::size_t row = 0;
    unsigned parts = 0;
};

// Turns both ways CM can end into one comparable record. After an InvalidNumberError the values
// stay empty, the maximum 0 and noNumber false; an exception of another type passes through to the
// caller.
Outcome read(const ColumnView &view)
{
    Outcome o;
    try {
        CmResult r = CM(view);
        o.values = std::move(r.Values);
        o.valuesMax = r.ValuesMax;
        o.noNumber = r.NoNumber;
    } catch (const InvalidNumberError &e) {
        o.threw = true;
        o.what = e.what();
        o.text = e.cellText();
        o.row = e.row();
    }
    // Asked after the catch, so a reading that failed reports its parts too, and on the same
    // thread that called CM.
    o.parts = velmora::lastCmParts();
    return o;
}

// Compares representations rather than numbers, so 0.0 and -0.0 count as different. The test for
// emptiness comes first because data() of an empty vector may be null, which memcmp must not be
// given.
bool sameBits(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// Puts the default reading back when a test ends.
struct ReadingRestored {
    // Taken when the guard is constructed, so the guard has to be declared before the test's first
    // setCmThreadedReading. The destructor also runs when a failed QCOMPARE returns early.
    CmThreadedReading saved = velmora::cmThreadedReading();
    ~ReadingRestored() { velmora::setCmThreadedReading(saved); }
};

// The cast makes the shift run in std::size_t; shifting a plain int by 40 would be undefined.
constexpr CmThreadedReading kOneThread{std::size_t(1) << 40, 1, 1};

} // namespace

// The one-thread reading serves as the reference: each test reads a column under kOneThread and
// under another setting and compares the outcomes. The setting outlives a single call, so each
// test holds a ReadingRestored.
class CmThreadsTest : public QObject {
    Q_OBJECT

private slots:
    void sameAsOneThread_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("partCells");
        // Runs in step with editTexts: text k replaces the cell at row editRows[k], so both lists
        // must have the same length.
        QTest::addColumn<QList<int>>("editRows");
        QTest::addColumn<QStringList>("editTexts");
        QTest::addColumn<int>("count");  // values read
        QTest::addColumn<int>("badRow"); // 0: no error
        // 100 rows in four parts: 1..25, 26..50, 51..75, 76..100.
        QTest::newRow("all numbers") << 100 << 25 << QList<int>{} << QStringList{} << 100 << 0;
        // Parts 1 and 2 give 50 values and part 3 gives rows 51 to 59, so 59 in all.
        QTest::newRow("empty cell in part 3") << 100 << 25 << QList<int>{60} << QStringList{""} << 59 << 0;
        QTest::newRow("blank cell in part 2") << 100 << 25 << QList<int>{30} << QStringList{"   "} << 29 << 0;
        QTest::newRow("bad cell in part 3") << 100 << 25 << QList<int>{55} << QStringList{"n/a"} << 0 << 55;
        QTest::newRow("bad cell after an empty one")
            << 100 << 25 << QList<int>{40, 41} << QStringList{"", "x"} << 39 << 0;
        // Part 4 may meet its bad cell before part 1 reaches row 20; that error must be dropped,
        // as one thread would have stopped at row 20.
        QTest::newRow("bad cell in a part after an empty one")
            << 100 << 25 << QList<int>{20, 80} << QStringList{"", "x"} << 19 << 0;
        QTest::newRow("bad cell, then an empty one in a later part")
            << 100 << 25 << QList<int>{30, 60} << QStringList{"1.2.3", ""} << 0 << 30;
        // The lower row wins, not the edit listed first or the part that finishes first.
        QTest::newRow("two bad cells, the first reported")
            << 100 << 25 << QList<int>{90, 70} << QStringList{"b", "a"} << 0 << 70;
        // Blanks between digits do not make a cell bad: all 100 values are expected.
        QTest::newRow("spaces inside a number")
            << 100 << 25 << QList<int>{26, 75} << QStringList{" 1 000,5 ", "-2 5.25"} << 100 << 0;
        QTest::newRow("bad cell with spaces") << 100 << 25 << QList<int>{51} << QStringList{" 1 2 a "} << 0 << 51;
        QTest::newRow("empty at a part's first row") << 100 << 25 << QList<int>{26} << QStringList{""} << 25 << 0;
        QTest::newRow("empty at a part's last row") << 100 << 25 << QList<int>{50} << QStringList{""} << 49 << 0;
        QTest::newRow("bad at a part's first row") << 100 << 25 << QList<int>{76} << QStringList{"?"} << 0 << 76;
        QTest::newRow("bad at the last row") << 100 << 25 << QList<int>{100} << QStringList{"?"} << 0 << 100;
        QTest::newRow("empty first row: no number") << 100 << 25 << QList<int>{1} << QStringList{" "} << 0 << 0;
        QTest::newRow("bad first row") << 100 << 25 << QList<int>{1} << QStringList{"abc"} << 0 << 1;
        QTest::newRow("rows not a multiple of the parts") << 103 << 25 << QList<int>{77} << QStringList{""} << 76 << 0;
        // More chunks than threads: 15 chunks of 7 rows (the last of 2).
        QTest::newRow("small chunks, all numbers") << 100 << 7 << QList<int>{} << QStringList{} << 100 << 0;
        // Row 43 = 6 * 7 + 1 opens the seventh chunk and row 71 = 10 * 7 + 1 the eleventh.
        QTest::newRow("small chunks, bad cell, empty later")
            << 100 << 7 << QList<int>{43, 71} << QStringList{"4,4,4", ""} << 0 << 43;
        QTest::newRow("small chunks, empty at a chunk edge")
            << 100 << 7 << QList<int>{71} << QStringList{""} << 70 << 0;
        QTest::newRow("small chunks, bad in the short last chunk")
            << 100 << 7 << QList<int>{99} << QStringList{"-"} << 0 << 99;
        // Long parts: the parts after an early stop give up reading.
        QTest::newRow("early bad cell, long parts")
            << 40000 << 10000 << QList<int>{5, 39000} << QStringList{"z", ""} << 0 << 5;
        // Row 9999 is the last but one of the first part; the bad cell at 25000 lies beyond the
        // end and must not be reported.
        QTest::newRow("early empty cell, long parts")
            << 40000 << 10000 << QList<int>{9999, 25000} << QStringList{"", "z"} << 9998 << 0;
        QTest::newRow("late bad cell, long parts")
            << 40000 << 10000 << QList<int>{39999} << QStringList{"1e"} << 0 << 39999;
    }
    void sameAsOneThread()
    {
        QFETCH(int, rows);
        QFETCH(int, partCells);
        QFETCH(QList<int>, editRows);
        QFETCH(QStringList, editTexts);
        QFETCH(int, count);
        QFETCH(int, badRow);
        std::vector<std::string> cells = numbers(std::size_t(rows));
        for (int k = 0; k < editRows.size(); ++k)
            cells[std::size_t(editRows[k])] = editTexts[k].toStdString();
        const Column column(cells);
        ReadingRestored restored;

        velmora::setCmThreadedReading(kOneThread);
        const Outcome one = read(column.view());
        QCOMPARE(one.parts, 1u);
        velmora::setCmThreadedReading(CmThreadedReading{1, std::size_t(partCells), 4});
        const Outcome many = read(column.view());
        // Still 4 with 15 chunks, so this number does not count chunks.
        QCOMPARE(many.parts, 4u);

        // The reference is first held against the expectations written in the data; otherwise a
        // mistake shared by both readings would pass.
        QCOMPARE(one.threw, badRow != 0);
        QCOMPARE(one.row, std::size_t(badRow));
        QCOMPARE(one.values.size(), std::size_t(count));
        // An error and a column without numbers both have a count of 0; only the second sets
        // noNumber.
        QCOMPARE(one.noNumber, count == 0 && badRow == 0);

        QCOMPARE(many.threw, one.threw);
        QCOMPARE(many.what, one.what);
        QCOMPARE(many.text, one.text);
        QCOMPARE(many.row, one.row);
        QVERIFY(sameBits(many.values, one.values));
        // QCOMPARE on doubles allows a small relative difference, so the bits are compared as
        // integers.
        QCOMPARE(std::bit_cast<std::uint64_t>(many.valuesMax), std::bit_cast<std::uint64_t>(one.valuesMax));
        QCOMPARE(many.noNumber, one.noNumber);
    }

    // The default reading splits a long column and keeps a short one whole.
    void defaultSplitsLongColumnsOnly()
    {
        ReadingRestored restored;
        velmora::setCmThreadedReading(CmThreadedReading{});
        const Column shortColumn(numbers(1000));
        const Outcome s = read(shortColumn.view());
        QCOMPARE(s.parts, 1u);
        QCOMPARE(s.values.size(), std::size_t(1000));
        const Column longColumn(numbers(std::size_t(1) << 17));
        const Outcome l = read(longColumn.view());
        // hardware_concurrency may return 0 when the number is unknown, hence the lower bound: 0
        // gives 1 part, 6 gives 6 and 16 gives 8.
        QCOMPARE(l.parts, std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
        velmora::setCmThreadedReading(kOneThread);
        QVERIFY(sameBits(l.values, read(longColumn.view()).values));
    }

    // Two columns read at once, each on threads of its own (a portrait's X
    // and Y): each gets its own result.
    void twoCallersAtOnce()
    {
        ReadingRestored restored;
        std::vector<std::string> xCells = numbers(60000), yCells = numbers(50000);
        // Only y has a bad cell, so an error that strayed into the other caller's result would
        // show in x.
        yCells[40000] = "bad";
        const Column x(xCells), y(yCells);
        velmora::setCmThreadedReading(kOneThread);
        const Outcome xOne = read(x.view()), yOne = read(y.view());
        // Set before the second thread starts and left alone while the two readings run.
        velmora::setCmThreadedReading(CmThreadedReading{1, 5000, 4});
        for (int round = 0; round < 5; ++round) {
            Outcome xMany, yMany;
            std::thread other([&] { yMany = read(y.view()); });
            xMany = read(x.view());
            // Must come before the checks: they read yMany, and a failed one returns from the
            // test, where destroying a thread not yet joined would end the program.
            other.join();
            QCOMPARE(xMany.parts, 4u);
            QCOMPARE(yMany.parts, 4u);
            QVERIFY(sameBits(xMany.values, xOne.values));
            QVERIFY(!xMany.threw);
            QVERIFY(yMany.threw);
            QCOMPARE(yMany.row, std::size_t(40000));
            QCOMPARE(yMany.what, yOne.what);
        }
    }
};

VELMORA_TEST(CmThreadsTest)

#include "cm_threads_test.moc"
