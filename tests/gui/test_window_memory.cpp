// The window's memory and the files it takes from outside, tested through
// the window: the sample interval of the Options window and the time labels
// that count with it, the interval a time column suggests, the Data Base
// grid's headers and widths, the dialogs' remembered folders, the recent
// data bases and projects, files dropped on the window, the question before
// closing with work not saved, and the window's caption and filters.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"
#include "gui/test_schedule_fixture.h"

#include "app/options_window.h"
#include "database/number_syntax.h"
#include "main/app_settings.h"
#include "main/data_base_page.h"
#include "main/file_memory.h"
#include "main/interval_suggestion.h"
#include "main/main_window.h"
#include "main/sample_interval.h"
#include "main/table_model.h"
#include "main/translation.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

using namespace velmora;
using velmora::test::ScriptedDialogs;

namespace {

// Every test starts from a program that remembers nothing.
void forgetEverything()
{
    // Clearing the settings is not enough, since the sample interval is also held in memory: the
    // reload must follow the clear to bring back the default of 0.5 s. The suggestion is not
    // touched by the reload and is taken away by itself.
    appSettings()->clear();
    reloadSampleInterval();
    setSampleIntervalSuggestion(std::nullopt);
}

// True only if the file opened and took all the bytes. It is closed when `f` goes out of scope, so
// the caller can open it at once. A missing folder gives false, not a new folder.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A .ksdb table of one column named `name` holding `values`, then a column "X".
QByteArray ksdbOf(const QString &name, const QStringList &values)
{
    // The header gives the number of columns, then the number of rows with the name counted as
    // one. Columns follow one after the other, so "A" with 1, 2, 3, 4 becomes 2, 5, A, 1, 2, 3, 4,
    // X, 0, 1, 4, 9, one to a line.
    QByteArray text = "2\n" + QByteArray::number(values.size() + 1) + "\n" + name.toUtf8() + "\n";
    for (const QString &v : values)
        text += v.toUtf8() + "\n";
    // The second column must have as many values as the first, because the header states one row
    // count for both.
    text += "X\n";
    for (int i = 0; i < values.size(); ++i)
        text += QByteArray::number(i * i) + "\n";
    return text;
}

// Each value is computed from its index instead of adding to the one before, so rounding errors do
// not pile up. Twelve digits then hide the rest: 3 * 0.1 is written as "0.3", not
// "0.30000000000000004".
QStringList steps(double first, double step, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString::number(first + step * i, 'g', 12);
    return list;
}

// The status tip carries the full path, which is what the tests compare. The visible text of an
// item begins with its number and would not match a path.
QStringList itemTexts(const QMenu *menu)
{
    QStringList list;
    for (const QAction *a : menu->actions())
        list << a->statusTip();
    return list;
}

} // namespace

// --- the sample interval --------------------------------------------------------------

