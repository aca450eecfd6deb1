// A long .ksdb data base read on several threads gives the very table (or the
// very error, at the very line) one thread gives: parts that start inside a
// column or at a name, line ends of every kind, numbers the decimal
// separator makes names, and lines one thread must refuse late in the text.
#include "common/test_registry.h"

#include "database/data_base.h"
#include "database/number_syntax.h"
#include "database/text_table_read.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace velmora;

// Writes a generated text to a temporary file, reads it with one thread for a reference, then with
// several, and compares all that the reads leave: table, warnings, error text and number of parts.
// The thread settings and the number syntax are settings shared with the reader, so small scope
// objects replace them for a read and put the old ones back. Two further tests check the cells
// against values computed here and the order of progress calls, with and without a cancel.
Q_DECLARE_METATYPE(std::string)

namespace {

// The old settings are taken in the initialiser list, before the constructor's body replaces them,
// and come back when the object dies. It therefore needs a name that lives through the read: an
// unnamed temporary would restore the settings before the read began.
class ThreadedScope {
public:
    explicit ThreadedScope(unsigned threads) : m_old(ksdbThreadedReading())
    {
        KsdbThreadedReading r;
        r.threads = threads;
        r.minimumBytes = 0;     // every text
        r.minimumPartBytes = 1; // parts start wherever a line end falls
        setKsdbThreadedReading(r);
    }
    ~ThreadedScope() { setKsdbThreadedReading(m_old); }

private:
    KsdbThreadedReading m_old;
};

class SyntaxScope {
public:
    // The separator is set before the file is read, since it decides which lines are numbers and
    // which are column names.
    explicit SyntaxScope(char separator) : m_old(currentNumberSyntax())
    {
        NumberSyntax s;
        s.decimalSeparator = separator;
        setCurrentNumberSyntax(s);
    }
    ~SyntaxScope() { setCurrentNumberSyntax(m_old); }

private:
    NumberSyntax m_old;
};

// What a read gives: the table and its warnings, or the error's text.
struct Outcome {
    std::optional<LoadedTable> table;
    std::vector<std::string> warnings;
    std::string error;
    // A table reads the same however it was split, so this count is what shows whether the threads
    // did the work.
    unsigned parts = 0;
};

// Catches ReadError alone, so an exception of another type escapes and fails the test instead of
// passing for a refusal.
Outcome readWith(const std::filesystem::path &path, unsigned threads)
{
    const ThreadedScope scope(threads);
    Outcome o;
    try {
        o.table = readKsdb(path);
        for (const Message &m : o.table->warnings)
            o.warnings.push_back(m.english());
    } catch (const ReadError &e) {
        o.error = e.what();
    }
    // Taken after the try block, so that a refused read reports its parts too; sameTable expects 1
    // there. It has to come before another readKsdb, as it tells of the last read.
    o.parts = lastKsdbReadParts();
    return o;
}

// `count` values of a column, `first` on, as a recorder writes them.
std::string values(int count, const std::string &end, int first = 0, char separator = '.')
{
    std::string text;
    // Row 5 gives 5 / 4 - 300 = -299 and 5 % 97 = 5, so "-299.5". Neighbouring rows differ, and
    // another `first` gives a column other contents.
    for (int r = first; r < first + count; ++r)
        text += std::to_string(r / 4 - 300) + separator + std::to_string(r % 97) + end;
    return text;
}

// The second header line counts the name as a row: 3000 values are declared as 3001. Column c
// starts at value c * 1000, so column P2 opens with "-50.30" where P1 opens with "-300.0", and
// cells put into the wrong column show.
std::string columns(int count, int valuesEach, const std::string &end)
{
    std::string text = std::to_string(count) + end + std::to_string(valuesEach + 1) + end;
    for (int c = 0; c < count; ++c)
        text += "P" + std::to_string(c + 1) + end + values(valuesEach, end, c * 1000);
    return text;
}

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot named
// without that ending. The class is declared in a .cpp file, so its moc output has to be included
// at the end of the file.
class KsdbThreadsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The same name is written over each time. The stream closes as the function returns, so the
    // file is complete before the caller reads it.
    std::filesystem::path write(const std::string &bytes)
    {
        const std::filesystem::path path = std::filesystem::path(m_dir.path().toStdString()) / "t.ksdb";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

private slots:
    // Runs before the other slots; if it fails, Qt Test skips them, so none writes into a folder
    // that is not there.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void sameTable_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<char>("separator");
        QTest::addColumn<bool>("threaded"); // whether the threads read the rest

        const std::string crlf = columns(4, 3000, "\r\n");
        QTest::newRow("CR LF, parts inside columns") << crlf << '.' << true;
        QTest::newRow("LF, no line end at the end") << [] {
            // Removing the last line end leaves the final value ended by the end of the file
            // alone.
            std::string t = columns(3, 4000, "\n");
            t.pop_back();
            return t;
        }() << '.' << true;
        QTest::newRow("CR alone") << columns(3, 4000, "\r") << '.' << true;
        QTest::newRow("line ends mixed") << "2\n3\nA\r\n" + values(3000, "\n") + "B\r" + values(3000, "\r", 5) +
                                                "C\r\n" + values(3000, "\r\n", 9)
                                         << '.' << true;
        QTest::newRow("one column, one value a line") << "1\r\n1\r\nA\r\n" + values(20000, "\r\n") << '.' << true;
        // c % 5 values follow each name, so "name 5" has none and "name 6" comes on the very next
        // line.
        QTest::newRow("a name for every few values") << [] {
            std::string t = "1\n1\nfirst\n";
            for (int c = 0; c < 3000; ++c)
                t += "name " + std::to_string(c) + "\n" + values(c % 5, "\n", c);
            return t;
        }() << '.' << true;
        // The three empty lines in the middle come one after another, so a part may start between
        // names that have no values.
        QTest::newRow("empty lines name columns")
            << "2\n2\n\n" + values(4000, "\n") + "\n\n\n" + values(4000, "\n", 7) + "\n"
            << '.' << true;
        QTest::newRow("line 2 is a number, still a name") << "1\n1\n5.5\n" + values(12000, "\n") << '.' << true;
        QTest::newRow("decimal commas under a comma")
            << "2\r\n2\r\nA\r\n" + values(6000, "\r\n", 0, ',') + "B\r\n" + values(6000, "\r\n", 3, ',') << ',' << true;
        QTest::newRow("decimal commas under a point are names")
            << "2\r\n2\r\nA\r\n" + values(3000, "\r\n") + values(300, "\r\n", 0, ',') + values(3000, "\r\n", 1) << '.'
            << true;
        // Each of the 8000 values becomes a name here, which still fits a table; the last case
        // does the same with 70000 and does not fit. The hint is compared through the warnings.
        QTest::newRow("decimal points under a comma are names, with the hint")
            << "2\n2\nA\n" + values(8000, "\n") << ',' << true;
        // The forms change with r: 22 gives " -22.5e22" with no tab, 7 gives " -7" and a tab, and
        // 3 gives "+3.5e3" and a tab.
        QTest::newRow("blanks, signs, exponents and long digits") << "1\n1\nA\n" + [] {
            std::string t;
            for (int r = 0; r < 5000; ++r)
                t += (r % 3 ? " -" : "+") + std::to_string(r) + (r % 7 ? ".5e" + std::to_string(r % 30) : "") +
                     (r % 11 ? "\t" : "") + "\n" + "12345678901234567890.12345\n" + "1e\n" + "1.2.3\n";
            return t;
        }() << '.' << true;
        QTest::newRow("two-byte letters in names") << [] {
            std::string t = "2\n2\n";
            for (int c = 0; c < 2000; ++c)
                t += "Скорость " + std::to_string(c) + "\n" + values(3, "\n", c);
            return t;
        }() << '.' << true;
        // Cuts the true header off at the first 'P', the start of "P1", and puts 1 and 1 in its
        // place, though five columns of 2000 values follow.
        QTest::newRow("header counts below the cells") << [] {
            const std::string t = columns(5, 2000, "\n");
            return "1\n1\n" + t.substr(t.find('P'));
        }() << '.' << true;

        // What one thread must refuse, late in the text: the same message at
        // the same line.
        QTest::newRow("an over-long line late")
            << crlf + std::string(40000, 'w') + "\r\n" + values(3000, "\r\n") << '.' << false;
        // 32768 two-byte letters are one more than the 32767 accepted below, which already take
        // 65534 bytes: the bound is not one of bytes.
        QTest::newRow("two-byte letters over a cell's bound late") << crlf + [] {
            std::string t;
            for (int i = 0; i < 32768; ++i)
                t += "\xD0\xAF";
            return t;
        }() + "\r\n" + values(3000, "\r\n") << '.' << false;
        // Each of these letters is two UTF-16 units, so 16384 of them make 32768 units, again one
        // past the bound, though far fewer letters.
        QTest::newRow("four-byte letters over a cell's bound late") << crlf + [] {
            std::string t;
            for (int i = 0; i < 16384; ++i)
                t += "\xF0\x9F\x98\x80";
            return t;
        }() + "\r\n" + values(3000, "\r\n") << '.' << false;
        QTest::newRow("letters up to a cell's bound late are a name") << crlf + [] {
            std::string t;
            for (int i = 0; i < 32767; ++i)
                t += "\xD0\xAF";
            return t;
        }() + "\r\n" + values(3000, "\r\n") << '.' << true;
        // With A there are 65537 columns. The next case starts its loop at 1 and ends with A and
        // 65534 more, exactly the 65535 that a table holds.
        QTest::newRow("more columns than a table holds, late") << [] {
            std::string t = "2\n2\nA\n" + values(20000, "\n");
            for (int c = 0; c < 65536; ++c)
                t += "n\n";
            return t;
        }() << '.' << false;
        QTest::newRow("as many columns as a table holds") << [] {
            std::string t = "2\n2\nA\n" + values(20000, "\n");
            for (int c = 1; c < 65535; ++c)
                t += "n\n";
            return t;
        }() << '.' << true;
        QTest::newRow("more columns than a table holds, named by decimal points under a comma")
            << "2\n2\nA\n" + values(70000, "\n") << ',' << false;
    }
    void sameTable()
    {
        QFETCH(std::string, text);
        QFETCH(char, separator);
        QFETCH(bool, threaded);
        const SyntaxScope syntax(separator);
        const std::filesystem::path path = write(text);
        const Outcome one = readWith(path, 1);
        QCOMPARE(one.parts, 1u);
        // Checks the data rows themselves: a text expected to stay with one thread must be one
        // that is refused, so an unexpected retreat to one thread cannot be entered as normal.
        QVERIFY(threaded || !one.error.empty());
        // Different counts put the borders between parts at different places in the same text.
        for (const unsigned threads : {2u, 3u, 7u}) {
            const Outcome many = readWith(path, threads);
            QCOMPARE(many.error, one.error);
            QCOMPARE(many.warnings, one.warnings);
            QCOMPARE(many.table.has_value(), one.table.has_value());
            // The comparison above leaves the function if only one read gave a table, so
            // `many.table` can be used here without a check of its own.
            if (one.table) {
                QCOMPARE(many.table->TableCols, one.table->TableCols);
                QCOMPARE(many.table->TableRows, one.table->TableRows);
                QVERIFY(many.table->table == one.table->table);
                for (std::size_t c = 0; c < one.table->TableCols; ++c)
                    QCOMPARE(many.table->table.storedCells(c), one.table->table.storedCells(c));
            }
            // Exactly the number asked for, because ThreadedScope lowers the least sizes that
            // would otherwise keep a short text in fewer parts.
            QCOMPARE(many.parts, threaded ? threads : 1u);
        }
    }

