#pragma once
// The demonstration window (Form2): a borderless window in which a visitor
// chooses, for three kinds of page, the smoothing and the columns of the
// sample table, and starts one of them with its button.
#include <QDialog>
#include <QPointer>
#include <memory>

class QComboBox;
namespace Ui {
class TForm2;
}

namespace velmora {

class TForm1;
class TForm5;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    // The main window whose controls the buttons set, and the start window
    // whose run the buttons end; null until attached.
    void setMainWindow(TForm1 *mainWindow) { m_main = mainWindow; }
    TForm1 *mainWindow() const { return m_main; }
    void setStartWindow(TForm5 *startWindow);
    TForm5 *startWindow() const;

    // The item a selector stands at: the index of the item whose text the
    // box shows, or -1 when the text was typed over and names no item.
    static int chosenItem(const QComboBox *box);

signals:
    void closed(); // the window was closed (hidden)

public slots:
    void Button1Click(); // "Phase portait"
    void Button2Click(); // "5 schedules"
    void Button3Click(); // "Pseudo-phase portait"
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Selects the main window's page, closes the start window, then this one.
    void handOver(int pageIndex);

    std::unique_ptr<Ui::TForm2> ui;
    TForm1 *m_main = nullptr;
    QPointer<QDialog> m_startWindow;
};

} // namespace velmora
