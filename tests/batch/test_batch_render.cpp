// velmora-batch render: its command line, and a project file that cannot be
// read gives the project reader's message before any window is made.
#include "common/test_registry.h"
#include "batch/batch_process.h"

#include "batch/batch_core.h"
#include "batch/render.h"
#include "gui/scripted_dialogs.h"
#include "main/charts/chart_view.h"
#include "main/main_window.h"
#include "main/phase_page.h"
#include "main/picture_caption.h"
#include "main/picture_export.h"
#include "main/picture_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"
#include "project/project_file.h"

#include <QImage>
#include <QRegularExpression>

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

// Checks the render command in two ways. Some tests run the whole command through runBatch and
// judge its exit code, error text and output file; others call batch::savePageChart on a TForm1
// built in the test and compare the saved file with the chart and caption that form produces.
// Expected texts for bad projects come from the project reader or from the window's own error log,
// so they follow the program's wording. Temporary folders hold the pictures of runs that get as
// far as a project. The macro below lets RenderPage travel through a test data column.
Q_DECLARE_METATYPE(velmora::batch::RenderPage)

namespace {

// Returns the chart that belongs to a page, or null for Five, which has no single chart. The
// caller dereferences the result unchecked, so its data rows must stay with the three single-chart
// pages.
ChartView *chartOf(TForm1 &form, batch::RenderPage page)
{
    // With no default label, a compiler that warns about unhandled enumerators can point here when
    // a page is added.
    switch (page) {
    case batch::RenderPage::Schedule:
        return form.schedulePage()->Chart1();
    case batch::RenderPage::Phase:
        return form.phasePage()->Chart2();
    case batch::RenderPage::Pseudo:
        return form.pseudoPhasePage()->Chart3();
    case batch::RenderPage::Five: // five charts: test_batch_render_five.cpp
        break;
    }
    // Reached through the break for Five; the other three cases have already returned.
    return nullptr;
}

// The page size of a one-page PDF, from its MediaBox.
QSizeF pdfPageSize(const QByteArray &pdf)
{
    // Accepts only a box whose origin is 0 0 and captures the other two numbers, decimals
    // included: "/MediaBox [0 0 842 595]" gives 842 and 595.
    const QRegularExpression box(QStringLiteral("/MediaBox \\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    // Latin-1 turns each byte into exactly one character, so the binary parts of the PDF cannot
    // upset the conversion before the search.
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
    // Without a match the default QSizeF is -1 by -1, so the caller's test for width greater than
    // height fails instead of passing by accident.
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

} // namespace

// Qt Test calls a slot's _data function first and then the slot once for each row, so every row
// starts with fresh local objects.
class BatchRender : public QObject {
    Q_OBJECT
private slots:
    // Each row breaks one rule of the command line and leaves the rest valid, so the expected
    // message can only come from that one fault. Keep to this when adding rows, or the order in
    // which the options are checked starts to matter.
    void badUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        const QString p = data("project_golden.ksp");
        QTest::newRow("no project") << QStringList{"render", "--page", "schedule", "--out", "x.bmp"}
                                    << QByteArray("velmora-batch: render: PROJECT is required\n");
        QTest::newRow("no page") << QStringList{"render", p, "--out", "x.bmp"}
                                 << QByteArray("velmora-batch: render: --page is required\n");
        QTest::newRow("unknown page")
            << QStringList{"render", p, "--page", "six", "--out", "x.bmp"}
            << QByteArray("velmora-batch: render: --page must be schedule, phase, pseudo or five, not six\n");
        QTest::newRow("no out") << QStringList{"render", p, "--page", "phase"}
                                << QByteArray("velmora-batch: render: --out is required\n");
        QTest::newRow("unknown picture") << QStringList{"render", p, "--page", "phase", "--out", "x.jpg"}
                                         << QByteArray(
                                                "velmora-batch: render: --out must end in .bmp, .png or .pdf: x.jpg\n");
        // 0x10 must be read as width 0 and height 10, not as a hexadecimal number; the zero width
        // is below the lower limit of 1.
        QTest::newRow("size zero") << QStringList{"render", p, "--page", "pseudo", "--out", "x.png", "--size", "0x10"}
                                   << QByteArray(
                                          "velmora-batch: render: --size takes WxH, each from 1 to 16384, not 0x10\n");
        QTest::newRow("size text") << QStringList{"render", p, "--page", "pseudo", "--out", "x.png", "--size", "big"}
                                   << QByteArray(
                                          "velmora-batch: render: --size takes WxH, each from 1 to 16384, not big\n");
        // One side out of range is enough: 20000 is above 16384 although the height of 10 is
        // allowed.
        QTest::newRow("size too big")
            << QStringList{"render", p, "--page", "pseudo", "--out", "x.pdf", "--size", "20000x10"}
            << QByteArray("velmora-batch: render: --size takes WxH, each from 1 to 16384, not 20000x10\n");
        QTest::newRow("kind is for tables")
            << QStringList{"render", p, "--page", "phase", "--out", "x.bmp", "--kind", "ksdb"}
            << QByteArray("velmora-batch: render: unknown option --kind\n");
    }
    void badUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        const BatchRun run = runBatch(arguments);
        // Wrong usage ends with 2, while a project that cannot be read or replayed ends with 1 in
        // the tests below.
        QCOMPARE(run.exitCode, 2);
        // Only the start is compared, so further text may follow the message line; on a mismatch
        // the whole error output is shown.
        QVERIFY2(run.err.startsWith(message), run.err.constData());
        // The rows use relative names, so these checks look in the test's current directory, and a
        // file of that name already lying there fails them too.
        QVERIFY(!QFile::exists("x.bmp") && !QFile::exists("x.png") && !QFile::exists("x.pdf"));
    }

    void badProjectFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("refusal");    // empty: the project reader's message
        QTest::newRow("missing") << QByteArray() << QString();
        QTest::newRow("too short") << QByteArray("3\r\n4\r\n1\r\n") << QString();
        // The padding brings this file to 35 lines (2 + 31 + 2), the same as the next row (6 + 27
        // + 2), so those two differ in their values and not in their length.
        QTest::newRow("count not a number")
            << QByteArray("three\r\n4\r\n") + QByteArray("-1\r\n").repeated(31) + "t\r\n1\r\n"
            << QString();
        QTest::newRow("column beyond the table")
            << QByteArray("1\r\n2\r\n5\r\n1\r\n0\r\n7\r\n") + QByteArray("-1\r\n").repeated(27) + "t\r\n1\r\n"
            << QString();
        // What plainly is no project is refused in words.
        QTest::newRow("not text") << readFile(data("gui_small.xlsx"))
                                  << "bad.ksp is not a VELMORA project but an Excel workbook; render takes a project "
                                     "file (.ksp)";
    }
    void badProjectFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        // Empty content stands for a path that was never created in the fresh folder. Otherwise
        // the file must be called bad.ksp, because the refusal text of the last row quotes that
        // name.
        const QString project =
            content.isEmpty() ? dir.filePath("none.ksp") : writeFile(QDir(dir.path()), "bad.ksp", content);
        QString message;
        // Runs the reader directly on the same path to learn its message, so the expected text is
        // not copied here. If the reader accepts the file, QFAIL leaves the slot before any batch
        // run.
        try {
            (void)readProjectFile(std::filesystem::path(QFile::encodeName(project).toStdString()));
            QFAIL("the project reader took the file");
        } catch (const ReadError &e) {
            message = QString::fromUtf8(e.what());
        }
        // The workbook row also has to make the reader throw above; only then is the reader's
        // message replaced by the refusal that render is expected to print.
        if (!refusal.isEmpty())
            message = refusal;
        for (const char *page : {"schedule", "phase", "pseudo"}) {
            const QString out = dir.filePath(QStringLiteral("out-%1.png").arg(page));
            const BatchRun run = runBatch({"render", project, "--page", page, "--out", out});
            QCOMPARE(run.exitCode, 1);
            // The whole error output is compared, so an extra warning or a second line fails the
            // row as well.
            QCOMPARE(QString::fromUtf8(run.err), "velmora-batch: " + message + '\n');
            QVERIFY(!QFile::exists(out));
        }
    }

    // The saving step of render on a window whose chart shows a curve: the
    // bitmap and the PNG are the chart's own picture, the PDF a landscape
    // page.
    void savesTheChartOfThePage_data()
    {
        QTest::addColumn<batch::RenderPage>("page");
        QTest::newRow("schedule") << batch::RenderPage::Schedule;
        QTest::newRow("phase") << batch::RenderPage::Phase;
        QTest::newRow("pseudo") << batch::RenderPage::Pseudo;
    }
    void savesTheChartOfThePage()
    {
        QFETCH(batch::RenderPage, page);
        TForm1 form;
        installScriptedDialogs(form);
        // The window is shown so that its widgets get their laid-out sizes; the bitmap is compared
        // with chart->width() and chart->height() further down.
        form.show();
        QVERIFY(form.openDataBase(data("gui_flight.ksdb"), DataBaseKind::Ksdb));
        ChartView *chart = chartOf(form, page);
        // Draws 21 points with x from 0 to 1 in steps of 0.05 and a sawtooth between -0.5 and 0.3:
        // for i = 7 the point is (0.35, -0.1).
        for (int i = 0; i <= 20; ++i)
            chart->addPoint(0, i / 20.0, (i % 5) / 5.0 - 0.5);
        chart->replotNow();

        QTemporaryDir dir;
        // The chart as the window shows it, over the caption band: the
        // curve was drawn by hand, so the caption names the table and the
        // page only.
        const QString caption = pictureCaption(form.state(), PicturePage(int(page)));
        QVERIFY(caption.startsWith(QStringLiteral("gui_flight.ksdb")));
        const QString bmp = dir.filePath("chart.bmp");
        batch::savePageChart(form, page, batch::RenderFormat::Bmp, bmp);
        // Saving leaves the window on the page that was saved. The cast relies on the RenderPage
        // values being the tab indexes, so reordering either of them breaks this.
        QCOMPARE(form.PageControl1->currentIndex(), int(page));
        // Images of different pixel formats do not compare equal, so the loaded file is brought to
        // RGB32 first. A file that failed to load stays null through the conversion and is caught
        // by the next line.
        const QImage bitmap = QImage(bmp, "BMP").convertToFormat(QImage::Format_RGB32);
        QVERIFY(!bitmap.isNull());
        const QImage expected = chart->renderImage();
        const QImage band = captionImage(caption, expected.width());
        QCOMPARE(bitmap.size(), QSize(chart->width(), chart->height() + band.height()));
        // The picture is cut at the chart's height: the part above must equal the chart pixel for
        // pixel, the part below the caption band.
        QCOMPARE(bitmap.copy(0, 0, expected.width(), expected.height()), expected);
        QCOMPARE(bitmap.copy(0, expected.height(), band.width(), band.height()), band);

        const QString png = dir.filePath("chart.png");
        // The size asked for is that of the chart alone. The caption is added beneath it, so the
        // file is 640 wide but taller than 400.
        batch::savePageChart(form, page, batch::RenderFormat::Png, png, QSize(640, 400));
        const QImage picture = QImage(png, "PNG").convertToFormat(QImage::Format_RGB32);
        // The band made above has the window's width, so the caption is drawn again for a width of
        // 640.
        const QImage sized = captionImage(caption, 640);
        QCOMPARE(picture.size(), QSize(640, 400 + sized.height()));
        QCOMPARE(picture.copy(0, 0, 640, 400), chart->renderImage(QSize(640, 400)));
        QCOMPARE(picture.copy(0, 400, 640, sized.height()), sized);

        const QString pdf = dir.filePath("chart.pdf");
        batch::savePageChart(form, page, batch::RenderFormat::Pdf, pdf);
        const QByteArray bytes = readFile(pdf);
        QVERIFY(bytes.startsWith("%PDF"));
        const QSizeF size = pdfPageSize(bytes);
        // Landscape is the only thing asked of the page size; the two numbers are printed if it
        // fails.
        QVERIFY2(size.width() > size.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }

    void failedSaveWritesNothing()
    {
        TForm1 form;
        installScriptedDialogs(form);
        QTemporaryDir dir;
        for (batch::RenderFormat format :
             {batch::RenderFormat::Bmp, batch::RenderFormat::Png, batch::RenderFormat::Pdf}) {
            // The folder "missing" is never created, so opening the file must fail. The format is
            // passed separately, so the suffix .out plays no part in choosing it.
            const QString out = dir.filePath("missing/chart.out");
            try {
                batch::savePageChart(form, batch::RenderPage::Schedule, format, out);
                QFAIL("a picture was saved into a missing folder");
            } catch (const batch::BatchError &e) {
                // The message names the file without its folder. The reason after the full stop is
                // left unchecked.
                QVERIFY2(QByteArray(e.what()).startsWith("Cannot write file \"chart.out\". "), e.what());
            }
            QVERIFY(!QFile::exists(out));
        }
    }

    // A construction of the replay that fails (here least squares of degree
    // 7 through three values) ends the run with the window's message.
    void failedReplayWritesNothing()
    {
        TForm1 form;
        ScriptedDialogs *dialogs = installScriptedDialogs(form);
        form.openProject(data("project_golden.ksp"));
        // Exactly one error must have been logged, because the first entry of this log is the text
        // expected from the batch run below.
        QCOMPARE(dialogs->log->errors.size(), 1);

        QTemporaryDir dir;
        const QString out = dir.filePath("golden.png");
        const BatchRun run = runBatch({"render", data("project_golden.ksp"), "--page", "schedule", "--out", out});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err), "velmora-batch: " + dialogs->log->errors.front() + '\n');
        QVERIFY(!QFile::exists(out));
    }

    // The pictures of a replayed project (batch_render.ksp: two schedules, a
    // phase and a pseudo-phase portrait); the bitmap is the window's own
    // chart after the window's replay of the same project.
    void picturesOfAReplayedProject_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("size");
        for (const char *page : {"schedule", "phase", "pseudo"})
            for (const char *suffix : {"bmp", "png", "pdf"}) {
                // Three pages, three suffixes and two sizes make 18 rows, with names such as
                // "phase png sized". An empty size means that --size is left out.
                QTest::addRow("%s %s", page, suffix) << page << suffix << QString();
                QTest::addRow("%s %s sized", page, suffix) << page << suffix << "640x400";
            }
    }
    void picturesOfAReplayedProject()
    {
        QFETCH(QString, page);
        QFETCH(QString, suffix);
        QFETCH(QString, size);
        QTemporaryDir dir;
        const QString out = dir.filePath("picture." + suffix);
        QStringList args{"render", data("batch_render.ksp"), "--page", page, "--out", out};
        if (!size.isEmpty())
            args << "--size" << size;
        const BatchRun run = runBatch(args);
        // The error output is compared before the exit code, so a failed run shows its message in
        // the test log and not just a number.
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const QByteArray bytes = readFile(out);
        // A PDF is checked by its header only, since the comparison below needs decoded pixels.
        if (suffix == "pdf") {
            QVERIFY(bytes.startsWith("%PDF"));
            return;
        }
        const QImage image = QImage::fromData(bytes, suffix == "bmp" ? "BMP" : "PNG");
        QVERIFY(!image.isNull());
        // The window's own picture of the page after the window's replay of
        // the same project: the chart (at the size asked) and its caption.
        TForm1 form;
        installScriptedDialogs(form);
        form.show();
        QVERIFY(form.openProject(data("batch_render.ksp")));
        QCOMPARE(form.state().SeriesNo, 2); // both schedules were replayed
        // These are tab indexes of PageControl1, and pagePicture takes the same number.
        const int index = page == "schedule" ? 1 : page == "phase" ? 2 : 3;
        form.PageControl1->setCurrentIndex(index);
        form.FormResize();
        // The result is an optional, so QVERIFY has to leave the slot on an empty one before the
        // caption and picture are read.
        const std::optional<PagePicture> window = pagePicture(form, index);
        QVERIFY(window);
        QVERIFY(window->picture.caption.startsWith(QStringLiteral("batch_render.ksp")));
        // A default QSize asks for the chart at the window's own size, matching a run without
        // --size.
        const QSize chartSize = size.isEmpty() ? QSize() : QSize(640, 400);
        // Only the width can be compared with the size asked, because the caption adds to the
        // height of 400.
        if (!size.isEmpty())
            QCOMPARE(image.width(), 640);
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), renderPicture(window->picture, chartSize));
    }
};

// Registers the class with the test runner. The .moc include after it is needed because a class
// with Q_OBJECT is defined in a .cpp file.
VELMORA_TEST(BatchRender)
#include "test_batch_render.moc"
