// The program's window flow with real windows: start-up, the start and
// management windows' buttons, the main window's actions that open the
// secondary windows, and the freeing of those windows when it closes.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"

#include "app/about_box.h"
#include "app/demo_window.h"
#include "app/management_window.h"
#include "app/options_window.h"
#include "app/start_window.h"
#include "app/window_flow.h"
#include "app/window_set.h"
#include "main/data_base_page.h"
#include "main/main_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QStatusBar>
#include <QtTest>

#include <functional>

using namespace velmora;

namespace {

QPushButton *button(QWidget *window, const char *name)
{
    auto *b = window ? window->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
    if (!b)
        qWarning("no button %s", name);
    return b;
}

void press(QWidget *window, const char *name)
{
    if (QPushButton *b = button(window, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

// Runs steps one after another from the event loop, so that they can drive
// a window's modal run from inside it.  A watchdog ends a run that the
// steps failed to end, so a broken flow fails instead of hanging.
class Script : public QObject {
public:
    explicit Script(WindowFlow &flow) : m_flow(flow)
    {
        m_watchdog.setSingleShot(true);
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            timedOut = true;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
                    dialog->close();
            if (m_flow.startWindow())
                m_flow.startWindow()->close();
        });
    }
    void then(std::function<void()> step) { m_steps.push_back(std::move(step)); }
    // Call right before the call that enters the modal run.
    void arm()
    {
        m_next = 0;
        timedOut = false;
        m_watchdog.start(10000);
        QTimer::singleShot(0, this, [this] { runNext(); });
    }
    bool finished() const { return m_next >= m_steps.size(); }
    bool timedOut = false;

private:
    void runNext()
    {
        if (m_next >= m_steps.size()) {
            m_watchdog.stop();
            return;
        }
        const std::size_t index = m_next++;
        m_steps[index]();
        QTimer::singleShot(5, this, [this] { runNext(); });
    }
    WindowFlow &m_flow;
    std::vector<std::function<void()>> m_steps;
    std::size_t m_next = 0;
    QTimer m_watchdog;
};

// What the user sees of the program at one moment.
QString onScreen(WindowFlow &flow)
{
    QStringList shown;
    const QList<QWidget *> windows{flow.mainWindow(),          flow.startWindow(),   flow.managementWindow(),
                                   flow.demonstrationWindow(), flow.optionsWindow(), flow.aboutBox()};
    for (QWidget *w : windows)
        if (w && w->isVisible())
            shown << w->objectName();
    return shown.join(' ');
}

} // namespace

class WindowFlowTest : public QObject {
    Q_OBJECT
private slots:
    void startUpShowsStartWindowFirst()
    {
        WindowFlow flow;
        Script script(flow);
        QStringList seen;
        script.then([&] {
            seen << onScreen(flow);
            // Every secondary window exists from the start, hidden.
            QVERIFY(flow.optionsWindow() && flow.aboutBox() && flow.demonstrationWindow() && flow.managementWindow());
            QVERIFY(flow.startWindow()->isModal());
            // The demonstration window knows the windows its buttons act on.
            QCOMPARE(flow.demonstrationWindow()->mainWindow(), flow.mainWindow());
            QCOMPARE(flow.demonstrationWindow()->startWindow(), flow.startWindow());
            QCOMPARE(QApplication::activeModalWidget(), flow.startWindow());
            press(flow.startWindow(), "Button1"); // "Worker"
        });
        script.then([&] {
            // The management window stands in for the start window, whose
            // run goes on.
            seen << onScreen(flow);
            QVERIFY(flow.startWindow()->inModalRun());
            flow.managementWindow()->close(); // its close box
        });
        script.arm();
        QVERIFY(flow.start());
        QVERIFY(!script.timedOut);
        QVERIFY(script.finished());
        QCOMPARE(seen, (QStringList{"Form5", "Form3"}));
        QCOMPARE(onScreen(flow), QString("Form1"));

        // The main window comes on screen maximised, laid out, on the
        // "5 Schedules" page.
        TForm1 *main = flow.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QVERIFY(main->windowState() & Qt::WindowMaximized);
        QCOMPARE(main->PageControl1->currentIndex(), 4);
        QCOMPARE(main->PageControl1->tabText(4), QString("5 Schedules"));
        // It fills the screen, and the pages fill it between the menu bar and
        // the status bar along the bottom edge.
        QCOMPARE(main->frameGeometry(), main->screen()->availableGeometry());
        const QRect pages(main->PageControl1->mapTo(main, QPoint(0, 0)), main->PageControl1->size());
        QCOMPARE(pages.width(), main->width());
        QCOMPARE(pages.bottom() + 1, main->statusBar()->geometry().top());
        QCOMPARE(main->statusBar()->geometry().bottom(), main->rect().bottom());
        QVERIFY(pages.top() <= main->menuBar()->height() + 2);
        const QSize page = main->PageControl1->currentWidget()->size();
        QVERIFY(page.width() > 400 && page.height() > 200);
        for (int i = 0; i < main->PageControl1->count(); ++i)
            QCOMPARE(main->PageControl1->widget(i)->size(), page);
        QVERIFY(!flow.terminated());
    }