class OptionsInterval : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void init() { forgetEverything(); }
    // Also after the last test, so that an interval set here does not stay in the settings for the
    // test classes that run later.
    void cleanupTestCase() { forgetEverything(); }

    void editTheInterval()
    {
        TForm4 options;
        QDoubleSpinBox *edit = options.findChild<QDoubleSpinBox *>(QStringLiteral("SampleIntervalEdit"));
        QVERIFY(edit);
        QCOMPARE(edit->value(), 0.5);
        // The box shows the number with the decimal separator of the current locale, so the
        // expected text is made the same way and not written as "0.5".
        QCOMPARE(edit->text(), QLocale().toString(0.5));
        edit->setValue(0.1);
        QCOMPARE(sampleInterval(), 0.1);
        // The next run reads it back, and a new window shows it.
        reloadSampleInterval();
        // The value in memory has just been replaced by the one from the settings, so this shows
        // that setValue() on the box also stored it.
        QCOMPARE(sampleInterval(), 0.1);
        TForm4 again;
        QCOMPARE(again.findChild<QDoubleSpinBox *>(QStringLiteral("SampleIntervalEdit"))->value(), 0.1);
        // Set elsewhere, the open window follows.
        setSampleInterval(2.0);
        // `edit` belongs to the first window, which was open all the time and is not built anew.
        QCOMPARE(edit->value(), 2.0);
    }

    // The Schedule page's "T= ... s." label counts the rows with the
    // interval: 101 values span 100 intervals, at once and animated.
    void scheduleLabelCounts_data()
    {
        // The expected time is the number of intervals times the interval, cut to whole seconds.
        // For LSM that is 100 intervals: 100 * 0.1 = 10. The animated spline rows fit 99
        // intervals: 99 * 2 = 198, and 99 * 0.1 = 9.9, which is cut to 9.
        QTest::addColumn<double>("interval");
        QTest::addColumn<bool>("spline");
        QTest::addColumn<bool>("animate");
        QTest::addColumn<QString>("label");
        QTest::newRow("half a second, LSM") << 0.5 << false << false << "T= 50 s.";
        QTest::newRow("a tenth, LSM") << 0.1 << false << false << "T= 10 s.";
        QTest::newRow("two seconds, LSM") << 2.0 << false << false << "T= 200 s.";
        QTest::newRow("a tenth, LSM animated") << 0.1 << false << true << "T= 10 s.";
        QTest::newRow("a tenth, spline animated") << 0.1 << true << true << "T= 9 s.";
        QTest::newRow("two seconds, spline animated") << 2.0 << true << true << "T= 198 s.";
    }
    void scheduleLabelCounts()
    {
        QFETCH(double, interval);
        QFETCH(bool, spline);
        QFETCH(bool, animate);
        QFETCH(QString, label);
        setSampleInterval(interval);
        test::ScheduleFixture f;
        QVERIFY(f.create());
        f.construct(0, spline ? test::Smooth::Spline : test::Smooth::Lsm, false, animate);
        // The animated run is driven by calling the timer's slot directly, so the test does not
        // depend on real time. After 25 ticks the label is checked in mid-run, then runToEnd()
        // finishes it and the last check is shared with the run that is drawn at once.
        if (animate) {
            // The label follows the run: half-way it shows half the time.
            for (int i = 0; i < 25; ++i)
                f.page->Timer1Timer();
            if (spline) {
                // 49 spline samples a tick, of a fiftieth of the interval each.
                const QString text = f.ui->Label5->text();
                // Three characters stand before the number ("T= ") and three after it (" s."). "T=
                // 47 s." has 8, so mid(3, 2) gives "47".
                const int shown = text.mid(3, text.size() - 6).toInt();
                // One tick of tolerance on each side of 25. At 2 s the bounds are 24 * 49 * 2 / 50
                // = 47.04 and 26 * 49 * 2 / 50 = 50.96, so 47 to 50 passes; at 0.1 s both bounds
                // are cut to 2 and only "2" passes.
                QVERIFY2(shown >= int(std::floor(24 * 49 * interval / 50)) &&
                             shown <= int(std::floor(26 * 49 * interval / 50)),
                         qPrintable(text));
            } else {
                // The first value stands at time zero, so 25 ticks span 24 intervals: 12 s at an
                // interval of 0.5, and 2.4 cut to 2 at 0.1.
                QCOMPARE(f.ui->Label5->text(), QStringLiteral("T= %1 s.").arg(int(std::floor(24 * interval))));
            }
            f.runToEnd();
        }
        QCOMPARE(f.ui->Label5->text(), label);
    }

    // The rows fix what counts as a time column: the name is matched without regard to case or
    // surrounding spaces, in English or Russian, and the values must be numbers that rise by an
    // even step.
    void suggestion_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<double>("suggested"); // 0: none
        QTest::newRow("t by a tenth") << "t" << steps(0, 0.1, 50) << 0.1;
        QTest::newRow("Time by 0.02 from 7") << "Time" << steps(7, 0.02, 30) << 0.02;
        QTest::newRow("time by 2") << "time" << steps(0, 2, 5) << 2.0;
        QTest::newRow("Russian") << QString::fromUtf8("Время") << steps(0, 0.25, 10) << 0.25;
        QTest::newRow("spaced name") << " T " << steps(0, 0.1, 10) << 0.1;
        // The step equals the interval already in force after init(), 0.5 s, so there is nothing
        // to offer.
        QTest::newRow("as in force") << "t" << steps(0, 0.5, 10) << 0.0;
        QTest::newRow("no time column") << "alt" << steps(0, 0.1, 10) << 0.0;
        // The steps here are 0.1, 0.1, 0.15 and 0.05, too far apart to pass for rounding.
        QTest::newRow("uneven") << "t" << QStringList{"0", "0.1", "0.2", "0.35", "0.4"} << 0.0;
        QTest::newRow("going down") << "t" << steps(10, -0.1, 10) << 0.0;
        QTest::newRow("standing") << "t" << QStringList{"1", "1", "1"} << 0.0;
        // Two values make a single step, which has no other step to confirm it.
        QTest::newRow("two values") << "t" << QStringList{"0", "0.1"} << 0.0;
        QTest::newRow("a text among them") << "t" << QStringList{"0", "0.1", "x", "0.3"} << 0.0;
        // The steps are 0.333, 0.334, 0.333 and 0.333, uneven only by rounding. The suggestion is
        // the whole span over the number of steps, 1.333 / 4 = 0.33325, not the first difference.
        QTest::newRow("rounded times") << "t" << QStringList{"0", "0.333", "0.667", "1", "1.333"} << 0.33325;
    }
    void suggestion()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, values);
        QFETCH(double, suggested);
        TForm1 form;
        ScriptedDialogs *dialogs = test::installScriptedDialogs(form);
        // The Options window exists before the table is opened, so its label and button have to
        // follow a suggestion that arrives later.
        TForm4 options;
        auto *label = options.findChild<QLabel *>(QStringLiteral("SuggestionLabel"));
        auto *take = options.findChild<QPushButton *>(QStringLiteral("TakeSuggestionButton"));
        QVERIFY(label && take);
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("times.ksdb"));
        QVERIFY(writeText(file, ksdbOf(name, values)));
        // The answer is queued before the action is triggered, because the action asks for the
        // file while it runs. The 2 is the chosen filter, the one that reads .ksdb files.
        dialogs->answer(file, 2);
        form.OpenAction->trigger();
        QVERIFY(dialogs->log->errors.isEmpty());
        // Nothing changes by itself.
        QCOMPARE(sampleInterval(), 0.5);
        // A child of a hidden window reports isVisible() as false. Without show() the rows that
        // expect no suggestion would pass without testing anything.
        options.show();
        if (suggested == 0.0) {
            QVERIFY(!sampleIntervalSuggestion());
            QVERIFY(!label->isVisible());
            QVERIFY(!take->isVisible());
            return;
        }
        QVERIFY(label->isVisible());
        QVERIFY(take->isVisible());
        // Written with the locale's separator and up to ten digits, as the label does, so 0.33325
        // is not shortened.
        const QString seconds = QLocale().toString(suggested, 'g', 10);
        // The label shows the column's name without its outer spaces: " T " appears as "T".
        QCOMPARE(label->text(),
                 QStringLiteral("The column \"%1\" of the table opened steps by %2 s.").arg(name.trimmed(), seconds));
        QCOMPARE(take->text(), QStringLiteral("Use %1 s").arg(seconds));
        // Taking the offer has three effects, checked in turn: the interval in force changes, the
        // edit box follows, and the label and button disappear.
        QTest::mouseClick(take, Qt::LeftButton);
        QCOMPARE(sampleInterval(), suggested);
        QCOMPARE(options.findChild<QDoubleSpinBox *>(QStringLiteral("SampleIntervalEdit"))->value(), suggested);
        // Offered once: taken, it is gone.
        QVERIFY(!label->isVisible());
        QVERIFY(!take->isVisible());
    }

    // A later table without a time column withdraws the offer.
    void laterTableWithdrawsTheOffer()
    {
        TForm1 form;
        test::installScriptedDialogs(form);
        const QString timed = dir.filePath(QStringLiteral("timed.ksdb"));
        const QString plain = dir.filePath(QStringLiteral("plain.ksdb"));
        QVERIFY(writeText(timed, ksdbOf("t", steps(0, 0.1, 10))));
        QVERIFY(writeText(plain, ksdbOf("alt", steps(0, 0.1, 10))));
        QVERIFY(form.openDataBase(timed, DataBaseKind::Ksdb));
        // Checked first, since the absence of an offer after the second table means something only
        // if the first table made one.
        QVERIFY(sampleIntervalSuggestion());
        QCOMPARE(sampleIntervalSuggestion()->seconds, 0.1);
        QVERIFY(form.openDataBase(plain, DataBaseKind::Ksdb));
        QVERIFY(!sampleIntervalSuggestion());
    }

    // The column's texts are read with the number syntax passed in. "0,2" is a number when the
    // comma is the decimal separator and a plain text when it is the point, so the same table
    // gives a step of 0.2 or none.
    void decimalComma()
    {
        TableStore table;
        table.setCell(0, 0, "t");
        // Row 0 holds the name, so the values start at row 1. They are written with a point first
        // and then changed to a comma: 0, 0,2, 0,4, 0,6, 0,8.
        for (int i = 0; i < 5; ++i)
            table.setCell(0, std::size_t(i + 1), QString::number(i * 0.2).replace('.', ',').toStdString());
        NumberSyntax comma;
        comma.decimalSeparator = ',';
        const auto step = timeColumnStep(table, comma);
        QVERIFY(step);
        QCOMPARE(step->seconds, 0.2);
        NumberSyntax point;
        point.decimalSeparator = '.';
        QVERIFY(!timeColumnStep(table, point));
    }
};

