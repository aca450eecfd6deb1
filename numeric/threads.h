#pragma once
// Running a long piece of numeric work in parts on several threads: each call
// starts threads of its own and joins them before it returns, so two callers
// at once (the X and the Y column of a portrait) never wait on each other.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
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

// Runs work(0) on this thread and work(1) .. work(parts - 1) each on a thread
// of its own, then waits for them all.  A part no thread could be started
// for runs on this thread after work(0).  When a part throws, `stop` is set
// (the others may look at it to end early) and, once all have ended, the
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
    std::vector<std::thread> threads;
    std::vector<std::size_t> here; // parts no thread could be started for
    threads.reserve(parts - 1);
    here.reserve(parts - 1);
    for (std::size_t t = 1; t < parts; ++t) {
        try {
            threads.emplace_back(guarded, t);
        } catch (const std::system_error &) {
            here.push_back(t);
        }
    }
    guarded(0);
    for (const std::size_t t : here)
        guarded(t);
    for (std::thread &t : threads)
        t.join();
    for (const std::exception_ptr &e : errors)
        if (e)
            std::rethrow_exception(e);
}

} // namespace velmora
