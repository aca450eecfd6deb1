/*
 * Builds the dialog from its generated form and ends it with accept(). The button gets there
 * through its clicked signal, the picture through an event filter that picks clicks out of its
 * mouse events.
 */
#include "app/about_box.h"

#include "app/window_look.h"
#include "ui_about_box.h"

#include <QMouseEvent>

namespace velmora {

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TAboutBox>())
{
    ui->setupUi(this);
    look::setBaseFont(this, QStringLiteral("MS Sans Serif"));
    look::makeFixedWithCloseBox(this);
    look::setBackground(this, Qt::white);
    look::setPixelSize(ui->Label1, 43);
    look::setPixelSize(ui->Label2, 16);
    for (QWidget *line : {ui->Label3, ui->Label4, ui->Label5, ui->Label6, ui->Label7, ui->Label8})
        look::setPixelSize(line, 13);
    // The drawing is made for the widget's laid-out size, so this has to come after setupUi().
    ui->Image1->setPixmap(
        look::renderPicture(QStringLiteral(":/pictures/about.svg"), ui->Image1->size(), devicePixelRatioF()));
    ui->Image1->installEventFilter(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TAboutBox::Button1Click);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::Button1Click() { accept(); }

void TAboutBox::Image1Click() { accept(); }

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Image1 && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Qt sends the release to the widget that was pressed even when the pointer has left it,
        // so the position is checked: press, drag off, release does not close the box.
        if (mouse->button() == Qt::LeftButton && ui->Image1->rect().contains(mouse->position().toPoint())) {
            Image1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace velmora
