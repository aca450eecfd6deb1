#pragma once
// What the text readers that read a long file in parts on several threads
// (CSV, .ksdb) share: where a part starts, and running the parts.
#include <atomic>
#include <cstddef>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora::detail {

// Where a part that should start near `at` starts: after the first line end
// from there on (CR LF counts once), or at the end of the text.
inline std::size_t partStart(std::string_view text, std::size_t at)
{
    const std::size_t n = text.size();
    while (at < n && text[at] != '\n' && text[at] != '\r')
        ++at;
    if (at >= n)
        return n;
    return at + (text[at] == '\r' && at + 1 < n && text[at + 1] == '\n' ? 2 : 1);
}

// Runs part(t) for the parts from 1 on, each on a thread of its own, and
// first() on this thread; then waits for them all.  A part no thread could
// be started for runs on this thread after first().  When first() throws,
// the others are told to stop (through `stop`) before the exception goes on.
template <class Part, class First>
void onThreads(std::size_t parts, std::atomic<bool> &stop, Part &&part, First &&first)
{
    std::vector<std::thread> threads;
    threads.reserve(parts - 1);
    struct Joiner {
        std::vector<std::thread> &threads;
        std::atomic<bool> &stop;
        bool done = false;
        ~Joiner()
        {
            if (!done)
                stop.store(true);
            for (std::thread &t : threads)
                t.join();
        }
    } joiner{threads, stop};
    std::vector<std::size_t> here; // parts no thread could be started for
    for (std::size_t t = 1; t < parts; ++t) {
        try {
            threads.emplace_back([&part, t] { part(t); });
        } catch (const std::system_error &) {
            here.push_back(t);
        }
    }
    first();
    for (const std::size_t t : here)
        part(t);
    joiner.done = true;
}

} // namespace velmora::detail
