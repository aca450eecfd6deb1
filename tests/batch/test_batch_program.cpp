// velmora-batch and velmora-batch-render: table, series, convert and every
// help start without the GUI libraries; render runs velmora-batch-render
// from velmora-batch's own folder with the arguments unchanged, and a
// velmora-batch without it says so.
#include "common/test_registry.h"
#include "batch/batch_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs `program` with arguments given as raw bytes, in the C locale and with
// `environment` added; stdout and stderr are collected whole.
BatchRun runProgram(const std::string &program, const std::vector<std::string> &arguments,
                    const Environment &environment = {})
{
    BatchRun run;
    char outName[] = "/tmp/velmora_program_out_XXXXXX";
    char errName[] = "/tmp/velmora_program_err_XXXXXX";
    const int out = ::mkstemp(outName), err = ::mkstemp(errName);
    if (out < 0 || err < 0)
        return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int none = ::open("/dev/null", O_RDONLY);
        ::dup2(none, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const std::string &a : arguments)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::setenv("LC_ALL", "C", 1);
        for (const auto &[name, value] : environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.crashed = !WIFEXITED(status);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::close(out);
    ::close(err);
    run.out = readFile(QString::fromLatin1(outName));
    run.err = readFile(QString::fromLatin1(errName));
    ::unlink(outName);
    ::unlink(errName);
    return run;
}

std::string batch() { return batchProgram().toStdString(); }
std::string local(const QString &path) { return QFile::encodeName(path).toStdString(); }

// The shared objects the dynamic loader mapped into a run of `program`, by
// their names as it looked them up ("libQt6Core.so.6"), through the loader's
// own log (LD_DEBUG=files); one log per process image, an exec included.
std::set<std::string> loadedObjects(const std::string &program, const std::vector<std::string> &arguments,
                                    BatchRun *run)
{
    QTemporaryDir logs;
    *run = runProgram(program, arguments,
                      {{"LD_DEBUG", "files"}, {"LD_DEBUG_OUTPUT", local(QDir(logs.path()).filePath("ld"))}});
    std::set<std::string> names;
    for (const QString &log : QDir(logs.path()).entryList(QDir::Files)) {
        const QByteArray text = readFile(QDir(logs.path()).filePath(log));
        for (const QByteArray &line : text.split('\n')) {
            const qsizetype at = line.indexOf("file=");
            if (at < 0)
                continue;
            QByteArray name = line.mid(at + 5);
            name.truncate(name.indexOf(' ') < 0 ? name.size() : name.indexOf(' '));
            name.truncate(name.indexOf(';') < 0 ? name.size() : name.indexOf(';'));
            names.insert(QFileInfo(QString::fromLocal8Bit(name)).fileName().toStdString());
        }
    }
    return names;
}

// The GUI's libraries, by the start of their names in lower case.
std::vector<std::string> guiLibraries(const std::set<std::string> &names)
{
    std::vector<std::string> found;
    for (const std::string &name : names) {
        const std::string lower = QString::fromStdString(name).toLower().toStdString();
        for (const char *gui : {"libqt6gui", "libqt6widgets", "libqt6printsupport", "libqt6svg", "libqcustomplot"})
            if (lower.rfind(gui, 0) == 0)
                found.push_back(name);
    }
    return found;
}

bool hasPrefix(const std::set<std::string> &names, const std::string &prefix)
{
    for (const std::string &name : names)
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// velmora-batch copied alone (with the kvt library it loads from its own
// folder) into `dir`: no velmora-batch-render beside it.
std::string lonelyCopy(const QDir &dir)
{
    const QDir bin(QStringLiteral(VELMORA_BIN_DIR));
    for (const QString &name : bin.entryList({QStringLiteral("libkvt.so*")}, QDir::Files))
        if (!QFile::copy(bin.filePath(name), dir.filePath(name)))
            qFatal("cannot copy %s", qPrintable(name));
    const QString copy = dir.filePath(QStringLiteral("velmora-batch"));
    if (!QFile::copy(batchProgram(), copy))
        qFatal("cannot copy velmora-batch");
    return local(copy);
}

} // namespace

class BatchProgram : public QObject {
    Q_OBJECT
private slots:
    // Everything but a render that goes ahead stays in velmora-batch, which
    // loads Qt Core and none of the GUI's libraries.
    void withoutTheGui_data()
    {
        QTest::addColumn<std::vector<std::string>>("arguments");
        QTest::addColumn<int>("exitCode");
        const std::string ksdb = local(data("gui_flight.ksdb"));
        const std::string project = local(data("batch_render.ksp"));
        QTest::newRow("help") << std::vector<std::string>{"--help"} << 0;
        QTest::newRow("render help") << std::vector<std::string>{"render", project, "--help"} << 0;
        QTest::newRow("table") << std::vector<std::string>{"table", ksdb} << 0;
        QTest::newRow("series") << std::vector<std::string>{"series", ksdb, "--column", "1", "--raw"} << 0;
        QTest::newRow("convert") << std::vector<std::string>{"convert", ksdb, "--to", "csv", "--out", "-"} << 0;
        QTest::newRow("bad input") << std::vector<std::string>{"table", local(data("no_such_file.ksdb"))} << 1;
        QTest::newRow("render without --out") << std::vector<std::string>{"render", project, "--page", "schedule"} << 2;
        QTest::newRow("render of a workbook")
            << std::vector<std::string>{"render", local(data("gui_small.xlsx")), "--page", "schedule", "--out", "x.png"}
            << 1;
    }
    void withoutTheGui()
    {
        QFETCH(std::vector<std::string>, arguments);
        QFETCH(int, exitCode);
        BatchRun run;
        const std::set<std::string> names = loadedObjects(batch(), arguments, &run);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.err.isEmpty(), exitCode == 0);
        QVERIFY2(hasPrefix(names, "libQt6Core"), "the loader's log names no libQt6Core");
        const std::vector<std::string> gui = guiLibraries(names);
        QVERIFY2(gui.empty(), gui.empty() ? "" : gui.front().c_str());
    }

    // The same log of a render that goes ahead shows the GUI loaded in the
    // program that replaced velmora-batch, and its picture written.
    void renderLoadsTheGui()
    {
        if (!VELMORA_BATCH_RENDERS)
            QSKIP("this velmora-batch is built without the window");
        QTemporaryDir dir;
        const QString out = dir.filePath("chart.png");
        BatchRun run;
        const std::set<std::string> names = loadedObjects(
            batch(), {"render", local(data("batch_render.ksp")), "--page", "schedule", "--out", local(out)}, &run);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        QVERIFY(hasPrefix(names, "libQt6Widgets"));
        QVERIFY(hasPrefix(names, "libQt6Gui"));
        QVERIFY(hasPrefix(names, "libQCustomPlot"));
        QVERIFY(readFile(out).startsWith("\x89PNG\r\n\x1A\n"));
    }

    // velmora-batch-render is found beside the executable itself, so a link
    // to velmora-batch in another folder (as the launcher on PATH is) renders
    // the same picture, to a file and to standard output alike; PATH plays no
    // part.
    void renderThroughALink()
    {
        if (!VELMORA_BATCH_RENDERS)
            QSKIP("this velmora-batch is built without the window");
        QTemporaryDir dir;
        const QString link = dir.filePath("velmora-batch");
        QVERIFY(QFile::link(batchProgram(), link));
        const std::string project = local(data("batch_render.ksp"));
        const QString direct = dir.filePath("direct.png"), linked = dir.filePath("linked.png");
        const BatchRun a =
            runProgram(batch(), {"render", project, "--page", "phase", "--size", "300x200", "--out", local(direct)});
        const BatchRun b =
            runProgram(local(link), {"render", project, "--page", "phase", "--size", "300x200", "--out", local(linked)},
                       {{"PATH", "/nonexistent"}});
        const BatchRun c = runProgram(
            local(link), {"render", project, "--page", "phase", "--size", "300x200", "--out", "-", "--format", "png"},
            {{"PATH", "/nonexistent"}});
        for (const BatchRun *run : {&a, &b, &c}) {
            QCOMPARE(run->exitCode, 0);
            QCOMPARE(run->err, QByteArray());
        }
        const QByteArray picture = readFile(direct);
        QVERIFY(picture.startsWith("\x89PNG\r\n\x1A\n"));
        QCOMPARE(readFile(linked), picture);
        QCOMPARE(c.out, picture);
    }

    // The arguments reach the render program as they were given: names
    // with spaces and letters beyond ASCII, in the C locale, open and write
    // those very files.
    void renderArgumentsUnchanged()
    {
        if (!VELMORA_BATCH_RENDERS)
            QSKIP("this velmora-batch is built without the window");
        QTemporaryDir dir;
        const std::filesystem::path folder(local(dir.path()));
        const std::filesystem::path project = folder / "vol \xC3\xA9 1.ksp", out = folder / "ca f\xC3\xA9.png";
        std::filesystem::copy_file(local(data("batch_render.ksp")), project);
        const BatchRun run =
            runProgram(batch(), {"render", project.string(), "--page", "pseudo", "--out", out.string()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        QVERIFY(readFile(QFile::decodeName(out.c_str())).startsWith("\x89PNG\r\n\x1A\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // nothing under another name
    }

    // A velmora-batch without velmora-batch-render beside it checks render's
    // command line and project as ever, then fails in words; the other
    // commands go on working.
    void renderProgramMissing_data()
    {
        QTest::addColumn<std::vector<std::string>>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("message"); // after "velmora-batch: "; <dir> is the copy's folder
        const std::string project = local(data("batch_render.ksp"));
        QTest::newRow("render")
            << std::vector<std::string>{"render", project, "--page", "schedule", "--out", "<dir>/chart.png"} << 1
            << QByteArray(
                   "render is not available: <dir>/velmora-batch-render cannot be run (No such file or "
                   "directory)\n");
        QTest::newRow("render to standard output")
            << std::vector<std::string>{"render", project, "--page", "five", "--out", "-"} << 1
            << QByteArray(
                   "render is not available: <dir>/velmora-batch-render cannot be run (No such file or "
                   "directory)\n");
        QTest::newRow("bad usage") << std::vector<std::string>{"render", project, "--page", "six", "--out", "x.png"}
                                   << 2
                                   << QByteArray(
                                          "render: --page must be schedule, phase, pseudo or five, not six\n"
                                          "Try 'velmora-batch render --help'.\n");
        QTest::newRow("no project") << std::vector<std::string>{"render",   "<dir>/none.ksp", "--page",
                                                                "schedule", "--out",          "<dir>/chart.png"}
                                    << 1 << QByteArray();
        QTest::newRow("table") << std::vector<std::string>{"table", local(data("gui_flight.ksdb"))} << 0
                               << QByteArray();
    }
    void renderProgramMissing()
    {
        if (!VELMORA_BATCH_RENDERS)
            QSKIP("this velmora-batch is built without the window: render says so (test_batch_core)");
        QFETCH(std::vector<std::string>, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        const std::string program = lonelyCopy(QDir(dir.path()));
        const std::string folder = local(QFileInfo(dir.path()).canonicalFilePath());
        for (std::string &a : arguments)
            if (a.rfind("<dir>", 0) == 0)
                a.replace(0, 5, folder);
        message.replace("<dir>", QByteArray::fromStdString(folder));

        const BatchRun run = runProgram(program, arguments);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode == 0) {
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.out, runProgram(batch(), arguments).out);
        } else if (!message.isEmpty()) {
            QCOMPARE(run.err, "velmora-batch: " + message);
            QCOMPARE(run.out, QByteArray());
        } else { // the project reader's own message, as the full program gives it
            const BatchRun full = runProgram(batch(), arguments);
            QCOMPARE(full.exitCode, 1);
            QVERIFY2(full.err.startsWith("velmora-batch: "), full.err.constData());
            QCOMPARE(run.err, full.err);
        }
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath("chart.png")));
    }
};

VELMORA_TEST(BatchProgram)
#include "test_batch_program.moc"
