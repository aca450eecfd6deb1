// The grid over the table store, the help and tool launches, and the
// application's general error handler.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"

#include "main/application.h"
#include "main/data_base_page.h"
#include "main/main_window.h"
#include "main/schedule_page.h"
#include "main/table_model.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace velmora;

// Runs the real main window on a table of two million cells. The table goes in through
// replaceTable(), and the checks read it back through the view's model, so store, model and view
// are tested as one chain.
class GridModel : public QObject {
    Q_OBJECT
private slots:
    // A long table reaches the grid without one object per cell: the view
    // reads the store through the model.
    void showsALongTable()
    {
        TForm1 form;
        LoadedTable big;
        constexpr std::size_t cols = 20, rows = 100000;
        // Row 0 holds the column names and every other cell holds c * rows + r. No two data cells
        // are alike, so swapped or shifted indexes show: column 3, row 54321 must read 354321.
        for (std::size_t c = 0; c < cols; ++c) {
            big.table.setCell(c, 0, "P" + std::to_string(c));
            for (std::size_t r = 1; r < rows; ++r)
                big.table.setCell(c, r, std::to_string(c * rows + r));
        }
        big.TableCols = cols;
        big.TableRows = rows;
        form.replaceTable(std::move(big));

        QTableView *grid = form.dataBasePage()->StringGrid1();
        // A QTableWidget is also a QTableView but keeps an item object for a cell, so the cast has
        // to fail.
        QVERIFY(!qobject_cast<QTableWidget *>(grid));
        QCOMPARE(grid->objectName(), QStringLiteral("StringGrid1"));
        QAbstractItemModel *model = grid->model();
        QVERIFY(qobject_cast<TableModel *>(model));
        QCOMPARE(model->rowCount(), int(rows));
        QCOMPARE(model->columnCount(), int(cols));
        QCOMPARE(model->index(0, 19).data().toString(), QStringLiteral("P19"));
        QCOMPARE(model->index(99999, 19).data().toString(), QString::number(19 * 100000 + 99999));
        QCOMPARE(model->index(54321, 3).data().toString(), QString::number(3 * 100000 + 54321));
        QVERIFY(!model->index(1, 1).flags().testFlag(Qt::ItemIsEditable));
        // Fixed row heights: nothing is measured per row.
        QCOMPARE(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

        // The scroll range and indexAt() depend on the laid-out geometry, so the window has to be
        // exposed before the view is scrolled.
        form.PageControl1->setCurrentIndex(0);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        grid->scrollToBottom();
        QCOMPARE(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
        // The probe lies two pixels inside the lower left corner of the viewport. The bound below
        // accepts rows 99901 to 99999, so the test does not depend on the exact row height.
        const QModelIndex last = grid->indexAt(QPoint(2, grid->viewport()->height() - 2));
        QVERIFY(last.isValid());
        QVERIFY(last.row() > 99900);
        // The store is the grid's only copy: a new table shows at once.
        LoadedTable one;
        one.table.setCell(0, 0, "only");
        // The model pointer was fetched before this swap, so the checks that follow also require
        // the window to keep the same model object.
        form.replaceTable(std::move(one));
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("only"));
    }
};

// Nothing is launched here: init() gives the window an opener that only records what it was asked
// to open, and each test compares urls and programs with the files it made through touch().
class ExternalFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    // One folder serves the whole class; init() empties it, so a file made by one data row is not
    // there for the next.
    QTemporaryDir dir;
    QStringList urls, programs;

