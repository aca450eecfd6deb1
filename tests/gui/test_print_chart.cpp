// "Print": the shown page's chart on the current printer (here a PDF
// printer), landscape, within the chart's margins, stretched, the printer's
// orientation given back; nothing on the pages without a chart; a clear
// message without a printer.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"

#include "main/charts/chart_view.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/five_schedules_page.h"
#include "main/phase_page.h"
#include "main/picture_export.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"

#include <QAction>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace velmora;

namespace {

struct Window {
    QTemporaryDir dir;
    QPrinter printer{QPrinter::HighResolution};
    std::unique_ptr<TForm1> form = std::make_unique<TForm1>();
    test::ScriptedDialogs *dialogs = test::installScriptedDialogs(*form);

    Window()
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf());
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        form->setPrinterProvider([this] { return &printer; });
        form->resize(1100, 760);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(form->openDataBase(VELMORA_TEST_DATA "/demo_other.ksdb", DataBaseKind::Ksdb));
    }
    QString pdf() const { return dir.filePath("print.pdf"); }

    void print(int page)
    {
        form->PageControl1->setCurrentIndex(page);
        form->action("PrintAction")->trigger();
    }
};

QString pdftoppm() { return QStandardPaths::findExecutable("pdftoppm"); }

// The printed page as an image at a low resolution.
QImage printedPage(const QString &pdf)
{
    QProcess p;
    const QString out = pdf + "-page";
    p.start(pdftoppm(), {"-r", "40", "-png", "-singlefile", pdf, out});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QImage image(out + ".png");
    QFile::remove(out + ".png");
    return image;
}

// The box of everything that is not white.
QRect inkedBox(const QImage &image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 200 || c.green() < 200 || c.blue() < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

int reddish(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    return n;
}

} // namespace

class PrintChartTest : public QObject {
    Q_OBJECT
private slots:
    void chartArea_data()
    {
        QTest::addColumn<QRect>("page");
        QTest::addColumn<double>("margin");
        QTest::addColumn<QRect>("area");
        QTest::newRow("5 %") << QRect(0, 0, 1000, 600) << 0.05 << QRect(50, 30, 900, 540);
        QTest::newRow("none") << QRect(0, 0, 1000, 600) << 0.0 << QRect(0, 0, 1000, 600);
        QTest::newRow("offset page") << QRect(10, 20, 200, 100) << 0.05 << QRect(20, 25, 180, 90);
    }
    void chartArea()
    {
        QFETCH(QRect, page);
        QFETCH(double, margin);
        QFETCH(QRect, area);
        QCOMPARE(velmora::chartArea(page, margin), area);
    }

