#pragma once
// AnimationClock: the one clock that every page's animation runs on.
//
// The speed slider gives milliseconds per step.  A timer tick asks
// stepsDue() and performs that many steps, so a run keeps the promised rate
// however often the timer manages to tick: after t ms of running at m ms a
// step, floor(t / m) steps have been done.  Every tick while running does at
// least one step, so a tick handler driven by hand (tests, replay) advances
// one step per call.  Paused time does not count.  A speed change takes
// effect from the next tick: the steps already promised stay promised and
// the new speed applies to the time after the change.
//
// The clock never caps the steps of a tick (that would break the promise);
// a caller that must bound its work per tick can take fewer and catch up on
// later ticks, as stepsDue() keeps counting what is owed.
#include <QtGlobal>

#include <cstdint>
#include <functional>

namespace velmora {

class AnimationClock {
public:
    using TimeSource = std::function<qint64()>; // milliseconds, monotonic

    // Uses a QElapsedTimer unless a time source is given (tests).
    explicit AnimationClock(TimeSource nowMs = {});

    void setTimeSource(TimeSource nowMs);

    // Starts a run at step 0 (also restarts a running or paused one).
    void start(int msPerStep);
    // Ends the run; stepsDue() is 0 until the next start().
    void stop();
    void pause();
    void resume();

    bool isRunning() const { return m_state == State::Running; }
    bool isPaused() const { return m_state == State::Paused; }
    bool isActive() const { return m_state != State::Stopped; }

    void setMsPerStep(int msPerStep);
    int msPerStep() const { return m_msPerStep; }

    // Steps owed at this moment (at least 1 while running, 0 otherwise).
    // Does not count them as done; call markDone() with what was performed.
    std::uint64_t stepsDue() const;
    void markDone(std::uint64_t steps);
    // stepsDue() followed by markDone() of the same count: the usual tick.
    std::uint64_t takeSteps();

    std::uint64_t stepsDone() const { return m_done; }
    // Running time of the current run in ms, pauses excluded.
    qint64 elapsedMs() const;

    // Interval for the page's QTimer (to be used with Qt::PreciseTimer): one
    // tick per step; the clock catches up when ticks arrive late.
    static int timerIntervalMs(int msPerStep);

private:
    enum class State { Stopped, Running, Paused };
    qint64 now() const;
    // Steps promised by the running time t (ms, pauses excluded).
    std::uint64_t promisedAt(qint64 t) const;

    TimeSource m_now;
    State m_state = State::Stopped;
    int m_msPerStep = 50;
    qint64 m_startMs = 0;     // time source at start()
    qint64 m_pausedTotal = 0; // ms spent paused
    qint64 m_pauseStartMs = 0;
    // Promise re-based at the last speed change: m_baseSteps (fractional)
    // steps at running time m_baseElapsed.
    double m_baseSteps = 0.0;
    qint64 m_baseElapsed = 0;
    std::uint64_t m_done = 0;
};

} // namespace velmora
