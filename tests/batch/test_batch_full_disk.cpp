// velmora-batch's writers on a full disk: convert (--to ksdb, --to csv) and
// render (.png, .pdf, .bmp) writing over an older file on a small tmpfs that
// has no room, half the room or one block too few.  The old file stays byte
// for byte, nothing is left beside it, the program exits with 1 and says why
// in the system's words; with room again the same command writes the whole
// file.
#include "common/small_tmpfs.h"
#include "common/test_registry.h"
#include "batch/batch_process.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// How much room the write finds.
enum class Room { None, Half, OneBlockShort };

// Leaves the room for a file of `size` bytes on `disk`; false when the disk
// cannot be brought there.
bool leaveRoom(SmallTmpfs &disk, qint64 size, Room room)
{
    const qint64 block = disk.blockSize();
    const qint64 blocks = (size + block - 1) / block;
    const qint64 leave = room == Room::None ? 0 : room == Room::Half ? (blocks / 2) * block : (blocks - 1) * block;
    return disk.freeBytes() >= leave && disk.fillLeaving(leave) && disk.freeBytes() < size;
}

// A table of three columns and 3000 rows, some 50 KB as .ksdb or CSV.
QByteArray bigTable()
{
    QByteArray bytes = "3\r\n3001\r\n";
    for (const char *name : {"time", "alt", "speed"}) {
        bytes += name;
        bytes += "\r\n";
        for (int r = 0; r < 3000; ++r)
            bytes += QByteArray::number(r * 0.125 + (name[0] == 'a' ? 1000 : 0)) + "\r\n";
    }
    return bytes;
}

QStringList withOut(QStringList arguments, const QString &out)
{
    arguments.replaceInStrings(QStringLiteral("OUT"), out);
    return arguments;
}

} // namespace

Q_DECLARE_METATYPE(Room)

class BatchFullDisk : public QObject {
    Q_OBJECT

    QTemporaryDir roomy;
    QString table;

private slots:
    void initTestCase()
    {
        QVERIFY(roomy.isValid());
        table = writeFile(QDir(roomy.path()), "big.ksdb", bigTable());
    }

    void writerOnAFullDisk_data()
    {
        QTest::addColumn<QStringList>("arguments"); // OUT: the output file; TABLE: the input table
        QTest::addColumn<QString>("outName");
        QTest::addColumn<int>("diskKilobytes");
        QTest::addColumn<Room>("room");
        const QString project = data("batch_render.ksp");
        const struct {
            const char *what;
            QStringList arguments;
            const char *outName;
            int kilobytes;
        } writers[] = {
            {"convert to ksdb", {"convert", "TABLE", "--to", "ksdb", "--out", "OUT"}, "table.ksdb", 256},
            {"convert to csv", {"convert", "TABLE", "--to", "csv", "--out", "OUT"}, "table.csv", 256},
            {"render png",
             {"render", project, "--page", "schedule", "--out", "OUT", "--size", "640x400"},
             "chart.png",
             256},
            {"render pdf", {"render", project, "--page", "schedule", "--out", "OUT"}, "chart.pdf", 256},
            {"render bmp",
             {"render", project, "--page", "pseudo", "--out", "OUT", "--size", "320x200"},
             "chart.bmp",
             512},
        };
        for (const auto &w : writers) {
            if (!VELMORA_BATCH_RENDERS && w.arguments.front() == QLatin1String("render"))
                continue; // this build's program has no window to draw with
            for (const auto &[name, room] : {std::pair{"no room", Room::None}, std::pair{"half the room", Room::Half},
                                             std::pair{"one block short", Room::OneBlockShort}})
                QTest::addRow("%s, %s", w.what, name)
                    << w.arguments << QString::fromLatin1(w.outName) << w.kilobytes << room;
        }
    }
    void writerOnAFullDisk()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, outName);
        QFETCH(int, diskKilobytes);
        QFETCH(Room, room);
        arguments.replaceInStrings(QStringLiteral("TABLE"), table);

        // The file the command writes where there is room.
        const QString sized = roomy.filePath(QStringLiteral("sized-") + outName);
        BatchRun run = runBatch(withOut(arguments, sized));
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const QByteArray whole = readFile(sized);
        QVERIFY(whole.size() > 4096);

        SmallTmpfs disk{unsigned(diskKilobytes)};
        if (!disk.ok())
            QSKIP(qPrintable(disk.reason()));
        const QString path = disk.filePath(outName);
        const QByteArray old(3000, 'p');
        QCOMPARE(writeFile(QDir(disk.path()), outName, old), path);
        QVERIFY(leaveRoom(disk, whole.size(), room));
        const QStringList before = disk.entries();
        const qint64 freeBefore = disk.freeBytes();

        run = runBatch(withOut(arguments, path));
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("velmora-batch: Cannot write file \"%1\". %2\n")
                                                 .arg(outName, QString::fromLocal8Bit(std::strerror(ENOSPC))));
        QCOMPARE(readFile(path), old);
        QCOMPARE(disk.entries(), before);
        QCOMPARE(disk.freeBytes(), freeBefore);

        // With room again the same command writes the whole file.
        QVERIFY(QFile::remove(disk.filePath("filler")));
        run = runBatch(withOut(arguments, path));
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const QByteArray written = readFile(path);
        QCOMPARE(written.size(), whole.size());
        if (!outName.endsWith(QLatin1String(".pdf"))) // a PDF carries its time of writing
            QCOMPARE(written, whole);
        QCOMPARE(disk.entries(), QStringList{outName});
    }
};

VELMORA_TEST(BatchFullDisk)
#include "test_batch_full_disk.moc"
