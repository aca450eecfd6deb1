// Saving a project: the file is replaced only by a complete new one; a
// failed save leaves the old file byte for byte and says why.
#include "common/test_registry.h"
#include "project/history.h"
#include "project/project_file.h"
#include "project_test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

ProjectData sample(std::size_t rows)
{
    ProjectData data;
    data.table.resize(2, rows);
    data.table.setCell(0, 0, "t");
    data.table.setCell(1, 0, "x");
    for (std::size_t r = 1; r < rows; ++r) {
        data.table.setCell(0, r, std::to_string(r));
        data.table.setCell(1, r, std::to_string(r * 3));
    }
    data.TableCols = 2;
    data.TableRows = rows;
    appendHistoryRecord(data.History, {1, Smoothing::Lsm, false, "7"});
    return data;
}

QString saveError(const std::string &path, const ProjectData &data)
{
    try {
        writeProjectFile(path, data);
    } catch (const ProjectWriteError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Limits the size of files this process may write, for one scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

class ProjectSaveTest : public QObject {
    Q_OBJECT
private slots:
    void writesAndReplaces()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("run.ksp");
        QVERIFY(writeBytes(path, QByteArray(5000, 'o'))); // an older, longer file
        const ProjectData data = sample(4);
        VELMORA_VERIFY_NO_THROW(writeProjectFile(path.toStdString(), data));
        QCOMPARE(fileBytes(path), projectBytes(data));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"run.ksp"}); // no temporary left
        // a project larger than one write chunk
        const ProjectData large = sample(200000);
        QVERIFY(projectBytes(large).size() > 2 * (1 << 20));
        VELMORA_VERIFY_NO_THROW(writeProjectFile(path.toStdString(), large));
        QCOMPARE(fileBytes(path), projectBytes(large));
    }

    void missingDirectoryReports()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("no such folder/run.ksp");
        const QString message = saveError(path.toStdString(), sample(4));
        QVERIFY2(message.startsWith("Cannot save the project to " + path + ": "), qPrintable(message));
        QVERIFY(message.size() > QString("Cannot save the project to " + path + ": ").size()); // the system's reason
        QVERIFY(!QFile::exists(path));
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // A save that the file system refuses half way leaves the previous
    // project whole, whether the refusal comes in the first chunk written
    // or in a later one.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("limit");
        QTest::newRow("small project") << 700 << 1024;
        QTest::newRow("large project, fails after the first chunk") << 200000 << 1500000;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(int, rows);
        QFETCH(int, limit);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("run.ksp");
        const QByteArray old = projectBytes(sample(3));
        QVERIFY(writeBytes(path, old));
        const ProjectData bigger = sample(std::size_t(rows));
        QVERIFY(projectBytes(bigger).size() > 2 * limit);
        QString message;
        {
            const FileSizeLimit sizeLimit{rlim_t(limit)};
            QVERIFY(sizeLimit.ok());
            message = saveError(path.toStdString(), bigger);
        }
        QVERIFY2(message.startsWith("Cannot save the project to " + path + ": "), qPrintable(message));
        QVERIFY2(message.endsWith("File too large"), qPrintable(message)); // the system's reason
        QCOMPARE(fileBytes(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"run.ksp"});
        // and the next save, with room again, goes through
        VELMORA_VERIFY_NO_THROW(writeProjectFile(path.toStdString(), bigger));
        QCOMPARE(fileBytes(path), projectBytes(bigger));
    }

    void readOnlyDirectoryKeepsTheOldFile()
    {
        if (geteuid() == 0)
            QSKIP("permissions do not stop root; failedWriteKeepsTheOldFile covers the failure");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("run.ksp");
        const QByteArray old = projectBytes(sample(3));
        QVERIFY(writeBytes(path, old));
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        const QString message = saveError(path.toStdString(), sample(50));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(message.startsWith("Cannot save the project to " + path + ": "), qPrintable(message));
        QCOMPARE(fileBytes(path), old);
    }
};

VELMORA_TEST(ProjectSaveTest)
#include "test_project_save.moc"
