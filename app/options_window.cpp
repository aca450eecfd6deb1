#include "app/options_window.h"

#include "app/window_look.h"
#include "ui_options_window.h"

namespace velmora {

TForm4::TForm4(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TForm4>())
{
    ui->setupUi(this);
    look::setBaseFont(this);
    look::makeFixedWithCloseBox(this);
    look::setBackground(this, QColor(227, 242, 251));
}

TForm4::~TForm4() = default;

} // namespace velmora
