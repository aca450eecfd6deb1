// Pictures that say what they show: the caption line under a saved picture
// names the data base, the page and each curve's column and smoothing, as the
// constructions made through the window recorded them; the "5 Schedules"
// page saves its five charts one under the other, each under its name and
// maximum.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"

#include "database/data_base.h"
#include "kvt/kvt.h"
#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/phase_page.h"
#include "main/picture_caption.h"
#include "main/picture_export.h"
#include "main/picture_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"
#include "numeric/cm.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace velmora;

namespace {

// demo_other.ksdb: the columns "time", "pressure" and "heading", 40 values each.
const char *const kTable = VELMORA_TEST_DATA "/demo_other.ksdb";
const QString kDot = QString::fromUtf8(" \u00b7 ");

struct Window {
    std::unique_ptr<TForm1> form = std::make_unique<TForm1>();
    test::ScriptedDialogs *dialogs = test::installScriptedDialogs(*form);

    Window()
    {
        form->resize(1100, 760);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(form->openDataBase(kTable, DataBaseKind::Ksdb));
    }

    // One construction per word of `recipe`, drawn at once (5 Schedules: run
    // to its end):
    //   S<column><N|L|S>[d]   Schedule, [d] the derivative
    //   P<column><L|S>        phase portrait
    //   Q<x><y><L|S>          pseudo-phase portrait
    //   F<items><N|L|S>       5 Schedules, one selector item per chart (0 empty)
    void build(const QString &recipe)
    {
        for (const QString &word : recipe.split(' ', Qt::SkipEmptyParts)) {
            const QChar kind = word[0];
            QString digits;
            int i = 1;
            while (i < word.size() && word[i].isDigit())
                digits += word[i++];
            const QChar smoothing = word[i];
            const bool derivative = word.endsWith('d');
            if (kind == 'S') {
                Ui::SchedulePage *ui = form->schedulePage()->ui();
                ui->ComboBox1->setCurrentIndex(digits.toInt());
                (smoothing == 'N'   ? ui->RadioButton3
                 : smoothing == 'L' ? ui->RadioButton1
                                    : ui->RadioButton2)
                    ->setChecked(true);
                ui->CheckBox5->setChecked(derivative);
                ui->CheckBox1->setChecked(false);
                QTest::mouseClick(ui->consGraph, Qt::LeftButton);
            } else if (kind == 'P') {
                Ui::PhasePage *ui = form->phasePage()->ui();
                ui->ComboBox2->setCurrentIndex(digits.toInt());
                (smoothing == 'L' ? ui->RadioButton4 : ui->RadioButton5)->setChecked(true);
                ui->CheckBox2->setChecked(false);
                QTest::mouseClick(ui->Button5, Qt::LeftButton);
            } else if (kind == 'Q') {
                Ui::PseudoPhasePage *ui = form->pseudoPhasePage()->ui();
                ui->ComboBox3->setCurrentIndex(digits.mid(0, 1).toInt());
                ui->ComboBox4->setCurrentIndex(digits.mid(1, 1).toInt());
                (smoothing == 'L' ? ui->RadioButton6 : ui->RadioButton7)->setChecked(true);
                ui->CheckBox3->setChecked(false);
                QTest::mouseClick(ui->Button6, Qt::LeftButton);
            } else if (kind == 'F') {
                FiveSchedulesPage *page = form->fiveSchedulesPage();
                Ui::FiveSchedulesPage *ui = page->ui();
                for (int k = 1; k <= 5; ++k)
                    page->selector(k)->setCurrentIndex(k <= digits.size() ? digits.mid(k - 1, 1).toInt() : 0);
                (smoothing == 'N'   ? ui->RadioButton8
                 : smoothing == 'L' ? ui->RadioButton9
                                    : ui->RadioButton10)
                    ->setChecked(true);
                QTest::mouseClick(page->constructButton(), Qt::LeftButton);
                for (int ticks = 0; page->runActive() && ticks < 100000; ++ticks)
                    smoothing == 'S' ? page->Timer5Timer() : page->Timer4Timer();
                QVERIFY(!page->runActive());
            }
        }
        QVERIFY2(dialogs->log->errors.isEmpty(), qPrintable(dialogs->log->errors.join('\n')));
    }

    // "Save as a picture" of `page` as a PNG named `fileName` (no extension);
    // the image read back from the name with the page's suffix.
    QImage save(int page, const QString &fileName)
    {
        form->PageControl1->setCurrentIndex(page);
        dialogs->answer(fileName, 2);
        form->action("SaveToBitmapAction")->trigger();
        const QString suffix = pagePicture(*form, page)->suffix;
        return QImage(fileName + suffix + ".png").convertToFormat(QImage::Format_RGB32);
    }