// --- the grid -------------------------------------------------------------------------

class DataBaseGrid : public QObject {
    Q_OBJECT

private slots:
    void init() { forgetEverything(); }

    // A column's header is its number counted from 0, then on a second line the name from row 0 of
    // the table. A column without a name shows the number alone. The tool tip gives just the name.
    void headersNameTheColumns()
    {
        TForm1 form;
        LoadedTable table;
        const char *names[] = {"t", "ALT", "", "VS"};
        // Enough rows to need a scroll bar and to give row numbers of five digits, which the
        // vertical header must be wide enough to show.
        constexpr std::size_t rows = 100000;
        for (std::size_t c = 0; c < 4; ++c) {
            table.table.setCell(c, 0, names[c]);
            for (std::size_t r = 1; r < rows; ++r)
                table.table.setCell(c, r, std::to_string(r * (c + 1)));
        }
        // The size is set apart from the cells; the checks on the grid below rely on both
        // agreeing.
        table.TableCols = 4;
        table.TableRows = rows;
        // The table is moved into the window, so `table` must not be read after this.
        form.replaceTable(std::move(table));
        QTableView *grid = form.dataBasePage()->StringGrid1();
        QAbstractItemModel *model = grid->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("0\nt"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("1\nALT"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("2"));
        QCOMPARE(model->headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("VS"));
        QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("0"));
        QCOMPARE(model->headerData(99999, Qt::Vertical).toString(), QStringLiteral("99999"));

        // The grid lies on page 0 and is visible only while that page is the current one.
        form.PageControl1->setCurrentIndex(0);
        form.resize(900, 600);
        form.show();
        // The header positions and the scroll range are meaningful only once the window is on the
        // screen and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(grid->horizontalHeader()->isVisible());
        QVERIFY(grid->verticalHeader()->isVisible());
        grid->scrollToBottom();
        QCOMPARE(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
        // Scrolled to the end, the names still stand over their columns and
        // the row numbers beside their rows.
        QHeaderView *top = grid->horizontalHeader();
        // Two pixels inside the left edge of section 1 must still be found as column 1.
        QCOMPARE(top->logicalIndexAt(top->sectionViewportPosition(1) + 2), 1);
        // Room for two lines of text, the number and the name.
        QVERIFY(top->height() >= 2 * top->fontMetrics().height());
        QHeaderView *left = grid->verticalHeader();
        // Three pixels above the lower end of the header must lie in the last row, number 99999,
        // when the grid is scrolled to its bottom.
        QCOMPARE(left->logicalIndexAt(left->height() - 3), rows - 1);
        QVERIFY(left->width() >= left->fontMetrics().horizontalAdvance(QStringLiteral("99999")));
    }

    // Every column is as wide as its widest text: its header, its name and
    // its values, also one far down a long table.
    void columnsFitTheirText_data()
    {
        // `longRow` is the row that gets the long text. Row 0 is the name, so the last case tests
        // the width of the header and the others that of a value. Row 49999 is the last of 50000.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("longRow");
        QTest::addColumn<QString>("longText");
        QTest::newRow("short table") << 5 << 3 << "3001.6666666666665";
        QTest::newRow("long table, at the top") << 50000 << 7 << "-0.00012345678901234567";
        QTest::newRow("long table, last row") << 50000 << 49999 << "123456789.123456789012";
        QTest::newRow("a long name") << 5 << 0 << "Pressure at the static port, hPa";
    }
    void columnsFitTheirText()
    {
        QFETCH(int, rows);
        QFETCH(int, longRow);
        QFETCH(QString, longText);
        TForm1 form;
        LoadedTable table;
        table.table.setCell(0, 0, "P");
        table.table.setCell(1, 0, "Q");
        for (int r = 1; r < rows; ++r) {
            table.table.setCell(0, std::size_t(r), "1");
            table.table.setCell(1, std::size_t(r), "2");
        }
        // Written after the loop, so that it replaces the "1" of its row or, with row 0, the name
        // "P".
        table.table.setCell(0, std::size_t(longRow), longText.toStdString());
        table.TableCols = 2;
        table.TableRows = std::size_t(rows);
        form.replaceTable(std::move(table));
        QTableView *grid = form.dataBasePage()->StringGrid1();
        form.PageControl1->setCurrentIndex(0);
        form.resize(900, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The name stands in the header and is measured in bold; a value is measured in the grid's
        // plain font. Measuring a name in the plain font would ask for too little width.
        QFont font = grid->font();
        font.setBold(longRow == 0);
        const int textWidth = QFontMetrics(font).horizontalAdvance(longText);
        // Strictly wider than the text, since a cell also needs some margin.
        QVERIFY2(grid->columnWidth(0) > textWidth,
                 qPrintable(QStringLiteral("%1 <= %2").arg(grid->columnWidth(0)).arg(textWidth)));
        // The short column stays narrow.
        QVERIFY(grid->columnWidth(1) < textWidth);
        // With eliding off, a text that does not fit is cut at the edge and gets no dots.
        QCOMPARE(grid->textElideMode(), Qt::ElideNone);
        // The user narrows the column by its edge, a double-click on the
        // edge widens it to its text again.
        QHeaderView *header = grid->horizontalHeader();
        // In the interactive mode the user can drag the edge. A mode that fits the width by itself
        // would not keep the 30 pixels set next.
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
        header->resizeSection(0, 30);
        // Brings the long row into view before the double-click, since a table view takes its
        // width hint from the rows in view onwards and a row far away might not be measured.
        grid->scrollTo(grid->model()->index(longRow, 0));
        QCoreApplication::processEvents();
        // The last pixel of column 0, close enough to the border for the header to take it as the
        // resize handle. It is worked out after the events are processed, when the new width of 30
        // is in place.
        const QPoint edge(header->sectionViewportPosition(0) + header->sectionSize(0) - 1, header->height() / 2);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, edge);
        QVERIFY2(grid->columnWidth(0) > textWidth,
                 qPrintable(QStringLiteral("%1 <= %2").arg(grid->columnWidth(0)).arg(textWidth)));
    }
};

// --- remembered folders, recent files, drops ---------------------------------------

class RecentFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Held by pointer so that a test can replace the window in the middle; a new window over the
    // same settings plays the next run of the program.
    std::unique_ptr<TForm1> form;
    // Belongs to the current `form`. newWindow() sets both together, so a pointer kept from before
    // that call must not be used.
    ScriptedDialogs *dialogs = nullptr;

