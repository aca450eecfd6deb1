#include "app/window_flow.h"

#include "app/about_box.h"
#include "app/demo_window.h"
#include "app/management_window.h"
#include "app/options_window.h"
#include "app/start_window.h"
#include "app/window_look.h"
#include "database/data_base.h"
#include "main/message_text.h"
#include "main/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTabWidget>

namespace velmora {

WindowFlow::WindowFlow(QObject *parent) : QObject(parent)
{
    look::ensurePictures();
    m_terminate = [] { QCoreApplication::exit(0); };
}

WindowFlow::~WindowFlow()
{
    freeSecondaryWindows();
    m_form1.reset();
}

TForm1 *WindowFlow::mainWindow() const
{
    ensureCreated();
    return m_form1.get();
}

TForm5 *WindowFlow::startWindow() const { return m_form5; }

TForm3 *WindowFlow::managementWindow() const
{
    ensureCreated();
    return m_form3;
}

TForm2 *WindowFlow::demonstrationWindow() const
{
    ensureCreated();
    return m_form2;
}

TForm4 *WindowFlow::optionsWindow() const
{
    ensureCreated();
    return m_form4;
}

TAboutBox *WindowFlow::aboutBox() const
{
    ensureCreated();
    return m_aboutBox;
}

void WindowFlow::setTerminate(std::function<void()> terminate) { m_terminate = std::move(terminate); }

bool WindowFlow::start()
{
    if (m_started)
        return !m_terminated;
    m_started = true;
    // Where the start window's picture was not drawn at build time (another
    // device pixel ratio), it renders on a helper thread while the start
    // window itself is built.
    TForm5::preparePicture();
    FormShow();
    if (m_terminated)
        return false;
    createMainWindow();
    m_form1->FormResize();
    m_form1->showMaximized();
    return true;
}

void WindowFlow::ensureCreated() const
{
    // Asking for a window that is made behind the start window makes it now;
    // the getters stay const for their callers.
    if (m_started && !m_created)
        const_cast<WindowFlow *>(this)->createMainWindow();
}

bool WindowFlow::eventFilter(QObject *watched, QEvent *event)
{
    // Once the start window has been painted for the first time, the rest is
    // built in the next turn of its run, after that paint has reached the
    // screen.
    if (event->type() == QEvent::Paint && watched == m_form5.data()) {
        m_form5->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &WindowFlow::createMainWindow, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void WindowFlow::createMainWindow()
{
    if (!m_started || m_created)
        return;
    m_created = true;
    if (m_form5)
        m_form5->removeEventFilter(this);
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
    m_form2->setStartWindow(m_form5);

    connect(m_form3, &TForm3::pageRequested, this, &WindowFlow::selectPage);
    connect(m_form3, &TForm3::openDataBaseRequested, this, &WindowFlow::openDataBase);
    connect(m_form3, &TForm3::exitRequested, this, &WindowFlow::terminate);
    // Closing the management window (a page button or its close box) closes
    // the start window, which ends its run.
    connect(m_form3, &TForm3::closed, this, [this] {
        if (m_form5)
            m_form5->close();
    });

    connect(m_form2, &TForm2::closed, this, &WindowFlow::demonstrationWindowClosed);
    emit mainWindowCreated();
}

void WindowFlow::FormCreate()
{
    m_form4 = new TForm4;
    m_aboutBox = new TAboutBox;
    connect(m_form1.get(), &TForm1::managementWindowRequested, this, &WindowFlow::showStartWindow);
    connect(m_form1.get(), &TForm1::optionsRequested, this, &WindowFlow::showOptions);
    connect(m_form1.get(), &TForm1::aboutRequested, this, &WindowFlow::showAbout);
    connect(m_form1.get(), &TForm1::closing, this, &WindowFlow::FormClose);
}

void WindowFlow::FormShow()
{
    createStartWindow();
    showStartWindow();
}

void WindowFlow::FormClose() { freeSecondaryWindows(); }

void WindowFlow::createStartWindow()
{
    m_form5 = new TForm5;
    m_form5->installEventFilter(this);
    connect(m_form5, &TForm5::workerRequested, this, &WindowFlow::showManagementWindow);
    connect(m_form5, &TForm5::demonstrationRequested, this, &WindowFlow::startDemonstration);
    connect(m_form5, &TForm5::exitRequested, this, &WindowFlow::terminate);
}

void WindowFlow::showStartWindow()
{
    if (!m_form5 || m_form5->inModalRun())
        return;
    look::centreOnDesktop(m_form5);
    m_form5->showModal();
}

void WindowFlow::showManagementWindow()
{
    ensureCreated();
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

void WindowFlow::selectPage(int pageIndex)
{
    if (m_form1 && m_form1->PageControl1)
        m_form1->PageControl1->setCurrentIndex(pageIndex);
}

void WindowFlow::openDataBase()
{
    if (!m_form1)
        return;
    if (QAction *open = m_form1->OpenAction)
        open->trigger();
}

QString WindowFlow::sampleFileName() const
{
    const QString folder = m_sampleDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : m_sampleDirectory;
    return QDir(folder).filePath(QStringLiteral("sin.xls"));
}

void WindowFlow::startDemonstration()
{
    ensureCreated();
    if (!m_form1 || !m_form5 || !m_form2)
        return;
    // The sample is read whole before anything changes: a missing or
    // unreadable file leaves the table, the buttons and the start window
    // as they were.
    LoadedTable table;
    try {
        table = readExcel(std::filesystem::path(QFile::encodeName(sampleFileName()).toStdString()));
    } catch (const std::exception &e) {
        m_form1->dialogs().error(m_form5, errorText(e));
        return;
    }
    m_form1->openDemonstrationTable(std::move(table));

    m_form5->hide();
    // Like the management window, the demonstration window stands in for the
    // start window while its run goes on, so the main window takes no input.
    m_form2->setWindowModality(Qt::ApplicationModal);
    look::centreOnDesktop(m_form2);
    m_form2->show();
    m_form2->raise();
    m_form2->activateWindow();
}

void WindowFlow::demonstrationWindowClosed()
{
    // The demonstration window has no caption bar and its three buttons are
    // its designed exits.  Closed any other way while the start window's run
    // goes on, it leads back to the start window, so the run never goes on
    // without a window on screen.
    if (m_form5 && m_form5->inModalRun() && !m_form5->isVisible()) {
        look::centreOnDesktop(m_form5);
        m_form5->show();
        m_form5->raise();
        m_form5->activateWindow();
    }
}

void WindowFlow::showOptions()
{
    if (!m_form4)
        return;
    look::centreOver(m_form4, m_form1.get());
    m_form4->exec();
}

void WindowFlow::showAbout()
{
    if (!m_aboutBox)
        return;
    look::centreOnDesktop(m_aboutBox);
    m_aboutBox->exec();
}

void WindowFlow::terminate()
{
    m_terminated = true;
    if (m_terminate)
        m_terminate();
}

void WindowFlow::freeSecondaryWindows()
{
    delete m_form4.data();
    delete m_form5.data();
    delete m_form2.data();
    delete m_form3.data();
    delete m_aboutBox.data();
}

} // namespace velmora
