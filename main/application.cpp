#include "main/application.h"

#include "main/dialog_service.h"
#include "main/first_paint.h"
#include "main/message_text.h"

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <exception>
#include <new>

#include <pthread.h>
#include <sched.h>

namespace velmora {

namespace {

// The helper thread reading the font configuration, and whether a paint
// still has to wait for it.
struct FontConfigThread {
    pthread_t thread{};
    bool started = false;
};

FontConfigThread &fontConfigThread()
{
    static FontConfigThread thread;
    return thread;
}

std::atomic<bool> &fontConfigPending()
{
    static std::atomic<bool> pending{false};
    return pending;
}

void *readFontConfiguration(void *)
{
    // FcInit reads the configuration files and the font caches once per
    // process; a later call from Qt's font database then finds them read.
    // Should Qt ask first, both reads are complete and one is dropped, so
    // the result is the same either way.
    FcInit();
    return nullptr;
}

// Asks for the helper to start on any allowed processor but the one the
// window's thread is on.  A new thread otherwise starts where its parent
// runs, and waits there until the scheduler moves one of them: up to a few
// milliseconds, about as long as the whole reading takes.  The placement
// is part of the thread's start, before it first runs.  Nothing is asked
// where no other processor is allowed.
void keepOffProcessor(pthread_attr_t &attr)
{
    const int busy = sched_getcpu();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (busy < 0 || busy >= CPU_SETSIZE || sched_getaffinity(0, sizeof allowed, &allowed) != 0 ||
        !CPU_ISSET(busy, &allowed) || CPU_COUNT(&allowed) < 2)
        return;
    CPU_CLR(busy, &allowed);
    pthread_attr_setaffinity_np(&attr, sizeof allowed, &allowed);
}

// Starts reading the font configuration; passes argc through so that it
// can run before the QApplication base is constructed.  Where no thread
// can be started, Qt's font database reads it at the first text instead.
int &startFontConfiguration(int &argc)
{
    FontConfigThread &helper = fontConfigThread();
    if (!helper.started) {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) == 0) {
            keepOffProcessor(attr);
            helper.started = pthread_create(&helper.thread, &attr, readFontConfiguration, nullptr) == 0;
            pthread_attr_destroy(&attr);
        }
        fontConfigPending() = helper.started;
    }
    return argc;
}

} // namespace

void Application::awaitFontConfiguration()
{
    if (!fontConfigPending().exchange(false))
        return;
    FontConfigThread &helper = fontConfigThread();
    if (helper.started) {
        pthread_join(helper.thread, nullptr);
        helper.started = false;
    }
}

Application::Application(int &argc, char **argv) : QApplication(startFontConfiguration(argc), argv)
{
    // The name serves as the display name too (message boxes' titles).  No
    // display name of its own is set: Qt would append it to every caption,
    // "VELMORA - flight.xlsx — VELMORA".
    setApplicationName(QStringLiteral("VELMORA"));
    FirstPaintExit::installIfAsked(this);
}

Application::~Application()
{
    // Qt's font database frees the configuration when it goes; the helper
    // must be done with it by then.
    awaitFontConfiguration();
}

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
    // The first paint is the first use of the fonts.
    if (event->type() == QEvent::Paint && fontConfigPending().load(std::memory_order_relaxed))
        awaitFontConfiguration();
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