    ChartView *chart(int page) const
    {
        return page == 1   ? form->schedulePage()->Chart1()
               : page == 2 ? form->phasePage()->Chart2()
                           : form->pseudoPhasePage()->Chart3();
    }
};

QString expected(const QString &page, const QString &curves)
{
    return QStringLiteral("demo_other.ksdb") + kDot + page + (curves.isEmpty() ? QString() : kDot + curves);
}

int pixelsLike(const QImage &image, const std::function<bool(const QColor &)> &like)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += like(image.pixelColor(x, y));
    return n;
}

bool yellowish(const QColor &c) { return c.red() > 200 && c.green() > 200 && c.blue() < 100; }
bool dark(const QColor &c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; }
// Small text at a low resolution is grey.
bool inked(const QColor &c) { return c.red() < 160 && c.green() < 160 && c.blue() < 160; }

// The picture's lower band `band` and the chart over it as the screen shows it.
void checkChartOverCaption(const QImage &saved, const ChartView &chart, const QString &caption)
{
    const QImage shown = chart.renderImage();
    const QImage band = captionImage(caption, shown.width());
    QCOMPARE(saved.size(), QSize(shown.width(), shown.height() + band.height()));
    QCOMPARE(saved.copy(0, 0, shown.width(), shown.height()), shown);
    QCOMPARE(saved.copy(0, shown.height(), band.width(), band.height()), band);
}

QString pdftoppm() { return QStandardPaths::findExecutable("pdftoppm"); }

