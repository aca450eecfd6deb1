#pragma once
// For start-up benchmarks: with VELMORA_EXIT_AFTER_FIRST_PAINT set in the
// environment, the process ends right after the first paint of its first
// window, printing "first-paint-ms N" on standard output: the milliseconds
// from VELMORA_LAUNCH_NS (a CLOCK_MONOTONIC time in nanoseconds that the
// launcher sets just before it starts the process) to the end of that paint.
// Set to "idle", it goes on after that paint until the event loop first has
// nothing left to do (whatever the program queued behind the paint is done
// and the window waits for input), prints "idle-ms N" as well, and ends
// there.  Without the variable nothing changes.  Header-only, with nothing
// but Qt Widgets, so that the minimal window bench/run_startup.sh compares
// against ends in exactly the same way.
#include <QAbstractEventDispatcher>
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
        if (!qEnvironmentVariableIsSet("VELMORA_EXIT_AFTER_FIRST_PAINT"))
            return;
        const bool untilIdle = qgetenv("VELMORA_EXIT_AFTER_FIRST_PAINT") == "idle";
        app->installEventFilter(new FirstPaintExit(app, untilIdle));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The zero timer fires once the paint that began here is done and
        // flushed to the screen.
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_seen = true;
            QTimer::singleShot(0, this, &FirstPaintExit::painted);
        }
        return false;
    }

private:
    FirstPaintExit(QObject *parent, bool untilIdle) : QObject(parent), m_untilIdle(untilIdle) {}

    static double sinceLaunchMs()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
        const char *launch = std::getenv("VELMORA_LAUNCH_NS");
        const long long start = launch ? std::atoll(launch) : ns;
        return double(ns - start) / 1e6;
    }

    void painted()
    {
        std::printf("first-paint-ms %.3f\n", sinceLaunchMs());
        std::fflush(stdout);
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        if (!m_untilIdle || !dispatcher)
            _exit(0);
        // The loop is about to wait only when nothing is queued any more.
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] {
            std::printf("idle-ms %.3f\n", sinceLaunchMs());
            std::fflush(stdout);
            _exit(0);
        });
    }

    bool m_seen = false;
    bool m_untilIdle = false;
};

} // namespace velmora