    // The cells themselves, not only their likeness: the last values of
    // every part lie where they belong.
    void cellsWhereTheyBelong()
    {
        const SyntaxScope syntax('.');
        std::string text = "3\r\n7001\r\n";
        for (int c = 0; c < 3; ++c) {
            text += "col" + std::to_string(c) + "\r\n";
            // Row r has r % 23 ones after the point, from "0." with none to 22 of them, so lines
            // differ in length and a cell moved by one row no longer matches. The leading digit
            // tells the column.
            for (int r = 0; r < 7000; ++r)
                text += std::to_string(c) + "." + std::string(std::size_t(r % 23), '1') + "\r\n";
        }
        const Outcome many = readWith(write(text), 5);
        QCOMPARE(many.parts, 5u);
        QVERIFY(many.table.has_value());
        const TableStore &t = many.table->table;
        // Three columns also means that "0.", with nothing after the point, was taken as a value
        // and not as a name.
        QCOMPARE(many.table->TableCols, std::size_t(3));
        QCOMPARE(many.table->TableRows, std::size_t(7001));
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(t.cell(std::size_t(c), 0), std::string_view("col" + std::to_string(c)));
            for (int r = 0; r < 7000; ++r)
                QCOMPARE(t.cell(std::size_t(c), std::size_t(r) + 1),
                         std::string_view(std::to_string(c) + "." + std::string(std::size_t(r % 23), '1')));
        }
    }

    void progressAndCancel_data()
    {
        QTest::addColumn<bool>("cancel"); // when the filling is well on
        QTest::newRow("whole read") << false;
        QTest::newRow("cancel while the threads fill") << true;
    }
    void progressAndCancel()
    {
        QFETCH(bool, cancel);
        const SyntaxScope syntax('.');
        const std::filesystem::path path = write(columns(4, 30000, "\r\n"));
        const ThreadedScope scope(4);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
        // True past five eighths of the total but before its end: of 800, from 501 to 799. The
        // closing call is left out, so a cancel comes while there is still work to stop.
        const auto wellOn = [](const std::pair<std::uint64_t, std::uint64_t> &c) {
            return c.first > c.second / 2 + c.second / 8 && c.first < c.second;
        };
        // Returning false cancels. The list is filled without a lock, which relies on the calls
        // coming one at a time.
        const ReadProgress progress = [&](std::uint64_t done, std::uint64_t total) {
            calls.emplace_back(done, total);
            return !cancel || !wellOn(calls.back());
        };
        if (cancel) {
            QVERIFY_THROWS_EXCEPTION(ReadCancelled, readKsdb(path, progress));
            // No call after the one that cancelled.
            QVERIFY(wellOn(calls.back()));
            // The callback goes on recording after it has answered false, so a further call from a
            // thread still filling would make this two.
            QCOMPARE(std::count_if(calls.begin(), calls.end(), wellOn), std::ptrdiff_t(1));
            return;
        }
        const LoadedTable t = readKsdb(path, progress);
        // Without this the checks below could pass on a read made by one thread.
        QCOMPARE(lastKsdbReadParts(), 4u);
        QCOMPARE(t.TableRows, std::size_t(30001));
        QVERIFY(calls.size() > 10);
        for (std::size_t i = 1; i < calls.size(); ++i) {
            QVERIFY(calls[i].first >= calls[i - 1].first);
            QCOMPARE(calls[i].second, calls[0].second);
        }
        // A whole read has to end with a call that reports everything done.
        QCOMPARE(calls.back().first, calls.back().second);
        // The threads' filling is reported as it goes, not only at its end.
        QVERIFY(std::count_if(calls.begin(), calls.end(), wellOn) > 2);
    }
};

VELMORA_TEST(KsdbThreadsTest)
#include "test_ksdb_threads.moc"
