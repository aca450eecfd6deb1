#pragma once
// The start window (Form5): a borderless picture with the buttons "Exit",
// "Demonstration" and "Worker".  It runs modally; hiding it (when the
// management or demonstration window takes over) keeps its run going, only
// closing it ends the run.
#include <QDialog>
#include <QSize>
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
    // Starts rendering the picture ahead, on a helper thread, for the
    // window about to be created (look::prepareRenderPicture).
    static void preparePicture();
    // The size the picture is shown at: the Image1 label's.
    static QSize pictureSize() { return QSize(798, 419); }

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
