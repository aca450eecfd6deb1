// "Save as a picture": the file name per page and filter, the pictures'
// contents (bitmap and PNG at the chart's size, PDF laid out as a
// printout), the overwrite question and failed writes.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"

#include "main/charts/chart_view.h"
#include "main/main_window.h"
#include "main/page_ui.h"
#include "main/five_schedules_page.h"
#include "main/phase_page.h"
#include "main/picture_caption.h"
#include "main/picture_export.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives the picture export from both ends: the naming rule is called directly with a name, suffix
// and filter, and the whole path is run through a main window whose file dialogs and questions are
// answered by a script. The window tests queue an answer, trigger the save action and then look at
// the folder, the bytes and the dialog log. Each test makes its own temporary folder and window,
// so nothing is shared between rows. Expected pictures are rebuilt from the live chart and the
// caption function rather than kept as stored images.
Q_DECLARE_METATYPE(velmora::PictureFormat)

using namespace velmora;

namespace {

// The main window on screen with a phase portrait (drawn at once) of the
// fixture's second column, and two curves on the Schedule chart.
struct Window {
    // The form must be declared before the dialogs pointer: members are built in order of
    // declaration, and the pointer's initialiser already dereferences the form.
    std::unique_ptr<TForm1> form = std::make_unique<TForm1>();
    test::ScriptedDialogs *dialogs = test::installScriptedDialogs(*form);

    // The checks in here return only from the constructor, not from the test that makes the
    // Window. A failed step therefore leaves a half-prepared object, and a test has to ask
    // QTest::currentTestFailed() before it uses one.
    Window()
    {
        form->resize(1100, 760);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(form->openDataBase(VELMORA_TEST_DATA "/demo_other.ksdb", DataBaseKind::Ksdb));
        // Page numbers are tab indexes, here and in save(): 0 Data Base, 1 Schedule, 2 Phase
        // portrait, 3 Pseudo-phase portrait, 4 "5 Schedules".
        form->PageControl1->setCurrentIndex(2);
        // Index 1 is the column that the caption test expects to see named as pressure, so another
        // choice here changes that expected text too.
        form->phasePage()->ui()->ComboBox2->setCurrentIndex(1);
        form->phasePage()->constructButton()->click();
        QVERIFY(form->phasePage()->Chart2()->pointCount(PhasePage::Series6) > 10);
        ChartView *chart1 = form->schedulePage()->Chart1();
        chart1->setTimeRange(0, 100);
        for (int i = 0; i <= 100; ++i) {
            // Series 0 and 2 are the ones whose colours the picture test looks for later. The last
            // angle is 100 / 8 = 12.5 radians, so each curve makes about two full waves, and the
            // factors 0.9 and 0.5 keep the two apart in height.
            chart1->addPoint(0, i, std::sin(i / 8.0) * 0.9);
            chart1->addPoint(2, i, std::cos(i / 8.0) * 0.5);
        }
        chart1->replotNow();
    }

