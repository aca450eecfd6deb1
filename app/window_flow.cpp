#include "app/window_flow.h"

#include "app/start_window.h"
#include "app/window_look.h"
#include "main/dialog_service.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEvent>

namespace velmora {

WindowFlow::WindowFlow(QObject *parent) : QObject(parent)
{
    look::ensurePictures();
    m_terminate = [] { QCoreApplication::exit(0); };
}

WindowFlow::~WindowFlow()
{
    freeSecondaryWindows();
    m_windows.reset();
}

TForm1 *WindowFlow::mainWindow() const
{
    ensureCreated();
    return m_windows ? m_windows->mainWindow() : nullptr;
}

TForm5 *WindowFlow::startWindow() const { return m_form5; }

TForm3 *WindowFlow::managementWindow() const
{
    ensureCreated();
    return m_windows ? m_windows->managementWindow() : nullptr;
}

TForm2 *WindowFlow::demonstrationWindow() const
{
    ensureCreated();
    return m_windows ? m_windows->demonstrationWindow() : nullptr;
}

TForm4 *WindowFlow::optionsWindow() const
{
    ensureCreated();
    return m_windows ? m_windows->optionsWindow() : nullptr;
}

TAboutBox *WindowFlow::aboutBox() const
{
    ensureCreated();
    return m_windows ? m_windows->aboutBox() : nullptr;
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
    if (!m_windows)
        return false;
    m_windows->showMainWindow();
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
    // The windows behind the start window are the window module's; the
    // program loads it now, after the start window's first paint.
    QString reason;
    const WindowModule *module = m_moduleSource ? m_moduleSource(&reason) : windowModule(&reason);
    if (!module) {
        reportMissingWindows(reason);
        return;
    }
    m_windows.reset(module->createWindowSet(*this));
    emit mainWindowCreated();
}

void WindowFlow::reportMissingWindows(const QString &reason)
{
    m_windowsMissing = true;
    const QString text = tr("VELMORA cannot open its main window: a part of the program is damaged or missing.\n"
                            "%1\nReinstall VELMORA.")
                             .arg(reason);
    // Also for whoever started the program from a terminal or reads its log.
    qWarning().noquote() << text;
    QtDialogService plain;
    DialogService &dialogs = m_dialogs ? *m_dialogs : plain;
    dialogs.error(m_form5, text);
    terminate();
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
    if (m_windows)
        m_windows->showManagementWindow();
}

QString WindowFlow::sampleFileName() const
{
    const QString folder = m_sampleDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : m_sampleDirectory;
    return QDir(folder).filePath(QStringLiteral("sin.xls"));
}

void WindowFlow::startDemonstration()
{
    ensureCreated();
    if (m_windows)
        m_windows->startDemonstration();
}

void WindowFlow::showOptions()
{
    if (m_windows)
        m_windows->showOptions();
}

void WindowFlow::showAbout()
{
    if (m_windows)
        m_windows->showAbout();
}

void WindowFlow::terminate()
{
    m_terminated = true;
    if (m_terminate)
        m_terminate();
}

void WindowFlow::freeStartWindow() { delete m_form5.data(); }

void WindowFlow::freeSecondaryWindows()
{
    if (m_windows)
        m_windows->freeSecondaryWindows();
    else
        freeStartWindow();
}

} // namespace velmora
