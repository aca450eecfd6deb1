#pragma once
// The About box: the program's picture, name, company and credits, with an
// "OK" button.  "OK" or a click on the picture closes it.
#include <QDialog>
#include <memory>

namespace Ui {
class TAboutBox;
}

namespace velmora {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);
    ~TAboutBox() override;

public slots:
    void Button1Click(); // "OK"
    void Image1Click();  // a click on the picture

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TAboutBox> ui;
};

} // namespace velmora
