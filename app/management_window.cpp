/*
 * Turns button clicks into signals and leaves the acting on them to whoever is connected. A page
 * button asks for its page and then closes the window. Closing by a page button, the close box or
 * Escape ends in closeEvent(), which reports it with closed().
 */
#include "app/management_window.h"

#include "app/window_look.h"
#include "ui_management_window.h"

#include <QCloseEvent>

namespace velmora {

TForm3::TForm3(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TForm3>())
{
    ui->setupUi(this);
    look::setBaseFont(this);
    look::makeFixedWithCloseBox(this);
    look::setBackground(this, QColor(129, 202, 220));
    look::setPixelSize(ui->Label1, 80);
    connect(ui->Button8, &QPushButton::clicked, this, &TForm3::Button8Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm3::Button5Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm3::Button3Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(ui->Button7, &QPushButton::clicked, this, &TForm3::Button7Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm3::Button4Click);
}

TForm3::~TForm3() = default;

void TForm3::selectPage(int pageIndex)
{
    // The request goes out before the close, so a directly connected receiver has switched the
    // page by the time closed() is emitted.
    emit pageRequested(pageIndex);
    close();
}

// The numbers are page indexes counted from 0 and do not follow the button numbers: Button5 asks
// for page 2.
void TForm3::Button8Click() { selectPage(0); }
void TForm3::Button1Click() { selectPage(1); }
void TForm3::Button5Click() { selectPage(2); }
void TForm3::Button3Click() { selectPage(3); }
void TForm3::Button2Click() { selectPage(4); }

void TForm3::Button7Click() { emit openDataBaseRequested(); }

void TForm3::Button4Click() { emit exitRequested(); }

void TForm3::reject()
{
    // Escape acts as the close box.
    close();
}

void TForm3::closeEvent(QCloseEvent *event)
{
    // The base handler is left out because it calls reject(), which here leads back to close().
    event->accept();
    emit closed();
}

} // namespace velmora
