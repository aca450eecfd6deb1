// Work run in parts: every part on a thread of its own at the same time,
// two callers at once never waiting on each other, the threads kept from
// call to call, and a part's exception handed to the caller once all parts
// have ended.
#include "common/test_registry.h"
#include "numeric/threads.h"

#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using velmora::runParts;

namespace {

// Lets its parties through once all have come, or gives up after ten
// seconds: parts that did not run at the same time come out false.
class Meeting {
public:
    explicit Meeting(int parties) : m_left(parties) {}
    bool arrive()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (--m_left == 0)
            m_all.notify_all();
        return m_all.wait_for(lock, std::chrono::seconds(10), [this] { return m_left == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_all;
    int m_left;
};

} // namespace

class PartThreadsTest : public QObject {
    Q_OBJECT
private slots:
    void partsRunAtOnce_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("callers");
        QTest::addRow("one part") << 1 << 1;
        QTest::addRow("eight parts") << 8 << 1;
        QTest::addRow("two callers of three parts") << 3 << 2;
        QTest::addRow("three callers of five parts") << 5 << 3;
    }
    // All the parts of all the callers meet while they run: none waits for
    // another to end, and part 0 runs on its caller's thread.
    void partsRunAtOnce()
    {
        QFETCH(int, parts);
        QFETCH(int, callers);
        for (int round = 0; round < 3; ++round) {
            Meeting meeting(parts * callers);
            std::atomic<int> met{0}, onCaller{0};
            std::mutex idsMutex;
            std::set<std::thread::id> ids;
            const auto call = [&] {
                const std::thread::id caller = std::this_thread::get_id();
                std::atomic<bool> stop{false};
                runParts(std::size_t(parts), stop, [&](std::size_t part) {
                    {
                        std::lock_guard<std::mutex> lock(idsMutex);
                        ids.insert(std::this_thread::get_id());
                    }
                    if (part == 0 && std::this_thread::get_id() == caller)
                        ++onCaller;
                    if (meeting.arrive())
                        ++met;
                });
            };
            std::vector<std::thread> others;
            for (int c = 1; c < callers; ++c)
                others.emplace_back(call);
            call();
            for (std::thread &t : others)
                t.join();
            QCOMPARE(met.load(), parts * callers);
            QCOMPARE(onCaller.load(), callers);
            QCOMPARE(int(ids.size()), parts * callers);
        }
    }

    // One caller after another takes the threads the one before gave back.
    void threadsAreKept()
    {
        const auto idsOf = [](std::size_t parts) {
            std::mutex m;
            std::set<std::thread::id> ids;
            std::atomic<bool> stop{false};
            runParts(parts, stop, [&](std::size_t part) {
                if (part == 0)
                    return;
                std::lock_guard<std::mutex> lock(m);
                ids.insert(std::this_thread::get_id());
            });
            return ids;
        };
        std::set<std::thread::id> first = idsOf(6);
        const std::size_t kept = velmora::detail::keptThreads();
        QVERIFY(kept >= 5);
        for (int call = 0; call < 50; ++call) {
            for (const std::thread::id &id : idsOf(1 + std::size_t(call % 6)))
                first.insert(id);
        }
        QCOMPARE(velmora::detail::keptThreads(), kept);
        QVERIFY(first.size() <= kept);
    }

    // The lowest part that threw is the exception the caller gets, after
    // every part has ended; the others saw `stop`.
    void lowestExceptionAfterAllEnded()
    {
        std::atomic<int> ended{0};
        std::atomic<bool> stop{false};
        Meeting threw(2);
        bool caught = false;
        try {
            runParts(6, stop, [&](std::size_t part) {
                if (part == 2 || part == 4) {
                    threw.arrive();
                    ++ended;
                    throw std::runtime_error("part " + std::to_string(part));
                }
                // The others end only once both have thrown.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!stop.load() && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++ended;
            });
        } catch (const std::runtime_error &e) {
            caught = true;
            QCOMPARE(std::string(e.what()), std::string("part 2"));
        }
        QVERIFY(caught);
        QVERIFY(stop.load());
        QCOMPARE(ended.load(), 6);
        // The threads are fit for the next call.
        std::atomic<int> ran{0};
        std::atomic<bool> again{false};
        runParts(6, again, [&](std::size_t) { ++ran; });
        QCOMPARE(ran.load(), 6);
    }
};

VELMORA_TEST(PartThreadsTest)

#include "part_threads_test.moc"
