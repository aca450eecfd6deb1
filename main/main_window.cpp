#include "main/main_window.h"

#include "main/action_binding.h"
#include "main/action_table.h"
#include "main/application.h"
#include "main/charts/chart_readout.h"
#include "main/caption_fit.h"
#include "main/data_base_page.h"
#include "main/five_schedules_page.h"
#include "main/phase_page.h"
#include "main/picture_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"

#include <QAction>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

// The icons are compiled into the library, whose resources are registered
// by hand.
static void initResources() { Q_INIT_RESOURCE(velmora); }

namespace velmora {

namespace {
// The tables of action_table.cpp mark their texts for the context of this
// window; they are translated as the actions and menus are made.
QString translated(const char *text) { return QCoreApplication::translate("velmora::TForm1", text); }
} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent), m_dialogs(std::make_unique<QtDialogService>())
{
    initResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VELMORA"));
    setMinimumSize(800, 500);
    resize(865, 622);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    // The pages' control columns are laid out for an 11-pixel font.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    // The filters keep their "description|patterns" pairs in every language:
    // the chosen pair's index selects the reader.
    OpenDialog1.title = tr("Open");
    //: File dialog filter: keep the "|" separators and the patterns.
    OpenDialog1.filter = tr("Excel files|*.xls;*.xlsx|KORVANT system data base|*.ksdb|TXT|*.txt|CSV table|*.csv;*.tsv");
    SaveDialog1.title = tr("Save");
    //: File dialog filter: keep the "|" separators and the patterns.
    SaveDialog1.filter = tr("bitmap file(*.bmp)|*.bmp|PNG picture(*.png)|*.png|PDF document(*.pdf)|*.pdf");
    SaveDialog1.confirmOverwrite = true;
    OpenDialog2.title = tr("Open project");
    //: File dialog filter: keep the "|" separators and the patterns.
    OpenDialog2.filter = tr("KORVANT system project(*.ksp)|*.ksp");
    SaveDialog2.title = tr("Save project as");
    //: File dialog filter: keep the "|" separators and the patterns.
    SaveDialog2.filter = tr("KORVANT system project(*.ksp)|*.ksp");
    SaveDialog2.defaultSuffix = QStringLiteral("ksp");
    SaveDialog2.confirmOverwrite = true;
    // Each kind of dialog starts in the folder it last used, in this run or
    // an earlier one.
    OpenDialog1.directory = rememberedFolder(FileFolder::DataBases);
    SaveDialog1.directory = rememberedFolder(FileFolder::Pictures);
    OpenDialog2.directory = rememberedFolder(FileFolder::Projects);
    SaveDialog2.directory = OpenDialog2.directory;
    setAcceptDrops(true);

    createActions();
    createMenus();
    createPages();
    recordFiveConstructions(*this); // for the captions of its pictures
    // The charts' value read-outs also speak in the status bar.
    QStatusBar *bar = statusBar();
    for (ChartReadout *readout : findChildren<ChartReadout *>())
        connect(readout, &ChartReadout::statusTextChanged, bar,
                [bar](const QString &text) { text.isEmpty() ? bar->clearMessage() : bar->showMessage(text); });
    connect(&m_run, &RunControl::changed, this, &TForm1::onRunChanged);
    bindProjectActions();
    connectUndoRedo();

    if (Application *app = Application::instance())
        app->setErrorReporter([this](const QString &text) { dialogs().error(this, text); });
}

TForm1::~TForm1()
{
    // The grid reads the table of the state, which goes before the pages:
    // the headers must not ask for names while the window comes down.
    TabSheet1->detachTable();
    if (Application *app = Application::instance())
        app->setErrorReporter({});
}

void TForm1::setDialogService(std::unique_ptr<DialogService> dialogs)
{
    m_dialogs = dialogs ? std::move(dialogs) : std::make_unique<QtDialogService>();
}

QAction *TForm1::action(const QString &objectName) const
{
    for (QAction *a : actions())
        if (a->objectName() == objectName)
            return a;
    return nullptr;
}

QMenu *TForm1::menu(const QString &objectName) const
{
    if (objectName == QLatin1String("PopupMenu1"))
        return PopupMenu1;
    if (objectName == QLatin1String("RecentDataBases1"))
        return RecentDataBases1;
    if (objectName == QLatin1String("RecentProjects1"))
        return RecentProjects1;
    for (QMenu *m : m_menus)
        if (m->objectName() == objectName)
            return m;
    return nullptr;
}