    // A QVERIFY that fails here marks the test as failed but returns only from this helper; the
    // calling test runs on.
    void touch(const QString &relative)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        // removeRecursively() deletes the folder itself too, so it is made again before the window
        // is told to look in it.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        form = std::make_unique<TForm1>();
        test::installScriptedDialogs(*form);
        urls.clear();
        programs.clear();
        ExternalOpener opener;
        opener.baseDirectory = dir.path();
        // The recorders capture this, and cleanup() destroys the window that holds them after each
        // row.
        opener.openUrl = [this](const QUrl &url) { urls << url.toLocalFile(); };
        opener.startDetached = [this](const QString &program) { programs << program; };
        form->setExternalOpener(opener);
    }
    void cleanup() { form.reset(); }

    void helpChoosesTheLanguagePage_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("page");
        QTest::newRow("english") << "Construct"
                                 << "Help/Eng/KORVANT system help eng.htm";
        QTest::newRow("russian") << QString::fromUtf8("Построить") << "Help/Rus/KORVANT system help rus.htm";
    }
    void helpChoosesTheLanguagePage()
    {
        QFETCH(QString, caption);
        QFETCH(QString, page);
        touch(QStringLiteral("Help/Eng/KORVANT system help eng.htm"));
        touch(QStringLiteral("Help/Rus/KORVANT system help rus.htm"));
        // Only the button's caption is changed, so the choice of page has to follow from it. Both
        // pages exist, which rules out a choice made because one was missing.
        form->schedulePage()->consGraphButton()->setText(caption);
        form->action("HelpAction")->trigger();
        QCOMPARE(urls, QStringList{QDir(dir.path()).absoluteFilePath(page)});
        QVERIFY(programs.isEmpty());
    }

    void missingFilesAreIgnored()
    {
        form->action("HelpAction")->trigger(); // no Help folder at all
        form->Converter1Click();
        form->Quillmap1Click();
        // The caption is left as the window set it, and the page of the other language alone must
        // not be opened in its place.
        touch(QStringLiteral("Help/Rus/KORVANT system help rus.htm")); // not the English one
        form->action("HelpAction")->trigger();
        QVERIFY(urls.isEmpty());
        QVERIFY(programs.isEmpty());
    }

    void toolsStartBesideTheExecutable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("converter");
        QTest::newRow("converter") << "KORVANT_converter" << true;
        QTest::newRow("converter.exe") << "KORVANT_converter.exe" << true;
        QTest::newRow("Quillmap") << "Quillmap" << false;
        QTest::newRow("Quillmap.exe") << "Quillmap.exe" << false;
    }
    void toolsStartBesideTheExecutable()
    {
        QFETCH(QString, file);
        QFETCH(bool, converter);
        touch(file);
        // findChild() returns null when the menu has no action of that name, hence the check
        // before the trigger.
        QAction *item = form->menu("ools1")->findChild<QAction *>(converter ? "Converter1" : "Quillmap1");
        QVERIFY(item);
        item->trigger();
        QCOMPARE(programs, QStringList{dir.filePath(file)});
        QAction *other = form->menu("ools1")->findChild<QAction *>(converter ? "Quillmap1" : "Converter1");
        // The other tool has no file in the folder, so its action must add nothing and the count
        // stays at 1.
        other->trigger();
        QCOMPARE(programs.size(), 1);
    }
};

namespace {
// A button whose click handler throws, so the exception starts inside Qt's event delivery, as it
// would in a real window.
class Thrower : public QPushButton {
public:
    Thrower()
    {
        connect(this, &QPushButton::clicked, this, [] { throw std::runtime_error("the handler failed"); });
    }
};
} // namespace

class GeneralErrorHandler : public QObject {
    Q_OBJECT
private slots:
    // An exception leaving any handler is shown through the main window's
    // dialogs, and the program goes on.
    void showsTheErrorText()
    {
        QVERIFY(Application::instance());
        TForm1 form;
        test::ScriptedDialogs *dialogs = test::installScriptedDialogs(form);
        Thrower button;
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(dialogs->log->errors, QStringList{"the handler failed"});
        // The second click shows that the first exception left both the button and the reporter
        // working: errors are added up, not replaced.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(dialogs->log->errors.size(), 2);
    }

    void withoutAWindowTheReporterIsRemoved()
    {
        QStringList seen;
        {
            TForm1 form;
            test::installScriptedDialogs(form);
        }
        // The destroyed window's reporter is gone; a new one takes its place.
        Application::instance()->setErrorReporter([&seen](const QString &text) { seen << text; });
        Thrower button;
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(seen, QStringList{"the handler failed"});
        // The reporter refers to the local list seen, so it is taken out before that list goes out
        // of scope.
        Application::instance()->setErrorReporter({});
    }
};

// Works on the real Qt dialog service, without the scripted dialogs the other classes install.
class QtDialogs : public QObject {
    Q_OBJECT
private slots:
    void progressDialogReportsCancel()
    {
        QWidget parent;
        parent.show();
        QtDialogService service;
        std::unique_ptr<ProgressDialog> progress = service.progress(&parent, "Open", "Reading");
        auto *dialog = parent.findChild<QProgressDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // update() returns true while the work may go on. The dialog counts in thousandths: 500 of
        // 1000 gives 500, and so does 2^40 of 2^41, which must be scaled without passing through
        // int.
        QVERIFY(progress->update(500, 1000));
        QCOMPARE(dialog->value(), 500);
        QVERIFY(progress->update(std::uint64_t(1) << 40, std::uint64_t(1) << 41)); // beyond int
        QCOMPARE(dialog->value(), 500);
        dialog->cancel();
        QVERIFY(!progress->update(600, 1000));
        // Releasing the handle must delete the dialog at once; a deletion left to the event loop
        // would still be found by the next line.
        progress.reset();
        QVERIFY(!parent.findChild<QProgressDialog *>());
    }

    void nameFilters()
    {
        QCOMPARE(qtNameFilters("bitmap file(*.bmp)|*.bmp"), QStringLiteral("bitmap file (*.bmp)"));
        // The index counts name and pattern pairs from 1, so B is 2. A filter that is not in the
        // list falls back to 1.
        QCOMPARE(filterIndexOf("A|*.a|B|*.b;*.c", "B (*.b *.c)"), 2);
        QCOMPARE(filterIndexOf("A|*.a|B|*.b", "unknown"), 1);
    }
};

VELMORA_TEST(GridModel)
VELMORA_TEST(QtDialogs)
VELMORA_TEST(ExternalFiles)
VELMORA_TEST(GeneralErrorHandler)

#include "test_grid_and_tools.moc"
