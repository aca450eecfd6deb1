// File names as the system gives them: velmora-batch opens and writes files
// whose names are not UTF-8 (bytes on Linux) under exactly those names.
#include "common/test_registry.h"
#include "batch/batch_process.h"
#include "batch/file_names.h"

#include "database/data_base.h"
#include "database/number_syntax.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

// Runs velmora-batch with arguments given as raw bytes (QProcess would send
// them through Qt's UTF-8 encoding and spoil them), in the C locale.
BatchRun runRaw(const std::vector<std::string> &arguments)
{
    BatchRun run;
    // mkstemp replaces the X's in place, so both names must be writable arrays. After the call
    // they hold the real names, used again below for reading and unlinking.
    char outName[] = "/tmp/velmora_names_out_XXXXXX";
    char errName[] = "/tmp/velmora_names_err_XXXXXX";
    const int out = ::mkstemp(outName), err = ::mkstemp(errName);
    if (out < 0 || err < 0)
        return run;
    const std::string program = batchProgram().toStdString();
    const pid_t pid = ::fork();
    // The child writes to files, not pipes, so the parent can wait for its end before reading
    // anything; a full pipe would leave both waiting for each other.
    if (pid == 0) {
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The argv entries borrow the strings' own buffers, so the bytes reach execv with no
        // conversion. An argument containing a null byte would be cut there.
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const std::string &a : arguments)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::setenv("LC_ALL", "C", 1);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A death by signal gives crashed and exit code -1. A failed execv is no crash here: the child
    // leaves with 127, which shows up as an ordinary exit code.
    run.crashed = !WIFEXITED(status);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::close(out);
    ::close(err);
    // Reading starts only after waitpid, when the child has written everything, and goes by name
    // because the descriptors share their offset with the child's.
    run.out = readFile(QString::fromLatin1(outName));
    run.err = readFile(QString::fromLatin1(errName));
    ::unlink(outName);
    ::unlink(errName);
    return run;
}

void writeBytes(const std::filesystem::path &file, const std::string &bytes)
{
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    if (!f)
        qFatal("cannot write the fixture");
}

