// Saving under a full disk: a picture (bitmap, PNG, PDF through "Save as a
// picture", and ChartView::saveBitmap) and a project (through "Save project
// as" and "Save project") that find no room on a 64 KB tmpfs.  The old file
// stays byte for byte, nothing is left beside it, the failure is reported
// with the system's reason, and the next save with room goes through.
#include "common/small_tmpfs.h"
#include "common/test_registry.h"
#include "gui/test_reliability_fixture.h"

#include <QTemporaryDir>

using namespace velmora;
using namespace velmora::test;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// How much room a save finds.
enum class Room { None, Half, OneBlockShort };

// Leaves the room for a file of `size` bytes on `disk`; false when the
// disk cannot be brought there.
bool leaveRoom(SmallTmpfs &disk, qint64 size, Room room)
{
    const qint64 block = disk.blockSize();
    const qint64 blocks = (size + block - 1) / block;
    const qint64 leave = room == Room::None ? 0 : room == Room::Half ? (blocks / 2) * block : (blocks - 1) * block;
    return disk.freeBytes() >= leave && disk.fillLeaving(leave) && disk.freeBytes() < size;
}

} // namespace

Q_DECLARE_METATYPE(Room)

class ReliabilityFullDiskTest : public QObject {
    Q_OBJECT

    ReliabilityWindow w;
    QTemporaryDir roomy;

    template <typename T> static void addRooms(const char *what, const T &value)
    {
        for (const auto &[name, room] : {std::pair{"no room", Room::None}, std::pair{"half the room", Room::Half},
                                         std::pair{"one block short", Room::OneBlockShort}})
            QTest::addRow("%s, %s", what, name) << value << room;
    }

private slots:
    void init()
    {
        QVERIFY(roomy.isValid());
        QVERIFY(w.create());
        w.buildEverything();
        w.form->PageControl1->setCurrentIndex(1); // Schedule
        w.form->resize(900, 640);
        w.form->FormResize();
    }
    void cleanup() { w.form.reset(); }

