// The shared animation clock: steps per tick follow the elapsed running time
// and the milliseconds per step, pauses do not count, speed changes re-base.
#include "common/test_registry.h"
#include "main/charts/animation_clock.h"

#include <QtTest>

#include <random>

using velmora::AnimationClock;

class AnimationClockTest : public QObject {
    Q_OBJECT

    qint64 m_now = 0;
    AnimationClock makeClock()
    {
        return AnimationClock([this] { return m_now; });
    }

private slots:
    void stepsPerTick_data()
    {
        QTest::addColumn<int>("msPerStep");
        QTest::addColumn<QList<int>>("tickTimes"); // ms after start
        QTest::addColumn<QList<int>>("expected");  // steps each tick performs

        // 1 ms a step: a tick performs what the time since the last one
        // calls for; a tick with no time passed still performs one step, and
        // the clock does not run ahead of the time afterwards.
        QTest::newRow("1 ms/p") << 1 << QList<int>{0, 16, 16, 20, 21, 1021} << QList<int>{1, 15, 1, 3, 1, 1000};
        // 50 ms a step: ticks at the interval give one step each; a late tick
        // catches up.
        QTest::newRow("50 ms/p") << 50 << QList<int>{50, 100, 150, 400, 450} << QList<int>{1, 1, 1, 5, 1};
        QTest::newRow("3 ms/p") << 3 << QList<int>{2, 3, 10, 100} << QList<int>{1, 1, 1, 30};
    }
    void stepsPerTick()
    {
        QFETCH(int, msPerStep);
        QFETCH(QList<int>, tickTimes);
        QFETCH(QList<int>, expected);
        m_now = 1000;
        AnimationClock clock = makeClock();
        clock.start(msPerStep);
        QCOMPARE(clock.msPerStep(), msPerStep);
        for (int i = 0; i < tickTimes.size(); ++i) {
            m_now = 1000 + tickTimes[i];
            QCOMPARE(clock.stepsDue(), std::uint64_t(expected[i]));
            QCOMPARE(clock.stepsDue(), std::uint64_t(expected[i])); // asking does not take
            QCOMPARE(clock.takeSteps(), std::uint64_t(expected[i]));
        }
    }

    void keepsThePromiseOverALongRun()
    {
        // Ticks arriving at irregular intervals, never earlier than a step:
        // after t ms exactly floor(t / msPerStep) steps are done.
        for (int msPerStep : {1, 7}) {
            m_now = 0;
            AnimationClock clock = makeClock();
            clock.start(msPerStep);
            std::mt19937 rng(42);
            std::uniform_int_distribution<int> gap(msPerStep, 40);
            while (m_now < 10000) {
                m_now += gap(rng);
                clock.takeSteps();
                QCOMPARE(clock.stepsDone(), std::uint64_t(m_now / msPerStep));
            }
        }
    }

    void pauseExcludesPausedTime()
    {
        m_now = 0;
        AnimationClock clock = makeClock();
        clock.start(10);
        m_now = 100;
        QCOMPARE(clock.takeSteps(), std::uint64_t(10));
        clock.pause();
        QVERIFY(clock.isPaused());
        QVERIFY(clock.isActive());
        m_now = 600;
        QCOMPARE(clock.stepsDue(), std::uint64_t(0));
        QCOMPARE(clock.elapsedMs(), qint64(100));
        clock.pause(); // a second pause changes nothing
        clock.resume();
        QVERIFY(clock.isRunning());
        m_now = 650;
        QCOMPARE(clock.elapsedMs(), qint64(150));
        QCOMPARE(clock.takeSteps(), std::uint64_t(5));
        clock.resume(); // resuming a running clock changes nothing
        m_now = 700;
        QCOMPARE(clock.takeSteps(), std::uint64_t(5));
        QCOMPARE(clock.stepsDone(), std::uint64_t(20));
    }

    void speedChangeKeepsDoneSteps()
    {
        m_now = 0;
        AnimationClock clock = makeClock();
        clock.start(10);
        m_now = 100;
        QCOMPARE(clock.takeSteps(), std::uint64_t(10));
        // Half a step has passed at the old speed when the slider moves.
        m_now = 105;
        clock.setMsPerStep(2);
        QCOMPARE(clock.msPerStep(), 2);
        m_now = 111; // 10.5 + 6 / 2 = 13.5 promised
        QCOMPARE(clock.takeSteps(), std::uint64_t(3));
        QCOMPARE(clock.stepsDone(), std::uint64_t(13));
        // Back to slow: nothing already done is lost or repeated.
        clock.setMsPerStep(100);
        m_now = 211;
        QCOMPARE(clock.takeSteps(), std::uint64_t(1));
        m_now = 311;
        QCOMPARE(clock.takeSteps(), std::uint64_t(1));
        QCOMPARE(clock.stepsDone(), std::uint64_t(15));
    }

    void speedChangeKeepsOwedSteps()
    {
        // Steps owed when the speed changes stay owed.
        m_now = 0;
        AnimationClock clock = makeClock();
        clock.start(10);
        m_now = 100;
        clock.setMsPerStep(50);
        QCOMPARE(clock.stepsDue(), std::uint64_t(10));
        m_now = 150;
        QCOMPARE(clock.takeSteps(), std::uint64_t(11));
    }

    void speedChangeWhilePaused()
    {
        m_now = 0;
        AnimationClock clock = makeClock();
        clock.start(10);
        m_now = 50;
        QCOMPARE(clock.takeSteps(), std::uint64_t(5));
        clock.pause();
        m_now = 1000;
        clock.setMsPerStep(1);
        clock.resume();
        m_now = 1010;
        QCOMPARE(clock.takeSteps(), std::uint64_t(10));
    }

    void stopAndRestart()
    {
        m_now = 0;
        AnimationClock clock = makeClock();
        QCOMPARE(clock.stepsDue(), std::uint64_t(0)); // never started
        clock.start(5);
        m_now = 50;
        QCOMPARE(clock.takeSteps(), std::uint64_t(10));
        clock.stop();
        QVERIFY(!clock.isActive());
        QCOMPARE(clock.stepsDue(), std::uint64_t(0));
        clock.start(0); // clamped to 1 ms a step
        QCOMPARE(clock.msPerStep(), 1);
        QCOMPARE(clock.stepsDone(), std::uint64_t(0));
        m_now = 60;
        QCOMPARE(clock.takeSteps(), std::uint64_t(10));
    }

    void realTimeSource()
    {
        // The default source is a monotonic clock in milliseconds.
        AnimationClock clock;
        clock.start(1);
        QTest::qWait(30);
        QVERIFY(clock.elapsedMs() >= 25);
        QVERIFY(clock.takeSteps() >= 25);
    }

    void timerInterval()
    {
        QCOMPARE(AnimationClock::timerIntervalMs(50), 50);
        QCOMPARE(AnimationClock::timerIntervalMs(1), 1);
        QCOMPARE(AnimationClock::timerIntervalMs(0), 1);
    }
};

VELMORA_TEST(AnimationClockTest)

#include "test_animation_clock.moc"
