// velmora-batch render --page five: the five charts of "5 Schedules" one
// under the other, the same picture "Save as a picture" writes in the window.
#include "common/test_registry.h"
#include "batch/batch_process.h"

#include "batch/batch_core.h"
#include "batch/render.h"
#include "gui/scripted_dialogs.h"
#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/picture_export.h"
#include "main/picture_page.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

Q_DECLARE_METATYPE(velmora::batch::RenderFormat)

class BatchRenderFive : public QObject {
    Q_OBJECT
private slots:
    // A replayed project draws nothing on "5 Schedules" (the page's work is
    // not kept in projects): the picture is the five empty charts stacked,
    // each as the window shows it, at the size asked.
    void renderFive_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("size");
        QTest::newRow("bmp") << "bmp" << QString();
        QTest::newRow("png") << "png" << QString();
        QTest::newRow("png sized") << "png"
                                   << "500x90";
        QTest::newRow("pdf") << "pdf" << QString();
    }
    void renderFive()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, size);
        QTemporaryDir dir;
        const QString out = dir.filePath("five." + suffix);
        QStringList args{"render", data("batch_render.ksp"), "--page", "five", "--out", out};
        if (!size.isEmpty())
            args << "--size" << size;
        const BatchRun run = runBatch(args);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const QByteArray bytes = readFile(out);
        if (suffix == "pdf") {
            QVERIFY(bytes.startsWith("%PDF"));
            const QRegularExpressionMatch box =
                QRegularExpression("/MediaBox \\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]")
                    .match(QString::fromLatin1(bytes));
            QVERIFY(box.hasMatch());
            QVERIFY(box.captured(1).toDouble() > box.captured(2).toDouble()); // landscape
            return;
        }
        const QImage image =
            QImage::fromData(bytes, suffix == "bmp" ? "BMP" : "PNG").convertToFormat(QImage::Format_RGB32);
        QVERIFY(!image.isNull());

        TForm1 form;
        installScriptedDialogs(form);
        form.show();
        QVERIFY(form.openProject(data("batch_render.ksp")));
        form.PageControl1->setCurrentIndex(4);
        form.FormResize();
        const QSize chartSize = size.isEmpty() ? QSize() : QSize(500, 90);
        int top = 0;
        for (int k = 1; k <= 5; ++k) {
            const QImage chart = form.fiveSchedulesPage()->chart(k)->renderImage(chartSize);
            QCOMPARE(image.copy(0, top, chart.width(), chart.height()), chart);
            top += chart.height();
        }
        QCOMPARE(image.size(), QSize(image.width(), top));
        if (!size.isEmpty())
            QCOMPARE(image.size(), QSize(500, 5 * 90));
    }

    // The saving step of render on a window whose "5 Schedules" page has
    // drawn: the same file the window's "Save as a picture" writes.
    void savesWhatTheWindowSaves_data()
    {
        QTest::addColumn<batch::RenderFormat>("format");
        QTest::addColumn<int>("filter");
        QTest::newRow("bmp") << batch::RenderFormat::Bmp << 1;
        QTest::newRow("png") << batch::RenderFormat::Png << 2;
    }
    void savesWhatTheWindowSaves()
    {
        QFETCH(batch::RenderFormat, format);
        QFETCH(int, filter);
        TForm1 form;
        ScriptedDialogs *dialogs = installScriptedDialogs(form);
        form.show();
        QVERIFY(form.openDataBase(data("demo_other.ksdb"), DataBaseKind::Ksdb));
        FiveSchedulesPage *five = form.fiveSchedulesPage();
        five->selector(1)->setCurrentIndex(2);
        five->selector(4)->setCurrentIndex(3);
        five->constructButton()->click();
        while (five->runActive())
            five->Timer4Timer();
        QVERIFY(dialogs->log->errors.isEmpty());

        QTemporaryDir dir;
        const QString ext = filter == 1 ? "bmp" : "png";
        const QString batchOut = dir.filePath("batch." + ext);
        batch::savePageChart(form, batch::RenderPage::Five, format, batchOut);
        dialogs->answer(dir.filePath("window"), filter);
        form.action("SaveToBitmapAction")->trigger();
        const QImage windowPicture(dir.filePath("window-5 Schedules." + ext));
        const QImage batchPicture(batchOut);
        QVERIFY(!windowPicture.isNull());
        QCOMPARE(batchPicture, windowPicture);
        // Five charts with their headings and the caption: taller than the charts.
        int charts = 0;
        for (int k = 1; k <= 5; ++k)
            charts += five->chart(k)->height();
        QVERIFY(batchPicture.height() > charts);
    }
};

VELMORA_TEST(BatchRenderFive)
#include "test_batch_render_five.moc"
