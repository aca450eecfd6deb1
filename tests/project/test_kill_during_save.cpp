// A save that never finishes: the writing process is killed in the middle of
// writing a project over an older one, or the disk fills up under it.  Either
// way the older project stays byte for byte, and nothing is left beside it
// that a user could take for the project.
//
// What a killed save can leave: the new project is written into an unnamed
// temporary file of the project's folder (O_TMPFILE), which the system frees
// when the writer dies; only in the short moment between giving that file a
// name and renaming it over the project does a complete copy of the new
// project exist as "<name>.ksp.XXXXXX" (six random letters).  Such a name never
// ends in ".ksp", so no project dialog lists it.  On a file system without
// unnamed temporaries the temporary carries that name from the start.
#include "common/small_tmpfs.h"
#include "common/test_registry.h"
#include "project/history.h"
#include "project/project_file.h"
#include "project_test_util.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

ProjectData project(std::size_t rows, std::size_t shift = 0)
{
    ProjectData data;
    data.table.resize(3, rows);
    data.table.setCell(0, 0, "t");
    data.table.setCell(1, 0, "altitude");
    data.table.setCell(2, 0, "speed");
    for (std::size_t r = 1; r < rows; ++r) {
        data.table.setCell(0, r, std::to_string(r) + ".5");
        data.table.setCell(1, r, std::to_string(r * 7 + shift));
        data.table.setCell(2, r, std::to_string(r % 977 + shift) + ".25");
    }
    data.TableCols = 3;
    data.TableRows = rows;
    appendHistoryRecord(data.History, {1, Smoothing::Lsm, true, "7"});
    appendHistoryRecord(data.History, {2, Smoothing::Spline, false, "7"});
    data.phase = PhaseSettings{1, Smoothing::Spline, 7};
    return data;
}

// The names beside the project that are neither the project itself nor a
// temporary of the saving (see above).  Empty when all is well.
QStringList strayFiles(const QString &dir, const QString &projectName)
{
    const QRegularExpression temporary(QStringLiteral("^") + QRegularExpression::escape(projectName) +
                                       QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    QStringList stray;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name != projectName && !temporary.match(name).hasMatch())
            stray << name;
    return stray;
}

QStringList projectsIn(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("*.ksp")}, QDir::Files | QDir::Hidden);
}

// The size of the file under `dir` that process `pid` has open for writing
// (the save's temporary), or -1.
qint64 openFileSize(pid_t pid, const QString &dir, const QString &exclude)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(fds + QLatin1Char('/') + fd);
        char target[4096];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        const QString name = QFile::decodeName(QByteArray(target, int(n)));
        if (!name.startsWith(dir + QLatin1Char('/')) || name == exclude)
            continue;
        struct stat st {};
        if (::stat(link.constData(), &st) == 0 && S_ISREG(st.st_mode))
            return qint64(st.st_size);
    }
    return -1;
}

volatile sig_atomic_t g_notifyFd = -1;

// The child's stop at the chosen byte: the file-size limit makes the write
// that would pass it raise SIGXFSZ; the handler tells the parent and waits
// there to be killed.
extern "C" void stopAtLimit(int)
{
    const char k = 'k';
    [[maybe_unused]] const ssize_t n = ::write(g_notifyFd, &k, 1);
    for (;;)
        ::pause();
}

// Forks a child that writes `data` to `path`; with `stopAt` >= 0 the child
// stops when its file would pass that many bytes and says so on the pipe.
pid_t startSaving(const std::string &path, const ProjectData &data, qint64 stopAt, int notifyFd)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    if (stopAt >= 0) {
        g_notifyFd = notifyFd;
        struct sigaction action {};
        action.sa_handler = stopAtLimit;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGXFSZ, &action, nullptr);
        rlimit limit{rlim_t(stopAt), rlim_t(stopAt)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(4);
    }
    try {
        writeProjectFile(path, data);
    } catch (...) {
        ::_exit(3);
    }
    ::_exit(0);
}

bool waitForByte(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    int r = 0;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    char c = 0;
    return r == 1 && ::read(fd, &c, 1) == 1;
}