    // "Save as a picture" of the Schedule chart over an older picture.
    void pictureOnAFullDisk_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<Room>("room");
        addRooms("bitmap", 1);
        addRooms("PNG", 2);
        addRooms("PDF", 3);
    }
    void pictureOnAFullDisk()
    {
        QFETCH(int, filter);
        QFETCH(Room, room);
        const char *extension = filter == 1 ? ".bmp" : filter == 2 ? ".png" : ".pdf";
        // The size this picture takes, where there is room.
        const QString sized = roomy.filePath(QStringLiteral("sized") + QLatin1String(extension));
        w.dialogs->answer(sized, filter);
        w.form->SaveToBitmapActionExecute();
        QVERIFY2(w.dialogs->log->errors.isEmpty(), qPrintable(w.dialogs->log->errors.join("\n")));
        const qint64 size = QFileInfo(sized).size();
        QVERIFY(size > 4096);

        SmallTmpfs disk(filter == 1 ? 2048 : 256);
        if (!disk.ok())
            QSKIP(qPrintable(disk.reason()));
        const QString path = disk.filePath(QStringLiteral("chart") + QLatin1String(extension));
        const QByteArray old(3000, 'p');
        QVERIFY(writeBytesTo(path, old));
        QVERIFY(leaveRoom(disk, size, room));
        const QStringList before = disk.entries();
        const qint64 freeBefore = disk.freeBytes();

        w.dialogs->answer(path, filter);
        w.form->SaveToBitmapActionExecute();
        QCOMPARE(w.dialogs->log->errors.size(), 1);
        const QString message = w.dialogs->log->errors.constFirst();
        QVERIFY2(message.startsWith(QStringLiteral("The picture could not be saved to %1:\n").arg(path)),
                 qPrintable(message));
        QVERIFY2(message.endsWith(QLatin1String("No space left on device")), qPrintable(message));
        QCOMPARE(bytesOf(path), old);
        QCOMPARE(disk.entries(), before);
        QCOMPARE(disk.freeBytes(), freeBefore);

        // With room again the same save goes through, whole.
        QVERIFY(QFile::remove(disk.filePath("filler")));
        w.dialogs->answer(path, filter);
        w.form->SaveToBitmapActionExecute();
        QCOMPARE(w.dialogs->log->errors.size(), 1);
        QCOMPARE(QFileInfo(path).size(), size);
        if (filter != 3) // a PDF carries its time of writing
            QCOMPARE(bytesOf(path), bytesOf(sized));
    }

    // The chart's own bitmap writer.
    void saveBitmapOnAFullDisk_data()
    {
        QTest::addColumn<int>("unused");
        QTest::addColumn<Room>("room");
        addRooms("saveBitmap", 0);
    }
    void saveBitmapOnAFullDisk()
    {
        QFETCH(Room, room);
        ChartView *chart = w.schedule().Chart1;
        const QString sized = roomy.filePath("sized.bmp");
        QString error;
        QVERIFY2(chart->saveBitmap(sized, &error), qPrintable(error));
        const qint64 size = QFileInfo(sized).size();

        SmallTmpfs disk(2048);
        if (!disk.ok())
            QSKIP(qPrintable(disk.reason()));
        QVERIFY(size < 2048 * 1024);
        const QString path = disk.filePath("chart.bmp");
        const QByteArray old(3000, 'p');
        QVERIFY(writeBytesTo(path, old));
        QVERIFY(leaveRoom(disk, size, room));
        const QStringList before = disk.entries();
        const qint64 freeBefore = disk.freeBytes();

        error.clear();
        QVERIFY(!chart->saveBitmap(path, &error));
        QVERIFY2(error.endsWith(QLatin1String("No space left on device")), qPrintable(error));
        QCOMPARE(bytesOf(path), old);
        QCOMPARE(disk.entries(), before);
        QCOMPARE(disk.freeBytes(), freeBefore);

        QVERIFY(QFile::remove(disk.filePath("filler")));
        QVERIFY2(chart->saveBitmap(path, &error), qPrintable(error));
        QCOMPARE(bytesOf(path), bytesOf(sized));
    }

    // "Save project as" and then "Save project" over the project on a full
    // disk: the old project stays, the name stays, and "Save project" stays
    // available for the next try.
    void projectOnAFullDisk_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<Room>("room");
        addRooms("Save project as", true);
        addRooms("Save project", false);
    }
    void projectOnAFullDisk()
    {
        QFETCH(bool, saveAs);
        QFETCH(Room, room);
        const QString sized = roomy.filePath("sized.ksp");
        QVERIFY(w.form->writeProject(sized));

        SmallTmpfs disk(64);
        if (!disk.ok())
            QSKIP(qPrintable(disk.reason()));
        const QString path = disk.filePath("flight.ksp");
        QByteArray old = "2\r\n1\r\n";
        for (int i = 0; i < 31; ++i)
            old += "-1\r\n";
        old += "a\r\nb\r\n";
        QVERIFY(writeBytesTo(path, old));
        if (!saveAs) {
            // A project of that name is the window's.
            w.dialogs->answer(path);
            QVERIFY(QFile::remove(path));
            w.action("SaveProjectasAction")->trigger();
            QVERIFY(w.dialogs->log->errors.isEmpty());
            QVERIFY(writeBytesTo(path, old));
            w.constructScheduleAtOnce(); // something new to save
            QVERIFY(w.action("SaveProjectAction")->isEnabled());
            QVERIFY(w.form->writeProject(sized));
        }
        const qint64 projectSize = QFileInfo(sized).size();
        QVERIFY(leaveRoom(disk, projectSize, room));
        const QStringList before = disk.entries();
        const qint64 freeBefore = disk.freeBytes();
        const std::string nameBefore = w.state().ProjectFileName;

        if (saveAs) {
            w.dialogs->answer(path);
            w.action("SaveProjectasAction")->trigger();
        } else {
            w.action("SaveProjectAction")->trigger();
        }
        QCOMPARE(w.dialogs->log->errors.size(), 1);
        const QString message = w.dialogs->log->errors.constFirst();
        QVERIFY2(message.startsWith(QStringLiteral("Cannot save the project to ") + path), qPrintable(message));
        QVERIFY2(message.endsWith(QLatin1String("No space left on device")), qPrintable(message));
        QCOMPARE(bytesOf(path), old);
        QCOMPARE(disk.entries(), before);
        QCOMPARE(disk.freeBytes(), freeBefore);
        QCOMPARE(w.state().ProjectFileName, nameBefore);
        QVERIFY(w.action("SaveProjectAction")->isEnabled());

        // With room again "Save project" goes through; without a name yet
        // it asks for one.
        QVERIFY(QFile::remove(disk.filePath("filler")));
        const qsizetype asked = w.dialogs->log->saveRequests.size();
        w.dialogs->fileAnswers.clear();
        w.dialogs->answer(path);
        w.action("SaveProjectAction")->trigger();
        QCOMPARE(w.dialogs->log->saveRequests.size(), asked + (saveAs ? 1 : 0));
        QCOMPARE(w.dialogs->log->errors.size(), 1);
        QCOMPARE(bytesOf(path), bytesOf(sized));
        QCOMPARE(QString::fromStdString(w.state().ProjectFileName), path);
        QVERIFY(!w.action("SaveProjectAction")->isEnabled());
    }
};

VELMORA_TEST(ReliabilityFullDiskTest)
#include "test_reliability_full_disk.moc"
