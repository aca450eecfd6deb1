// The start window's picture may be rendered ahead on a helper thread while
// the main window is built; the window then shows the very pixels it would
// have rendered itself, and a picture prepared for another resource, size or
// ratio is not taken for the one asked for.
#include "common/test_registry.h"

#include "app/start_window.h"
#include "app/window_look.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest>

using namespace velmora;

class StartPictureTest : public QObject {
    Q_OBJECT
private slots:
    void preparedIsTheSamePicture_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("start picture") << QStringLiteral(":/pictures/start_window.svg") << QSize(798, 419) << 1.0;
        QTest::newRow("Russian start picture")
            << QStringLiteral(":/pictures/start_window_ru.svg") << QSize(798, 419) << 1.0;
        QTest::newRow("high density") << QStringLiteral(":/pictures/start_window.svg") << QSize(798, 419) << 2.0;
        QTest::newRow("icon, small") << QStringLiteral(":/pictures/velmora_icon.svg") << QSize(64, 48) << 1.5;
    }
    void preparedIsTheSamePicture()
    {
        QFETCH(QString, resource);
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        const QImage direct = look::renderPicture(resource, size, ratio).toImage();
        QCOMPARE(direct.size(), size * ratio);
        look::prepareRenderPicture(resource, size, ratio);
        const QPixmap prepared = look::renderPicture(resource, size, ratio);
        QCOMPARE(prepared.devicePixelRatio(), ratio);
        QVERIFY(prepared.toImage() == direct);
    }

    // What was prepared for one picture is not handed out for another.
    void preparedOnlyForItsOwnPicture_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("other resource") << QStringLiteral(":/pictures/start_window_ru.svg") << QSize(798, 419) << 1.0;
        QTest::newRow("other size") << QStringLiteral(":/pictures/start_window.svg") << QSize(400, 210) << 1.0;
        QTest::newRow("other ratio") << QStringLiteral(":/pictures/start_window.svg") << QSize(798, 419) << 2.0;
    }
    void preparedOnlyForItsOwnPicture()
    {
        QFETCH(QString, resource);
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        const QImage expected = look::renderPicture(resource, size, ratio).toImage();
        look::prepareRenderPicture(QStringLiteral(":/pictures/start_window.svg"), QSize(798, 419), 1.0);
        QVERIFY(look::renderPicture(resource, size, ratio).toImage() == expected);
        // the prepared one, taken by its own picture, is that picture
        QVERIFY(look::renderPicture(QStringLiteral(":/pictures/start_window.svg"), QSize(798, 419), 1.0).toImage() ==
                look::renderPicture(QStringLiteral(":/pictures/start_window.svg"), QSize(798, 419), 1.0).toImage());
    }

    // The window's own label is of the size the picture is prepared at, so
    // the prepared one is the one it takes.
    void windowTakesThePreparedSize()
    {
        TForm5::preparePicture();
        TForm5 start;
        const auto *image = start.findChild<QLabel *>(QStringLiteral("Image1"));
        QVERIFY(image);
        QCOMPARE(image->size(), TForm5::pictureSize());
        QCOMPARE(start.devicePixelRatioF(), QGuiApplication::primaryScreen()->devicePixelRatio());
        QVERIFY(image->pixmap().toImage() ==
                look::renderPicture(TForm5::startPicture(), image->size(), start.devicePixelRatioF()).toImage());
    }
};

VELMORA_TEST(StartPictureTest)
#include "test_start_picture.moc"
