/*
 * Turns elapsed time into a number of animation steps. start() resets all counts, stepsDue()
 * compares the steps promised by the running time with those marked done, and pauses are
 * subtracted from the time. The time source is read through now() alone, so a test's clock governs
 * everything.
 */
#include "main/charts/animation_clock.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora {

namespace {

qint64 monotonicMs()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

AnimationClock::AnimationClock(TimeSource nowMs) { setTimeSource(std::move(nowMs)); }

// An empty source falls back to the monotonic timer, so m_now can always be called.
void AnimationClock::setTimeSource(TimeSource nowMs) { m_now = nowMs ? std::move(nowMs) : TimeSource(&monotonicMs); }

qint64 AnimationClock::now() const { return m_now(); }

void AnimationClock::start(int msPerStep)
{
    m_msPerStep = std::max(1, msPerStep);
    m_startMs = now();
    m_pausedTotal = 0;
    m_pauseStartMs = 0;
    m_baseSteps = 0.0;
    m_baseElapsed = 0;
    m_done = 0;
    m_state = State::Running;
}

void AnimationClock::stop() { m_state = State::Stopped; }

void AnimationClock::pause()
{
    if (m_state != State::Running)
        return;
    m_pauseStartMs = now();
    m_state = State::Paused;
}

void AnimationClock::resume()
{
    if (m_state != State::Paused)
        return;
    // Only a finished pause is added here; during one, elapsedMs() stands still at m_pauseStartMs.
    m_pausedTotal += std::max<qint64>(0, now() - m_pauseStartMs);
    m_state = State::Running;
}

qint64 AnimationClock::elapsedMs() const
{
    switch (m_state) {
    case State::Running:
        return std::max<qint64>(0, now() - m_startMs - m_pausedTotal);
    case State::Paused:
        return std::max<qint64>(0, m_pauseStartMs - m_startMs - m_pausedTotal);
    case State::Stopped:
        break;
    }
    return 0;
}

void AnimationClock::setMsPerStep(int msPerStep)
{
    msPerStep = std::max(1, msPerStep);
    if (m_state != State::Stopped && msPerStep != m_msPerStep) {
        // Keep what is already promised (or done, if ticks ran ahead) and
        // let the new speed count from here.
        const qint64 t = elapsedMs();
        // At 50 ms a step, 120 ms promise 2.4 steps. After a change to 20 ms, 152 ms promise 2.4 +
        // 32 / 20 = 4. Keeping the fraction means repeated speed changes lose no time.
        const double promised = m_baseSteps + double(t - m_baseElapsed) / m_msPerStep;
        m_baseSteps = std::max(promised, double(m_done));
        m_baseElapsed = t;
    }
    m_msPerStep = msPerStep;
}

std::uint64_t AnimationClock::promisedAt(qint64 t) const
{
    const double steps = m_baseSteps + double(t - m_baseElapsed) / m_msPerStep;
    // A tiny tolerance keeps exact multiples from losing a step to rounding
    // after a re-base.
    return steps <= 0.0 ? 0 : std::uint64_t(std::floor(steps + 1e-9));
}

std::uint64_t AnimationClock::stepsDue() const
{
    if (m_state != State::Running)
        return 0;
    const std::uint64_t promised = promisedAt(elapsedMs());
    // The minimum of 1 can carry m_done past the promise; the subtraction is unsigned, hence the
    // comparison first.
    return promised > m_done ? promised - m_done : 1;
}

void AnimationClock::markDone(std::uint64_t steps) { m_done += steps; }

std::uint64_t AnimationClock::takeSteps()
{
    const std::uint64_t due = stepsDue();
    markDone(due);
    return due;
}

int AnimationClock::timerIntervalMs(int msPerStep) { return std::max(1, msPerStep); }

} // namespace velmora
