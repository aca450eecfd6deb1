#include "app/main_windows.h"

#include "app/about_box.h"
#include "app/demo_window.h"
#include "app/management_window.h"
#include "app/options_window.h"
#include "app/picture_render.h"
#include "app/start_window.h"
#include "app/window_flow.h"
#include "app/window_look.h"
#include "database/data_base.h"
#include "main/main_window.h"
#include "main/message_text.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTabWidget>

namespace velmora {

const WindowModule &linkedWindowModule()
{
    static const WindowModule module{
        kWindowModuleVersion,
        VELMORA_WINDOW_MODULE_BUILD,
        [](WindowFlow &flow) -> WindowSet * { return new MainWindowSet(flow); },
        &look::renderSvgImage,
    };
    return module;
}

MainWindowSet::MainWindowSet(WindowFlow &flow) : m_flow(flow)
{
    // Every window's icon, the start window's too; set once the start window
    // is on screen, since reading the scalable icon takes a while.
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/velmora_icon.svg")));
    m_form1 = std::make_unique<TForm1>();
    FormCreate();
    // Then the windows the start window's buttons bring: the demonstration
    // window, then the management window.
    m_form2 = new TForm2;
    m_form3 = new TForm3;
    m_form2->setMainWindow(m_form1.get());
    m_form2->setStartWindow(startWindow());

    QObject::connect(m_form3, &TForm3::pageRequested, &m_flow, [this](int page) { selectPage(page); });
    QObject::connect(m_form3, &TForm3::openDataBaseRequested, &m_flow, [this] { openDataBase(); });
    QObject::connect(m_form3, &TForm3::exitRequested, &m_flow, &WindowFlow::terminate);
    // Closing the management window (a page button or its close box) closes
    // the start window, which ends its run.
    QObject::connect(m_form3, &TForm3::closed, &m_flow, [this] {
        if (TForm5 *start = startWindow())
            start->close();
    });

    QObject::connect(m_form2, &TForm2::closed, &m_flow, [this] { demonstrationWindowClosed(); });
}

MainWindowSet::~MainWindowSet()
{
    freeSecondaryWindows();
    m_form1.reset();
}

TForm5 *MainWindowSet::startWindow() const { return m_flow.startWindow(); }

void MainWindowSet::FormCreate()
{
    m_form4 = new TForm4;
    m_aboutBox = new TAboutBox;
    QObject::connect(m_form1.get(), &TForm1::managementWindowRequested, &m_flow, &WindowFlow::showStartWindow);
    QObject::connect(m_form1.get(), &TForm1::optionsRequested, &m_flow, &WindowFlow::showOptions);
    QObject::connect(m_form1.get(), &TForm1::aboutRequested, &m_flow, &WindowFlow::showAbout);
    QObject::connect(m_form1.get(), &TForm1::closing, &m_flow, &WindowFlow::FormClose);
}

void MainWindowSet::showMainWindow()
{
    m_form1->FormResize();
    m_form1->showMaximized();
}

void MainWindowSet::showManagementWindow()
{
    if (!m_form3)
        return;
    // The start window's run goes on while the management window stands in
    // for it, so the main window keeps taking no input.
    m_form3->setWindowModality(Qt::ApplicationModal);
    look::centreOnDesktop(m_form3);
    m_form3->show();
    m_form3->raise();
    m_form3->activateWindow();
}

void MainWindowSet::selectPage(int pageIndex)
{
    if (m_form1 && m_form1->PageControl1)
        m_form1->PageControl1->setCurrentIndex(pageIndex);
}

void MainWindowSet::openDataBase()
{
    if (!m_form1)
        return;
    if (QAction *open = m_form1->OpenAction)
        open->trigger();
}

void MainWindowSet::startDemonstration()
{
    TForm5 *start = startWindow();
    if (!m_form1 || !start || !m_form2)
        return;
    // The sample is read whole before anything changes: a missing or
    // unreadable file leaves the table, the buttons and the start window
    // as they were.
    LoadedTable table;
    try {
        table = readExcel(std::filesystem::path(QFile::encodeName(m_flow.sampleFileName()).toStdString()));
    } catch (const std::exception &e) {
        m_form1->dialogs().error(start, errorText(e));
        return;
    }
    m_form1->openDemonstrationTable(std::move(table));

    start->hide();
    // Like the management window, the demonstration window stands in for the
    // start window while its run goes on, so the main window takes no input.
    m_form2->setWindowModality(Qt::ApplicationModal);
    look::centreOnDesktop(m_form2);
    m_form2->show();
    m_form2->raise();
    m_form2->activateWindow();
}

void MainWindowSet::demonstrationWindowClosed()
{
    // The demonstration window has no caption bar and its three buttons are
    // its designed exits.  Closed any other way while the start window's run
    // goes on, it leads back to the start window, so the run never goes on
    // without a window on screen.
    TForm5 *start = startWindow();
    if (start && start->inModalRun() && !start->isVisible()) {
        look::centreOnDesktop(start);
        start->show();
        start->raise();
        start->activateWindow();
    }
}

void MainWindowSet::showOptions()
{
    if (!m_form4)
        return;
    look::centreOver(m_form4, m_form1.get());
    m_form4->exec();
}

void MainWindowSet::showAbout()
{
    if (!m_aboutBox)
        return;
    look::centreOnDesktop(m_aboutBox);
    m_aboutBox->exec();
}

void MainWindowSet::freeSecondaryWindows()
{
    delete m_form4.data();
    m_flow.freeStartWindow();
    delete m_form2.data();
    delete m_form3.data();
    delete m_aboutBox.data();
}

} // namespace velmora
