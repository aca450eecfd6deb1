#pragma once
// What the text readers that read a long file in parts on several threads
// (CSV, .ksdb) share: where the parts start, and running them.
#include "numeric/threads.h"

#include <algorithm>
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

// The bounds of the parts the text from `from` on is read in: part t is
// [bounds[t], bounds[t + 1]), each at least about `minimumPartBytes` long,
// on `threads` threads (0: as many as numeric work takes).  Empty when the
// text is too short for two parts.
inline std::vector<std::size_t> partBounds(std::string_view text, std::size_t from, unsigned threads,
                                           std::size_t minimumPartBytes)
{
    const std::size_t n = text.size();
    const std::size_t rest = n - from;
    const std::size_t parts =
        std::min<std::size_t>(numericThreads(threads), rest / std::max<std::size_t>(minimumPartBytes, 1));
    if (parts < 2)
        return {};
    std::vector<std::size_t> bounds(parts + 1);
    bounds[0] = from;
    for (std::size_t t = 1; t < parts; ++t)
        bounds[t] = std::max(bounds[t - 1], partStart(text, from + rest / parts * t));
    bounds[parts] = n;
    return bounds;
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