    // `name` may contain a folder, as in "data/one.ksdb", which is created first. The table has 5
    // rows and 2 columns, with the name row counted.
    QString makeKsdb(const QString &name)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeText(path, ksdbOf(QStringLiteral("A"), steps(1, 1, 4)));
        return path;
    }
    QString makeProject(const QString &name)
    {
        // A project saved by the program itself.
        const QString table = makeKsdb(name + QStringLiteral(".ksdb"));
        // A second window does the work and is gone on return. What it remembered stays in the
        // settings, so a window built afterwards lists the project, while a `form` that is already
        // open was built without it.
        TForm1 other;
        ScriptedDialogs *d = test::installScriptedDialogs(other);
        other.openDataBase(table, DataBaseKind::Ksdb);
        const QString path = dir.filePath(name);
        d->answer(path);
        other.SaveProjectasAction->trigger();
        return path;
    }
    void newWindow()
    {
        // The new window is built before the old one is destroyed by the assignment. What it shows
        // was therefore stored while the old window was still open, not when it went away.
        form = std::make_unique<TForm1>();
        dialogs = test::installScriptedDialogs(*form);
    }

private slots:
    void init()
    {
        // The settings are cleared before the window is built, because the window takes its lists
        // and folders from them. The temporary folder, in contrast, is shared by all the tests of
        // the class and keeps their files.
        forgetEverything();
        QVERIFY(dir.isValid());
        newWindow();
    }
    void cleanup() { form.reset(); }
    void cleanupTestCase() { forgetEverything(); }

    void menusInFile()
    {
        QMenu *file = form->menu(QStringLiteral("File1"));
        QVERIFY(form->RecentDataBases1 && form->RecentProjects1);
        // Looking a menu up by its object name must give the same object as the member does.
        QCOMPARE(form->menu(QStringLiteral("RecentDataBases1")), form->RecentDataBases1);
        QCOMPARE(form->menu(QStringLiteral("RecentProjects1")), form->RecentProjects1);
        QVERIFY(file->actions().contains(form->RecentDataBases1->menuAction()));
        QVERIFY(file->actions().contains(form->RecentProjects1->menuAction()));
        QCOMPARE(form->RecentDataBases1->title(), QStringLiteral("Recent data bases"));
        QCOMPARE(form->RecentProjects1->title(), QStringLiteral("Recent projects"));
        // Nothing opened yet: nothing to choose.
        QVERIFY(form->RecentDataBases1->actions().isEmpty());
        // An empty list leaves its entry in the File menu, but greyed out.
        QVERIFY(!form->RecentDataBases1->menuAction()->isEnabled());
        QVERIFY(!form->RecentProjects1->menuAction()->isEnabled());
    }

    // Five each, newest first, a file opened again moves to the top, and a
    // new window (the next run) shows the same.
    void fiveNewestFirst()
    {
        QStringList opened;
        for (int i = 1; i <= 7; ++i) {
            // Prepending keeps `opened` in the order the menu should show: db7, db6, db5, db4,
            // db3, db2, db1. The menu holds the first five, down to db3.
            opened.prepend(makeKsdb(QStringLiteral("db%1.ksdb").arg(i)));
            dialogs->answer(opened.first(), 2);
            form->OpenAction->trigger();
        }
        QCOMPARE(itemTexts(form->RecentDataBases1), opened.mid(0, 5));
        QVERIFY(form->RecentDataBases1->menuAction()->isEnabled());
        // opened[3] is db4, already in the list, so it moves up and nothing falls out: db4, db7,
        // db6, db5, db3. Opening without the dialog is remembered just as opening with it is.
        QVERIFY(form->openDataBase(opened[3], DataBaseKind::Ksdb));
        const QStringList expected{opened[3], opened[0], opened[1], opened[2], opened[4]};
        QCOMPARE(itemTexts(form->RecentDataBases1), expected);
        // The object names go with the place in the menu, not with the file, and are numbered from
        // 1.
        QCOMPARE(form->RecentDataBases1->actions().first()->objectName(), QStringLiteral("RecentDataBase1"));
        QCOMPARE(form->RecentDataBases1->actions().last()->objectName(), QStringLiteral("RecentDataBase5"));
        QVERIFY(form->RecentDataBases1->actions().first()->text().startsWith(QStringLiteral("&1 ")));
        newWindow();
        QCOMPARE(itemTexts(form->RecentDataBases1), expected);
    }

    // A recent data base opens again with the reader it was read with.
    void reopenWithItsReader()
    {
        // The text can be read in two ways. As .ksdb its first lines would announce 3 columns of 4
        // rows; as TXT its six lines are six rows of one column. The row count thus tells which
        // reader was used, and the extension .dat gives no hint.
        const QString txt = dir.filePath(QStringLiteral("lines.dat"));
        QVERIFY(writeText(txt, "3\n4\nA\n1\n2\n3\n"));
        dialogs->answer(txt, 3); // TXT: one column of six lines
        form->OpenAction->trigger();
        QCOMPARE(form->state().TableRows, std::size_t(6));
        // The reader has to come from the settings, as the new window has not opened the file
        // itself.
        newWindow();
        form->RecentDataBases1->actions().first()->trigger();
        QVERIFY(dialogs->log->errors.isEmpty());
        QCOMPARE(form->state().TableRows, std::size_t(6));
        QCOMPARE(form->state().TableCols, std::size_t(1));
        QCOMPARE(form->windowTitle(), QStringLiteral("VELMORA - lines.dat"));
    }

    void missingFileIsTakenOff()
    {
        const QString kept = makeKsdb(QStringLiteral("kept.ksdb"));
        const QString gone = makeKsdb(QStringLiteral("gone.ksdb"));
        QVERIFY(form->openDataBase(kept, DataBaseKind::Ksdb));
        QVERIFY(form->openDataBase(gone, DataBaseKind::Ksdb));
        // The file is removed after it was opened, so it still stands first in the list when it is
        // chosen.
        QVERIFY(QFile::remove(gone));
        const QString title = form->windowTitle();
        form->RecentDataBases1->actions().first()->trigger();
        // A file that is gone is reported once, as information and not as an error, and the
        // message names it.
        QCOMPARE(dialogs->log->informations.size(), 1);
        QVERIFY(dialogs->log->informations.first().contains(QStringLiteral("gone.ksdb")));
        QVERIFY(dialogs->log->errors.isEmpty());
        QCOMPARE(itemTexts(form->RecentDataBases1), QStringList{kept});
        QCOMPARE(form->windowTitle(), title); // the table shown stays
        newWindow();
        QCOMPARE(itemTexts(form->RecentDataBases1), QStringList{kept});
    }

    void recentProjects()
    {
        const QString first = makeProject(QStringLiteral("one.ksp"));
        const QString second = makeProject(QStringLiteral("two.ksp"));
        // Saved as: both are recent already.
        newWindow();
        QCOMPARE(itemTexts(form->RecentProjects1), (QStringList{second, first}));
        // The last entry is one.ksp, the older of the two. Opening it moves it to the top.
        form->RecentProjects1->actions().last()->trigger();
        QVERIFY(dialogs->log->errors.isEmpty());
        QCOMPARE(form->windowTitle(), QStringLiteral("VELMORA - one.ksp"));
        QCOMPARE(QString::fromStdString(form->state().ProjectFileName), first);
        QCOMPARE(itemTexts(form->RecentProjects1), (QStringList{first, second}));
        QVERIFY(QFile::remove(second));
        // The index counts from 0 in the order of the menu, so 1 is two.ksp, which has just been
        // deleted. The call reports failure, gives one message and takes the entry off.
        QVERIFY(!form->openRecentFile(RecentList::Projects, 1));
        QCOMPARE(itemTexts(form->RecentProjects1), QStringList{first});
        QCOMPARE(dialogs->log->informations.size(), 1);
    }

    // Each kind of dialog starts where that kind was last chosen, also in
    // the next run; a folder that is gone gives the home folder.
    void dialogsStartInTheirFolder()
    {
        // OpenDialog1 opens data bases, SaveDialog1 saves pictures, and OpenDialog2 and
        // SaveDialog2 open and save projects. With nothing remembered they start in the home
        // folder.
        QCOMPARE(form->OpenDialog1.directory, QDir::homePath());
        QCOMPARE(form->OpenDialog2.directory, QDir::homePath());
        QCOMPARE(form->SaveDialog1.directory, QDir::homePath());
        const QString data = makeKsdb(QStringLiteral("data/one.ksdb"));
        dialogs->answer(data, 2);
        form->OpenAction->trigger();
        // The request was logged when the dialog opened, before the choice was made, so it still
        // shows the home folder.
        QCOMPARE(dialogs->log->openRequests.last().directory, QDir::homePath());
        const QString projects = dir.filePath(QStringLiteral("projects"));
        QVERIFY(QDir().mkpath(projects));
        dialogs->answer(projects + QStringLiteral("/p.ksp"));
        form->SaveProjectasAction->trigger();
        const QString pictures = dir.filePath(QStringLiteral("pictures"));
        QVERIFY(QDir().mkpath(pictures));
        form->PageControl1->setCurrentIndex(1);
        dialogs->answer(pictures + QStringLiteral("/chart.png"), 2);
        form->SaveToBitmapAction->trigger();

        newWindow();
        // Compared as QDir, because two spellings of one folder, such as with and without a slash
        // at the end, are equal there but not as strings.
        QCOMPARE(QDir(form->OpenDialog1.directory), QDir(dir.filePath(QStringLiteral("data"))));
        // Only a save was done, yet the dialog for opening projects starts in the same folder:
        // both project dialogs share one memory.
        QCOMPARE(QDir(form->OpenDialog2.directory), QDir(projects));
        QCOMPARE(QDir(form->SaveDialog2.directory), QDir(projects));
        QCOMPARE(QDir(form->SaveDialog1.directory), QDir(pictures));
        // A cancelled dialog still logs its request, which is enough to see the folder it was
        // offered.
        dialogs->cancel();
        form->OpenAction->trigger();
        QCOMPARE(QDir(dialogs->log->openRequests.last().directory), QDir(dir.filePath(QStringLiteral("data"))));

        // The path remains in the settings, but it no longer leads to a folder when the next
        // window reads it.
        QVERIFY(QDir(pictures).removeRecursively());
        newWindow();
        QCOMPARE(form->SaveDialog1.directory, QDir::homePath());
    }

    void dropOpens_data()
    {
        // Empty content stands for a file from the test data folder, and 0 rows for a size that is
        // not checked exactly.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::newRow("ksdb") << "drop.ksdb" << ksdbOf("A", steps(1, 1, 4)) << 5 << 2;
        // Without an extension the file is still read as .ksdb, so its content must decide.
        QTest::newRow("ksdb without extension") << "drop" << ksdbOf("A", steps(1, 1, 4)) << 5 << 2;
        // Its first lines look like a .ksdb header, but the extension .txt makes each of the four
        // lines a row.
        QTest::newRow("txt") << "drop.txt" << QByteArray("2\n4\nA\n1\n") << 4 << 1;
        QTest::newRow("workbook") << "gui_small.xlsx" << QByteArray() << 0 << 0;
    }
    void dropOpens()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QString path = dir.filePath(name);
        if (content.isEmpty())
            path = QStringLiteral(VELMORA_TEST_DATA "/") + name;
        else
            QVERIFY(writeText(path, content));
        // The events keep only a pointer to the mime data, so it must outlive both of them.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QPoint at = form->rect().center();
        // The drag is played by sending the two events straight to the window, without a real drag
        // by the window system. Accepting the first is what would allow a drop at all.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &drop);
        QVERIFY(drop.isAccepted());
        // Waits for the caption, so the test also holds if the file is opened only after the drop
        // event has returned.
        QTRY_COMPARE(form->windowTitle(), QStringLiteral("VELMORA - ") + QFileInfo(path).fileName());
        QVERIFY(dialogs->log->errors.isEmpty());
        QVERIFY(dialogs->log->openRequests.isEmpty()); // no dialog
        if (rows) {
            QCOMPARE(form->state().TableRows, std::size_t(rows));
            QCOMPARE(form->state().TableCols, std::size_t(columns));
        } else {
            QVERIFY(form->state().TableRows > 1);
        }
        QCOMPARE(itemTexts(form->RecentDataBases1), QStringList{QFileInfo(path).absoluteFilePath()});
        // A dropped table must leave the window ready to draw, just as one opened from the menu.
        QVERIFY(form->TabSheet2->consGraphButton()->isEnabled());
    }

    void dropAProject()
    {
        const QString project = makeProject(QStringLiteral("dropped.ksp"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(project)});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &drop);
        // The caption and the project file name together show that the file was opened as a
        // project and not read as a table.
        QTRY_COMPARE(form->windowTitle(), QStringLiteral("VELMORA - dropped.ksp"));
        QCOMPARE(QString::fromStdString(form->state().ProjectFileName), project);
        QVERIFY(dialogs->log->errors.isEmpty());
    }

    // What is no single file is refused at the door.
    void dropRefused_data()
    {
        // Four ways to fail: more than one file, a folder, a path that does not exist, and an
        // address that is not a local file.
        QTest::addColumn<QList<QUrl>>("urls");
        const QString a = QStringLiteral(VELMORA_TEST_DATA "/gui_small.xlsx");
        const QString b = QStringLiteral(VELMORA_TEST_DATA "/gui_flight.ksdb");
        QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)};
        QTest::newRow("a folder") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral(VELMORA_TEST_DATA))};
        QTest::newRow("no such file") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/no/such/file.ksdb"))};
        QTest::newRow("a web page") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.ksdb"))};
    }
    void dropRefused()
    {
        QFETCH(QList<QUrl>, urls);
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Cleared by hand, so that the event can end up accepted only if the window accepts it.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(form.get(), &enter);
        QVERIFY(!enter.isAccepted());
        // Sent although the drag was refused, to show that the drop handler makes its own check
        // and does not rely on the first event.
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QCoreApplication::sendEvent(form.get(), &drop);
        // Gives an opening that was put off until later the chance to run, so that it would show
        // in the caption below.
        QCoreApplication::processEvents();
        QCOMPARE(form->windowTitle(), QStringLiteral("VELMORA"));
        QVERIFY(dialogs->log->errors.isEmpty());
    }

    // A dropped file that is no table says so as Open data base would.
    void dropABadFile()
    {
        const QString bad = QStringLiteral(VELMORA_TEST_DATA "/gui_corrupt.xlsx");
        // Called directly to see the result. A failed file gives one error, leaves the caption
        // alone and is not added to the recent list.
        QVERIFY(form->openDroppedFile(bad) == false);
        QCOMPARE(dialogs->log->errors.size(), 1);
        QCOMPARE(form->windowTitle(), QStringLiteral("VELMORA"));
        QVERIFY(itemTexts(form->RecentDataBases1).isEmpty());
    }
};

