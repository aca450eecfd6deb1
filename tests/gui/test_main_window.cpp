// The main window's frame: pages, actions, shortcuts, menus, timers, the
// controls' design-time settings and the layout on resize.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"

#include "main/charts/chart_view.h"
#include "main/data_base_page.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"
#include "main/up_down.h"
#include "main/page_ui.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace velmora;

namespace {

// Menu item texts have the form "caption<tab>shortcut", so this keeps the part before the first
// tab: "&Print\tCtrl+P" gives "&Print". A text without a tab comes back whole, and the ampersand
// of the mnemonic stays in.
QString itemCaption(const QAction *item) { return item->text().section(QLatin1Char('\t'), 0, 0); }

// Walks the menu's actions in display order, skips the hidden ones and writes a separator as "-",
// so that one list comparison checks captions, order and grouping at once. isVisible() is the
// action's own flag, so the menu need not be open, nor its title shown on the menu bar.
QStringList shownItems(const QMenu *menu)
{
    QStringList list;
    for (const QAction *a : menu->actions())
        if (a->isVisible())
            list << (a->isSeparator() ? QStringLiteral("-") : itemCaption(a));
    return list;
}

} // namespace

// Qt Test runs the private slots as test functions, calling init() and cleanup() around each of
// them and, where a function has a matching _data slot, around each row. Every check therefore
// starts from a new window, and what one row enables, resizes or renames cannot reach the next.
// Most tests read the window unshown; those that need real keys, exposure or resizing call show()
// themselves and wait for it.
class MainWindowFrame : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    // Set again by each init() for the form just built. It must not be used between cleanup() and
    // the next init(), when there is no form.
    test::ScriptedDialogs *dialogs = nullptr;
    QStringList opened;