    // "Save as a picture" on `page`, the dialog answering `name` with filter
    // `filter`.
    void save(int page, const QString &name, int filter = 1)
    {
        // The page comes first because the suffix of the written name depends on the page that is
        // current when the action runs.
        form->PageControl1->setCurrentIndex(page);
        // The answer has to be queued before the trigger, since the dialog is asked while the
        // action runs. Filters count from 1: bitmap, PNG, PDF.
        dialogs->answer(name, filter);
        form->action("SaveToBitmapAction")->trigger();
    }
};

QStringList filesIn(const QTemporaryDir &dir)
{
    // Hidden files are listed as well, so a temporary file left behind under a dotted name would
    // show up in a comparison. Sorting by name gives a fixed order to compare with; subfolders are
    // not listed.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QByteArray contents(const QString &fileName)
{
    QFile f(fileName);
    // A file that cannot be opened gives an empty array, the same as an empty file, so callers
    // compare with text that is not empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed check returns from this helper only; the calling test is marked as failed but runs on.
// The data reaches the disk by the time the helper returns, because the destructor of the QFile
// closes it.
void writeFile(const QString &fileName, const QByteArray &data)
{
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

int pixelsOf(const QImage &image, QRgb colour)
{
    int n = 0;
    // The mask drops the alpha byte, so an opaque and a transparent pixel of one colour count
    // alike. The match is exact otherwise: the blended pixels at the edge of a smoothed line or
    // letter are not counted, which is why the callers' thresholds are low.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

// The first and last column of `row` that is not white.
QPair<int, int> inkedColumns(const QImage &image, int row)
{
    // Both stay -1 when the row is blank, which lets a caller tell an empty row from ink in column
    // 0.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, row);
        // One dark channel is enough to count as ink. Pure red (255, 0, 0) counts through its
        // green and blue, while a light grey of 210 in all three channels passes as paper.
        if (c.red() < 200 || c.green() < 200 || c.blue() < 200) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

// The result is an empty string when the program is not found on the search path; the caller uses
// that to skip.
QString tool(const char *name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

} // namespace

// QtTest runs each private slot as a test, and a slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row.
class ExportPictureTest : public QObject {
    Q_OBJECT
private slots:
    void fileNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        // A column of this type works only because the enum is declared as a metatype at the top;
        // QFETCH reads it back by the same type.
        QTest::addColumn<PictureFormat>("format");
        QTest::newRow("no extension") << "/out/run1"
                                      << "" << 1 << "/out/run1.bmp" << PictureFormat::Bmp;
        QTest::newRow("has .bmp") << "run1.bmp"
                                  << "" << 1 << "run1.bmp" << PictureFormat::Bmp;
        QTest::newRow("has .BMP") << "RUN1.BMP"
                                  << "" << 1 << "RUN1.BMP" << PictureFormat::Bmp;
        QTest::newRow("phase") << "/out/run1"
                               << "-Phase portait" << 1 << "/out/run1-Phase portait.bmp" << PictureFormat::Bmp;
        // The suffix goes between the base name and the extension: "run1.bmp" is split into "run1"
        // and ".bmp", and the page's suffix is put in the middle.
        QTest::newRow("phase, has .bmp") << "run1.bmp"
                                         << "-Phase portait" << 1 << "run1-Phase portait.bmp" << PictureFormat::Bmp;
        QTest::newRow("pseudo, png") << "run1"
                                     << "-Pseudo-phase portait" << 2 << "run1-Pseudo-phase portait.png"
                                     << PictureFormat::Png;
        // Extensions are recognised in any letter case but written back as typed, so ".Pdf" is
        // neither lowered nor doubled.
        QTest::newRow("pdf, has .Pdf") << "run1.Pdf"
                                       << "-Phase portait" << 3 << "run1-Phase portait.Pdf" << PictureFormat::Pdf;
        // A picture's extension typed under another filter decides the format.
        QTest::newRow("png name, bitmap filter") << "run1.png"
                                                 << "" << 1 << "run1.png" << PictureFormat::Png;
        QTest::newRow("bmp name, PNG filter") << "sched.bmp"
                                              << "" << 2 << "sched.bmp" << PictureFormat::Bmp;
        QTest::newRow("PDF name, bitmap filter, phase")
            << "run1.PDF"
            << "-Phase portait" << 1 << "run1-Phase portait.PDF" << PictureFormat::Pdf;
        QTest::newRow("five, png name, pdf filter")
            << "/out/f.png"
            << "-5 Schedules" << 3 << "/out/f-5 Schedules.png" << PictureFormat::Png;
        // Any other extension is part of the name.
        QTest::newRow("jpg name, PNG filter") << "run1.jpg"
                                              << "" << 2 << "run1.jpg.png" << PictureFormat::Png;
        // Only the last extension is looked at. ".txt" is not a picture's, so the whole name stays
        // and filter 2 adds ".png".
        QTest::newRow("bmp inside the name") << "run1.bmp.txt"
                                             << "" << 2 << "run1.bmp.txt.png" << PictureFormat::Png;
        // A dot in a folder's name must not be taken for the extension of the file: "run1" has
        // none, so the filter supplies it.
        QTest::newRow("dotted folder") << "/out.bmp/run1"
                                       << "" << 2 << "/out.bmp/run1.png" << PictureFormat::Png;
    }
    void fileNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, suffix);
        QFETCH(int, filter);
        QFETCH(QString, written);
        QFETCH(PictureFormat, format);
        // The naming rule is called on its own here, without a window, so a failure points to the
        // rule and not to the dialog or the writing.
        const PictureFile file = pictureFile(chosen, suffix, filter);
        QCOMPARE(file.fileName, written);
        QCOMPARE(file.format, format);
    }

    // Through the window: the file written and the format its bytes are in.
    void typedExtensionDecidesFormat_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("magic");
        // These are the first bytes by which the three formats are known. The hex escape in the
        // PNG one ends after 89 because P is not a hex digit; a letter from A to F in its place
        // would be read as part of the number.
        const QByteArray bmp("BM"), png("\x89PNG"), pdf("%PDF");
        QTest::newRow("sched.bmp, PNG filter") << 1 << "sched.bmp" << 2 << "sched.bmp" << bmp;
        QTest::newRow("sched.png, bitmap filter") << 1 << "sched.png" << 1 << "sched.png" << png;
        QTest::newRow("sched.PDF, bitmap filter") << 1 << "sched.PDF" << 1 << "sched.PDF" << pdf;
        QTest::newRow("sched, PNG filter") << 1 << "sched" << 2 << "sched.png" << png;
        QTest::newRow("sched.jpg, PNG filter") << 1 << "sched.jpg" << 2 << "sched.jpg.png" << png;
        // From here on the typed extension and the page's suffix work together: the format comes
        // from ".png", and the suffix is still inserted before it.
        QTest::newRow("phase p.png, PDF filter") << 2 << "p.png" << 3 << "p-Phase portait.png" << png;
        QTest::newRow("pseudo q.bmp, PDF filter") << 3 << "q.bmp" << 3 << "q-Pseudo-phase portait.bmp" << bmp;
        QTest::newRow("five f.pdf, bitmap filter") << 4 << "f.pdf" << 1 << "f-5 Schedules.pdf" << pdf;
    }
    void typedExtensionDecidesFormat()
    {
        QFETCH(int, page);
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, magic);
        QTemporaryDir dir;
        Window w;
        // Without this the test would run on with a window whose table may not be open, and report
        // errors that only follow from the first one.
        if (QTest::currentTestFailed())
            return;
        w.save(page, dir.filePath(typed), filter);
        // Checked before the folder, so that a failed save shows the window's own message instead
        // of a bare difference between two lists.
        QVERIFY2(w.dialogs->log->errors.isEmpty(), qPrintable(w.dialogs->log->errors.join('\n')));
        // Comparing the whole listing also proves that no second file appeared, for example one
        // under the typed name beside the suffixed one.
        QCOMPARE(filesIn(dir), QStringList{written});
        QVERIFY2(contents(dir.filePath(written)).startsWith(magic), qPrintable(written));
        // The filter chosen is remembered as chosen, whatever the name said.
        QCOMPARE(w.form->SaveDialog1.filterIndex, filter);
    }

    void savePerPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("written");
        // The Data Base page has no picture: the dialog still shows and its settings are kept, but
        // nothing is written and no error is raised.
        QTest::newRow("Data Base") << 0 << "run1" << 1 << QStringList{};
        QTest::newRow("Schedule, run1") << 1 << "run1" << 1 << QStringList{"run1.bmp"};
        QTest::newRow("Schedule, run1.bmp") << 1 << "run1.bmp" << 1 << QStringList{"run1.bmp"};
        QTest::newRow("Phase, run1") << 2 << "run1" << 1 << QStringList{"run1-Phase portait.bmp"};
        QTest::newRow("Phase, run1.bmp") << 2 << "run1.bmp" << 1 << QStringList{"run1-Phase portait.bmp"};
        QTest::newRow("Pseudo, png") << 3 << "run1" << 2 << QStringList{"run1-Pseudo-phase portait.png"};
        QTest::newRow("Schedule, pdf") << 1 << "run1.pdf" << 3 << QStringList{"run1.pdf"};
        QTest::newRow("5 Schedules") << 4 << "run1" << 1 << QStringList{"run1-5 Schedules.bmp"};
        QTest::newRow("5 Schedules, pdf") << 4 << "run1" << 3 << QStringList{"run1-5 Schedules.pdf"};
    }
    void savePerPage()
    {
        QFETCH(int, page);
        QFETCH(QString, name);
        QFETCH(int, filter);
        QFETCH(QStringList, written);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Window w;
        if (QTest::currentTestFailed())
            return;
        w.save(page, dir.filePath(name), filter);
        // The dialog shows on every page, as "Save", asking before it
        // replaces a file; it remembers the folder and filter chosen.
        QCOMPARE(w.dialogs->log->saveRequests.size(), 1);
        const FileDialogRequest &request = w.dialogs->log->saveRequests[0];
        QCOMPARE(request.title, QString("Save"));
        QVERIFY(request.confirmOverwrite);
        // The dialog must add no extension of its own. The export needs the name as typed, to tell
        // a missing extension from one the user chose.
        QVERIFY(request.defaultSuffix.isEmpty());
        QCOMPARE(w.form->SaveDialog1.filterIndex, filter);
        // Compared as QDir and not as text, so that two spellings of one folder, such as with and
        // without a closing slash, are equal.
        QCOMPARE(QDir(w.form->SaveDialog1.directory), QDir(dir.path()));
        QVERIFY2(w.dialogs->log->errors.isEmpty(), qPrintable(w.dialogs->log->errors.join('\n')));
        // The folder is new and empty, so there is nothing to replace and no reason to ask.
        QVERIFY(w.dialogs->log->questions.isEmpty());
        QCOMPARE(filesIn(dir), written);
        // A floor against files that hold little more than a header: the usual headers of a bitmap
        // alone take 54 bytes. For the Data Base page the list is empty and the loop does nothing.
        for (const QString &file : written)
            QVERIFY(QFileInfo(dir.filePath(file)).size() > 100);
    }