    // The start window comes on screen before the main window is built: the
    // main window and the other windows are made right after its first
    // paint, during its run, without anyone asking for them.
    void mainWindowBuiltAfterStartWindowPainted()
    {
        struct PaintWatch : QObject {
            QObject *window = nullptr;
            bool painted = false;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint && watched == window)
                    painted = true;
                return false;
            }
        } watch;
        WindowFlow flow;
        bool paintedBeforeCreated = false;
        bool createdDuringRun = false;
        int created = 0;
        connect(&flow, &WindowFlow::mainWindowCreated, this, [&] {
            ++created;
            paintedBeforeCreated = watch.painted;
            createdDuringRun = flow.startWindow() && flow.startWindow()->inModalRun();
        });
        qApp->installEventFilter(&watch);
        Script script(flow);
        // Only the start window is looked at until the main window is there.
        script.then([&] { watch.window = flow.startWindow(); });
        script.then([&] {
            QVERIFY(QTest::qWaitFor([&] { return created > 0; }, 5000));
            QVERIFY(flow.mainWindow() && !flow.mainWindow()->isVisible());
            press(flow.startWindow(), "Button1"); // "Worker"
        });
        script.then([&] { flow.managementWindow()->close(); });
        script.arm();
        QVERIFY(flow.start());
        qApp->removeEventFilter(&watch);
        QVERIFY(!script.timedOut);
        QVERIFY(script.finished());
        QCOMPARE(created, 1);
        QVERIFY(paintedBeforeCreated);
        QVERIFY(createdDuringRun);
        // The program's icon is every window's, the start window's too.
        QVERIFY(!flow.startWindow()->windowIcon().pixmap(QSize(32, 32)).isNull());
        QCOMPARE(flow.mainWindow()->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
        QCOMPARE(onScreen(flow), QString("Form1"));
    }

