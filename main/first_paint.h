#pragma once
// For start-up benchmarks: with VELMORA_EXIT_AFTER_FIRST_PAINT set in the
// environment, the process ends right after the first paint of its first
// window, printing "first-paint-ms N" on standard output: the milliseconds
// from VELMORA_LAUNCH_NS (a CLOCK_MONOTONIC time in nanoseconds that the
// launcher sets just before it starts the process) to the end of that paint.
// Without the variable nothing changes.  Header-only, with nothing but Qt
// Widgets, so that the minimal window bench/run_startup.sh compares against
// ends in exactly the same way.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace velmora {

class FirstPaintExit : public QObject {
public:
    static void installIfAsked(QCoreApplication *app)
    {
        if (qEnvironmentVariableIsSet("VELMORA_EXIT_AFTER_FIRST_PAINT"))
            app->installEventFilter(new FirstPaintExit(app));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The zero timer fires once the paint that began here is done and
        // flushed to the screen.
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_seen = true;
            QTimer::singleShot(0, this, &FirstPaintExit::report);
        }
        return false;
    }

private:
    explicit FirstPaintExit(QObject *parent) : QObject(parent) {}

    static void report()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
        const char *launch = std::getenv("VELMORA_LAUNCH_NS");
        const long long start = launch ? std::atoll(launch) : ns;
        std::printf("first-paint-ms %.3f\n", double(ns - start) / 1e6);
        std::fflush(stdout);
        _exit(0);
    }

    bool m_seen = false;
};

} // namespace velmora