    void printsLandscapeWithinMargins_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<double>("margin");
        QTest::newRow("Schedule") << 1 << 0.05;
        QTest::newRow("Phase portrait") << 2 << 0.0;
        QTest::newRow("Pseudo-phase portrait") << 3 << 0.0;
    }
    void printsLandscapeWithinMargins()
    {
        QFETCH(int, page);
        QFETCH(double, margin);
        if (pdftoppm().isEmpty())
            QSKIP("poppler's pdftoppm is not installed");
        Window w;
        if (QTest::currentTestFailed())
            return;
        w.print(page);
        QVERIFY2(w.dialogs->log->errors.isEmpty(), qPrintable(w.dialogs->log->errors.join('\n')));
        // The printer keeps the orientation it had.
        QCOMPARE(w.printer.pageLayout().orientation(), QPageLayout::Portrait);
        const QImage printed = printedPage(w.pdf());
        QVERIFY(!printed.isNull());
        QVERIFY2(printed.width() > printed.height(), "not landscape");
        // The chart's black background fills the area inside the margins,
        // stretched over the page whatever the chart's own proportions.
        const QRect ink = inkedBox(printed);
        const QRect expected = velmora::chartArea(printed.rect(), margin);
        const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
        QVERIFY2(near(ink.left(), expected.left()) && near(ink.right(), expected.right()) &&
                     near(ink.top(), expected.top()) && near(ink.bottom(), expected.bottom()),
                 qPrintable(QString("printed %1,%2 %3x%4 on %5x%6")
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(printed.width())
                                .arg(printed.height())));
        // Printed again the same way: the orientation was given back, not
        // left at landscape by chance.
        w.printer.setPageOrientation(QPageLayout::Landscape);
        w.print(page);
        QCOMPARE(w.printer.pageLayout().orientation(), QPageLayout::Landscape);
        QVERIFY(printedPage(w.pdf()).width() > printedPage(w.pdf()).height());
    }

    void pagesWithoutChartPrintNothing_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("Data Base") << 0;
    }
    void pagesWithoutChartPrintNothing()
    {
        QFETCH(int, page);
        Window w;
        if (QTest::currentTestFailed())
            return;
        int asked = 0;
        w.form->setPrinterProvider([&] {
            ++asked;
            return &w.printer;
        });
        w.print(page);
        QVERIFY(!QFile::exists(w.pdf()));
        QCOMPARE(asked, 0);
        QVERIFY(w.dialogs->log->errors.isEmpty());
    }

    // A page whose chart shows curves prints them over a caption line; the
    // "5 Schedules" page prints its five charts one under the other, the
    // first and third on black, within margins of 5 %.
    void printsCaptionUnderTheCharts_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<double>("margin");
        QTest::addColumn<bool>("build");
        QTest::addColumn<int>("blackBands"); // of the charts' black background
        QTest::newRow("Schedule") << 1 << 0.05 << true << 1;
        QTest::newRow("Phase portrait") << 2 << 0.0 << true << 1;
        QTest::newRow("Pseudo-phase portrait") << 3 << 0.0 << true << 1;
        QTest::newRow("5 Schedules") << 4 << 0.05 << true << 2;
        QTest::newRow("5 Schedules, empty") << 4 << 0.05 << false << 2;
    }
    void printsCaptionUnderTheCharts()
    {
        QFETCH(int, page);
        QFETCH(double, margin);
        QFETCH(bool, build);
        QFETCH(int, blackBands);
        if (pdftoppm().isEmpty())
            QSKIP("poppler's pdftoppm is not installed");
        Window w;
        if (QTest::currentTestFailed())
            return;
        if (build) {
            TForm1 &f = *w.form;
            f.schedulePage()->ui()->ComboBox1->setCurrentIndex(1);
            f.schedulePage()->consGraphButton()->click();
            f.phasePage()->ui()->ComboBox2->setCurrentIndex(1);
            f.phasePage()->constructButton()->click();
            f.pseudoPhasePage()->ComboBox3()->setCurrentIndex(1);
            f.pseudoPhasePage()->ComboBox4()->setCurrentIndex(2);
            f.pseudoPhasePage()->constructButton()->click();
            FiveSchedulesPage *five = f.fiveSchedulesPage();
            for (int k = 1; k <= 5; ++k)
                five->selector(k)->setCurrentIndex(k % 3 + 1);
            five->constructButton()->click();
            while (five->runActive())
                five->Timer4Timer();
            QVERIFY2(w.dialogs->log->errors.isEmpty(), qPrintable(w.dialogs->log->errors.join('\n')));
        }
        w.print(page);
        QVERIFY2(w.dialogs->log->errors.isEmpty(), qPrintable(w.dialogs->log->errors.join('\n')));
        QVERIFY(QFileInfo(w.pdf()).size() > 1000);
        const QImage printed = printedPage(w.pdf());
        QVERIFY(!printed.isNull());
        QVERIFY(printed.width() > printed.height());
        const QRect area = velmora::chartArea(printed.rect(), margin);
        // Rows black over most of the area's width: the charts' backgrounds.
        QList<QPair<int, int>> bands; // first and last row
        for (int y = 0; y < printed.height(); ++y) {
            int blacks = 0;
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = printed.pixelColor(x, y);
                blacks += c.red() < 60 && c.green() < 60 && c.blue() < 60;
            }
            if (blacks < area.width() * 6 / 10)
                continue;
            if (!bands.isEmpty() && y - bands.back().second <= 3)
                bands.back().second = y;
            else
                bands << qMakePair(y, y);
        }
        QCOMPARE(bands.size(), blackBands);
        // Under the last chart: the caption's text when curves are shown,
        // nothing on an empty page.
        // (The last of the five is white: its red time axis ends it.)
        int lastChartBottom = bands.back().second;
        if (page == 4)
            for (int y = 0; y < printed.height(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = printed.pixelColor(x, y);
                    if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                        lastChartBottom = y;
                }
        int inkBelow = 0;
        for (int y = lastChartBottom + 3; y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = printed.pixelColor(x, y);
                inkBelow += c.red() < 120 && c.green() < 120 && c.blue() < 120;
            }
        if (build)
            QVERIFY2(inkBelow > 10, qPrintable(QString::number(inkBelow)));
        else
            QCOMPARE(inkBelow, 0);
        QCOMPARE(reddish(printed) > 0, true); // red axis lines or curves
    }

    void noPrinterInstalled()
    {
        Window w;
        if (QTest::currentTestFailed())
            return;
        w.form->setPrinterProvider([] { return nullptr; });
        for (int page = 0; page <= 4; ++page)
            w.print(page);
        // One message for each page that has a chart (all but "Data Base").
        QCOMPARE(w.dialogs->log->errors, QStringList(4, "No printer is installed."));
        QVERIFY(!QFile::exists(w.pdf()));
    }

    void printerThatCannotStart()
    {
        Window w;
        if (QTest::currentTestFailed())
            return;
        w.printer.setOutputFileName(w.dir.filePath("missing/print.pdf"));
        w.print(2);
        QCOMPARE(w.dialogs->log->errors.size(), 1);
        QVERIFY2(w.dialogs->log->errors[0].contains("could not print"), qPrintable(w.dialogs->log->errors[0]));
        QCOMPARE(w.printer.pageLayout().orientation(), QPageLayout::Portrait);
        // Nothing else changed: printing works again on a good output.
        w.printer.setOutputFileName(w.pdf());
        w.print(2);
        QCOMPARE(w.dialogs->log->errors.size(), 1);
        QVERIFY(QFile::exists(w.pdf()));
    }

    void printsTheRunningAnimationSoFar()
    {
        if (pdftoppm().isEmpty())
            QSKIP("poppler's pdftoppm is not installed");
        Window w;
        if (QTest::currentTestFailed())
            return;
        PhasePage *page = w.form->phasePage();
        page->ui()->ComboBox2->setCurrentIndex(2);
        page->ui()->CheckBox2->setChecked(true);
        page->constructButton()->click();
        QVERIFY(page->running());
        page->Timer2->stop();
        // Nothing drawn yet: the portrait's curve is not on paper.
        w.print(2);
        QCOMPARE(reddish(printedPage(w.pdf())), 0);
        for (int i = 0; i < 30; ++i)
            page->Timer2Timer();
        w.print(2);
        QVERIFY2(w.dialogs->log->errors.isEmpty(), qPrintable(w.dialogs->log->errors.join('\n')));
        QVERIFY(reddish(printedPage(w.pdf())) > 5);
        // The run goes on where it was.
        QVERIFY(page->running());
        const std::size_t drawn = page->Chart2()->pointCount(PhasePage::Series6);
        page->Timer2Timer();
        QCOMPARE(page->Chart2()->pointCount(PhasePage::Series6), drawn + 1);
        page->abortButton()->click();
    }

    void defaultPrinterIsKept()
    {
        // Without a provider the window uses the system's printer, made once
        // and kept; on a machine without printers there is none.
        TForm1 form;
        QPrinter *first = form.currentPrinter();
        QCOMPARE(form.currentPrinter(), first);
        QCOMPARE(first == nullptr, QPrinterInfo::availablePrinters().isEmpty());
    }
};

VELMORA_TEST(PrintChartTest)
#include "test_print_chart.moc"
