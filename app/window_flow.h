#pragma once
// The program's window flow: it creates the start window, runs it at
// start-up and whenever the main window asks for the management window,
// creates the main window and the other secondary windows behind it, wires
// the secondary windows' buttons to the main window, and frees them when the
// main window closes.
#include "app/window_set.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace velmora {

class DialogService;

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

    // Program start: creates the start window and runs it before the main
    // window is on screen.  The main window (which brings the options window
    // and the About box) and the demonstration and management windows are
    // created right after the start window's first paint, so that the
    // start window is on screen as early as it can be; any of the getters
    // below, or a button of the start window, creates them at once when
    // they are asked for earlier.  They come from the window module
    // (windowModule()); when it cannot be loaded, the reason is shown over
    // the start window and the program is terminated.  When the run ends
    // the main window is laid out and shown maximised.  Returns false when
    // the program was terminated during the run; the main window then never
    // appears.
    bool start();

    // Where the windows behind the start window come from: windowModule()
    // unless set (tests put a failing one here).
    using ModuleSource = std::function<const WindowModule *(QString *error)>;
    void setModuleSource(ModuleSource source) { m_moduleSource = std::move(source); }
    // The dialogs that report a module that cannot be loaded: Qt's message
    // box unless set (tests put scripted ones here).
    void setDialogs(DialogService *dialogs) { m_dialogs = dialogs; }
    // True once the windows behind the start window could not be created.
    bool windowsMissing() const { return m_windowsMissing; }

    // "Exit" in the start or management window ends the program at once.
    // By default that leaves every event loop (QCoreApplication::exit);
    // tests put their own function here.
    void setTerminate(std::function<void()> terminate);
    bool terminated() const { return m_terminated; }

    // The folder "Demonstration" reads "sin.xls" from: the executable's own
    // folder unless set (tests point it elsewhere).
    void setSampleDirectory(const QString &directory) { m_sampleDirectory = directory; }
    QString sampleFileName() const;

    // The main window; null before start() and when the window module
    // could not be loaded.
    TForm1 *mainWindow() const;
    // The secondary windows; null before start(), after the main window has
    // closed and when the window module could not be loaded.
    TForm5 *startWindow() const;
    TForm3 *managementWindow() const;
    TForm2 *demonstrationWindow() const;
    TForm4 *optionsWindow() const;
    TAboutBox *aboutBox() const;

signals:
    // The main window and the windows that come with it have been created.
    void mainWindowCreated();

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
    friend class MainWindowSet; // the windows behind the start window

    void FormShow();  // the start-up run of the start window
    void FormClose(); // the main window closes: the secondary windows go
    void createStartWindow();
    // Creates the main window and the windows that come with it, once, from
    // start() on (a no-op before it and after they were made).
    void createMainWindow();
    void ensureCreated() const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showManagementWindow();
    void reportMissingWindows(const QString &reason);
    void freeStartWindow();
    void freeSecondaryWindows();

    std::unique_ptr<WindowSet> m_windows;
    QPointer<TForm5> m_form5;
    std::function<void()> m_terminate;
    ModuleSource m_moduleSource;
    DialogService *m_dialogs = nullptr;
    QString m_sampleDirectory;
    bool m_terminated = false;
    bool m_started = false;
    bool m_created = false;
    bool m_windowsMissing = false;
};

} // namespace velmora