// --- the exit question ------------------------------------------------------------------

class ExitQuestion : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void init() { forgetEverything(); }

    void asks_data()
    {
        // `work` is a list of steps divided by spaces, carried out in order by asks(). `written`
        // tells whether the project file exists at the end, from whichever save.
        QTest::addColumn<QString>("work");       // what was done before closing
        QTest::addColumn<QList<int>>("answers"); // SaveChoice, in order
        QTest::addColumn<QString>("saveAs");     // the Save project as answer, "" cancels
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("written");
        // Kept as int because the answers travel through a QList<int> column; asks() turns them
        // back into SaveChoice.
        const int save = int(SaveChoice::Save), dont = int(SaveChoice::DontSave), cancel = int(SaveChoice::Cancel);
        QTest::newRow("nothing opened") << "" << QList<int>{} << "" << false << true << false;
        QTest::newRow("a table, nothing built") << "open" << QList<int>{} << "" << false << true << false;
        QTest::newRow("built, don't save") << "build" << QList<int>{dont} << "" << true << true << false;
        QTest::newRow("built, cancel") << "build" << QList<int>{cancel} << "" << true << false << false;
        QTest::newRow("built, save as") << "build" << QList<int>{save} << "exit.ksp" << true << true << true;
        // Save was chosen but the file dialog was cancelled. Nothing is saved, so closing is
        // called off as well.
        QTest::newRow("built, save, no name given") << "build" << QList<int>{save} << "" << true << false << false;
        QTest::newRow("built, saved as before") << "build saveas" << QList<int>{} << "" << false << true << true;
        QTest::newRow("saved, built again, save")
            << "build saveas build" << QList<int>{save} << "" << true << true << true;
        // An undo after the save is a change again and brings the question back. The file exists
        // although the answer is not to save, because the earlier save wrote it.
        QTest::newRow("built, undone, saved") << "build saveas undo" << QList<int>{dont} << "" << true << true << true;
        // Clearing, or opening another table as in the next row, leaves no built work, so there is
        // nothing to ask about.
        QTest::newRow("built, cleared") << "build clear" << QList<int>{} << "" << false << true << false;
        QTest::newRow("built, a new table") << "build open" << QList<int>{} << "" << false << true << false;
        QTest::newRow("demonstration") << "demo" << QList<int>{} << "" << false << true << false;
    }
    void asks()
    {
        QFETCH(QString, work);
        QFETCH(QList<int>, answers);
        QFETCH(QString, saveAs);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        test::ScheduleFixture f;
        QVERIFY(f.create());
        const QString project = dir.filePath(QStringLiteral("exit.ksp"));
        // The rows share one folder and one file name. A project left by an earlier row would make
        // the check of `written` meaningless.
        QFile::remove(project);
        for (const QString &step : work.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("build"))
                f.construct(0, test::Smooth::Lsm);
            else if (step == QLatin1String("saveas")) {
                f.dialogs->answer(project);
                f.form->SaveProjectasAction->trigger();
            } else if (step == QLatin1String("undo"))
                f.form->UndoAction->trigger();
            else if (step == QLatin1String("clear"))
                f.form->ClearAction->trigger();
            else if (step == QLatin1String("open"))
                QVERIFY(f.form->openDataBase(test::ScheduleFixture::columnsFile(), DataBaseKind::Ksdb));
            else if (step == QLatin1String("demo")) {
                // Work is built, then the demonstration table replaces it and a graph is built on
                // that. Work on a demonstration table does not count as something to save.
                f.construct(0, test::Smooth::Lsm);
                LoadedTable sample;
                sample.table.setCell(0, 0, "S");
                sample.table.setCell(0, 1, "1");
                sample.table.setCell(0, 2, "2");
                sample.TableRows = 3;
                sample.TableCols = 1;
                f.form->openDemonstrationTable(std::move(sample));
                f.construct(0, test::Smooth::No);
            }
        }
        // Counted from here on, so that only a question asked by the exit itself is measured.
        const int questionsBefore = int(f.dialogs->log->saveQuestions.size());
        for (int a : answers)
            f.dialogs->saveAnswers.push_back(SaveChoice(a));
        // With an empty `saveAs` no file name is queued, which is the case where the dialog is
        // cancelled.
        if (!saveAs.isEmpty())
            f.dialogs->answer(dir.filePath(saveAs));
        f.form->show();
        // Connected before the exit is triggered, since a spy records only the signals sent after
        // it was made.
        QSignalSpy closing(f.form.get(), &TForm1::closing);
        f.form->ExitAction->trigger();
        QCOMPARE(f.dialogs->log->saveQuestions.size() - questionsBefore, asked ? 1 : 0);
        if (asked)
            QCOMPARE(f.dialogs->log->saveQuestions.last(), QStringLiteral("Save the project?"));
        QCOMPARE(closing.count(), closed ? 1 : 0);
        // The fixture still owns the window after closing, so its visibility can be read.
        QCOMPARE(f.form->isVisible(), !closed);
        QCOMPARE(QFile::exists(project), written);
        QVERIFY(f.dialogs->log->errors.isEmpty());
        // Calling off the exit must not lose the mark of unsaved work. If it did, the queued
        // answer would not be used; closing with it ends the test with the window shut.
        if (!closed) {
            // Still there, and still asking.
            f.dialogs->saveAnswers.push_back(SaveChoice::DontSave);
            f.form->close();
            QVERIFY(!f.form->isVisible());
        }
    }

    // A named project is saved under its name; a save that fails keeps
    // the window open and the work still to be saved.
    void saveUnderItsName()
    {
        test::ScheduleFixture f;
        QVERIFY(f.create());
        const QString project = dir.filePath(QStringLiteral("named.ksp"));
        f.construct(0, test::Smooth::Lsm);
        f.dialogs->answer(project);
        f.form->SaveProjectasAction->trigger();
        // Taken after the first save, to be compared with the file once the second graph has been
        // saved over it.
        const QByteArray before = fileBytes(project);
        f.construct(1, test::Smooth::No);
        f.dialogs->saveAnswers.push_back(SaveChoice::Save);
        f.form->show();
        f.form->close();
        QVERIFY(!f.form->isVisible());
        // The one request is from Save project as above. Saving on close knows the name already
        // and opens no dialog.
        QVERIFY(f.dialogs->log->saveRequests.size() == 1); // no second dialog
        QVERIFY(fileBytes(project) != before);
        QVERIFY(!f.form->workspace().hasUnsavedWork());
    }

    void failedSaveStays()
    {
        test::ScheduleFixture f;
        QVERIFY(f.create());
        f.construct(0, test::Smooth::Lsm);
        f.dialogs->saveAnswers.push_back(SaveChoice::Save);
        // The folder does not exist, so the dialog is answered but the file cannot be written. The
        // failure must call off the closing.
        f.dialogs->answer(QStringLiteral("/no/such/folder/p.ksp"));
        f.form->show();
        f.form->close();
        QVERIFY(f.form->isVisible());
        QCOMPARE(f.dialogs->log->errors.size(), 1);
        // A failed save does not mark the work as saved, so the next close asks again and Save
        // project can still be used.
        QVERIFY(f.form->workspace().hasUnsavedWork());
        QVERIFY(f.form->SaveProjectAction->isEnabled());
        f.dialogs->saveAnswers.push_back(SaveChoice::DontSave);
        f.form->close();
        QVERIFY(!f.form->isVisible());
    }
};