QIcon TForm1::imageList2(int index) const
{
    if (index < 0 || index >= kIconCount)
        return {};
    const QString fallback = QStringLiteral(":/icons/icon%1.svg").arg(index, 2, 10, QLatin1Char('0'));
    return QIcon::fromTheme(QString::fromLatin1(iconThemeName(index)), QIcon(fallback));
}

QTimer *TForm1::timer(int n) const
{
    switch (n) {
    case 1:
        return TabSheet2->Timer1;
    case 2:
        return TabSheet3->Timer2;
    case 3:
        return TabSheet4->Timer3;
    case 4:
        return TabSheet5->Timer4;
    case 5:
        return TabSheet5->Timer5;
    default:
        return nullptr;
    }
}

void TForm1::createActions()
{
    // Each action of the table lands in the member of its own name.
    const std::pair<const char *, QAction * TForm1::*> members[] = {
        {"OpenAction", &TForm1::OpenAction},
        {"SaveToBitmapAction", &TForm1::SaveToBitmapAction},
        {"PrintAction", &TForm1::PrintAction},
        {"ExitAction", &TForm1::ExitAction},
        {"AboutAction", &TForm1::AboutAction},
        {"OptionsAction", &TForm1::OptionsAction},
        {"HelpAction", &TForm1::HelpAction},
        {"mwaction", &TForm1::mwaction},
        {"OpenProjectAction", &TForm1::OpenProjectAction},
        {"SaveProjectAction", &TForm1::SaveProjectAction},
        {"SaveProjectasAction", &TForm1::SaveProjectasAction},
        {"UndoAction", &TForm1::UndoAction},
        {"RedoAction", &TForm1::RedoAction},
        {"ClearAction", &TForm1::ClearAction},
        {"AbortAction", &TForm1::AbortAction},
        {"SSAction", &TForm1::SSAction},
    };
    for (const ActionInfo &info : actionTable()) {
        auto *a = new QAction(translated(info.caption), this);
        a->setObjectName(QString::fromLatin1(info.name));
        if (*info.hint) {
            a->setToolTip(translated(info.hint));
            a->setStatusTip(translated(info.hint));
        }
        if (*info.keys)
            a->setShortcut(QKeySequence(QString::fromLatin1(info.keys), QKeySequence::PortableText));
        if (info.icon >= 0)
            a->setIcon(imageList2(info.icon));
        a->setEnabled(info.enabled);
        // Added to the window itself, so that the shortcut works whether or
        // not a shown menu item carries the action.
        addAction(a);
        for (const auto &[name, member] : members)
            if (qstrcmp(name, info.name) == 0)
                this->*member = a;
    }
    const std::pair<QAction *, void (TForm1::*)()> handlers[] = {
        {OpenAction, &TForm1::OpenActionExecute},
        {SaveToBitmapAction, &TForm1::SaveToBitmapActionExecute},
        {PrintAction, &TForm1::PrintActionExecute},
        {ExitAction, &TForm1::ExitActionExecute},
        {AboutAction, &TForm1::AboutActionExecute},
        {OptionsAction, &TForm1::OptionsActionExecute},
        {HelpAction, &TForm1::HelpActionExecute},
        {mwaction, &TForm1::mwactionExecute},
        {OpenProjectAction, &TForm1::OpenProjectActionExecute},
        {SaveProjectAction, &TForm1::SaveProjectActionExecute},
        {SaveProjectasAction, &TForm1::SaveProjectasActionExecute},
        {UndoAction, &TForm1::UndoActionExecute},
        {RedoAction, &TForm1::RedoActionExecute},
    };
    for (const auto &[a, handler] : handlers)
        connect(a, &QAction::triggered, this, handler);
}

void TForm1::bindProjectActions()
{
    const auto update = [this] {
        UndoAction->setEnabled(m_workspace.canUndo());
        RedoAction->setEnabled(m_workspace.canRedo());
        SaveProjectAction->setEnabled(m_workspace.canSaveProject());
        SaveProjectasAction->setEnabled(m_workspace.canSaveProjectAs());
    };
    connect(&m_workspace, &Workspace::changed, this, update);
    update();
}

