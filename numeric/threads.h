#pragma once
// Running a long piece of numeric work in parts on several threads.  The
// threads are kept once started and handed out whole: a call takes idle ones
// (starting new ones when none is idle) and gives them back when its parts
// are done, so two callers at once (the X and the Y column of a portrait)
// never wait on each other, and a thread's start and end are paid once, not
// at every call.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora {

// The threads a long column is worked on: as many as the machine runs at
// once, at most 8 (`wanted` > 0 asks for that many instead).
inline unsigned numericThreads(unsigned wanted = 0)
{
    if (wanted > 0)
        return wanted;
    const unsigned machine = std::thread::hardware_concurrency();
    return std::clamp(machine, 1u, 8u);
}

namespace detail {

// What is left of one runParts call: its parts on other threads still
// running.  The last one to end says so under the lock, which the caller
// takes before it goes.
struct PartsLeft {
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t running = 0;

    void oneEnded()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (--running == 0)
            ended.notify_all();
    }
    void waitForAll()
    {
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait(lock, [this] { return running == 0; });
    }
};

// One part for a kept thread: run(work, part), then left->oneEnded().
struct PartCall {
    void (*run)(const void *work, std::size_t part) = nullptr;
    const void *work = nullptr;
    std::size_t part = 0;
    PartsLeft *left = nullptr;
};

// Hands call to an idle kept thread, starting one when none is idle; false
// when no thread could be started (the caller runs the part itself).
bool runOnKeptThread(const PartCall &call);

// Threads started so far, idle or not (for the tests).
std::size_t keptThreads();

} // namespace detail

// Runs work(0) on this thread and work(1) .. work(parts - 1) each on a thread
// of its own, then waits for them all.  A part no thread could be had for
// runs on this thread after work(0).  When a part throws, `stop` is set (the
// others may look at it to end early) and, once all have ended, the
// exception of the lowest part that threw goes on.
template <class Work> void runParts(std::size_t parts, std::atomic<bool> &stop, Work &&work)
{
    if (parts == 0)
        return;
    std::vector<std::exception_ptr> errors(parts);
    const auto guarded = [&](std::size_t t) {
        try {
            work(t);
        } catch (...) {
            errors[t] = std::current_exception();
            stop.store(true, std::memory_order_relaxed);
        }
    };
    using Guarded = decltype(guarded);
    detail::PartsLeft left;
    std::vector<std::size_t> here; // parts no thread could be had for
    here.reserve(parts - 1);
    for (std::size_t t = 1; t < parts; ++t) {
        {
            std::lock_guard<std::mutex> lock(left.mutex);
            ++left.running;
        }
        detail::PartCall call;
        call.run = [](const void *g, std::size_t part) { (*static_cast<const Guarded *>(g))(part); };
        call.work = &guarded;
        call.part = t;
        call.left = &left;
        if (!detail::runOnKeptThread(call)) {
            std::lock_guard<std::mutex> lock(left.mutex);
            --left.running;
            here.push_back(t);
        }
    }
    guarded(0);
    for (const std::size_t t : here)
        guarded(t);
    left.waitForAll();
    for (const std::exception_ptr &e : errors)
        if (e)
            std::rethrow_exception(e);
}

} // namespace velmora
