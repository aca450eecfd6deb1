#include "numeric/threads.h"

#include <memory>

namespace velmora::detail {

namespace {

// The kept threads: each waits for a call, runs it, goes back to the idle
// ones and says its part has ended.  They end with the program.
class KeptThreads {
public:
    static KeptThreads &instance()
    {
        static KeptThreads threads;
        return threads;
    }

    bool run(const PartCall &call)
    {
        Kept *k = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_idle.empty()) {
                k = m_idle.back();
                m_idle.pop_back();
            } else {
                // Room first: once the thread runs, nothing may fail.
                m_all.reserve(m_all.size() + 1);
                m_idle.reserve(m_all.size() + 1);
                auto made = std::make_unique<Kept>();
                try {
                    made->thread = std::thread([this, t = made.get()] { work(*t); });
                } catch (const std::system_error &) {
                    return false;
                }
                k = made.get();
                m_all.push_back(std::move(made));
            }
        }
        {
            std::lock_guard<std::mutex> lock(k->mutex);
            k->call = call;
            k->hasCall = true;
        }
        k->wake.notify_one();
        return true;
    }

    std::size_t count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_all.size();
    }

    ~KeptThreads()
    {
        for (const auto &k : m_all) {
            {
                std::lock_guard<std::mutex> lock(k->mutex);
                k->quit = true;
            }
            k->wake.notify_one();
        }
        for (const auto &k : m_all)
            k->thread.join();
    }

private:
    struct Kept {
        std::thread thread;
        std::mutex mutex;
        std::condition_variable wake;
        PartCall call;
        bool hasCall = false;
        bool quit = false;
    };

    void work(Kept &k)
    {
        for (;;) {
            PartCall call;
            {
                std::unique_lock<std::mutex> lock(k.mutex);
                k.wake.wait(lock, [&k] { return k.hasCall || k.quit; });
                if (!k.hasCall)
                    return;
                call = k.call;
                k.hasCall = false;
            }
            // The part catches what it throws (runParts guards it).
            call.run(call.work, call.part);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_idle.push_back(&k);
            }
            // The caller may be gone once this returns: nothing of the call
            // is touched after it.
            call.left->oneEnded();
        }
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Kept>> m_all;
    std::vector<Kept *> m_idle;
};

} // namespace

bool runOnKeptThread(const PartCall &call) { return KeptThreads::instance().run(call); }

std::size_t keptThreads() { return KeptThreads::instance().count(); }

} // namespace velmora::detail
