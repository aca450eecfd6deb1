// A long CSV table read on several threads gives the very table (or the very
// error) one thread gives: records split at odd places, line ends of every
// kind, and every record that cannot be read that way (quotes, short and
// long records, blank lines, over-long fields) late in the text.
#include "common/test_registry.h"

#include "database/csv_format.h"
#include "database/data_base.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace velmora;

Q_DECLARE_METATYPE(std::string)

namespace {

class ThreadedScope {
public:
    explicit ThreadedScope(unsigned threads, std::size_t firstRecords = CsvThreadedReading{}.firstRecords)
        : m_old(csvThreadedReading())
    {
        CsvThreadedReading r;
        r.threads = threads;
        r.firstRecords = firstRecords;
        r.minimumBytes = 0;     // every text with records enough
        r.minimumPartBytes = 1; // parts start wherever a line end falls
        setCsvThreadedReading(r);
    }
    ~ThreadedScope() { setCsvThreadedReading(m_old); }

private:
    CsvThreadedReading m_old;
};

// What a read gives: the table, or the error's text.
struct Outcome {
    std::optional<LoadedTable> table;
    std::string error;
    unsigned parts = 0;
};

Outcome readWith(const std::filesystem::path &path, unsigned threads,
                 std::size_t firstRecords = CsvThreadedReading{}.firstRecords)
{
    const ThreadedScope scope(threads, firstRecords);
    Outcome o;
    try {
        o.table = readCsv(path);
    } catch (const ReadError &e) {
        o.error = e.what();
    }
    o.parts = lastCsvReadParts();
    return o;
}

// Records of the first kind a reader meets, enough of them that the text
// goes on past the ones read before the threads start.
std::string records(int count, char delimiter, const std::string &end, int first = 0)
{
    std::string text;
    for (int r = first; r < first + count; ++r) {
        text += std::to_string(r) + delimiter + std::to_string(r % 13) + "," + std::to_string(r % 4) + delimiter +
                (r % 5 ? "v" + std::to_string(r * 7) : "") + end;
    }
    return text;
}

} // namespace

class CsvThreadsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    std::filesystem::path write(const std::string &bytes)
    {
        const std::filesystem::path path = std::filesystem::path(m_dir.path().toStdString()) / "t.csv";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

    // The same table or the same error whether read on one thread or on
    // 2, 3 and 7; `threaded` says whether the threads read the rest.
    void compareReads(const std::string &text, bool threaded, std::size_t firstRecords)
    {
        const std::filesystem::path path = write(text);
        const Outcome one = readWith(path, 1, firstRecords);
        QCOMPARE(one.parts, 1u);
        for (const unsigned threads : {2u, 3u, 7u}) {
            const Outcome many = readWith(path, threads, firstRecords);
            QCOMPARE(many.error, one.error);
            QCOMPARE(many.table.has_value(), one.table.has_value());
            if (one.table) {
                QCOMPARE(many.table->TableCols, one.table->TableCols);
                QCOMPARE(many.table->TableRows, one.table->TableRows);
                QVERIFY(many.table->table == one.table->table);
                for (std::size_t c = 0; c < one.table->TableCols; ++c)
                    QCOMPARE(many.table->table.storedCells(c), one.table->table.storedCells(c));
            }
            QCOMPARE(many.parts, threaded ? threads : 1u);
        }
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void sameTable_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<bool>("threaded"); // whether the threads read the rest

        const std::string head = "t;v;s\r\n";
        const std::string body = records(12000, ';', "\r\n");
        QTest::newRow("CR LF") << head + body << true;
        QTest::newRow("LF, no line end at the end") << "t,v\n" + [] {
            std::string t;
            for (int r = 0; r < 9000; ++r)
                t += std::to_string(r) + "," + std::to_string(r * 3) + (r + 1 < 9000 ? "\n" : "");
            return t;
        }() << true;
        QTest::newRow("CR alone") << "t;v;s\r" + records(9000, ';', "\r") << true;
        QTest::newRow("line ends mixed") << head + records(3000, ';', "\n") + records(3000, ';', "\r", 3000) +
                                                records(3000, ';', "\r\n", 6000)
                                         << true;
        QTest::newRow("an empty field at the very end") << head + body + "1;2;" << true;
        QTest::newRow("one column") << "t\n" + [] {
            std::string t;
            for (int r = 0; r < 9000; ++r)
                t += std::to_string(r) + "\n";
            return t;
        }() << true;
        QTest::newRow("tabs, two-byte letters") << "т\tз\n" + [] {
            std::string t;
            for (int r = 0; r < 9000; ++r)
                t += "Я" + std::to_string(r) + "\tщ\xC3\xA9" + std::to_string(r % 9) + "\n";
            return t;
        }() << true;
        QTest::newRow("a quote inside a field is its own") << head + body + "1;a\"b;c\r\n" + body << true;

        // Late records that only one thread reads: the table is the same.
        QTest::newRow("a quoted field late") << head + body + "1;\"x;\r\ny\";z\r\n" + body << false;
        QTest::newRow("a doubled quote late") << head + body + "\"a\"\"b\";2;3\r\n" + body << false;
        QTest::newRow("a short record late") << head + body + "1;2\r\n" + body << false;
        QTest::newRow("a long record late") << head + body + "1;2;3;4;5\r\n" + body << false;
        QTest::newRow("a blank line late") << head + body + "\r\n" + body << false;
        QTest::newRow("a short record early, filled in by the next") << head + "1\r\n" + body << true;
        QTest::newRow("a field over a cell's bound late")
            << head + body + "1;" + std::string(40000, 'w') + ";3\r\n" + body << false;
        QTest::newRow("two-byte letters up to a cell's bound late") << head + body + "1;" + [] {
            std::string t;
            for (int i = 0; i < 32767; ++i)
                t += "\xD0\xAF";
            return t;
        }() + ";3\r\n" + body << false;
        QTest::newRow("an unclosed quote late") << head + body + "1;\"open;3\r\n" + body << false;
    }
    void sameTable()
    {
        QFETCH(std::string, text);
        QFETCH(bool, threaded);
        compareReads(text, threaded, CsvThreadedReading{}.firstRecords);
    }

    // The threads may start after any number of records (the fuzz target
    // starts them after the second, so that small inputs reach them).
    void sameTableAfterAFewRecords_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<bool>("threaded");
        QTest::addColumn<int>("after");
        QTest::newRow("threads after the name record") << std::string("a;b\n1;2\n3;4\n5;6\n7;8\n") << true << 1;
        QTest::newRow("threads after two records") << std::string("a;b\n1;2\n3;4\n5;6\n7;8\n9;10\n") << true << 2;
        QTest::newRow("a quote after the start") << std::string("a;b\n1;2\n\"3\";4\n5;6\n7;8\n") << false << 2;
        QTest::newRow("a short record after the start") << std::string("a;b\n1;2\n3\n5;6\n7;8\n") << false << 2;
        QTest::newRow("fewer records than the start") << std::string("a;b\n1;2\n") << false << 5;
    }
    void sameTableAfterAFewRecords()
    {
        QFETCH(std::string, text);
        QFETCH(bool, threaded);
        QFETCH(int, after);
        compareReads(text, threaded, std::size_t(after));
    }

    // The cells themselves, not only their likeness: the last rows of every
    // part lie where one thread puts them.
    void cellsWhereTheyBelong()
    {
        std::string text = "a,b,c\n";
        for (int r = 0; r < 20000; ++r)
            text += std::to_string(r) + "," + std::string(std::size_t(r % 23), 'x') + "," + std::to_string(-r) + "\n";
        const Outcome many = readWith(write(text), 5);
        QCOMPARE(many.parts, 5u);
        QVERIFY(many.table.has_value());
        const TableStore &t = many.table->table;
        QCOMPARE(many.table->TableRows, std::size_t(20001));
        for (int r = 0; r < 20000; ++r) {
            QCOMPARE(t.cell(0, std::size_t(r) + 1), std::string_view(std::to_string(r)));
            QCOMPARE(t.cell(1, std::size_t(r) + 1).size(), std::size_t(r % 23));
            QCOMPARE(t.cell(2, std::size_t(r) + 1), std::string_view(std::to_string(-r)));
        }
    }

    void progressAndCancel_data()
    {
        QTest::addColumn<int>("cancelAt"); // 0: never; else the call that cancels
        QTest::newRow("whole read") << 0;
        QTest::newRow("cancel while the threads fill") << 4;
    }
    void progressAndCancel()
    {
        QFETCH(int, cancelAt);
        std::string text = "t,a,b\r\n" + records(60000, ',', "\r\n");
        const std::filesystem::path path = write(text);
        const ThreadedScope scope(4);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
        const ReadProgress progress = [&](std::uint64_t done, std::uint64_t total) {
            calls.emplace_back(done, total);
            return cancelAt == 0 || int(calls.size()) < cancelAt;
        };
        if (cancelAt) {
            QVERIFY_THROWS_EXCEPTION(ReadCancelled, readCsv(path, progress));
            QCOMPARE(int(calls.size()), cancelAt);
            return;
        }
        const LoadedTable t = readCsv(path, progress);
        QCOMPARE(lastCsvReadParts(), 4u);
        QCOMPARE(t.TableRows, std::size_t(60001));
        QVERIFY(calls.size() > 10);
        for (std::size_t i = 1; i < calls.size(); ++i) {
            QVERIFY(calls[i].first >= calls[i - 1].first);
            QCOMPARE(calls[i].second, calls[0].second);
        }
        QCOMPARE(calls.back().first, calls.back().second);
        // The threads' filling is reported as it goes, not only at its end.
        QVERIFY(std::count_if(calls.begin(), calls.end(), [&](const auto &c) {
                    return c.first > c.second / 2 + c.second / 8 && c.first < c.second;
                }) > 2);
    }
};

VELMORA_TEST(CsvThreadsTest)
#include "test_csv_threads.moc"