// --- caption and filters --------------------------------------------------------------

class WindowCaption : public QObject {
    Q_OBJECT
private slots:
    void init() { forgetEverything(); }

    // Qt appends an application's own display name to every caption; the
    // program sets none, so "VELMORA - flight.ksdb" stands as it is.
    void noDisplayNameAppended()
    {
        // With no display name set, Qt gives the application name instead. Equality alone could be
        // chance, so the name is changed for a moment to see whether the display name follows.
        const QString name = QCoreApplication::applicationName();
        QCOMPARE(QGuiApplication::applicationDisplayName(), name);
        QCoreApplication::setApplicationName(QStringLiteral("renamed"));
        const QString followed = QGuiApplication::applicationDisplayName();
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and the later tests would run under the wrong name.
        QCoreApplication::setApplicationName(name);
        QCOMPARE(followed, QStringLiteral("renamed"));

        TForm1 form;
        test::installScriptedDialogs(form);
        QVERIFY(form.openDataBase(QStringLiteral(VELMORA_TEST_DATA "/gui_flight.ksdb"), DataBaseKind::Ksdb));
        QCOMPARE(form.windowTitle(), QStringLiteral("VELMORA - gui_flight.ksdb"));
    }

    void filtersNameTheirPatternsOnce_data()
    {
        // `filter` holds pairs of name and patterns divided by "|", with ";" between patterns.
        // `shown` is Qt's form: the patterns in brackets divided by spaces, and ";;" between
        // filters.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("shown");
        QTest::newRow("project") << "KORVANT system project(*.ksp)|*.ksp"
                                 << "KORVANT system project (*.ksp)";
        QTest::newRow("pictures") << "bitmap file(*.bmp)|*.bmp|PNG picture(*.png)|*.png"
                                  << "bitmap file (*.bmp);;PNG picture (*.png)";
        QTest::newRow("spaced already") << "Project (*.ksp)|*.ksp"
                                        << "Project (*.ksp)";
        // The patterns in the name are recognised as the same ones although the name divides them
        // by ";", so they are rewritten with a space and not added a second time.
        QTest::newRow("two patterns") << "Excel(*.xls;*.xlsx)|*.xls;*.xlsx"
                                      << "Excel (*.xls *.xlsx)";
        QTest::newRow("no patterns in the name") << "Excel files|*.xls;*.xlsx|TXT|*.txt"
                                                 << "Excel files (*.xls *.xlsx);;TXT (*.txt)";
        // The name's brackets hold something other than the real patterns, so they stay as part of
        // the name and the real ones are added.
        QTest::newRow("other patterns in the name") << "All(*.*)|*.ksp"
                                                    << "All(*.*) (*.ksp)";
    }
    void filtersNameTheirPatternsOnce()
    {
        QFETCH(QString, filter);
        QFETCH(QString, shown);
        QCOMPARE(qtNameFilters(filter), shown);
        // The index of a shown filter is found again.
        const QStringList shownList = shown.split(QStringLiteral(";;"));
        // The index counts from 1: the last of two filters is found as 2.
        QCOMPARE(filterIndexOf(filter, shownList.last()), int(shownList.size()));
    }
};

