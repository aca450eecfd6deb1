/*
 * Shows the start window and holds the caller of showModal() in a local event loop until the
 * window is closed or destroyed. m_running marks the run and m_loop points at the loop on
 * showModal()'s stack. Hiding does not end the run, so another window can stand in meanwhile;
 * closeEvent() does. The buttons only emit signals.
 */
#include "app/start_window.h"

#include "app/window_look.h"
#include "main/translation.h"
#include "ui_start_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>

namespace velmora {

QString TForm5::startPicture()
{
    // The picture's subtitle and credit lines are in the interface language.
    return interfaceLanguage() == QLatin1String("ru") ? QStringLiteral(":/pictures/start_window_ru.svg")
                                                      : QStringLiteral(":/pictures/start_window.svg");
}

void TForm5::preparePicture()
{
    // Without a screen there is no pixel ratio to draw for, so nothing is prepared.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        look::prepareRenderPicture(startPicture(), pictureSize(), screen->devicePixelRatio());
}

TForm5::TForm5(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TForm5>())
{
    ui->setupUi(this);
    look::setBaseFont(this);
    look::makeBorderless(this);
    look::setBackground(this, QColor(151, 189, 240));
    ui->Image1->setPixmap(look::renderPicture(startPicture(), ui->Image1->size(), devicePixelRatioF()));
    // The picture lies under the buttons.
    ui->Image1->lower();
    connect(ui->Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm5::Button5Click);
}

TForm5::~TForm5()
{
    // Destroyed in mid-run, the window still releases the caller waiting in showModal().
    if (m_loop)
        m_loop->exit();
}

void TForm5::showModal()
{
    if (m_running)
        return;
    // Set before show(), so a close that arrives before the loop starts can clear it. The test
    // ahead of exec() then skips a loop that nothing would end.
    m_running = true;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    ui->Button2->setFocus();

    QEventLoop loop;
    m_loop = &loop;
    QPointer<TForm5> self(this);
    if (m_running)
        loop.exec(QEventLoop::DialogExec);
    // The window may have been deleted while the loop ran; its members are touched only if it is
    // still there.
    if (self) {
        m_loop = nullptr;
        m_running = false;
    }
}

void TForm5::Button1Click()
{
    // hide() does not pass through closeEvent(), so the run goes on behind the window that comes
    // next.
    hide();
    emit workerRequested();
}

void TForm5::Button2Click() { emit demonstrationRequested(); }

void TForm5::Button5Click() { emit exitRequested(); }

void TForm5::reject() { close(); }

void TForm5::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Remembered before the flag is cleared, so closed() is emitted only for a close that ends a
    // run. exit() merely asks the loop to stop, so closed() goes out before showModal() returns.
    const bool wasRunning = m_running;
    m_running = false;
    if (m_loop)
        m_loop->exit();
    if (wasRunning)
        emit closed();
}

void TForm5::keyPressEvent(QKeyEvent *event)
{
    // The start window is left through its buttons only; Escape does not
    // slip past them.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace velmora
