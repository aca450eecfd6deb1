// The start window's picture may be rendered ahead on a helper thread while
// the main window is built; the window then shows the very pixels it would
// have rendered itself, and a picture prepared for another resource, size or
// ratio is not taken for the one asked for.
#include "common/test_registry.h"

#include "app/picture_render.h"
#include "app/start_window.h"
#include "app/window_look.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <cstring>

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

    // The start window's pictures drawn at build time are there for the size
    // the window shows them at, and they are the pixels drawing the SVG now
    // gives: a picture drawn from an older SVG, or not drawn at all, fails.
    // Other sizes and ratios are drawn when asked for.
    void bakedIsTheDrawnPicture_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("baked");
        QTest::newRow("start picture") << QStringLiteral(":/pictures/start_window.svg") << TForm5::pictureSize() << 1.0
                                       << true;
        QTest::newRow("Russian start picture")
            << QStringLiteral(":/pictures/start_window_ru.svg") << TForm5::pictureSize() << 1.0 << true;
        QTest::newRow("high density") << QStringLiteral(":/pictures/start_window.svg") << TForm5::pictureSize() << 2.0
                                      << false;
        QTest::newRow("other size") << QStringLiteral(":/pictures/start_window.svg") << QSize(400, 210) << 1.0 << false;
        QTest::newRow("About picture") << QStringLiteral(":/pictures/about.svg") << TForm5::pictureSize() << 1.0
                                       << false;
    }
    void bakedIsTheDrawnPicture()
    {
        QFETCH(QString, resource);
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        QFETCH(bool, baked);
        QCOMPARE(look::hasBakedPicture(resource, size, ratio), baked);
        const QImage drawn = look::drawPicture(resource, size, ratio);
        QCOMPARE(drawn.size(), size * ratio);
        QImage blank(drawn.size(), drawn.format());
        blank.fill(Qt::transparent);
        QVERIFY(drawn != blank);
        const QPixmap taken = look::renderPicture(resource, size, ratio);
        QCOMPARE(taken.devicePixelRatio(), ratio);
        const QImage image = taken.toImage().convertToFormat(drawn.format());
        QCOMPARE(image.size(), drawn.size());
        for (int y = 0; y < drawn.height(); ++y)
            QVERIFY2(std::memcmp(image.constScanLine(y), drawn.constScanLine(y), std::size_t(drawn.width()) * 4) == 0,
                     qPrintable(QStringLiteral("row %1 differs").arg(y)));
    }

    // The bytes a picture is kept in give back the very image, ratio and
    // all; bytes that are cut short, too long or not such a picture give none.
    void pictureBytes_data()
    {
        QTest::addColumn<bool>("opaque"); // the picture on a filled background
        QTest::addColumn<int>("cut");     // bytes taken off the end
        QTest::addColumn<int>("extra");   // bytes added at the end
        QTest::addColumn<int>("spoil");   // index of a byte turned over, or -1
        QTest::addColumn<bool>("good");
        for (const bool opaque : {false, true}) {
            const char *kind = opaque ? "opaque, " : "";
            QTest::addRow("%swhole", kind) << opaque << 0 << 0 << -1 << true;
            QTest::addRow("%sone byte short", kind) << opaque << 1 << 0 << -1 << false;
            QTest::addRow("%shalf the pixels", kind) << opaque << 40 * 21 * 4 << 0 << -1 << false;
            QTest::addRow("%sone byte over", kind) << opaque << 0 << 1 << -1 << false;
            QTest::addRow("%smark", kind) << opaque << 0 << 0 << 0 << false;
            QTest::addRow("%swidth", kind) << opaque << 0 << 0 << 8 << false;
            QTest::addRow("%sflags", kind) << opaque << 0 << 0 << 20 << false;
            QTest::addRow("%sa pixel", kind) << opaque << 0 << 0 << 100 << true;
        }
    }
    void pictureBytes()
    {
        QFETCH(bool, opaque);
        QFETCH(int, cut);
        QFETCH(int, extra);
        QFETCH(int, spoil);
        QFETCH(bool, good);
        QImage image = look::drawPicture(QStringLiteral(":/pictures/velmora_icon.svg"), QSize(20, 21), 2.0);
        QCOMPARE(image.size(), QSize(40, 42));
        QVERIFY(image.hasAlphaChannel());
        if (opaque) {
            QImage filled(image.size(), image.format());
            filled.setDevicePixelRatio(image.devicePixelRatio());
            filled.fill(QColor(151, 189, 240));
            QPainter(&filled).drawImage(0, 0, image);
            image = filled;
        }
        QByteArray bytes = look::pictureBytes(image);
        bytes.chop(cut);
        bytes.append(QByteArray(extra, '\0'));
        if (spoil >= 0)
            bytes[spoil] = char(~bytes[spoil]);
        const QImage back = look::pictureFromBytes(bytes.constData(), bytes.size());
        // Read in place, the same bytes give the same picture: over the
        // pixels where they lie on 4-byte boundaries, else as a copy.
        QByteArray shifted(1, '\0');
        shifted.append(bytes);
        const QImage over = look::pictureOverBytes(bytes.constData(), bytes.size());
        const QImage overShifted = look::pictureOverBytes(shifted.constData() + 1, bytes.size());
        QCOMPARE(!back.isNull(), good);
        QCOMPARE(!over.isNull(), good);
        QCOMPARE(!overShifted.isNull(), good);
        if (!good)
            return;
        QCOMPARE(over, back);
        QCOMPARE(overShifted, back);
        QCOMPARE(over.devicePixelRatio(), back.devicePixelRatio());
        QCOMPARE(overShifted.devicePixelRatio(), back.devicePixelRatio());
        QCOMPARE(static_cast<const void *>(over.constBits()), static_cast<const void *>(bytes.constData() + 24));
        QVERIFY(static_cast<const void *>(overShifted.constBits()) !=
                static_cast<const void *>(shifted.constData() + 25));
        QCOMPARE(back.devicePixelRatio(), 2.0);
        QCOMPARE(back.size(), image.size());
        // An opaque picture comes back without an alpha channel to search.
        QCOMPARE(back.hasAlphaChannel(), !opaque);
        QCOMPARE(back.convertToFormat(image.format()) == image, spoil < 0);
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
