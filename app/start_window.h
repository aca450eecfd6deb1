#pragma once
// The start window (Form5): a borderless picture with the buttons "Exit",
// "Demonstration" and "Worker".  It runs modally; hiding it (when the
// management or demonstration window takes over) keeps its run going, only
// closing it ends the run.
#include <QDialog>
#include <memory>

class QEventLoop;
namespace Ui {
class TForm5;
}

namespace velmora {

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);
    ~TForm5() override;

    // Shows the window modally and returns when it is closed.  A call while
    // a run is already going on returns at once.
    void showModal();
    // True from the start of showModal() until the window is closed.
    bool inModalRun() const { return m_running; }
    // The resource of the window's picture for the interface language.
    static QString startPicture();

signals:
    void workerRequested();        // "Worker": the window has hidden itself
    void demonstrationRequested(); // "Demonstration"
    void exitRequested();          // "Exit"
    void closed();                 // the window was closed; its run ends

public slots:
    void Button1Click(); // "Worker"
    void Button2Click(); // "Demonstration"
    void Button5Click(); // "Exit"
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::TForm5> ui;
    QEventLoop *m_loop = nullptr;
    bool m_running = false;
};

} // namespace velmora