// --- Russian texts that did not fit ---------------------------------------------------

class RussianFits : public QObject {
    Q_OBJECT
private slots:
    // The translation holds for the whole program, so it is set back to English after each test,
    // also after one that failed.
    void cleanup() { installTranslation(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Every run caption fits its button, "Возобн." on the Schedule page's
    // narrow one too; the English type stays as it was.
    void runCaptionsFit_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::newRow("english") << false;
        QTest::newRow("russian") << true;
    }
    void runCaptionsFit()
    {
        QFETCH(bool, russian);
        // Installed before the window is built, so that the window is made in that language. The
        // call returns true for Russian and false for English, whose texts need no translation.
        QVERIFY(installTranslation(russian ? QLocale(QLocale::Russian, QLocale::Russia)
                                           : QLocale(QLocale::English, QLocale::UnitedStates)) == russian);
        TForm1 form;
        // Both captions are measured, since each button changes between them during a run and has
        // to fit the longer one.
        const QStringList captions = russian ? QStringList{QString::fromUtf8("Пауза"), QString::fromUtf8("Возобн.")}
                                             : QStringList{"Stop", "Start"};
        for (const char *name : {"BStartStop", "Button3", "Button8", "Button10"}) {
            auto *button = form.findChild<QPushButton *>(QString::fromLatin1(name));
            QVERIFY2(button, name);
            const QFontMetrics metrics(button->font());
            for (const QString &caption : captions)
                QVERIFY2(metrics.horizontalAdvance(caption) + 6 <= button->width(),
                         qPrintable(QStringLiteral("%1 \"%2\": %3 in %4")
                                        .arg(QLatin1String(name), caption)
                                        .arg(metrics.horizontalAdvance(caption))
                                        .arg(button->width())));
            // The font may be made smaller to fit a Russian caption, but in English each button
            // must keep the size of the window's own font.
            if (!russian)
                QCOMPARE(button->font().pixelSize(), form.font().pixelSize());
        }
    }

    // The start window's lines keep clear of the picture's right edge.
    void startPictureLinesKeepOffTheEdge_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::newRow("english") << ":/pictures/start_window.svg";
        QTest::newRow("russian") << ":/pictures/start_window_ru.svg";
    }
    void startPictureLinesKeepOffTheEdge()
    {
        QFETCH(QString, picture);
        TForm1 form; // registers the pictures
        QFile file(picture);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(file.readAll());
        // Captures the start of the line, the font size, the attributes after the size, and the
        // text. A bold weight is therefore noticed only if it stands behind font-size in the tag.
        static const QRegularExpression text(
            QStringLiteral("<text x=\"([0-9.]+)\"[^>]*font-size=\"([0-9.]+)\"([^>]*)>([^<]+)</text>"));
        int lines = 0;
        for (const QRegularExpressionMatch &m : text.globalMatch(svg)) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(int(m.captured(2).toDouble()));
            font.setBold(m.captured(3).contains(QStringLiteral("bold")));
            // The right end is the start plus the measured width, which holds for text that is
            // anchored at its left.
            const double right = m.captured(1).toDouble() + QFontMetricsF(font).horizontalAdvance(m.captured(4));
            // The limit is 774, which leaves a margin of 24 before the edge at 798.
            QVERIFY2(right <= 798 - 24, qPrintable(QStringLiteral("%1 ends at %2").arg(m.captured(4)).arg(right)));
            ++lines;
        }
        // If the picture's tags stopped matching the pattern, the loop would measure nothing and
        // pass; asking for three lines prevents that.
        QVERIFY(lines >= 3);
    }
};

// The .moc file is included below the classes because it holds the Q_OBJECT code for them and
// needs their full definitions.
VELMORA_TEST(OptionsInterval)
VELMORA_TEST(DataBaseGrid)
VELMORA_TEST(RecentFiles)
VELMORA_TEST(ExitQuestion)
VELMORA_TEST(WindowCaption)
VELMORA_TEST(RussianFits)

#include "test_window_memory.moc"