QImage pdfPage(const QString &pdf)
{
    QProcess p;
    const QString out = pdf + "-page";
    p.start(pdftoppm(), {"-r", "40", "-png", "-singlefile", pdf, out});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QImage image(out + ".png");
    QFile::remove(out + ".png");
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class PictureCaptionTest : public QObject {
    Q_OBJECT
private slots:
    void curveWording_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<Smoothing>("smoothing");
        QTest::addColumn<QString>("degree");
        QTest::addColumn<bool>("derivative");
        QTest::addColumn<QString>("text");
        QTest::newRow("least squares") << "ALT" << Smoothing::Lsm << "7" << false << "ALT (LSM 7)";
        QTest::newRow("spline") << "ALT" << Smoothing::Spline << "7" << false << "ALT (spline)";
        QTest::newRow("none") << "ALT" << Smoothing::No << "3" << false << "ALT (no smoothing)";
        QTest::newRow("derivative") << "VS" << Smoothing::Lsm << "10" << true << "d(VS) (LSM 10)";
        QTest::newRow("derivative of a spline") << "VS" << Smoothing::Spline << "" << true << "d(VS) (spline)";
    }
    void curveWording()
    {
        QFETCH(QString, column);
        QFETCH(Smoothing, smoothing);
        QFETCH(QString, degree);
        QFETCH(bool, derivative);
        QFETCH(QString, text);
        QCOMPARE(curveCaption(column, smoothing, degree, derivative), text);
    }

    // The caption of what was built through the window, and the saved
    // picture: the chart as shown over that caption.
    void captionOfTheConstructions_data()
    {
        QTest::addColumn<QString>("recipe");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("caption");
        QTest::newRow("schedule, one curve") << "S1L" << 1 << expected("Schedule", "pressure (LSM 7)");
        QTest::newRow("schedule, three curves")
            << "S1L S2Sd S0N" << 1
            << expected("Schedule", "pressure (LSM 7), d(heading) (spline), time (no smoothing)");
        QTest::newRow("phase, spline") << "P2S" << 2
                                       << expected("Phase portrait", "Y = d(heading), X = heading (spline)");
        QTest::newRow("phase, the later construction")
            << "P1S P2L" << 2 << expected("Phase portrait", "Y = d(heading), X = heading (LSM 7)");
        QTest::newRow("pseudo-phase, least squares")
            << "Q12L" << 3 << expected("Pseudo-phase portrait", "Y = heading (LSM 7), X = pressure (LSM 7)");
        QTest::newRow("pseudo-phase, spline")
            << "Q20S" << 3 << expected("Pseudo-phase portrait", "Y = time (spline), X = heading (spline)");
        QTest::newRow("five, two charts, spline")
            << "F023S" << 4 << expected("5 Schedules", "pressure, heading (spline)");
        QTest::newRow("five, no smoothing") << "F1N" << 4 << expected("5 Schedules", "time (no smoothing)");
        QTest::newRow("five, least squares") << "F30001L" << 4 << expected("5 Schedules", "heading, time (LSM 7)");
        // Other pages' work does not enter a page's caption.
        QTest::newRow("schedule among the others")
            << "P2S S2N F1L Q12L" << 1 << expected("Schedule", "heading (no smoothing)");
    }
    void captionOfTheConstructions()
    {
        QFETCH(QString, recipe);
        QFETCH(int, page);
        QFETCH(QString, caption);
        Window w;
        if (QTest::currentTestFailed())
            return;
        w.build(recipe);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(pictureCaption(w.form->state(), PicturePage(page)), caption);
        const std::optional<PagePicture> picture = pagePicture(*w.form, page);
        QVERIFY(picture);
        QCOMPARE(picture->picture.caption, caption);

        QTemporaryDir dir;
        const QImage saved = w.save(page, dir.filePath("c"));
        QVERIFY(!saved.isNull());
        if (page < 4) {
            checkChartOverCaption(saved, *w.chart(page), caption);
        } else {
            const QImage band = captionImage(caption, saved.width());
            QCOMPARE(saved.copy(0, saved.height() - band.height(), band.width(), band.height()), band);
        }
    }

    // The caption follows Undo, Redo, Abort and Clear; the project's name
    // stands for a table a project brought.
    void captionFollowsTheWork()
    {
        QTemporaryDir dir;
        Window w;
        if (QTest::currentTestFailed())
            return;
        w.build("S1L S2S");
        const auto caption = [&] { return pictureCaption(w.form->state(), PicturePage::Schedule); };
        QCOMPARE(caption(), expected("Schedule", "pressure (LSM 7), heading (spline)"));
        w.form->action("UndoAction")->trigger();
        QCOMPARE(caption(), expected("Schedule", "pressure (LSM 7)"));
        checkChartOverCaption(w.save(1, dir.filePath("undone")), *w.chart(1), caption());
        w.form->action("RedoAction")->trigger();
        QCOMPARE(caption(), expected("Schedule", "pressure (LSM 7), heading (spline)"));

        // An aborted run leaves no word of its curve.
        Ui::SchedulePage *ui = w.form->schedulePage()->ui();
        ui->ComboBox1->setCurrentIndex(0);
        ui->RadioButton3->setChecked(true);
        ui->CheckBox1->setChecked(true);
        QTest::mouseClick(ui->consGraph, Qt::LeftButton);
        QVERIFY(w.form->schedulePage()->runActive());
        w.form->schedulePage()->Timer1->stop();
        for (int i = 0; i < 5; ++i)
            w.form->schedulePage()->Timer1Timer();
        // While it runs, what it has drawn so far is named.
        QCOMPARE(caption(), expected("Schedule", "pressure (LSM 7), heading (spline), time (no smoothing)"));
        w.form->action("AbortAction")->trigger();
        QCOMPARE(caption(), expected("Schedule", "pressure (LSM 7), heading (spline)"));

        // Project: saved and opened again, the project's file names the table.
        const QString project = dir.filePath("flight.ksp");
        QVERIFY(w.form->writeProject(project));
        QVERIFY(w.form->openProject(project));
        QCOMPARE(caption(),
                 QStringLiteral("flight.ksp") + kDot + "Schedule" + kDot + "pressure (LSM 7), heading (spline)");

        // Cleared: the empty chart is saved as shown, with no caption.
        w.form->action("ClearAction")->trigger();
        QCOMPARE(w.form->schedulePage()->Chart1()->pointCount(0), std::size_t(0));
        const QImage cleared = w.save(1, dir.filePath("cleared"));
        QCOMPARE(cleared, w.chart(1)->renderImage());
        QVERIFY(pagePicture(*w.form, 1)->picture.caption.isEmpty());
    }

    // "Save as a picture" on "5 Schedules": the five charts one under the
    // other, each as the page shows it, under a heading with the name and
    // maximum its labels show; the caption at the bottom.
    void fiveChartsStacked_data()
    {
        QTest::addColumn<QString>("recipe");
        QTest::addColumn<QList<int>>("items");
        QTest::addColumn<QString>("caption");
        QTest::newRow("two charts, least squares")
            << "F02300L" << QList<int>{0, 2, 3, 0, 0} << expected("5 Schedules", "pressure, heading (LSM 7)");
        QTest::newRow("all five, spline")
            << "F12321S" << QList<int>{1, 2, 3, 2, 1}
            << expected("5 Schedules", "time, pressure, heading, pressure, time (spline)");
    }
    void fiveChartsStacked()
    {
        QFETCH(QString, recipe);
        QFETCH(QList<int>, items);
        QFETCH(QString, caption);
        Window w;
        if (QTest::currentTestFailed())
            return;
        w.build(recipe);
        if (QTest::currentTestFailed())
            return;
        QTemporaryDir dir;
        const QImage saved = w.save(4, dir.filePath("five"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"five-5 Schedules.png"});
        QVERIFY(!saved.isNull());

        const FiveSchedulesPage *page = w.form->fiveSchedulesPage();
        const SelectorItems names = selectorItems(w.form->state().Table);
        int top = 0;
        for (int k = 1; k <= 5; ++k) {
            const int item = items[k - 1];
            QString heading;
            if (item > 0) {
                // The column's name and its largest raw value, as the labels show them.
                const std::vector<double> raw = CM(w.form->state().Table.column(std::size_t(item - 1))).Values;
                const QString name = QString::fromStdString(names.fiveColumns[std::size_t(item)]);
                const QString max = QString::number(kvt::Maxm(raw, raw.size()), 'g', 15);
                QCOMPARE(page->nameLabel(k)->text(), name);
                QCOMPARE(page->maximumLabel(k)->text(), max);
                heading = name + ", max = " + max;
            }
            const QImage headingBand = headingImage(heading, saved.width());
            QCOMPARE(saved.copy(0, top, saved.width(), headingBand.height()), headingBand);
            top += headingBand.height();
            const QImage shown = page->chart(k)->renderImage();
            QCOMPARE(shown.width(), saved.width());
            const QImage band = saved.copy(0, top, shown.width(), shown.height());
            QCOMPARE(band, shown);
            // A chosen column's curve is drawn, in yellow; the others are empty.
            QCOMPARE(pixelsLike(band, yellowish) > 20, item > 0);
            top += shown.height();
        }
        const QImage captionBand = captionImage(caption, saved.width());
        QCOMPARE(saved.height(), top + captionBand.height());
        QCOMPARE(saved.copy(0, top, saved.width(), captionBand.height()), captionBand);
    }

    // The PDF picture of "5 Schedules": one landscape page with the five
    // charts stacked within margins of 5 %, the first and third on black.
    void fiveChartsAsPdf()
    {
        if (pdftoppm().isEmpty())
            QSKIP("poppler's pdftoppm is not installed");
        Window w;
        if (QTest::currentTestFailed())
            return;
        w.build("F23231L");
        QTemporaryDir dir;
        w.form->PageControl1->setCurrentIndex(4);
        w.dialogs->answer(dir.filePath("five.pdf"), 1);
        w.form->action("SaveToBitmapAction")->trigger();
        QVERIFY2(w.dialogs->log->errors.isEmpty(), qPrintable(w.dialogs->log->errors.join('\n')));
        const QImage page = pdfPage(dir.filePath("five-5 Schedules.pdf"));
        QVERIFY(!page.isNull());
        QVERIFY(page.width() > page.height());
        // Rows that are black across the charts' width: two bands, the
        // charts on black, as tall as each other, one chart apart.
        const QRect area = chartArea(page.rect(), 0.05);
        QList<QPair<int, int>> bands; // first row, rows
        for (int y = 0; y < page.height(); ++y) {
            int blacks = 0;
            for (int x = area.left(); x <= area.right(); ++x)
                blacks += dark(page.pixelColor(x, y));
            if (blacks < area.width() * 6 / 10)
                continue;
            if (!bands.isEmpty() && y - (bands.back().first + bands.back().second) <= 3)
                bands.back().second = y - bands.back().first + 1;
            else
                bands << qMakePair(y, 1);
        }
        QCOMPARE(bands.size(), 2);
        QVERIFY(bands[0].first > area.top());
        QVERIFY(std::abs(bands[0].second - bands[1].second) <= 2);
        const int slot = (bands[1].first - bands[0].first) / 2;
        QVERIFY2(std::abs(bands[0].second - slot) < slot / 4,
                 qPrintable(QString("band %1, slot %2").arg(bands[0].second).arg(slot)));
        // The five curves, under the last of which the caption's text stands.
        QVERIFY(pixelsLike(page, yellowish) > 50);
        // The last chart is white: its red time axis ends it.
        int lastChartRow = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = page.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                    lastChartRow = y;
            }
        QVERIFY(lastChartRow > bands[1].first + 2 * slot);
        int textBelow = 0;
        for (int y = lastChartRow + 3; y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                textBelow += inked(page.pixelColor(x, y));
        QVERIFY2(textBelow > 10, qPrintable(QString::number(textBelow)));
    }
};

VELMORA_TEST(PictureCaptionTest)
#include "test_picture_captions.moc"
