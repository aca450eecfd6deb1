// A .ksdb data base large enough to be read where the system maps it gives
// the very table, the very error at the very line, and the progress a file
// read in chunks gives: the same text in UTF-16 (which is always read in
// chunks), or the same start of a file too short to be mapped.
#include "common/test_registry.h"

#include "database/data_base.h"
#include "database/number_syntax.h"
#include "database/text_table_read.h"

#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace velmora;

Q_DECLARE_METATYPE(std::string)

namespace {

constexpr std::size_t kMapped = std::size_t(1) << 20; // files this long are mapped

class ThreadedScope {
public:
    explicit ThreadedScope(unsigned threads) : m_old(ksdbThreadedReading())
    {
        KsdbThreadedReading r;
        r.threads = threads;
        r.minimumBytes = threads == 1 ? std::size_t(-1) : 0;
        r.minimumPartBytes = 1;
        setKsdbThreadedReading(r);
    }
    ~ThreadedScope() { setKsdbThreadedReading(m_old); }

private:
    KsdbThreadedReading m_old;
};

class SyntaxScope {
public:
    SyntaxScope() : m_old(currentNumberSyntax())
    {
        NumberSyntax s;
        s.decimalSeparator = '.';
        setCurrentNumberSyntax(s);
    }
    ~SyntaxScope() { setCurrentNumberSyntax(m_old); }

private:
    NumberSyntax m_old;
};

struct Outcome {
    std::optional<LoadedTable> table;
    std::string error;
};

Outcome readOutcome(const std::filesystem::path &path, unsigned threads)
{
    const ThreadedScope scope(threads);
    Outcome o;
    try {
        o.table = readKsdb(path);
    } catch (const ReadError &e) {
        o.error = e.what();
    }
    return o;
}

void compareOutcomes(const Outcome &got, const Outcome &want)
{
    QCOMPARE(QString::fromStdString(got.error), QString::fromStdString(want.error));
    QCOMPARE(got.table.has_value(), want.table.has_value());
    if (!want.table)
        return;
    const TableStore &a = got.table->table, &b = want.table->table;
    QCOMPARE(got.table->TableCols, want.table->TableCols);
    QCOMPARE(got.table->TableRows, want.table->TableRows);
    for (std::size_t c = 0; c < b.columnCount(); ++c) {
        QCOMPARE(a.storedCells(c), b.storedCells(c));
        for (std::size_t r = 0; r < b.storedCells(c); ++r)
            if (a.cell(c, r) != b.cell(c, r))
                QFAIL(qPrintable(QStringLiteral("column %1, row %2: %3 instead of %4")
                                     .arg(c)
                                     .arg(r)
                                     .arg(QString::fromStdString(std::string(a.cell(c, r))),
                                          QString::fromStdString(std::string(b.cell(c, r))))));
    }
}

// Columns named in Russian and English, each of `rows` values, past `bytes`.
std::string recording(std::size_t bytes, const std::string &end)
{
    std::string text = "3" + end + "1000" + end;
    int column = 0;
    while (text.size() < bytes) {
        text += (column % 2 ? "Скорость " : "speed ") + std::to_string(column) + end;
        for (int r = 0; r < 20000; ++r)
            text += std::to_string(column * 7 + r) + "." + std::to_string(r % 100) + end;
        ++column;
    }
    return text;
}

// Values of the last column until the text is long enough to be mapped.
std::string padded(std::string text)
{
    while (text.size() < kMapped + 4096)
        text += "12.5\n";
    return text;
}

std::string utf16le(const std::string &utf8)
{
    const std::u16string units = QString::fromStdString(utf8).toStdU16String();
    std::string bytes = "\xFF\xFE";
    for (const char16_t u : units) {
        bytes += char(u & 0xFF);
        bytes += char(u >> 8);
    }
    return bytes;
}

std::string repeated(const std::string &piece, std::size_t times)
{
    std::string s;
    for (std::size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

} // namespace

class KsdbMappedTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    // Every file is named alike (in a folder of its own), as messages name it.
    std::filesystem::path write(const std::string &bytes)
    {
        const std::filesystem::path folder =
            std::filesystem::path(m_dir.path().toStdString()) / std::to_string(m_files++);
        std::filesystem::create_directory(folder);
        const std::filesystem::path path = folder / "flight.ksdb";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The same text, mapped as UTF-8 and read in chunks as UTF-16.
    void sameAsUtf16_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<unsigned>("threads");
        const std::string lf = recording(kMapped + 1, "\n");
        const std::string crlf = recording(kMapped + 1, "\r\n");
        const std::string longLine = std::string(40000, 'x');
        const std::string noHeader = padded("three\n2\nname\n" + repeated("1\n", 30000) + longLine + "\n");
        const std::string lateNul = padded("2\n2\nname\n" + repeated("1\n", 300000) + std::string("a\0b\n", 4));
        for (const unsigned threads : {1u, 4u}) {
            const std::string on = threads == 1 ? ", one thread" : ", four threads";
            QTest::newRow(("LF" + on).c_str()) << lf << threads;
            QTest::newRow(("CR LF" + on).c_str()) << crlf << threads;
            QTest::newRow(("byte-order mark" + on).c_str()) << "\xEF\xBB\xBF" + lf << threads;
            QTest::newRow(("line too long late" + on).c_str()) << lf + longLine + "\n" + lf << threads;
            QTest::newRow(("bad header, long line later" + on).c_str()) << noHeader << threads;
            QTest::newRow(("NUL late" + on).c_str()) << lateNul << threads;
            QTest::newRow(("NUL late, long line later" + on).c_str()) << lateNul + longLine + "\n" << threads;
            QTest::newRow(("long line, then a NUL past the first 64 KB" + on).c_str())
                << padded("2\n2\nname\n" + std::string(70000, 'x') + "\n" + std::string("a\0b\n", 4)) << threads;
        }
    }
    void sameAsUtf16()
    {
        QFETCH(std::string, text);
        QFETCH(unsigned, threads);
        const SyntaxScope syntax;
        QVERIFY(text.size() >= kMapped);
        const Outcome mapped = readOutcome(write(text), threads);
        const Outcome chunked = readOutcome(write(utf16le(text)), threads);
        compareOutcomes(mapped, chunked);
    }

    // A start that refuses the file, read alone (too short to be mapped) and
    // with values after it that make the file long enough to be.
    void sameErrorAsShortFile_data()
    {
        QTest::addColumn<std::string>("start");
        QTest::addColumn<QString>("error"); // a piece of the message
        const std::string longLine = std::string(40000, 'x') + "\n";
        // 20 000 characters, each two UTF-16 units: too long for a cell,
        // not longer than a cell's characters.
        const std::string pairs = repeated("\U0001F600", 20000) + "\n";
        std::string manyNames = "2\n2\n";
        for (int c = 0; c < 65536; ++c)
            manyNames += "n\n";
        QTest::newRow("bad header, long line later") << "x\n2\nname\n1\n" + longLine << "line 5";
        QTest::newRow("bad row count") << std::string("2\n2.5\nname\n") << "line 2";
        QTest::newRow("line of pairs alone") << "2\n2\nname\n" + pairs << "line 4";
        QTest::newRow("line of pairs, then a long one") << "2\n2\nname\n" + pairs + "1\n" + longLine << "line 6";
        QTest::newRow("too many columns") << manyNames << "line 65538";
        QTest::newRow("too many columns, long line later") << manyNames + longLine << "line 65539";
        QTest::newRow("control characters first") << "2\n2\n" + repeated("\x01\x02\n", 20000) << "not a text file";
        QTest::newRow("control characters first, long line later")
            << "2\n2\n" + repeated("\x01\x02\n", 20000) + longLine << "not a text file";
        QTest::newRow("NUL after the start, long line later")
            << "2\n2\nname\n" + repeated("1\n", 40000) + std::string("\0\n", 2) + longLine << "line 40005";
    }
    void sameErrorAsShortFile()
    {
        QFETCH(std::string, start);
        QFETCH(QString, error);
        const SyntaxScope syntax;
        QVERIFY(start.size() < kMapped);
        for (const unsigned threads : {1u, 4u}) {
            const Outcome chunked = readOutcome(write(start), threads);
            const Outcome mapped = readOutcome(write(padded(start)), threads);
            QVERIFY2(chunked.error.find(error.toStdString()) != std::string::npos, chunked.error.c_str());
            QCOMPARE(QString::fromStdString(mapped.error), QString::fromStdString(chunked.error));
        }
    }

    // A mapped file's reading is done at once; filling goes on to the end,
    // and Cancel is heard at either.
    void progressAndCancel_data()
    {
        QTest::addColumn<int>("cancelAt"); // the call that answers Cancel; 0: none
        QTest::newRow("whole read") << 0;
        QTest::newRow("cancel once read") << 1;
        QTest::newRow("cancel while filling") << 3;
    }
    void progressAndCancel()
    {
        QFETCH(int, cancelAt);
        const SyntaxScope syntax;
        const std::string text = recording(2 * kMapped, "\n");
        const std::filesystem::path path = write(text);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
        const ReadProgress progress = [&](std::uint64_t done, std::uint64_t total) {
            calls.emplace_back(done, total);
            return int(calls.size()) != cancelAt;
        };
        if (cancelAt) {
            QVERIFY_THROWS_EXCEPTION(ReadCancelled, readKsdb(path, progress));
            QCOMPARE(int(calls.size()), cancelAt);
            return;
        }
        const LoadedTable t = readKsdb(path, progress);
        QVERIFY(t.TableCols > 3);
        QVERIFY(calls.size() > 10);
        QCOMPARE(calls.front().first, std::uint64_t(text.size()));
        QCOMPARE(calls.front().second, std::uint64_t(2 * text.size()));
        for (std::size_t i = 1; i < calls.size(); ++i) {
            QVERIFY(calls[i].first >= calls[i - 1].first);
            QCOMPARE(calls[i].second, calls[0].second);
        }
        QCOMPARE(calls.back().first, calls.back().second);
    }

    // Another program makes the file shorter (rewrites it) while it is
    // read where it is mapped: the part past its new end is gone, and the
    // read ends in an error that says so, not in a crash nor in a table
    // made of what was left.
    void shortenedWhileRead_data()
    {
        QTest::addColumn<bool>("csv");
        QTest::addColumn<int>("at");           // the progress call that shortens it
        QTest::addColumn<double>("keep");      // of the file
        QTest::addColumn<unsigned>("threads"); // .ksdb only
        QTest::newRow("ksdb, halved while filling") << false << 3 << 0.5 << 1u;
        QTest::newRow("ksdb, emptied while filling") << false << 3 << 0.0 << 1u;
        QTest::newRow("ksdb, halved once mapped") << false << 1 << 0.5 << 1u;
        QTest::newRow("ksdb, halved once mapped, four threads") << false << 1 << 0.5 << 4u;
        QTest::newRow("csv, halved while filling") << true << 3 << 0.5 << 1u;
        QTest::newRow("csv, halved once mapped") << true << 1 << 0.5 << 1u;
    }
    void shortenedWhileRead()
    {
        QFETCH(bool, csv);
        QFETCH(int, at);
        QFETCH(double, keep);
        QFETCH(unsigned, threads);
        const SyntaxScope syntax;
        const ThreadedScope scope(threads);
        const std::string text = recording(4 * kMapped, "\n");
        const std::filesystem::path path = write(text);
        int calls = 0;
        const ReadProgress progress = [&](std::uint64_t, std::uint64_t) {
            if (++calls == at)
                std::filesystem::resize_file(path, std::uintmax_t(keep * double(text.size())));
            return true;
        };
        QString error;
        try {
            if (csv)
                readCsv(path, progress);
            else
                readKsdb(path, progress);
        } catch (const ReadError &e) {
            error = QString::fromStdString(e.what());
        }
        QVERIFY(calls >= at);
        QCOMPARE(error, QStringLiteral("Cannot read file \"flight.ksdb\". It got shorter while it was read"));

        // The same file read again, as it now is, is read as any other.
        std::ofstream(path, std::ios::binary) << text;
        if (csv)
            QVERIFY(readCsv(path).TableRows > 1000);
        else
            QVERIFY(readKsdb(path).TableCols > 3);
    }
};

VELMORA_TEST(KsdbMappedTest)
#include "test_ksdb_mapped.moc"