private slots:
    void init()
    {
        // The form has to exist before the next steps, since both the scripted dialogs and the
        // opener are installed on it.
        form = std::make_unique<TForm1>();
        dialogs = test::installScriptedDialogs(*form);
        opened.clear();
        // Both callbacks only append to the list, so whatever goes through this opener starts no
        // program and opens no document on the machine running the tests.
        ExternalOpener opener;
        opener.baseDirectory = QDir::tempPath() + QStringLiteral("/velmora-no-such-dir");
        opener.openUrl = [this](const QUrl &url) { opened << url.toLocalFile(); };
        opener.startDetached = [this](const QString &program) { opened << program; };
        form->setExternalOpener(opener);
    }
    // Destroying the window here, rather than leaving it to the assignment in init(), keeps two
    // windows from existing at once: make_unique would build the new form before the old one was
    // released.
    void cleanup() { form.reset(); }

    // Pins what a newly built window looks like before the user does anything; several later tests
    // lean on these starting values, such as the current page and the minimum size.
    void windowAndPages()
    {
        QCOMPARE(form->objectName(), QStringLiteral("Form1"));
        QCOMPARE(form->windowTitle(), QStringLiteral("VELMORA"));
        QCOMPARE(form->minimumSize(), QSize(800, 500));
        QCOMPARE(form->palette().color(QPalette::Window), QColor(Qt::white));
        QTabWidget *pc = form->PageControl1;
        QCOMPARE(pc->objectName(), QStringLiteral("PageControl1"));
        QCOMPARE(pc->count(), 5);
        // Tab order and captions belong together: index i must carry captions[i] and the page
        // object named TabSheet(i + 1), so index 0 is TabSheet1 and index 4 is TabSheet5. The
        // captions are compared letter for letter.
        const QStringList captions{"Data Base", "Schedule", "Phase portrait", "Pseudo-phase portait", "5 Schedules"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(pc->tabText(i), captions[i]);
            QCOMPARE(pc->widget(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
        }
        // The casts bring both sides to QWidget *, because QCOMPARE wants two values of one type.
        // The comparison is of pointers: the tab must hold the very page object the accessor
        // returns.
        QCOMPARE(pc->widget(0), static_cast<QWidget *>(form->dataBasePage()));
        QCOMPARE(pc->widget(4), static_cast<QWidget *>(form->fiveSchedulesPage()));
        // The window opens on the last page, "5 Schedules". A test that needs another page on
        // screen has to switch to it first.
        QCOMPARE(pc->currentIndex(), 4);
        // Each page hands out its controls by their own names.
        QCOMPARE(form->schedulePage()->ui()->consGraph, form->findChild<QPushButton *>("consGraph"));
        QCOMPARE(form->phasePage()->ui()->UpDown3, form->findChild<UpDown *>("UpDown3"));
        // The page numbers its charts from 1 while their object names start at Chart4, so chart(5)
        // is Chart8.
        QCOMPARE(form->fiveSchedulesPage()->ui()->Chart8, form->fiveSchedulesPage()->chart(5));

        const MainState &s = form->state();
        QCOMPARE(s.SeriesNo, 0);
        QVERIFY(s.History.empty());
        QVERIFY(!s.DataLoaded);
        // An empty table is one blank cell, not zero rows and columns. The grid on the data base
        // page has to show the same 1 by 1 shape.
        QCOMPARE(s.Table.columnCount(), std::size_t(1));
        QCOMPARE(s.Table.rowCount(), std::size_t(1));
        QVERIFY(s.Table.cell(0, 0).empty());
        QCOMPARE(form->dataBasePage()->StringGrid1()->model()->rowCount(), 1);
        QCOMPARE(form->dataBasePage()->StringGrid1()->model()->columnCount(), 1);
    }

    // The row name is also test data: actions() looks the action up by it, so a row must be named
    // exactly like the action's object name. An empty shortcut string stands for an action without
    // a key.
    void actions_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("OpenAction") << "&Open data base"
                                    << "Open data base"
                                    << "Ctrl+O" << true << true;
        QTest::newRow("SaveToBitmapAction") << "&Save to file"
                                            << "Save as a picture"
                                            << "Ctrl+Shift+S" << true << true;
        QTest::newRow("PrintAction") << "&Print"
                                     << "Print"
                                     << "Ctrl+P" << true << true;
        QTest::newRow("ExitAction") << "E&xit"
                                    << "Exit"
                                    << "Alt+F4" << true << true;
        QTest::newRow("AboutAction") << "&About"
                                     << "About"
                                     << "Ctrl+A" << true << true;
        QTest::newRow("OptionsAction") << "Options"
                                       << "Options"
                                       << "Shift+F1" << true << true;
        QTest::newRow("HelpAction") << "KORVANT system help"
                                    << "Help"
                                    << "F1" << true << true;
        QTest::newRow("mwaction") << "Management window"
                                  << ""
                                  << "" << true << true;
        QTest::newRow("OpenProjectAction") << "Open project"
                                           << "Open project"
                                           << "Ctrl+F11" << true << true;
        // The two project saving actions start disabled, although their shortcuts are already set.
        // The test that presses Ctrl+S in a new window depends on this.
        QTest::newRow("SaveProjectAction") << "Save project"
                                           << "Save project"
                                           << "Ctrl+S" << true << false;
        QTest::newRow("SaveProjectasAction") << "Save project as"
                                             << "Save project as"
                                             << "Ctrl+Alt+S" << true << false;
        QTest::newRow("UndoAction") << "Undo"
                                    << ""
                                    << "Ctrl+Z" << true << false;
        QTest::newRow("RedoAction") << "Redo"
                                    << ""
                                    << "Ctrl+Shift+Z" << true << false;
        QTest::newRow("ClearAction") << "Clear"
                                     << ""
                                     << "" << false << false;
        QTest::newRow("AbortAction") << "Abort"
                                     << ""
                                     << "" << false << false;
        QTest::newRow("SSAction") << "Stop"
                                  << ""
                                  << "" << false << false;
    }
    void actions()
    {
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QString, shortcut);
        QFETCH(bool, icon);
        QFETCH(bool, enabled);
        // The tag of the running row is the action's name, which saves a separate column. A
        // misspelt row name shows up as a null action in the next check.
        QAction *a = form->action(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->statusTip(), hint);
        // PortableText gives the same spelling on each platform, so the plain strings in the rows
        // can be compared directly; an empty key sequence turns into an empty string.
        QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), shortcut);
        QCOMPARE(!a->icon().isNull(), icon);
        QCOMPARE(a->isEnabled(), enabled);
        QVERIFY(form->actions().contains(a)); // its shortcut lives on the window
    }

    void iconsHaveFallbackPictures()
    {
        // The resource number is padded to two digits: i = 3 asks for icon03.svg and i = 14 for
        // icon14.svg. The file and the icon are checked separately, since a lookup that yields a
        // picture does not by itself prove that the bundled file is there.
        for (int i = 0; i < 15; ++i) {
            QVERIFY2(QFile::exists(QStringLiteral(":/icons/icon%1.svg").arg(i, 2, 10, QLatin1Char('0'))),
                     qPrintable(QString::number(i)));
            QVERIFY(!form->imageList2(i).pixmap(16, 16).isNull());
        }
        // Valid indices run from 0 to 14; the first one past the end has to give a null icon.
        QVERIFY(form->imageList2(15).isNull());
    }

    // Checks first which menus and items are shown, then that the hidden ones still exist by name,
    // and last that a menu item and its action stay in step.
    void menus()
    {
        QMenuBar *bar = form->menuBar();
        QCOMPARE(bar->objectName(), QStringLiteral("MainMenu1"));
        QStringList shownMenus;
        for (const QAction *a : bar->actions())
            if (a->isVisible())
                shownMenus << a->text();
        QCOMPARE(shownMenus, (QStringList{"File", "Help"}));
        // These three menus are off the bar but still built, so code can go on finding them and
        // their items by name. Removing them instead of hiding them would fail the first check in
        // this loop.
        for (const char *hidden : {"Edit7", "ools1", "Servise1"}) {
            QMenu *m = form->menu(QString::fromLatin1(hidden));
            QVERIFY2(m, hidden);
            QVERIFY(!m->menuAction()->isVisible());
        }
        QCOMPARE(form->menu("Edit7")->title(), QStringLiteral("Edit"));
        QCOMPARE(form->menu("ools1")->title(), QStringLiteral("Tools"));
        QCOMPARE(form->menu("Servise1")->title(), QStringLiteral("Service"));
        // A menu item may word its caption differently from its action: the item here reads "&Save
        // as a picture", while SaveToBitmapAction itself has the text "&Save to file". Changing
        // one does not call for changing the other.
        QCOMPARE(shownItems(form->menu("File1")),
                 (QStringList{"&Open data base", "Recent data bases", "Recent projects", "&Save as a picture", "&Print",
                              "-", "E&xit"}));
        QCOMPARE(shownItems(form->menu("Help2")), (QStringList{"&About"}));
        // The Tools menu is hidden, yet its items are listed, because shownItems() looks at each
        // item's own flag and not at the menu's.
        QCOMPARE(shownItems(form->menu("ools1")), (QStringList{"KORVANT converter", "Quillmap", "Management window"}));
        for (const char *hidden : {"Openproject1", "Saveproject2", "Saveproject1", "KORVANTsystemhelp1"}) {
            // findChild searches the whole object tree below the menu bar, so an item inside a
            // menu is found from here even while it is hidden.
            QAction *item = form->menuBar()->findChild<QAction *>(QString::fromLatin1(hidden));
            QVERIFY2(item, hidden);
            QVERIFY(!item->isVisible());
        }
        // A menu item shows its action's shortcut and follows its state.
        QAction *save1 = form->menu("File1")->findChild<QAction *>("Save1");
        // Takes what follows the first tab, the shortcut part that itemCaption() cuts off. The
        // expected value is built with NativeText because the spelling shown to the user depends
        // on the platform.
        QCOMPARE(save1->text().section('\t', 1), QKeySequence("Ctrl+Shift+S").toString(QKeySequence::NativeText));
        QAction *undo1 = form->menu("Edit7")->findChild<QAction *>("Undo1");
        QVERIFY(!undo1->isEnabled());
        // The state is changed on the action and read on the menu item, which shows that it
        // travels from the action to the item after the menu was built.
        form->action("UndoAction")->setEnabled(true);
        QVERIFY(undo1->isEnabled());
        // The spy sits on the action while the item is triggered, so a count of 1 means that the
        // click was passed on, and passed on once.
        QSignalSpy undone(form->action("UndoAction"), &QAction::triggered);
        undo1->trigger();
        QCOMPARE(undone.count(), 1);
    }

    // Lists the actions whose keys can be pressed repeatedly in an open window. Alt+F4 is left to
    // altF4Exits(), as that key closes the window.
    void shortcuts_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Open") << "OpenAction" << QKeySequence("Ctrl+O");
        QTest::newRow("SaveToBitmap") << "SaveToBitmapAction" << QKeySequence("Ctrl+Shift+S");
        QTest::newRow("Print") << "PrintAction" << QKeySequence("Ctrl+P");
        QTest::newRow("About") << "AboutAction" << QKeySequence("Ctrl+A");
        QTest::newRow("Options") << "OptionsAction" << QKeySequence("Shift+F1");
        QTest::newRow("Help") << "HelpAction" << QKeySequence("F1");
        QTest::newRow("OpenProject") << "OpenProjectAction" << QKeySequence("Ctrl+F11");
        QTest::newRow("SaveProject") << "SaveProjectAction" << QKeySequence("Ctrl+S");
        QTest::newRow("SaveProjectas") << "SaveProjectasAction" << QKeySequence("Ctrl+Alt+S");
        QTest::newRow("Undo") << "UndoAction" << QKeySequence("Ctrl+Z");
        QTest::newRow("Redo") << "RedoAction" << QKeySequence("Ctrl+Shift+Z");
    }
    // Each shortcut fires its action exactly while the action is enabled,
    // whether or not a shown menu item carries it.
    void shortcuts()
    {
        QFETCH(QString, action);
        QFETCH(QKeySequence, keys);
        form->show();
        // Qt delivers window shortcuts only in an active window, so being exposed is not enough
        // here; without the wait the keys could be lost and the counts would stay at 0.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QAction *a = form->action(action);
        QSignalSpy fired(a, &QAction::triggered);
        const bool enabledAtStart = a->isEnabled();
        // Tries the starting state first and then the opposite one, so each key is tested both
        // ways whatever the action's default is. Ctrl+S, disabled at the start, must give 0 and
        // then 1; Ctrl+O, enabled at the start, must give 1 and then 0.
        for (bool enabled : {enabledAtStart, !enabledAtStart}) {
            a->setEnabled(enabled);
            // The spy lives across both rounds, so without clearing it the second round would also
            // count the first round's signal.
            fired.clear();
            QTest::keySequence(form.get(), keys);
            QCOMPARE(fired.count(), enabled ? 1 : 0);
        }
    }

    // Covers the path from key to dialog, where shortcuts() stops at the action's signal.
    // SaveProjectAction is disabled in a new window, so Ctrl+S must not reach a save dialog.
    void ctrlSDoesNothingAtStartAndCtrlF11OpensTheProjectDialog()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(dialogs->log->saveRequests.isEmpty());
        // This second key also backs up the check before it: since Ctrl+F11 gets through to the
        // log, the empty list of save requests is not due to key presses missing the window.
        QTest::keyClick(form.get(), Qt::Key_F11, Qt::ControlModifier);
        QCOMPARE(dialogs->log->openRequests.size(), 1);
        QCOMPARE(dialogs->log->openRequests[0].title, QStringLiteral("Open project"));
        QCOMPARE(dialogs->log->openRequests[0].filter, QStringLiteral("KORVANT system project(*.ksp)|*.ksp"));
    }

    void fileDialogs()
    {
        QCOMPARE(form->OpenDialog1.title, QStringLiteral("Open"));
        QCOMPARE(
            form->OpenDialog1.filter,
            QStringLiteral("Excel files|*.xls;*.xlsx|KORVANT system data base|*.ksdb|TXT|*.txt|CSV table|*.csv;*.tsv"));
        QCOMPARE(form->SaveDialog1.title, QStringLiteral("Save"));
        QCOMPARE(form->SaveDialog1.filter,
                 QStringLiteral("bitmap file(*.bmp)|*.bmp|PNG picture(*.png)|*.png|PDF document(*.pdf)|*.pdf"));
        // The picture dialog offers three formats and sets no default suffix; the project dialog
        // below has a single format and sets "ksp".
        QVERIFY(form->SaveDialog1.defaultSuffix.isEmpty());
        QVERIFY(form->SaveDialog1.confirmOverwrite);
        QCOMPARE(form->OpenDialog2.title, QStringLiteral("Open project"));
        QCOMPARE(form->SaveDialog2.title, QStringLiteral("Save project as"));
        QCOMPARE(form->SaveDialog2.filter, QStringLiteral("KORVANT system project(*.ksp)|*.ksp"));
        QCOMPARE(form->SaveDialog2.defaultSuffix, QStringLiteral("ksp"));
        QVERIFY(form->SaveDialog2.confirmOverwrite);
        // The stored filters are "name|patterns" pairs, and Qt wants "name (patterns)" joined by
        // ";;". The patterns inside a pair change their separator too: "Excel files|*.xls;*.xlsx"
        // becomes "Excel files (*.xls *.xlsx)".
        QCOMPARE(qtNameFilters(form->OpenDialog1.filter),
                 QStringLiteral("Excel files (*.xls *.xlsx);;KORVANT system data base (*.ksdb);;TXT (*.txt);;"
                                "CSV table (*.csv *.tsv)"));
        // The filter index counts pairs from 1, not from 0: TXT is the third pair, so the result
        // is 3. The name is passed in the converted form, as Qt reports a chosen filter.
        QCOMPARE(filterIndexOf(form->OpenDialog1.filter, QStringLiteral("TXT (*.txt)")), 3);
    }

    // The window only announces these requests through signals, so the spies must be attached
    // before the actions are triggered; a signal sent earlier would not be counted.
    void windowFlowSignals()
    {
        QSignalSpy management(form.get(), &TForm1::managementWindowRequested);
        QSignalSpy options(form.get(), &TForm1::optionsRequested);
        QSignalSpy about(form.get(), &TForm1::aboutRequested);
        QSignalSpy closing(form.get(), &TForm1::closing);
        form->action("mwaction")->trigger();
        form->action("OptionsAction")->trigger();
        form->action("AboutAction")->trigger();
        QCOMPARE(management.count(), 1);
        QCOMPARE(options.count(), 1);
        QCOMPARE(about.count(), 1);
        // The window has to be on screen before Exit is triggered. A window never shown is not
        // visible anyway, and the last check would pass without proving that it closed.
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->action("ExitAction")->trigger();
        QCOMPARE(closing.count(), 1);
        QVERIFY(!form->isVisible());
    }

    void altF4Exits()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QSignalSpy closing(form.get(), &TForm1::closing);
        // Qt Test delivers the key inside the application, so it is the window's own Alt+F4
        // shortcut that closes it and not the desktop's window manager. The single closing signal
        // shows that the key runs the exit path once.
        QTest::keyClick(form.get(), Qt::Key_F4, Qt::AltModifier);
        QCOMPARE(closing.count(), 1);
        QVERIFY(!form->isVisible());
    }

    void timers()
    {
        // Every page timer starts at its speed slider's interval.
        const int intervals[] = {50, 50, 50, 50, 50};
        for (int n = 1; n <= 5; ++n) {
            QTimer *t = form->timer(n);
            QVERIFY(t);
            QCOMPARE(t->objectName(), QStringLiteral("Timer%1").arg(n));
            QCOMPARE(t->interval(), intervals[n - 1]);
            // A new window must have no timer running.
            QVERIFY(!t->isActive());
        }
        // The page members and form->timer(n) have to be the same objects, so that starting or
        // retiming a timer through one is seen through the other. Four pages share the five
        // timers: the last page holds both Timer4 and Timer5.
        QCOMPARE(form->schedulePage()->Timer1, form->timer(1));
        QCOMPARE(form->phasePage()->Timer2, form->timer(2));
        QCOMPARE(form->pseudoPhasePage()->Timer3, form->timer(3));
        QCOMPARE(form->fiveSchedulesPage()->Timer4, form->timer(4));
        QCOMPARE(form->fiveSchedulesPage()->Timer5, form->timer(5));
    }

    // The run buttons and the chart menu stand for their actions.
    void runControlsFollowTheirActions()
    {
        QMenu *popup = form->PopupMenu1;
        QCOMPARE(popup->objectName(), QStringLiteral("PopupMenu1"));
        QStringList names;
        for (QAction *item : popup->actions())
            names << item->objectName();
        // The order matters as well as the names, as the code below takes the Stop item by its
        // position, index 2.
        QCOMPARE(names, (QStringList{"Clear1", "Abort1", "Stop1"}));

        const std::pair<const char *, const char *> buttons[] = {
            {"BClear", "ClearAction"}, {"Button1", "AbortAction"}, {"BStartStop", "SSAction"}};
        for (const auto &[buttonName, actionName] : buttons) {
            auto *button = form->schedulePage()->findChild<QPushButton *>(buttonName);
            QAction *a = form->action(actionName);
            QVERIFY(button);
            QCOMPARE(button->text(), a->text());
            QVERIFY(!button->isEnabled());
            // ClickFocus lets a button take the focus by mouse but leaves it out of the Tab order.
            QCOMPARE(button->focusPolicy(), Qt::ClickFocus);
            QSignalSpy fired(a, &QAction::triggered);
            // Qt ignores mouse clicks on a disabled button, so the action is enabled first; the
            // button must follow without being touched itself.
            a->setEnabled(true);
            QVERIFY(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(fired.count(), 1);
            // Returns the action to its starting state and checks the way back as well. The check
            // further down that the Stop item is disabled relies on SSAction having been switched
            // off here.
            a->setEnabled(false);
            QVERIFY(!button->isEnabled());
        }
        // The run control changes its wording by renaming the action. Both the button and the menu
        // item must take over the new text, "Start" in place of "Stop".
        form->action("SSAction")->setText(QStringLiteral("Start"));
        QCOMPARE(form->schedulePage()->findChild<QPushButton *>("BStartStop")->text(), QStringLiteral("Start"));
        QAction *stop1 = popup->actions()[2];
        QCOMPARE(itemCaption(stop1), QStringLiteral("Start"));
        QVERIFY(!stop1->isEnabled());
        form->action("SSAction")->setEnabled(true);
        QVERIFY(stop1->isEnabled());
        QSignalSpy fired(form->action("SSAction"), &QAction::triggered);
        stop1->trigger();
        QCOMPARE(fired.count(), 1);
    }

    void chart1OpensThePopupMenu()
    {
        // Chart1 is on the second tab, and the window opens on the fifth. Without this switch the
        // chart would not be on screen when its menu is asked for.
        form->PageControl1->setCurrentIndex(1);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        ChartView *chart = form->schedulePage()->Chart1();
        // The request is emitted directly in place of a right click. The signal carries a screen
        // position, so the point inside the chart is converted with mapToGlobal.
        emit chart->contextMenuRequested(chart->mapToGlobal(QPoint(50, 50)));
        // Polls for the menu, since it need not be up as soon as the signal returns. It is hidden
        // again afterwards because an open popup holds on to mouse and keyboard input.
        QTRY_VERIFY(form->PopupMenu1->isVisible());
        form->PopupMenu1->hide();
    }

    void controls_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("checked"); // -1: not checkable
        // The defaults suit a plain label or group box, enabled and not checkable, so
        // row("TabSheet2", "Label11", "7") stands for enabled = true and checked = -1. The
        // control's name is also the row name, so a failure report tells which control is wrong.
        auto row = [](const char *page, const char *name, const char *text, bool enabled = true, int checked = -1) {
            QTest::newRow(name) << page << name << QString::fromUtf8(text) << enabled << checked;
        };
        row("TabSheet2", "GroupBox5", "Smoothing");
        row("TabSheet2", "RadioButton3", "No", true, 0);
        row("TabSheet2", "RadioButton1", "LSM", true, 1);
        row("TabSheet2", "RadioButton2", "Spline", true, 0);
        row("TabSheet2", "consGraph", "Construct", false);
        // The run buttons take caption and state from their actions, which start disabled, so
        // these rows have to agree with the ones in actions_data().
        row("TabSheet2", "BClear", "Clear", false);
        row("TabSheet2", "Button1", "Abort", false);
        row("TabSheet2", "BStartStop", "Stop", false);
        row("TabSheet2", "CheckBox5", "Derivative", true, 0);
        row("TabSheet2", "Label11", "7");
        row("TabSheet2", "CheckBox1", "Animate:", true, 0);
        row("TabSheet2", "Label12", "50 ms/p");
        row("TabSheet2", "GroupBox3", "Schedule info");
        row("TabSheet2", "Label4", "");
        row("TabSheet2", "Label5", "");
        row("TabSheet2", "CheckBox12", "Fat schedules", true, 0);
        row("TabSheet2", "Label36", "t");
        row("TabSheet3", "GroupBox6", "Smoothing");
        row("TabSheet3", "RadioButton4", "LSM", true, 1);
        row("TabSheet3", "RadioButton5", "Spline", true, 0);
        row("TabSheet3", "GroupBox1", "");
        row("TabSheet3", "Button5", "Construct", false);
        row("TabSheet3", "Button4", "Abort", false);
        row("TabSheet3", "Button3", "Stop", false);
        row("TabSheet3", "Label3", "LSM degree");
        row("TabSheet3", "Label13", "7");
        row("TabSheet3", "CheckBox2", "Animate:", true, 0);
        row("TabSheet3", "Label14", "50 ms/p");
        row("TabSheet3", "Label2", "T= 0 s.");
        row("TabSheet3", "Label32", "");
        row("TabSheet3", "Label33", "");
        row("TabSheet3", "GroupBox10", "Properties");
        row("TabSheet3", "CheckBox4", "Fat portait", true, 0);
        row("TabSheet3", "CheckBox6", "Fat red schedule", true, 1);
        row("TabSheet3", "CheckBox7", "Fat blue schedule", true, 1);
        row("TabSheet4", "Label9", "X - ");
        row("TabSheet4", "Label10", "Y - ");
        row("TabSheet4", "GroupBox7", "Smoothing");
        row("TabSheet4", "RadioButton6", "LSM", true, 1);
        row("TabSheet4", "RadioButton7", "Spline", true, 0);
        row("TabSheet4", "GroupBox4", "");
        row("TabSheet4", "Button6", "Construct", false);
        row("TabSheet4", "Button7", "Abort", false);
        row("TabSheet4", "Button8", "Stop", false);
        row("TabSheet4", "Label8", "LSM degree");
        row("TabSheet4", "Label15", "7");
        row("TabSheet4", "CheckBox3", "Animate", true, 0);
        row("TabSheet4", "Label16", "50 ms/p");
        row("TabSheet4", "Label1", "T= 0 s.");
        row("TabSheet4", "Label34", "");
        row("TabSheet4", "Label35", "");
        row("TabSheet4", "GroupBox11", "Properties");
        row("TabSheet4", "CheckBox8", "Fat portait", true, 0);
        row("TabSheet4", "CheckBox9", "Fat red schedule", true, 1);
        row("TabSheet4", "CheckBox10", "Fat blue schedule", true, 1);
        row("TabSheet5", "GroupBox8", "Smoothing");
        row("TabSheet5", "RadioButton8", "No", true, 0);
        row("TabSheet5", "RadioButton9", "LSM", true, 1);
        row("TabSheet5", "RadioButton10", "Spline", true, 0);
        row("TabSheet5", "GroupBox9", "");
        row("TabSheet5", "Button9", "Construct", false);
        row("TabSheet5", "Button10", "Stop", false);
        row("TabSheet5", "Button11", "Abort", false);
        row("TabSheet5", "Label17", "LSM degree");
        row("TabSheet5", "Label19", "7");
        row("TabSheet5", "Label18", "Animate");
        row("TabSheet5", "Label21", "50 ms/p");
        row("TabSheet5", "CheckBox11", "Fat lines", true, 0);
        row("TabSheet5", "Label20", "T= 0 s.");
        // Ten labels, two for each of the five charts, all blank at the start.
        // fiveSchedulesLayout() checks where each pair is placed.
        for (const char *label : {"Label6", "Label7", "Label24", "Label25", "Label26", "Label27", "Label28", "Label29",
                                  "Label30", "Label31"})
            row("TabSheet5", label, "");
    }
    void controls()
    {
        QFETCH(QString, page);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(int, checked);
        // Looks for the page first and then for the control below it, so a control that exists but
        // was put on another page fails the test.
        QWidget *sheet = form->PageControl1->findChild<QWidget *>(page);
        QVERIFY(sheet);
        QWidget *w = sheet->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        QString shown;
        // QWidget has no common way to read a caption: a group box has a title, buttons and labels
        // have a text. A row naming some other kind of widget fails outright rather than comparing
        // an empty string.
        if (auto *g = qobject_cast<QGroupBox *>(w))
            shown = g->title();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            shown = b->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            shown = l->text();
        else
            QFAIL("not a captioned control");
        QCOMPARE(shown, text);
        // isEnabled() takes the parents into account, so a disabled group box would also fail the
        // rows of the controls inside it.
        QCOMPARE(w->isEnabled(), enabled);
        // Labels and group boxes have -1 in this column and must not get here: the cast gives a
        // null pointer for them. Otherwise 1 means checked and 0 unchecked.
        if (checked >= 0)
            QCOMPARE(qobject_cast<QAbstractButton *>(w)->isChecked(), checked == 1);
    }

    void spinnersSlidersAndSelectors()
    {
        // The pairs are spelled out because the numbering gives no rule: UpDown1 belongs to
        // Label15, while UpDown2 belongs to Label11.
        const char *spinners[][2] = {
            {"UpDown2", "Label11"}, {"UpDown3", "Label13"}, {"UpDown1", "Label15"}, {"UpDown4", "Label19"}};
        for (const auto &[spinner, labelName] : spinners) {
            auto *u = form->findChild<UpDown *>(spinner);
            auto *label = form->findChild<QLabel *>(labelName);
            QVERIFY2(u && label, spinner);
            QCOMPARE(u->minimum(), 1);
            QCOMPARE(u->maximum(), 10);
            QCOMPARE(u->position(), 7);
            QSignalSpy user(u, &UpDown::userChanged);
            // From the starting position 7, one step gives 8 and one user signal. Five more would
            // give 13 but stop at 10, which counts as the second signal; setPosition(3) then moves
            // the label and leaves the count at 2.
            u->stepBy(1);
            QCOMPARE(label->text(), QStringLiteral("8"));
            QCOMPARE(user.count(), 1);
            u->stepBy(5); // stops at the maximum
            QCOMPARE(u->position(), 10);
            QCOMPARE(label->text(), QStringLiteral("10"));
            u->setPosition(3); // from code: the label follows, no user change
            QCOMPARE(label->text(), QStringLiteral("3"));
            QCOMPARE(user.count(), 2);
        }
        for (const char *name : {"TrackBar1", "TrackBar2", "TrackBar3", "TrackBar4"}) {
            auto *s = form->findChild<QSlider *>(name);
            QVERIFY2(s, name);
            QCOMPARE(s->minimum(), 1);
            QCOMPARE(s->maximum(), 100);
            QCOMPARE(s->value(), 50);
            QCOMPARE(s->tickPosition(), QSlider::NoTicks);
        }
        for (const char *name : {"ProgressBar1", "ProgressBar2", "ProgressBar3", "ProgressBar4"})
            QVERIFY2(form->findChild<QProgressBar *>(name), name);
        for (int n = 1; n <= 9; ++n) {
            auto *box = form->findChild<QComboBox *>(QStringLiteral("ComboBox%1").arg(n));
            QVERIFY(box);
            QCOMPARE(box->count(), 0);
            // The selectors are indexed from 0 and the boxes named from 1, so selectors()[0] is
            // ComboBox1. They hold no entries in a new window.
            QCOMPARE(form->selectors()[n - 1], box);
        }
        QCOMPARE(form->findChild<QGroupBox *>("GroupBox2")->height(), 102);
        QCOMPARE(form->findChild<QGroupBox *>("GroupBox1")->height(), 94);
        QCOMPARE(form->findChild<QGroupBox *>("GroupBox4")->height(), 93);
        // The taller run-control boxes show the slider and the progress bar.
        QVERIFY(form->findChild<QSlider *>("TrackBar1")->y() >= 102 - 21);
        QVERIFY(form->findChild<QSlider *>("TrackBar3")->y() == 94);
        QCOMPARE(form->findChild<QLabel *>("Label1")->y(), 184);
    }

    void charts()
    {
        ChartView *c1 = form->schedulePage()->Chart1();
        QCOMPARE(c1->objectName(), QStringLiteral("Chart1"));
        QCOMPARE(c1->seriesCount(), 6);
        const QColor colors[] = {Qt::red, Qt::white, Qt::green, QColor(205, 200, 7), Qt::blue, Qt::magenta};
        for (int s = 0; s < 6; ++s) {
            QCOMPARE(c1->seriesColor(s), colors[s]);
            QCOMPARE(c1->seriesTitle(s), QStringLiteral(" "));
            // Chart1's series are not curve series, unlike the single series of each portrait
            // further down.
            QVERIFY(!c1->isCurveSeries(s));
        }
        QVERIFY(c1->legendVisible());
        QVERIFY(!c1->titleVisible());
        QCOMPARE(c1->axisMinimum(ChartView::Axis::Left), -1.01);
        QCOMPARE(c1->axisMaximum(ChartView::Axis::Left), 1.01);
        QCOMPARE(c1->axisMaximum(ChartView::Axis::Bottom), 1.0);
        QVERIFY(!c1->axisLabelsVisible(ChartView::Axis::Bottom));
        QVERIFY(c1->axisCentered(ChartView::Axis::Bottom));
        QCOMPARE(c1->axisLineColor(), QColor(Qt::yellow));
        QCOMPARE(c1->zoomAnimationSteps(), 100);

        // The two portraits must be set up alike, so one loop holds both to the same values; a
        // setting changed on one page only will fail here.
        for (ChartView *portrait : {form->phasePage()->Chart2(), form->pseudoPhasePage()->Chart3()}) {
            QCOMPARE(portrait->seriesCount(), 1);
            // A portrait can turn back over x values it has already passed. Sorting its points by
            // x would change the drawn shape.
            QVERIFY(portrait->isCurveSeries(0)); // points kept in the order added
            QCOMPARE(portrait->seriesColor(0), QColor(Qt::red));
            QCOMPARE(portrait->backgroundColor(), QColor(Qt::black));
            QVERIFY(!portrait->legendVisible());
            QVERIFY(portrait->zoomAllowed());
            QCOMPARE(portrait->zoomAnimationSteps(), 10);
            for (auto axis : {ChartView::Axis::Left, ChartView::Axis::Bottom}) {
                QCOMPARE(portrait->axisMinimum(axis), -1.01);
                QCOMPARE(portrait->axisMaximum(axis), 1.01);
                QVERIFY(portrait->axisCentered(axis));
                QVERIFY(!portrait->axisTicksVisible(axis));
                QCOMPARE(portrait->gridStyle(axis), Qt::DotLine);
            }
        }
        // The strips hold a red and a blue series, in that order. Both lines start 2 wide, which
        // fits the "Fat red schedule" and "Fat blue schedule" boxes being checked at the start.
        for (ChartView *strip : {form->phasePage()->Chart9(), form->pseudoPhasePage()->Chart10()}) {
            QCOMPARE(strip->seriesCount(), 2);
            QCOMPARE(strip->seriesColor(0), QColor(Qt::red));
            QCOMPARE(strip->seriesColor(1), QColor(Qt::blue));
            QCOMPARE(strip->lineWidth(0), 2);
            QCOMPARE(strip->lineWidth(1), 2);
            QVERIFY(!strip->zoomAllowed());
            QVERIFY(!strip->axisLabelsVisible(ChartView::Axis::Bottom));
            QCOMPARE(strip->gridStyle(ChartView::Axis::Left), Qt::DashLine);
        }
        for (int k = 1; k <= 5; ++k) {
            ChartView *c = form->fiveSchedulesPage()->chart(k);
            // chart(1) is Chart4 and chart(5) is Chart8, hence k + 3.
            QCOMPARE(c->objectName(), QStringLiteral("Chart%1").arg(k + 3));
            QCOMPARE(c->seriesCount(), 6);
            QCOMPARE(c->seriesColor(0), QColor(Qt::yellow));
            QCOMPARE(c->lineWidth(0), 1);
            QCOMPARE(c->seriesColor(1), QColor(255, 128, 0));
            // Black backgrounds belong to the first and third chart, Chart4 and Chart6; the other
            // three are white.
            QCOMPARE(c->backgroundColor(), (k == 1 || k == 3) ? QColor(Qt::black) : QColor(Qt::white));
            QCOMPARE(c->axisMinimum(ChartView::Axis::Left), -1.02);
            QCOMPARE(c->axisMaximum(ChartView::Axis::Left), 1.02);
            QCOMPARE(c->axisMaximum(ChartView::Axis::Bottom), 24.0);
            QVERIFY(!c->zoomAllowed());
            QVERIFY(!c->panAllowed());
            QVERIFY(!c->legendVisible());
            QCOMPARE(c->axisLineColor(), QColor(Qt::red));
        }
    }

    void portraitLayout_data()
    {
        // Sheets are counted from 1 here, as in the names TabSheet3 and TabSheet4, so the tab
        // index used below is one less.
        QTest::addColumn<int>("sheet");
        QTest::newRow("phase") << 3;
        QTest::newRow("pseudo-phase") << 4;
    }
    void portraitLayout()
    {
        QFETCH(int, sheet);
        QWidget *page = form->PageControl1->widget(sheet - 1);
        // Sizes the page directly and then asks for the layout, so the result follows from these
        // round numbers and not from the window frame, and the window need not be shown.
        page->resize(700, 300);
        form->layoutPages();
        const bool phase = sheet == 3;
        auto *portrait = page->findChild<ChartView *>(phase ? "Chart2" : "Chart3");
        auto *strip = page->findChild<ChartView *>(phase ? "Chart9" : "Chart10");
        auto *labelA = page->findChild<QLabel *>(phase ? "Label32" : "Label34");
        auto *labelB = page->findChild<QLabel *>(phase ? "Label33" : "Label35");
        auto *group = page->findChild<QGroupBox *>(phase ? "GroupBox10" : "GroupBox11");
        // The portrait gets two thirds of the page height, 300 / 3 * 2 = 200, and the strip the
        // remaining 100, ending exactly at the page's lower edge.
        QCOMPARE(portrait->height(), 200);
        QCOMPARE(portrait->width(), 230);
        QCOMPARE(strip->height(), 100);
        QCOMPARE(strip->y() + strip->height(), 300); // along the bottom edge
        // With the portrait at x = 139 and 230 wide, its right edge is 369: the two labels start
        // at 389 and the properties box at 379. Writing it relative to the portrait keeps the gaps
        // checked even if its width changes.
        QCOMPARE(labelA->x(), portrait->x() + portrait->width() + 20);
        QCOMPARE(labelB->x(), labelA->x());
        QCOMPARE(group->x(), portrait->x() + portrait->width() + 10);
        QCOMPARE(portrait->x(), 139);
    }

    void fiveSchedulesLayout()
    {
        QWidget *page = form->fiveSchedulesPage();
        page->resize(900, 502);
        form->layoutPages();
        // A height of 502 gives each chart 502 / 5 = 100 in whole numbers. The tops are 101 apart,
        // leaving one pixel between charts, and begin at -1: -1, 100, 201, 302, 403.
        const int tops[] = {-1, 100, 201, 302, 403};
        const std::pair<const char *, const char *> labels[] = {{"Label6", "Label7"},
                                                                {"Label24", "Label25"},
                                                                {"Label26", "Label27"},
                                                                {"Label28", "Label29"},
                                                                {"Label30", "Label31"}};
        for (int k = 1; k <= 5; ++k) {
            ChartView *c = form->fiveSchedulesPage()->chart(k);
            QCOMPARE(c->height(), 100);
            // The left 204 pixels are kept free for the controls, so the charts get 900 - 204 =
            // 696.
            QCOMPARE(c->width(), 900 - 204);
            QCOMPARE(c->x(), 204);
            QCOMPARE(c->y(), tops[k - 1]);
            // The first label of a pair lines up with the top of its chart and the second sits 25
            // lower, so the labels of the second chart are at 100 and 125.
            QCOMPARE(page->findChild<QLabel *>(labels[k - 1].first)->y(), tops[k - 1]);
            QCOMPARE(page->findChild<QLabel *>(labels[k - 1].second)->y(), tops[k - 1] + 25);
        }
    }

    void scheduleLayout()
    {
        QWidget *page = form->schedulePage();
        page->resize(760, 420);
        form->layoutPages();
        ChartView *c = form->schedulePage()->Chart1();
        QCOMPARE(c->x(), 138);
        // The chart is 140 narrower than the page, 760 - 140 = 620. Starting at 138 it ends at
        // 758, two pixels short of the right edge.
        QCOMPARE(c->width(), 620);
        QCOMPARE(c->height(), 420);
        auto *t = page->findChild<QLabel *>("Label36");
        // The label is a child of the chart, so its position counts from the chart's corner and
        // not the page's: (520, 190) for a chart of 620 by 420. Under another parent the same
        // numbers would place it elsewhere.
        QCOMPARE(t->parentWidget(), static_cast<QWidget *>(c));
        QCOMPARE(t->pos(), QPoint(620 - 100, 420 / 2 - 20));
    }

    // Resizing the window lays every page out on the shown page's size, also
    // at the smallest window size.
    void windowResize_data()
    {
        QTest::addColumn<QSize>("size");
        // This is the window's minimum size as checked in windowAndPages(). A smaller row could
        // never be reached, and the wait for the new size would time out.
        QTest::newRow("smallest") << QSize(800, 500);
        QTest::newRow("design") << QSize(865, 622);
        QTest::newRow("large") << QSize(1400, 1000);
    }
    void windowResize()
    {
        QFETCH(QSize, size);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->resize(size);
        // The window system may apply a new size later, so the test polls for it. The page size
        // must be read only after this, or it could still be the old one.
        QTRY_COMPARE(form->size(), size);
        const QSize sheet = form->PageControl1->currentWidget()->size();
        QVERIFY(sheet.height() > 300);
        // Left to itself, a tab widget sizes only the current page. This requires the hidden pages
        // to have the same size, so that their layout is worked out on the right numbers.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(form->PageControl1->widget(i)->size(), sheet);
        QCOMPARE(form->schedulePage()->Chart1()->width(), sheet.width() - 140);
        QCOMPARE(form->schedulePage()->Chart1()->height(), sheet.height());
        // The division comes first and drops the remainder: a page height of 500 gives 166 * 2 =
        // 332 and not 333. Reordering the arithmetic in the layout code would fail for such
        // heights.
        QCOMPARE(form->phasePage()->Chart2()->height(), sheet.height() / 3 * 2);
        // The same rule as in fiveSchedulesLayout(), written for the fifth chart: a height of 502
        // gives 4 * 100 + 3 = 403.
        QCOMPARE(form->fiveSchedulesPage()->chart(5)->y(), 4 * (sheet.height() / 5) + 3);
        // The page switched to has its layout already.
        form->PageControl1->setCurrentIndex(2);
        QCOMPARE(form->phasePage()->size(), sheet);
        // The strip must still end at the page's lower edge when the height does not divide evenly
        // by three.
        QCOMPARE(form->phasePage()->Chart9()->y() + form->phasePage()->Chart9()->height(), sheet.height());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated .moc file has to be included here,
// after the class definition; otherwise its meta-object code would be missing and Qt Test could
// not find the slots.
VELMORA_TEST(MainWindowFrame)

#include "test_main_window.moc"