void TForm1::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    for (const MenuInfo &info : menuTable()) {
        auto *m = new QMenu(translated(info.caption), bar);
        m->setObjectName(QString::fromLatin1(info.name));
        m->menuAction()->setObjectName(QString::fromLatin1(info.name) + QStringLiteral("Item"));
        bar->addMenu(m);
        m->menuAction()->setVisible(info.visible);
        m_menus.append(m);
    }
    for (const MenuItemInfo &info : menuItemTable()) {
        QMenu *m = menu(QString::fromLatin1(info.menu));
        const QString name = QString::fromLatin1(info.name);
        QAction *item = nullptr;
        if (name == QLatin1String("N1")) {
            item = m->addSeparator();
            item->setObjectName(name);
            continue;
        }
        if (*info.action) {
            item = makeMenuItem(action(QString::fromLatin1(info.action)), name, translated(info.caption), m);
        } else {
            item = new QAction(translated(info.caption), m);
            item->setObjectName(name);
            if (name == QLatin1String("Converter1"))
                connect(item, &QAction::triggered, this, &TForm1::Converter1Click);
            else if (name == QLatin1String("Quillmap1"))
                connect(item, &QAction::triggered, this, &TForm1::Quillmap1Click);
        }
        if (info.icon >= 0)
            item->setIcon(imageList2(info.icon));
        item->setVisible(info.visible);
        m->addAction(item);
    }
    createRecentMenus();
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const std::pair<const char *, QAction *> popupItems[] = {
        {"Clear1", ClearAction}, {"Abort1", AbortAction}, {"Stop1", SSAction}};
    for (const auto &[name, carried] : popupItems)
        PopupMenu1->addAction(makeMenuItem(carried, QString::fromLatin1(name), {}, PopupMenu1));
}

void TForm1::createPages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    setCentralWidget(PageControl1);

    TabSheet1 = new DataBasePage(*this);
    TabSheet2 = new SchedulePage(*this);
    TabSheet3 = new PhasePage(*this);
    TabSheet4 = new PseudoPhasePage(*this);
    TabSheet5 = new FiveSchedulesPage(*this);
    PageControl1->addTab(TabSheet1, tr("Data Base"));
    PageControl1->addTab(TabSheet2, tr("Schedule"));
    PageControl1->addTab(TabSheet3, tr("Phase portrait"));
    PageControl1->addTab(TabSheet4, tr("Pseudo-phase portait"));
    PageControl1->addTab(TabSheet5, tr("5 Schedules"));
    PageControl1->setCurrentIndex(4);
    // The pages' run buttons fit every caption their runs give them.
    for (const char *name : {"BStartStop", "Button3", "Button8", "Button10"})
        fitRunCaptions(PageControl1->findChild<QPushButton *>(QString::fromLatin1(name)));
    // The shown sheet takes its size from the tab widget, sometimes after the
    // window's own resize; its resize lays all of them out again.
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->widget(i)->installEventFilter(this);
    // A page shown for the first time gets the shown page's size, already
    // laid out, since FormResize sizes every sheet alike.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { FormResize(); });
}

void TForm1::FormResize()
{
    if (QWidget *shown = PageControl1->currentWidget()) {
        const QRect area = shown->geometry();
        for (int i = 0; i < PageControl1->count(); ++i)
            if (PageControl1->widget(i) != shown)
                PageControl1->widget(i)->setGeometry(area);
    }
    layoutPages();
}

void TForm1::layoutPages()
{
    TabSheet2->layoutPage(); // steps 1, 2 and the "t" label
    TabSheet3->layoutPage();
    TabSheet4->layoutPage();
    TabSheet5->layoutPage();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The window's layout has already given the tab widget its new size.
    if (PageControl1)
        FormResize();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && PageControl1 && watched == PageControl1->currentWidget())
        FormResize();
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    emit closing();
    QMainWindow::closeEvent(event);
}

void TForm1::openDemonstrationTable(LoadedTable &&table)
{
    replaceTable(std::move(table), Workspace::TableOrigin::Demonstration);
    setWindowTitle(QStringLiteral("VELMORA"));
}

void TForm1::ExitActionExecute() { close(); }
void TForm1::AboutActionExecute() { emit aboutRequested(); }
void TForm1::OptionsActionExecute() { emit optionsRequested(); }
void TForm1::mwactionExecute() { emit managementWindowRequested(); }

bool TForm1::runInProgress() const { return m_run.busy(); }

void TForm1::onRunChanged()
{
    m_workspace.setRunBusy(m_run.busy());
    if (m_run.busy()) {
        TabSheet2->consGraphButton()->setEnabled(false);
        TabSheet3->constructButton()->setEnabled(false);
        TabSheet4->constructButton()->setEnabled(false);
        TabSheet5->constructButton()->setEnabled(false);
        return;
    }
    enableConstructButtons();
}

void TForm1::enableConstructButtons()
{
    if (runInProgress())
        return; // the run's end gives them back
    TabSheet2->consGraphButton()->setEnabled(state().SeriesNo <= 5);
    TabSheet3->constructButton()->setEnabled(true);
    TabSheet4->constructButton()->setEnabled(true);
    TabSheet5->constructButton()->setEnabled(true);
}

} // namespace velmora