int killAndReap(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

void sleepMicroseconds(qint64 us)
{
    timespec t{time_t(us / 1000000), long((us % 1000000) * 1000)};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {}
}

QString saveError(const QString &path, const ProjectData &data)
{
    try {
        writeProjectFile(path.toStdString(), data);
    } catch (const ProjectWriteError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// The project written over the old one: about 5 MB, several of the
// writer's 1 MB chunks.
const ProjectData &newProject()
{
    static const ProjectData data = project(200000, 3);
    return data;
}

} // namespace

class ProjectKillDuringSaveTest : public QObject {
    Q_OBJECT
private:
    const ProjectData &m_new = newProject();
    const QByteArray m_newBytes = projectBytes(m_new);
    const ProjectData m_old = project(40);
    const QByteArray m_oldBytes = projectBytes(m_old);

private slots:
    void initTestCase() { QVERIFY(m_newBytes.size() > 3 * (1 << 20)); }

    // The writer is killed once exactly `stopAt` bytes of the new project
    // have reached its temporary file.
    void killedAtAChosenByte_data()
    {
        QTest::addColumn<qint64>("stopAt");
        QTest::addColumn<bool>("oldExists");
        const qint64 size = projectBytes(newProject()).size();
        QTest::newRow("before the first byte") << qint64(0) << true;
        QTest::newRow("inside the first chunk") << qint64(65536) << true;
        QTest::newRow("after three chunks") << qint64(3 * (1 << 20) + 17) << true;
        QTest::newRow("one byte before the end") << size - 1 << true;
        QTest::newRow("first save of the project, half written") << size / 2 << false;
    }
    void killedAtAChosenByte()
    {
        QFETCH(qint64, stopAt);
        QFETCH(bool, oldExists);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("flight.ksp");
        if (oldExists)
            QVERIFY(writeBytes(path, m_oldBytes));

        int pipeFds[2];
        QVERIFY(::pipe(pipeFds) == 0);
        const pid_t child = startSaving(path.toStdString(), m_new, stopAt, pipeFds[1]);
        QVERIFY(child > 0);
        ::close(pipeFds[1]);
        const bool stopped = waitForByte(pipeFds[0], 30000);
        ::close(pipeFds[0]);
        // While the writer stands still the save is really half done: the
        // temporary holds exactly the bytes written so far.
        const qint64 written = stopped ? openFileSize(child, dir.path(), path) : -2;
        const int status = killAndReap(child);
        QVERIFY2(stopped, "the writer did not reach the chosen byte");
        QCOMPARE(written, stopAt);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGKILL);

        if (oldExists) {
            QCOMPARE(fileBytes(path), m_oldBytes);
            QCOMPARE(projectsIn(dir.path()), QStringList{"flight.ksp"});
            QVERIFY_THROWS_NO_EXCEPTION(readProjectFile(path.toStdString(), pointSyntax()));
        } else {
            QVERIFY(!QFile::exists(path));
            QCOMPARE(projectsIn(dir.path()), QStringList{});
        }
        QCOMPARE(strayFiles(dir.path(), "flight.ksp"), QStringList{});
        // Killed in the middle of writing, the unnamed temporary is gone
        // with its writer.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), oldExists ? 1 : 0);

        // The next save goes through and replaces the project whole.
        VELMORA_VERIFY_NO_THROW(writeProjectFile(path.toStdString(), m_new));
        QCOMPARE(fileBytes(path), m_newBytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"flight.ksp"});
    }

    // Killed at moments spread over a whole save and a little beyond it, the
    // project on disk is always either the old one or the new one, never a
    // mixture or a cut file; a temporary left behind at the very end (between
    // naming it and renaming it) holds the whole new project.
    void killedAtAnyMoment()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("flight.ksp");
        QElapsedTimer clock;
        clock.start();
        const pid_t timed = startSaving(path.toStdString(), m_new, -1, -1);
        int status = 0;
        while (::waitpid(timed, &status, 0) < 0 && errno == EINTR) {}
        const qint64 duration = qMax<qint64>(clock.nsecsElapsed() / 1000, 200); // microseconds
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QCOMPARE(fileBytes(path), m_newBytes);

        constexpr int kKills = 24;
        int old = 0, complete = 0, leftovers = 0;
        for (int i = 0; i < kKills; ++i) {
            QVERIFY(writeBytes(path, m_oldBytes));
            const pid_t child = startSaving(path.toStdString(), m_new, -1, -1);
            QVERIFY(child > 0);
            sleepMicroseconds(duration * i / (kKills - 4));
            killAndReap(child);
            const QByteArray now = fileBytes(path);
            QVERIFY2(now == m_oldBytes || now == m_newBytes,
                     qPrintable(QStringLiteral("kill %1: the project is cut (%2 bytes)").arg(i).arg(now.size())));
            (now == m_oldBytes ? old : complete) += 1;
            QCOMPARE(projectsIn(dir.path()), QStringList{"flight.ksp"});
            QCOMPARE(strayFiles(dir.path(), "flight.ksp"), QStringList{});
            for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
                if (name == QLatin1String("flight.ksp"))
                    continue;
                ++leftovers;
                QCOMPARE(fileBytes(dir.filePath(name)), m_newBytes);
                QVERIFY(QFile::remove(dir.filePath(name)));
            }
        }
        qInfo("%d kills: old project kept %d times, new one complete %d times, %d named temporaries left", kKills, old,
              complete, leftovers);
        QVERIFY(old > 0); // the early kills came before the end of the save
    }
};

