#pragma once
// VELMORA's application object.  Its notify() is the general error handler:
// an exception that leaves any event handler ends that handler, and its text
// is shown in a message box through the main window's dialog service.
//
// Reading the system's font configuration takes longer than anything else
// before the first window can be painted, so the application object starts
// it on a helper thread before Qt itself starts up, and waits for it (if it
// is not done yet) when the first paint needs the fonts.  Nothing changes in
// which fonts are found or how text looks: the same configuration is read,
// only earlier.
#include <QApplication>

#include <functional>

namespace velmora {

class Application : public QApplication {
    Q_OBJECT
public:
    using ErrorReporter = std::function<void(const QString &text)>;

    Application(int &argc, char **argv);
    ~Application() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // Where errors go; the main window installs itself.  Without a reporter
    // the error is shown in a plain Qt message box.  Returns the previous one.
    ErrorReporter setErrorReporter(ErrorReporter reporter);
    void reportError(const QString &text);

    static Application *instance(); // nullptr when qApp is not a velmora::Application

    // Waits until the font configuration started at construction has been
    // read; at once when it has.  The first paint calls it.
    static void awaitFontConfiguration();

private:
    ErrorReporter m_reporter;
    bool m_reporting = false;
};

} // namespace velmora
