#pragma once
// PageRun: the animated run of one plot page.  It owns the page's timer(s),
// the AnimationClock they run on, the run's cursor and limit, the Stop/Start
// and Abort controls' wiring and caption, and the page's share of the run
// lock (RunControl): one run at a time across the pages.
//
// The page keeps what a step draws: a timer tick performs the steps the
// clock says are due through the page's step function, stopping as soon as
// a step ends the run, then calls the page's redraw once.
#include "main/charts/animation_clock.h"
#include "main/run_control.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

class QTimer;

namespace velmora {

class Page;

// The Stop/Start control's caption: "Stop" <-> "Start" in English, and the
// same pair as each translation catalogue compiled into VELMORA gives it in
// its language, whichever language the interface shows.  A caption of
// neither pair is left as it is.
enum class StopCaptionChange {
    Toggle, // a press of Stop/Start: Stop <-> Start within the caption's pair
    Reset,  // the start or abort of a run: the pair's Stop
};
QString stopCaption(const QString &caption, StopCaptionChange change);

class PageRun : public QObject {
    Q_OBJECT
public:
    // Timers named `timerNames` (Timer1 ... Timer5) are made children of the
    // page, so the window finds them by name; `owner` is the page's name in
    // the run lock.
    PageRun(Page &page, RunControl::Page owner, std::initializer_list<const char *> timerNames);

    QTimer *timer(int index = 0) const { return m_timers[std::size_t(index)]; }
    AnimationClock &clock() { return m_clock; }

    // What a tick does: `step` is one step of the run (it may end the run),
    // `redraw` runs once after a tick's steps.
    void setSteps(std::function<void()> step, std::function<void()> redraw);
    // Connects the page's Stop/Start and Abort controls (buttons or actions)
    // to the page's handlers; `stop` is also the control whose caption
    // toggleCaption() and resetCaption() change.
    void connectControls(QObject *stop, QObject *abort, std::function<void()> onStop, std::function<void()> onAbort);

    // The speed slider's milliseconds per step: the clock's rate and every
    // timer's interval, from the next tick on (a running timer is only
    // restarted by a real change).
    void setSpeed(int msPerStep);

    // Takes the run lock ahead of start() (a construction that must hold
    // it while it reads the table).
    void lock();
    // Starts a run of `limit` points at `msPerStep`, driven by timer
    // `timerIndex`: cursor 0 (mirrored into CurIndex), the lock taken, the
    // clock and the timer started.
    void start(std::size_t limit, int msPerStep, int timerIndex = 0);
    // Ends the run: timers and clock stopped, the lock given back.
    void end();
    // A run was started and has neither ended nor been aborted (running or
    // paused).
    bool active() const { return m_active; }
    bool paused() const { return m_active && m_clock.isPaused(); }

    // Pauses a running run, resumes a paused one (timer and clock).
    void pauseOrResume();
    void toggleCaption();
    void resetCaption();

    // The run's cursor (the next point to draw) and limit.
    std::size_t cursor() const { return m_cursor; }
    std::size_t limit() const { return m_limit; }
    // Moves the cursor on by n, mirrored into CurIndex.
    void advance(std::size_t n = 1);
    // The step at the cursor is the run's last one.
    bool lastStep() const { return m_cursor + 1 >= m_limit; }

    // One timer tick: the due steps, then one redraw.
    void tick();

private:
    QTimer *activeTimer() const { return m_timers[std::size_t(m_timerIndex)]; }
    QString caption() const;
    void setCaption(const QString &text);

    Page &m_page;
    RunControl::Page m_owner;
    std::vector<QTimer *> m_timers;
    int m_timerIndex = 0;
    AnimationClock m_clock;
    std::function<void()> m_step, m_redraw;
    QObject *m_stopControl = nullptr;
    bool m_active = false;
    std::size_t m_cursor = 0;
    std::size_t m_limit = 0;
};

} // namespace velmora