    // A chart that shows curves is saved as the screen shows it with the
    // caption band under it.
    void pictureIsTheChartOverItsCaption_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("caption");
        // The fixture's Schedule curves were drawn by hand: no construction
        // names them.
        const QString schedule = QString::fromUtf8("demo_other.ksdb \u00b7 Schedule");
        const QString phase =
            QString::fromUtf8("demo_other.ksdb \u00b7 Phase portrait \u00b7 Y = d(pressure), X = pressure (LSM 7)");
        QTest::newRow("Schedule bmp") << 1 << "s.bmp" << 1 << schedule;
        QTest::newRow("Phase bmp") << 2 << "p-Phase portait.bmp" << 1 << phase;
        QTest::newRow("Phase png") << 2 << "p-Phase portait.png" << 2 << phase;
    }
    void pictureIsTheChartOverItsCaption()
    {
        QFETCH(int, page);
        QFETCH(QString, file);
        QFETCH(int, filter);
        QFETCH(QString, caption);
        QTemporaryDir dir;
        Window w;
        if (QTest::currentTestFailed())
            return;
        // The first letter of the expected file is the name typed: "p-Phase portait.bmp" gives
        // "p", and the export has to add the rest. New rows need a base name of a single letter.
        w.save(page, dir.filePath(file.left(1)), filter);
        ChartView *chart = page == 1 ? w.form->schedulePage()->Chart1() : w.form->phasePage()->Chart2();
        // The caption is first compared with a literal text. The band below is built from that
        // text, so the pixel comparison cannot pass merely because both sides carry the same wrong
        // caption.
        QCOMPARE(pictureCaption(w.form->state(), PicturePage(page)), caption);
        QImage saved(dir.filePath(file));
        QVERIFY(!saved.isNull());
        // Two QImages of different pixel formats never compare equal, and a loaded file need not
        // come back in the format the chart renders to.
        saved = saved.convertToFormat(QImage::Format_RGB32);
        const QImage shown = chart->renderImage();
        // One image pixel per widget pixel; the offsets below rely on it.
        QCOMPARE(shown.size(), chart->size());
        const QImage band = captionImage(caption, shown.width());
        // The band adds height only. A chart of 500 x 400 with a band of 30 rows would give 500 x
        // 430.
        QCOMPARE(saved.size(), QSize(shown.width(), shown.height() + band.height()));
        QCOMPARE(saved.copy(0, 0, shown.width(), shown.height()), shown);
        // The band starts in the first row below the chart, so its offset is the chart's height.
        QCOMPARE(saved.copy(0, shown.height(), band.width(), band.height()), band);
        // The band holds the text in black on white.
        QVERIFY(pixelsOf(band, QColor(Qt::black).rgb()) > 20);
        // More than half of the band must be plain white, which a dark or tinted background would
        // fail.
        QVERIFY(pixelsOf(band, QColor(Qt::white).rgb()) > band.width() * band.height() / 2);
        // The curves stand in their series' colours.
        for (int s = 0; s < (page == 1 ? 3 : 1); s += 2) {
            const int n = pixelsOf(saved, chart->seriesColor(s).rgb());
            QVERIFY2(n > 50, qPrintable(QString::number(n)));
        }
    }

    // Reads the files with programs that share no code with the export, so a file that only Qt
    // itself can read back would be noticed. Both tools are needed; if either is absent the whole
    // test is skipped, not failed.
    void otherToolsReadTheFiles()
    {
        const QString identify = tool("identify");
        const QString pdftoppm = tool("pdftoppm");
        if (identify.isEmpty() || pdftoppm.isEmpty())
            QSKIP("ImageMagick's identify or poppler's pdftoppm is not installed");
        QTemporaryDir dir;
        Window w;
        if (QTest::currentTestFailed())
            return;
        const QSize chartSize = w.form->phasePage()->Chart2()->size();
        // The same typed name serves three times on the Phase page because the filter changes the
        // extension: .bmp, .png and .pdf do not collide, so no overwrite question comes up.
        w.save(2, dir.filePath("p"), 1);
        w.save(2, dir.filePath("p"), 2);
        w.save(1, dir.filePath("s"), 3);
        w.save(2, dir.filePath("p"), 3);
        QVERIFY2(w.dialogs->log->errors.isEmpty(), qPrintable(w.dialogs->log->errors.join('\n')));

        for (const char *ext : {"bmp", "png"}) {
            QProcess p;
            // The arguments go as a list and not through a shell, so the space in the file name
            // needs no quotes.
            p.start(identify, {"-format", "%m %w %h", dir.filePath(QString("p-Phase portait.%1").arg(ext))});
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitCode(), 0);
            // "BMP3 508 478": the format (BMP3 is ImageMagick's Windows bitmap), the size.
            const QStringList answer = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(' ');
            // Guards the indexing below against an error text or an empty answer.
            QCOMPARE(answer.size(), 3);
            QVERIFY2(answer[0].startsWith(QString(ext).toUpper()), qPrintable(answer[0]));
            // The chart's width; its height and the caption band's.
            QCOMPARE(answer[1].toInt(), chartSize.width());
            // The outside tool and Qt must agree on the size, width and height together.
            QCOMPARE(QSize(answer[1].toInt(), answer[2].toInt()),
                     QImage(dir.filePath(QString("p-Phase portait.%1").arg(ext))).size());
            // The file is taller than the chart alone, which shows that the caption band is part
            // of it.
            QVERIFY(answer[2].toInt() > chartSize.height());
        }
        // The PDF pages: landscape; the Schedule chart within 5 % margins,
        // the portrait over the whole page.
        const struct {
            const char *file;
            double margin;
        } pdfs[] = {{"s.pdf", 0.05}, {"p-Phase portait.pdf", 0.0}};
        for (const auto &pdf : pdfs) {
            QProcess p;
            const QString out = dir.filePath("page");
            // pdftoppm adds ".png" to the output name itself, and -singlefile keeps a page number
            // out of it. At 40 dots per inch the tolerance of 2 pixels used below is a twentieth
            // of an inch.
            p.start(pdftoppm, {"-r", "40", "-png", "-singlefile", dir.filePath(pdf.file), out});
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitCode(), 0);
            QImage page(out + ".png");
            QVERIFY(!page.isNull());
            QVERIFY(page.width() > page.height());
            // The middle row crosses the chart, so its outermost ink marks the left and right edge
            // of what was printed.
            const auto [first, last] = inkedColumns(page, page.height() / 2);
            // On a page 400 pixels wide a margin of 0.05 is 20 pixels, so ink is expected from
            // column 20 to 379; with no margin, from 0 to 399.
            const int margin = int(page.width() * pdf.margin);
            QVERIFY2(std::abs(first - margin) <= 2, qPrintable(QString("%1 vs %2").arg(first).arg(margin)));
            QVERIFY2(std::abs(last - (page.width() - 1 - margin)) <= 2,
                     qPrintable(QString("%1 of %2, %3").arg(last).arg(page.width()).arg(pdf.file)));
            // Both rounds use the same output name. Removing the image keeps the second round from
            // reading the first page if the tool wrote nothing.
            QFile::remove(out + ".png");
        }
    }

    void overwriteIsAsked()
    {
        QTemporaryDir dir;
        Window w;
        if (QTest::currentTestFailed())
            return;
        const QString target = dir.filePath("run1-Phase portait.bmp");
        writeFile(target, "old picture");
        // "run1" was not there, so the dialog did not ask; the window does,
        // for the name it writes.
        w.dialogs->questionAnswers = {false};
        w.save(2, dir.filePath("run1"));
        QCOMPARE(w.dialogs->log->questions.size(), 1);
        QVERIFY(w.dialogs->log->questions[0].contains("run1-Phase portait.bmp"));
        QCOMPARE(contents(target), QByteArray("old picture"));
        w.dialogs->questionAnswers = {true};
        w.save(2, dir.filePath("run1"));
        // The log keeps growing through the test: one question after the refusal, two after the
        // consent, and still two after the save of run2.bmp.
        QCOMPARE(w.dialogs->log->questions.size(), 2);
        QVERIFY(!QImage(target).isNull());
        // The name the dialog returned is the dialog's own question.
        writeFile(dir.filePath("run2.bmp"), "old");
        w.save(1, dir.filePath("run2.bmp"));
        QCOMPARE(w.dialogs->log->questions.size(), 2);
        QVERIFY(!QImage(dir.filePath("run2.bmp")).isNull());
        QVERIFY(w.dialogs->log->errors.isEmpty());
    }

    void failedWriteKeepsOldFile_data()
    {
        QTest::addColumn<QString>("name");    // relative to the folder
        QTest::addColumn<QString>("written"); // the name the picture gets
        QTest::addColumn<QString>("reason");  // part of the system's text
        // The longest name the folder takes leaves no room for the temporary
        // file beside it: the write fails before the old file is touched.
        const QString longest = QString(251, QLatin1Char('a')) + ".bmp";
        QTest::newRow("no room for the new file") << longest << longest << "too long";
        QTest::newRow("no such folder") << "missing/run1"
                                        << "missing/run1.bmp"
                                        << "No such file";
    }
    void failedWriteKeepsOldFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        Window w;
        if (QTest::currentTestFailed())
            return;
        // A slash in the written name marks the row with the missing folder, where no old file can
        // be prepared.
        const bool hasOld = !written.contains('/');
        if (hasOld)
            writeFile(dir.filePath(written), "old picture");
        // Taken after the old file is written and before the save, so the later comparison shows
        // both a lost file and a temporary one left behind.
        const QStringList before = filesIn(dir);
        w.save(1, dir.filePath(name));
        QCOMPARE(w.dialogs->log->errors.size(), 1);
        const QString message = w.dialogs->log->errors[0];
        QVERIFY2(message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
        // The message must give the full path of the file that was to be written, including the
        // extension the window added to "run1".
        QVERIFY2(message.contains(QDir::toNativeSeparators(dir.filePath(written))), qPrintable(message));
        QCOMPARE(filesIn(dir), before);
        if (hasOld)
            QCOMPARE(contents(dir.filePath(written)), QByteArray("old picture"));
        // Nothing else changed: the chart and the dialog's settings are as
        // they were, and the next save works.
        QVERIFY(w.form->schedulePage()->Chart1()->pointCount(0) > 0);
        // A second save in the same window, this time to a possible name; the error count stays at
        // the 1 from the first attempt.
        w.save(1, dir.filePath("fine"));
        QVERIFY(QFileInfo::exists(dir.filePath("fine.bmp")));
        QCOMPARE(w.dialogs->log->errors.size(), 1);
    }

    void emptyChartIsSavedAsShown_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("file");
        QTest::newRow("Schedule") << 1 << "empty.bmp";
        QTest::newRow("Phase portrait") << 2 << "empty-Phase portait.bmp";
        QTest::newRow("Pseudo-phase portrait") << 3 << "empty-Pseudo-phase portait.bmp";
        QTest::newRow("5 Schedules") << 4 << "empty-5 Schedules.bmp";
    }
    void emptyChartIsSavedAsShown()
    {
        // Axes and background only, at the chart's size, without a caption;
        // the five charts one under the other, without headings.
        QFETCH(int, page);
        QFETCH(QString, file);
        QTemporaryDir dir;
        // A bare form is used instead of Window, which would draw a portrait and two curves. The
        // table is opened but nothing is constructed.
        TForm1 form;
        auto *dialogs = test::installScriptedDialogs(form);
        form.resize(1000, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.openDataBase(VELMORA_TEST_DATA "/demo_other.ksdb", DataBaseKind::Ksdb));
        form.PageControl1->setCurrentIndex(page);
        dialogs->answer(dir.filePath("empty"), 1);
        form.action("SaveToBitmapAction")->trigger();
        QVERIFY2(dialogs->log->errors.isEmpty(), qPrintable(dialogs->log->errors.join('\n')));
        QImage saved(dir.filePath(file));
        QVERIFY(!saved.isNull());
        saved = saved.convertToFormat(QImage::Format_RGB32);
        // The charts in the order they are expected from top to bottom: 1 to 5 on the "5
        // Schedules" page, a single one elsewhere.
        QList<ChartView *> charts;
        if (page == 4)
            for (int k = 1; k <= 5; ++k)
                charts << form.fiveSchedulesPage()->chart(k);
        else
            charts << (page == 1   ? form.schedulePage()->Chart1()
                       : page == 2 ? form.phasePage()->Chart2()
                                   : form.pseudoPhasePage()->Chart3());
        // Running offset of the next chart. Each chart is cut out at the sum of the heights above
        // it, so a gap or a heading between two charts would shift all that follow and fail.
        int top = 0;
        for (ChartView *chart : charts) {
            const QImage shown = chart->renderImage();
            QCOMPARE(shown.size(), chart->size());
            QCOMPARE(saved.copy(0, top, shown.width(), shown.height()), shown);
            top += shown.height();
        }
        // The total must be the sum of the charts' heights and nothing more, which rules out a
        // caption band at the bottom.
        QCOMPARE(saved.size(), QSize(charts.front()->width(), top));
        if (page == 3)
            QCOMPARE(pixelsOf(saved, QColor(Qt::red).rgb()), 0); // no curve
    }
};

// Stands after the class, as does the moc include: a Q_OBJECT class defined in a .cpp file needs
// its generated code in that same file, where the full class is visible.
VELMORA_TEST(ExportPictureTest)
#include "test_export_picture.moc"
