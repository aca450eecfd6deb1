#pragma once
// The options window (Form4), shown modally over the main window.
#include <QDialog>
#include <memory>

namespace Ui {
class TForm4;
}

namespace velmora {

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);
    ~TForm4() override;

private:
    std::unique_ptr<Ui::TForm4> ui;
};

} // namespace velmora
