#include "app/demo_window.h"

#include "app/start_window.h"
#include "app/window_look.h"
#include "ui_demo_window.h"

#include <QCloseEvent>

namespace velmora {

TForm2::TForm2(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TForm2>())
{
    ui->setupUi(this);
    look::setBaseFont(this);
    look::makeBorderless(this);
    look::setBackground(this, QColor(153, 191, 237));
    look::setPixelSize(ui->Label1, 43);
    for (QWidget *label : {ui->Label2, ui->Label3, ui->Label4})
        look::setPixelSize(label, 16);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
}

TForm2::~TForm2() = default;

void TForm2::setStartWindow(TForm5 *startWindow)
{
    m_startWindow = startWindow;
}

TForm5 *TForm2::startWindow() const
{
    return static_cast<TForm5 *>(m_startWindow.data());
}

int TForm2::chosenItem(const QComboBox *box)
{
    if (!box->isEditable())
        return box->currentIndex();
    return box->findText(box->currentText(), Qt::MatchExactly);
}

// The three buttons set the main window's page up from the choices here and
// start its construction; that belongs to the demonstration mode.
void TForm2::Button1Click()
{
}

void TForm2::Button2Click()
{
}

void TForm2::Button3Click()
{
}

void TForm2::reject()
{
    close();
}

void TForm2::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closed();
}

} // namespace velmora