VELMORA_TEST(ProjectKillDuringSaveTest)

// A disk that fills up during the save: a tmpfs of 64 KB.
class ProjectFullDiskTest : public QObject {
    Q_OBJECT
private slots:
    void fullDiskKeepsTheOldProject_data()
    {
        QTest::addColumn<bool>("oldExists");
        QTest::addColumn<bool>("justTooLarge");
        QTest::newRow("larger than the disk, over an old project") << true << false;
        QTest::newRow("one block too large, over an old project") << true << true;
        QTest::newRow("larger than the disk, first save") << false << false;
    }
    void fullDiskKeepsTheOldProject()
    {
        QFETCH(bool, oldExists);
        QFETCH(bool, justTooLarge);
        SmallTmpfs disk(64);
        if (!disk.ok())
            QSKIP(qPrintable(disk.reason()));
        const QString path = disk.filePath("flight.ksp");
        const QByteArray old = projectBytes(project(30));
        if (oldExists)
            QVERIFY(writeBytes(path, old));

        ProjectData bigger = project(6000);
        if (justTooLarge) {
            // A project a few bytes over the free space: the last of its
            // bytes find no room.
            bigger = project(400);
            const qint64 size = projectBytes(bigger).size();
            const qint64 block = disk.blockSize();
            QVERIFY(disk.fillLeaving(((size + block - 1) / block - 1) * block));
            QVERIFY(disk.freeBytes() < size);
            QVERIFY(disk.freeBytes() > size - block);
        } else {
            QVERIFY(projectBytes(bigger).size() > 64 * 1024);
        }
        const qint64 freeBefore = disk.freeBytes();
        const QStringList before = disk.entries();

        const QString message = saveError(path, bigger);
        QVERIFY2(message.startsWith("Cannot save the project to " + path + ": "), qPrintable(message));
        QVERIFY2(message.endsWith("No space left on device"), qPrintable(message));
        if (oldExists)
            QCOMPARE(fileBytes(path), old);
        else
            QVERIFY(!QFile::exists(path));
        QCOMPARE(disk.entries(), before);
        QCOMPARE(disk.freeBytes(), freeBefore); // the temporary's room is given back

        // With room again the same save goes through.
        QVERIFY(QFile::remove(disk.filePath("filler")) || !justTooLarge);
        const ProjectData fits = project(300);
        VELMORA_VERIFY_NO_THROW(writeProjectFile(path.toStdString(), fits));
        QCOMPARE(fileBytes(path), projectBytes(fits));
    }
};

VELMORA_TEST(ProjectFullDiskTest)
#include "test_kill_during_save.moc"