// A file that cannot be opened reads as an empty string, so comparing two results does not prove
// that either file exists.
std::string fileBytes(const std::filesystem::path &file)
{
    std::ifstream f(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Every name in the folder, as bytes.
std::vector<std::string> namesIn(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    // The iterator's order is unspecified, hence the sort below. It throws when the folder is
    // missing, so callers check for that first.
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Removes what a test left in its folder: Qt cannot name files that are
// not UTF-8, so QTemporaryDir cannot remove them.
struct FolderCleanup {
    // Must be declared after the QTemporaryDir it serves: destruction runs in reverse, so the
    // folder is emptied before Qt removes it.
    std::filesystem::path folder;
    ~FolderCleanup()
    {
        // Failures to open the folder or remove an entry go into ec, because an exception leaving
        // a destructor would end the program.
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(folder, ec))
            std::filesystem::remove_all(entry.path(), ec);
    }
};

// Two columns of three lines each, a name and two values: t holds 0.5 and 1.5, h holds 10 and 20.
// The first data row is therefore 0.5 and 10, which openAndWrite looks for.
const std::string kKsdb = "2\r\n3\r\nt\r\n0.5\r\n1.5\r\nh\r\n10\r\n20\r\n";

} // namespace

Q_DECLARE_METATYPE(std::string)

class BatchFileNames : public QObject {
    Q_OBJECT
private slots:
    // Reaches only this process, where the expected table text is made; the program under test
    // starts afresh through execv.
    void initTestCase() { setCurrentNumberSyntax(NumberSyntax{'.'}); }

    // Arguments decode without loss: the bytes come back as they were, and
    // UTF-8 reads as the text it is.
    void argumentsRoundTrip_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QString>("text"); // the decoded text when it is plain UTF-8, else empty
        QTest::newRow("ASCII") << std::string("plain.ksdb") << "plain.ksdb";
        QTest::newRow("UTF-8") << std::string("caf\xC3\xA9 \xD0\x96.ksdb") << QStringLiteral("café Ж.ksdb");
        QTest::newRow("four-byte UTF-8") << std::string("\xF0\x9F\x98\x80") << QStringLiteral("\U0001F600");
        QTest::newRow("Latin-1") << std::string("caf\xE9.ksdb") << QString();
        // The z also ends the escape: a hex digit in its place would be read as part of \x80.
        QTest::newRow("a lone continuation byte") << std::string("a\x80z") << QString();
        // E2 opens a three-byte sequence, but only one continuation byte follows.
        QTest::newRow("a cut sequence at the end") << std::string("ab\xE2\x82") << QString();
        // C0 AF spells 2F, the slash, in two bytes. A decoder that accepted it would give back the
        // single byte 2F.
        QTest::newRow("an overlong form") << std::string("\xC0\xAF") << QString();
        // The two halves are D800 and DC00. Let through as UTF-16 they would pair up as U+10000
        // and encode as F0 90 80 80, not as the six bytes given.
        QTest::newRow("an encoded surrogate") << std::string("\xED\xA0\x80\xED\xB0\x80") << QString();
        QTest::newRow("every high byte") << [] {
            std::string s;
            // The counter is an int because an 8-bit one could never exceed 0xFF and the loop
            // would not end.
            for (int b = 0x80; b <= 0xFF; ++b)
                s += char(b);
            return s;
        }() << QString();
    }
    void argumentsRoundTrip()
    {
        QFETCH(std::string, bytes);
        QFETCH(QString, text);
        const QString decoded = batch::decodeArgument(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        // An empty text marks bytes that are not valid UTF-8. For those fromUtf8 puts in
        // replacement characters and loses the originals, so the decoded argument has to differ
        // from its result.
        if (!text.isEmpty())
            QCOMPARE(decoded, text);
        else
            QVERIFY(decoded != QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        QCOMPARE(batch::encodeArgument(decoded).toStdString(), bytes);
        QCOMPARE(batch::argumentPath(decoded).string(), bytes);
    }

    // table, convert and a failed convert with names (and folders) that are
    // not UTF-8.
    void openAndWrite_data()
    {
        QTest::addColumn<std::string>("input");  // inside the temporary folder
        QTest::addColumn<std::string>("output"); // empty: table; else convert --to csv --out it
        QTest::addColumn<bool>("outputExists");  // an old file is there before
        QTest::addColumn<bool>("written");
        QTest::newRow("table of caf\\xE9.ksdb") << std::string("caf\xE9.ksdb") << std::string() << false << true;
        QTest::newRow("table in a Latin-1 folder")
            << std::string("d\xE9j\xE0/t.ksdb") << std::string() << false << true;
        QTest::newRow("convert to r\\xE9sultat.csv")
            << std::string("caf\xE9.ksdb") << std::string("r\xE9sultat.csv") << false << true;
        QTest::newRow("convert over an old r\\xE9sultat.csv")
            << std::string("caf\xE9.ksdb") << std::string("r\xE9sultat.csv") << true << true;
        QTest::newRow("convert into a Latin-1 folder")
            << std::string("in.ksdb") << std::string("d\xE9j\xE0/out\xFF.csv") << false << true;
        QTest::newRow("convert into a folder that is missing")
            << std::string("in.ksdb") << std::string("absent\xE9/out.csv") << false << false;
    }
    void openAndWrite()
    {
        QFETCH(std::string, input);
        QFETCH(std::string, output);
        QFETCH(bool, outputExists);
        QFETCH(bool, written);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::filesystem::path root(dir.path().toStdString());
        const FolderCleanup cleanup{root};
        const std::filesystem::path in = root / input;
        std::filesystem::create_directories(in.parent_path());
        writeBytes(in, kKsdb);
        // The same bytes under a plain ASCII name give the expected result, so only the names can
        // make a difference.
        const std::filesystem::path reference = root / "reference.ksdb";
        writeBytes(reference, kKsdb);

        if (output.empty()) {
            const BatchRun run = runRaw({"table", in.string()});
            QCOMPARE(run.exitCode, 0);
            const LoadedTable t = readDataBase(reference, DataBaseKind::Ksdb);
            QCOMPARE(run.out, expectedGridText(t.table));
            QVERIFY(run.out.contains("0.5\t10"));
            return;
        }
        const std::filesystem::path out = root / output;
        // In the failing case the parent folder stays missing, which is what makes the write fail.
        if (written)
            std::filesystem::create_directories(out.parent_path());
        if (outputExists)
            writeBytes(out, "old contents\r\n");
        const std::filesystem::path referenceOut = root / "reference.csv";
        QCOMPARE(runRaw({"convert", reference.string(), "--to", "csv", "--out", referenceOut.string()}).exitCode, 0);
        // Taken after reference.csv is written, since that file lies in the same folder when the
        // output has no folder of its own.
        const std::vector<std::string> before =
            std::filesystem::exists(out.parent_path()) ? namesIn(out.parent_path()) : std::vector<std::string>();

        const BatchRun run = runRaw({"convert", in.string(), "--to", "csv", "--out", out.string()});
        if (!written) {
            QCOMPARE(run.exitCode, 1);
            QVERIFY(run.err.contains("Cannot write file"));
            // The failed convert must not have created the folder either.
            QVERIFY(!std::filesystem::exists(out.parent_path()));
            return;
        }
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(fileBytes(out), fileBytes(referenceOut));
        // Guards against two empty or missing files comparing equal above.
        QVERIFY(fileBytes(out).find("0.5,10") != std::string::npos);
        // Exactly that name, and nothing left beside it.
        std::vector<std::string> expected = before;
        // An old output file is already in the list, and adding it again would expect it twice.
        // For out\xFF.csv in its new folder the list starts empty and ends with that one name.
        if (!outputExists)
            expected.push_back(out.filename().string());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(namesIn(out.parent_path()), expected);
    }
};

VELMORA_TEST(BatchFileNames)
#include "test_batch_file_names.moc"
