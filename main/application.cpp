#include "main/application.h"

#include "main/dialog_service.h"
#include "main/first_paint.h"
#include "main/message_text.h"

#include <exception>
#include <new>

namespace velmora {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // The name serves as the display name too (message boxes' titles).  No
    // display name of its own is set: Qt would append it to every caption,
    // "VELMORA - flight.xlsx — VELMORA".
    setApplicationName(QStringLiteral("VELMORA"));
    FirstPaintExit::installIfAsked(this);
}

Application::~Application() = default;

Application *Application::instance() { return qobject_cast<Application *>(QCoreApplication::instance()); }

Application::ErrorReporter Application::setErrorReporter(ErrorReporter reporter)
{
    std::swap(m_reporter, reporter);
    return reporter;
}

void Application::reportError(const QString &text)
{
    // A message box runs its own event loop; an error raised while the first
    // box is up is shown after it, not inside it.
    if (m_reporting) {
        QMetaObject::invokeMethod(
            this, [this, text] { reportError(text); }, Qt::QueuedConnection);
        return;
    }
    m_reporting = true;
    try {
        if (m_reporter) {
            m_reporter(text);
        } else {
            QtDialogService dialogs;
            dialogs.error(activeWindow(), text);
        }
    } catch (...) {
        // Showing the message must never take the program down.
    }
    m_reporting = false;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        reportError(tr("Out of memory"));
    } catch (const std::exception &e) {
        reportError(errorText(e));
    }
    return false;
}

} // namespace velmora
