#pragma once
// The management window (Form3): shortcuts to the main window's pages, to
// "Open data base" and to "Exit".  Closing it, by a page button or by its
// close box, ends the start window's run.
#include <QDialog>
#include <memory>

namespace Ui {
class TForm3;
}

namespace velmora {

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

signals:
    void pageRequested(int pageIndex); // a page button; the window closes after it
    void openDataBaseRequested();      // "Open data base"; the window stays open
    void exitRequested();              // "Exit"
    void closed();                     // the window was closed (hidden)

public slots:
    void Button8Click(); // "Data base"
    void Button1Click(); // "Schedule"
    void Button5Click(); // "Phase portait"
    void Button3Click(); // "Pseudo-phase portait"
    void Button2Click(); // "5 schedules"
    void Button7Click(); // "Open data base"
    void Button4Click(); // "Exit"
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void selectPage(int pageIndex);
    std::unique_ptr<Ui::TForm3> ui;
};

} // namespace velmora
