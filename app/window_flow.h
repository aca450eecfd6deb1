#pragma once
// The program's window flow: it creates the main window and the secondary
// windows in their order, runs the start window at start-up and whenever the
// main window asks for the management window, wires the secondary windows'
// buttons to the main window, and frees them when the main window closes.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace velmora {

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TAboutBox;

class WindowFlow : public QObject {
    Q_OBJECT
public:
    explicit WindowFlow(QObject *parent = nullptr);
    ~WindowFlow() override;

    // Program start: creates the main window (which brings the options
    // window and the About box), then the start window (which brings the
    // demonstration and management windows) and runs it before the main
    // window is on screen.  When the run ends the main window is laid out and
    // shown maximised.  Returns false when the program was terminated during
    // the run; the main window then never appears.
    bool start();

    // "Exit" in the start or management window ends the program at once.
    // By default that leaves every event loop (QCoreApplication::exit);
    // tests put their own function here.
    void setTerminate(std::function<void()> terminate);
    bool terminated() const { return m_terminated; }

    // The folder "Demonstration" reads "sin.xls" from: the executable's own
    // folder unless set (tests point it elsewhere).
    void setSampleDirectory(const QString &directory) { m_sampleDirectory = directory; }
    QString sampleFileName() const;

    TForm1 *mainWindow() const { return m_form1.get(); }
    // The secondary windows; null before they are created and after the
    // main window has closed.
    TForm5 *startWindow() const;
    TForm3 *managementWindow() const;
    TForm2 *demonstrationWindow() const;
    TForm4 *optionsWindow() const;
    TAboutBox *aboutBox() const;

public slots:
    // Shows the start window modally; returns when it is closed.
    void showStartWindow();
    void showOptions(); // modal, centred over the main window
    void showAbout();   // modal
    // "Demonstration" in the start window: reads the sample table into the
    // main window and shows the demonstration window in place of the start
    // window.  When the sample cannot be read its message is shown and the
    // start window stays as it is.
    void startDemonstration();
    void terminate();

private:
    void FormCreate(); // the main window's creation: options window, About box
    void FormShow();   // the start-up run of the start window
    void FormClose();  // the main window closes: the secondary windows go
    void createStartWindow();
    void showManagementWindow();
    void selectPage(int pageIndex);
    void openDataBase();
    void demonstrationWindowClosed();
    void freeSecondaryWindows();

    std::unique_ptr<TForm1> m_form1;
    QPointer<TForm4> m_form4;
    QPointer<TAboutBox> m_aboutBox;
    QPointer<TForm5> m_form5;
    QPointer<TForm2> m_form2;
    QPointer<TForm3> m_form3;
    std::function<void()> m_terminate;
    QString m_sampleDirectory;
    bool m_terminated = false;
    bool m_started = false;
};

} // namespace velmora
