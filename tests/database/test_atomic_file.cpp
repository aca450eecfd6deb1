// AtomicFile: a file written whole or not at all, with the system's reason
// when it cannot be; the old file stays byte for byte and nothing is left
// beside it.
#include "common/small_tmpfs.h"
#include "common/test_registry.h"

#include "database/atomic_file.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

using namespace velmora;
using namespace velmora::test;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

class AtomicFileTest : public QObject {
    Q_OBJECT
private slots:
    // Pieces written one after the other replace the old file at commit().
    void replacesTheOldFileAtCommit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt");
        QVERIFY(put(path, "old"));
        AtomicFile file(path);
        QVERIFY(file.open());
        QVERIFY(file.write(std::string_view("first, ")));
        QVERIFY(file.write(QByteArray("second")));
        QCOMPARE(bytesOf(path), QByteArray("old")); // nothing changes before commit
        QVERIFY(file.commit());
        QCOMPARE(bytesOf(path), QByteArray("first, second"));
        QCOMPARE(entriesOf(dir.path()), QStringList{"out.txt"});
        QVERIFY(file.errorString().isEmpty());
    }

    // Dropped by cancel() or by going out of scope: the old file stays.
    void uncommittedWritesLeaveTheOldFile_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancel") << true;
        QTest::newRow("destroyed") << false;
    }
    void uncommittedWritesLeaveTheOldFile()
    {
        QFETCH(bool, cancel);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt");
        QVERIFY(put(path, "old"));
        {
            AtomicFile file(path);
            QVERIFY(file.open());
            QVERIFY(file.write(QByteArray(100000, 'n')));
            if (cancel) {
                file.cancel();
                QVERIFY(!file.commit());
            }
        }
        QCOMPARE(bytesOf(path), QByteArray("old"));
        QCOMPARE(entriesOf(dir.path()), QStringList{"out.txt"});
    }

    void aFolderThatIsMissing()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!writeFileAtomically(dir.filePath("missing/out.txt"), "x", &error));
        QCOMPARE(error, systemText(ENOENT));
        QVERIFY(!writeFileAtomically(dir.filePath("missing/out.txt"), "x"));
        QVERIFY(entriesOf(dir.path()).isEmpty());
    }

    // A disk that fills up part way: the write that finds no room fails with
    // the system's reason, and so does everything after it.
    void aFullDisk_data()
    {
        QTest::addColumn<qint64>("leaveBlocks");
        QTest::newRow("no room") << qint64(0);
        QTest::newRow("two blocks") << qint64(2);
        QTest::newRow("one block short") << qint64(15);
    }
    void aFullDisk()
    {
        QFETCH(qint64, leaveBlocks);
        SmallTmpfs disk{256};
        if (!disk.ok())
            QSKIP(qPrintable(disk.reason()));
        const QString path = disk.filePath("out.bin");
        const QByteArray old(3000, 'p');
        QVERIFY(put(path, old));
        QVERIFY(disk.fillLeaving(leaveBlocks * disk.blockSize()));
        const QStringList before = disk.entries();
        const qint64 freeBefore = disk.freeBytes();
        const QByteArray piece(int(disk.blockSize()), 'n'); // 16 of them are one block too many

        AtomicFile file(path);
        QVERIFY(file.open());
        bool failed = false;
        for (int i = 0; i < 16 && !failed; ++i)
            failed = !file.write(piece);
        QVERIFY(failed);
        QCOMPARE(file.errorString(), systemText(ENOSPC));
        QVERIFY(!file.write(QByteArray("more")));
        QVERIFY(!file.commit());
        QCOMPARE(file.errorString(), systemText(ENOSPC));
        QCOMPARE(bytesOf(path), old);
        QCOMPARE(disk.entries(), before);
        QCOMPARE(disk.freeBytes(), freeBefore);

        // The whole-file call says the same.
        QString error;
        QVERIFY(!writeFileAtomically(path, piece.repeated(16), &error));
        QCOMPARE(error, systemText(ENOSPC));
        QCOMPARE(bytesOf(path), old);
        QCOMPARE(disk.entries(), before);
    }
};

VELMORA_TEST(AtomicFileTest)
#include "test_atomic_file.moc"