    void pageButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("page");
        QTest::newRow("Data base") << "Button8" << 0;
        QTest::newRow("Schedule") << "Button1" << 1;
        QTest::newRow("Phase portait") << "Button5" << 2;
        QTest::newRow("Pseudo-phase portait") << "Button3" << 3;
        QTest::newRow("5 schedules") << "Button2" << 4;
        QTest::newRow("close box") << "" << 4;
    }
    void pageButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, page);
        WindowFlow flow;
        Script script(flow);
        script.then([&] { press(flow.startWindow(), "Button1"); });
        script.then([&] {
            if (button.isEmpty())
                flow.managementWindow()->close();
            else
                press(flow.managementWindow(), button.toLatin1().constData());
        });
        script.arm();
        QVERIFY(flow.start());
        QVERIFY(!script.timedOut);
        QCOMPARE(flow.mainWindow()->PageControl1->currentIndex(), page);
        QCOMPARE(onScreen(flow), QString("Form1"));
        QVERIFY(!flow.startWindow()->inModalRun());
    }

    void openDataBaseBeforeMainWindowShows()
    {
        WindowFlow flow;
        Script script(flow);
        test::ScriptedDialogs *dialogs = nullptr;
        bool mainHiddenWhileLoaded = false;
        script.then([&] {
            dialogs = test::installScriptedDialogs(*flow.mainWindow());
            dialogs->answer(QStringLiteral(VELMORA_TEST_DATA "/flow_three_columns.ksdb"), 2);
            press(flow.startWindow(), "Button1"); // "Worker"
        });
        script.then([&] { press(flow.managementWindow(), "Button7"); }); // "Open data base"
        script.then([&] {
            // Loaded, the management window still open, the main window not
            // yet on screen.
            mainHiddenWhileLoaded = !flow.mainWindow()->isVisible() && flow.mainWindow()->state().TableCols == 3;
            QCOMPARE(onScreen(flow), QString("Form3"));
            press(flow.managementWindow(), "Button1"); // "Schedule"
        });
        script.arm();
        QVERIFY(flow.start());
        QVERIFY(!script.timedOut);
        QVERIFY(script.finished());
        QVERIFY(dialogs);
        QCOMPARE(dialogs->log->openRequests.size(), 1);
        QCOMPARE(dialogs->log->openRequests[0].title, QString("Open"));
        QVERIFY2(dialogs->log->errors.isEmpty(), qPrintable(dialogs->log->errors.join('\n')));
        QVERIFY(mainHiddenWhileLoaded);

        TForm1 *main = flow.mainWindow();
        QCOMPARE(onScreen(flow), QString("Form1"));
        QCOMPARE(main->PageControl1->currentIndex(), 1);
        QCOMPARE(main->windowTitle(), QString("VELMORA - flow_three_columns.ksdb"));
        QAbstractItemModel *grid = main->dataBasePage()->StringGrid1()->model();
        QCOMPARE(grid->data(grid->index(0, 1)).toString(), QString("altitude"));
        QCOMPARE(grid->data(grid->index(4, 2)).toString(), QString("61"));
        // The Schedule page's column selector offers the new columns.
        QComboBox *columns = main->selectors().value(0);
        QVERIFY(columns);
        QVERIFY(columns->findText("altitude") >= 0);
        QVERIFY(columns->findText("speed") >= 0);
    }

    void exitEndsProgram_data()
    {
        QTest::addColumn<bool>("fromManagementWindow");
        QTest::newRow("start window") << false;
        QTest::newRow("management window") << true;
    }
    void exitEndsProgram()
    {
        QFETCH(bool, fromManagementWindow);
        WindowFlow flow;
        Script script(flow);
        int terminations = 0;
        test::ScriptedDialogs *dialogs = nullptr;
        flow.setTerminate([&] {
            ++terminations;
            // A test cannot end the process; ending the run stands in for it.
            flow.startWindow()->close();
        });
        script.then([&] {
            dialogs = test::installScriptedDialogs(*flow.mainWindow());
            if (fromManagementWindow)
                press(flow.startWindow(), "Button1");
        });
        script.then([&] {
            if (fromManagementWindow)
                press(flow.managementWindow(), "Button4");
            else
                press(flow.startWindow(), "Button5");
        });
        script.arm();
        QVERIFY(!flow.start()); // the main window never appears
        QVERIFY(!script.timedOut);
        QCOMPARE(terminations, 1);
        QVERIFY(flow.terminated());
        QVERIFY(!flow.mainWindow()->isVisible());
        // No question was asked.
        QVERIFY(dialogs->log->errors.isEmpty() && dialogs->log->informations.isEmpty());
        QCOMPARE(flow.mainWindow()->PageControl1->currentIndex(), 4);
    }

    // A window module that cannot be loaded: whether the windows behind the
    // start window are asked for after its first paint or by one of its
    // buttons, the reason is shown once over the start window, the program
    // ends, and no window but the start window ever appears.
    void missingWindowModule_data()
    {
        QTest::addColumn<QByteArray>("pressed"); // empty: none, the first paint asks
        QTest::newRow("after the first paint") << QByteArray();
        QTest::newRow("Worker") << QByteArray("Button1");
        QTest::newRow("Demonstration") << QByteArray("Button2");
    }
    void missingWindowModule()
    {
        QFETCH(QByteArray, pressed);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString module = folder.filePath(windowModuleFileName());
        WindowFlow flow;
        test::ScriptedDialogs dialogs;
        flow.setDialogs(&dialogs);
        int loads = 0;
        flow.setModuleSource([&](QString *error) {
            ++loads;
            return loadWindowModule(module, error);
        });
        int terminations = 0;
        flow.setTerminate([&] {
            ++terminations;
            flow.startWindow()->close(); // stands in for the end of the process
        });
        Script script(flow);
        if (!pressed.isEmpty())
            script.then([&] { press(flow.startWindow(), pressed.constData()); });
        script.arm();
        QVERIFY(!flow.start());
        QVERIFY(!script.timedOut);
        QCOMPARE(loads, 1);
        QCOMPARE(terminations, 1);
        QVERIFY(flow.terminated());
        QVERIFY(flow.windowsMissing());
        QCOMPARE(dialogs.log->errors.size(), 1);
        const QString text = dialogs.log->errors.first();
        QVERIFY2(text.contains(QStringLiteral("cannot open its main window")), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(module) + QStringLiteral(" is missing")), qPrintable(text));
        QVERIFY(!flow.mainWindow() && !flow.managementWindow() && !flow.demonstrationWindow() &&
                !flow.optionsWindow() && !flow.aboutBox());
        QCOMPARE(loads, 1); // asking again loads nothing
    }

    // The loader takes a module only from the path it is given, bound at
    // once, with its entry point, and says why it refuses one.
    void loaderRefuses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral(" is missing.");
        QTest::newRow("no library") << QStringLiteral("text") << QStringLiteral(" could not be loaded: ");
        QTest::newRow("no entry point") << QStringLiteral("kvt") << QStringLiteral(" is not a part of VELMORA.");
        // A bare name is a file in the current folder, never one the library
        // path finds (libkvt.so is there, beside the tests).
        QTest::newRow("bare name") << QStringLiteral("bare") << QStringLiteral(" is missing.");
    }
    void loaderRefuses()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QString file = folder.filePath(windowModuleFileName());
        if (kind == QLatin1String("text")) {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a library\n");
        } else if (kind == QLatin1String("kvt")) {
            file = QStringLiteral(VELMORA_BIN_DIR "/libkvt.so");
            QVERIFY(QFileInfo(file).isFile());
        } else if (kind == QLatin1String("bare")) {
            file = QStringLiteral("libkvt.so");
        }
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        QString error;
        const WindowModule *module = loadWindowModule(file, &error);
        QDir::setCurrent(before);
        QVERIFY(!module);
        const QString shown = QDir::toNativeSeparators(QDir(folder.path()).absoluteFilePath(file));
        QVERIFY2(error.startsWith(QStringLiteral("The file ") + shown + reason), qPrintable(error));
    }

    // Linked in, the windows are there without a file to load.
    void linkedWindowsNeedNoModule()
    {
        QString error = QStringLiteral("untouched");
        const WindowModule *module = windowModule(&error);
        QVERIFY(module);
        QCOMPARE(module, &linkedWindowModule());
        QCOMPARE(module->version, kWindowModuleVersion);
        QCOMPARE(QByteArray(module->build), QByteArray(VELMORA_WINDOW_MODULE_BUILD));
        QCOMPARE(error, QStringLiteral("untouched"));
    }

    void managementWindowActionRunsStartWindowAgain()
    {
        WindowFlow flow;
        Script startUp(flow);
        startUp.then([&] { press(flow.startWindow(), "Button1"); });
        startUp.then([&] { flow.managementWindow()->close(); });
        startUp.arm();
        QVERIFY(flow.start());
        TForm1 *main = flow.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));

        Script again(flow);
        QStringList seen;
        QWidget *modalDuringManagement = nullptr;
        again.then([&] {
            seen << onScreen(flow);
            QCOMPARE(QApplication::activeModalWidget(), flow.startWindow());
            press(flow.startWindow(), "Button1");
        });
        again.then([&] {
            seen << onScreen(flow);
            // The main window still takes no input.
            modalDuringManagement = QApplication::activeModalWidget();
            press(flow.managementWindow(), "Button5"); // "Phase portait"
        });
        again.arm();
        QAction *mwaction = main->action("mwaction");
        QVERIFY(mwaction);
        mwaction->trigger(); // returns when the start window's run ends
        QVERIFY(!again.timedOut);
        QCOMPARE(seen, (QStringList{"Form1 Form5", "Form1 Form3"}));
        QCOMPARE(modalDuringManagement, flow.managementWindow());
        QCOMPARE(main->PageControl1->currentIndex(), 2);
        QCOMPARE(onScreen(flow), QString("Form1"));
        QVERIFY(main->windowState() & Qt::WindowMaximized);
    }

    void demonstrationWindowClosedLeadsBackToStartWindow()
    {
        // The demonstration window has no caption bar; closed by the system
        // while the start window's run goes on, the start window returns.
        WindowFlow flow;
        Script script(flow);
        QStringList seen;
        script.then([&] {
            flow.startWindow()->hide();
            flow.demonstrationWindow()->show();
            seen << onScreen(flow);
            flow.demonstrationWindow()->close();
            seen << onScreen(flow);
            QVERIFY(flow.startWindow()->inModalRun());
            press(flow.startWindow(), "Button1");
        });
        script.then([&] { press(flow.managementWindow(), "Button8"); });
        script.arm();
        QVERIFY(flow.start());
        QVERIFY(!script.timedOut);
        QCOMPARE(seen, (QStringList{"Form2", "Form5"}));
        QCOMPARE(flow.mainWindow()->PageControl1->currentIndex(), 0);
        QCOMPARE(onScreen(flow), QString("Form1"));
    }

    void optionsAndAbout_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("closeBy");
        QTest::newRow("options, close box") << "OptionsAction"
                                            << "Form4"
                                            << "close";
        QTest::newRow("about, OK") << "AboutAction"
                                   << "AboutBox"
                                   << "Button1";
        QTest::newRow("about, picture") << "AboutAction"
                                        << "AboutBox"
                                        << "Image1";
        QTest::newRow("about, close box") << "AboutAction"
                                          << "AboutBox"
                                          << "close";
    }
    void optionsAndAbout()
    {
        QFETCH(QString, action);
        QFETCH(QString, window);
        QFETCH(QString, closeBy);
        WindowFlow flow;
        Script startUp(flow);
        startUp.then([&] { press(flow.startWindow(), "Button1"); });
        startUp.then([&] { flow.managementWindow()->close(); });
        startUp.arm();
        QVERIFY(flow.start());
        TForm1 *main = flow.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));

        QDialog *dialog =
            window == "Form4" ? static_cast<QDialog *>(flow.optionsWindow()) : static_cast<QDialog *>(flow.aboutBox());
        Script script(flow);
        QString seen;
        QPoint offCentre;
        bool modal = false;
        script.then([&] {
            seen = onScreen(flow);
            modal = QApplication::activeModalWidget() == dialog;
            const QRect area = window == "Form4" ? main->frameGeometry() : dialog->screen()->availableGeometry();
            offCentre = dialog->geometry().center() - area.center();
            if (closeBy == "close")
                dialog->close();
            else if (closeBy == "Image1")
                QTest::mouseClick(dialog->findChild<QLabel *>("Image1"), Qt::LeftButton, {}, QPoint(64, 64));
            else
                press(dialog, closeBy.toLatin1().constData());
        });
        script.arm();
        main->action(action)->trigger();
        QVERIFY(!script.timedOut);
        QCOMPARE(seen, "Form1 " + window);
        QVERIFY(modal);
        // Centred: the options window over the main window, the About box on
        // the desktop (the frame may shift it by its own size).
        QVERIFY2(offCentre.manhattanLength() <= 40, qPrintable(QString("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
        QCOMPARE(onScreen(flow), QString("Form1"));
        // Reused, not recreated: it opens again.
        QVERIFY(window == "Form4" ? flow.optionsWindow() == dialog : flow.aboutBox() == dialog);
    }

    void closingMainWindowFreesSecondaryWindows_data()
    {
        QTest::addColumn<bool>("byExitAction");
        QTest::newRow("close box") << false;
        QTest::newRow("ExitAction") << true;
    }
    void closingMainWindowFreesSecondaryWindows()
    {
        QFETCH(bool, byExitAction);
        WindowFlow flow;
        Script startUp(flow);
        startUp.then([&] { press(flow.startWindow(), "Button1"); });
        startUp.then([&] { flow.managementWindow()->close(); });
        startUp.arm();
        QVERIFY(flow.start());
        QVERIFY(QTest::qWaitForWindowExposed(flow.mainWindow()));

        const QList<QPointer<QWidget>> windows{flow.optionsWindow(), flow.startWindow(), flow.demonstrationWindow(),
                                               flow.managementWindow(), flow.aboutBox()};
        QStringList freed;
        for (const QPointer<QWidget> &w : windows) {
            QVERIFY(w);
            const QString name = w->objectName();
            connect(w, &QObject::destroyed, this, [&freed, name] { freed << name; });
        }
        if (byExitAction)
            flow.mainWindow()->action("ExitAction")->trigger();
        else
            flow.mainWindow()->close();
        QCOMPARE(freed, (QStringList{"Form4", "Form5", "Form2", "Form3", "AboutBox"}));
        for (const QPointer<QWidget> &w : windows)
            QVERIFY(w.isNull());
        QVERIFY(!flow.mainWindow()->isVisible());
        QVERIFY(!flow.startWindow() && !flow.managementWindow() && !flow.aboutBox());
        // The actions that opened them do nothing now.
        flow.mainWindow()->action("AboutAction")->trigger();
        flow.mainWindow()->action("mwaction")->trigger();
    }
};

VELMORA_TEST(WindowFlowTest)
#include "test_window_flow.moc"
