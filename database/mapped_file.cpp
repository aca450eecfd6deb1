#include "database/mapped_file.h"

#include "database/read_error.h"
#include "database/read_messages.h"
#include "database/text_lines.h"
#include "database/text_table_read.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace velmora::detail {

// How many bytes from the start are ASCII characters other than NUL (the
// count may stop short of the first other byte by less than 64).
std::size_t plainAsciiPrefix(std::string_view bytes)
{
    std::size_t at = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; at + 64 <= bytes.size(); at += 64) {
        const char *p = bytes.data() + at;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 48));
        const __m128i high = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
        const __m128i nul = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, zero), _mm_cmpeq_epi8(b, zero)),
                                         _mm_or_si128(_mm_cmpeq_epi8(c, zero), _mm_cmpeq_epi8(d, zero)));
        if (_mm_movemask_epi8(_mm_or_si128(high, nul)))
            return at;
    }
#endif
    while (at < bytes.size() && bytes[at] != '\0' && static_cast<unsigned char>(bytes[at]) < 0x80)
        ++at;
    return at;
}

namespace {
std::atomic<std::size_t> g_smallestMapped{std::size_t(1) << 20};

// A mapped file that another program makes shorter (rewriting it, say)
// takes the pages past its new end away, and reading them raises SIGBUS.
// The mappings being read are kept here for the handler: a bus error inside
// one of them puts zero pages where the lost ones were, marks the mapping
// shortened, and lets the reader go on; any other bus error is handled as
// it would be without this handler.
struct Guard {
    std::atomic<bool> used{false};
    std::atomic<char *> start{nullptr};
    std::atomic<std::size_t> size{0};
    std::atomic<bool> shortened{false};
};
constexpr int kGuards = 64;
Guard g_guards[kGuards];
struct sigaction g_previousBus {};
std::uintptr_t g_pageSize = 4096;

void onBusError(int signal, siginfo_t *info, void *context)
{
    char *const at = static_cast<char *>(info->si_addr);
    for (Guard &g : g_guards) {
        char *const start = g.start.load(std::memory_order_acquire);
        const std::size_t size = g.size.load(std::memory_order_acquire);
        if (!start || at < start || at >= start + size)
            continue;
        char *const from = reinterpret_cast<char *>(std::uintptr_t(at) & ~(g_pageSize - 1));
        const std::size_t rest = std::size_t(start + size - from);
        if (::mmap(from, rest, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            g.shortened.store(true, std::memory_order_release);
            return;
        }
        break;
    }
    if ((g_previousBus.sa_flags & SA_SIGINFO) && g_previousBus.sa_sigaction) {
        g_previousBus.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previousBus.sa_handler != SIG_DFL && g_previousBus.sa_handler != SIG_IGN) {
        g_previousBus.sa_handler(signal);
        return;
    }
    // As without the handler: the faulting access runs again and ends the
    // program.
    ::signal(SIGBUS, SIG_DFL);
}

void installBusHandler()
{
    static const bool installed = [] {
        g_pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &g_previousBus) == 0;
    }();
    (void)installed;
}

// A free place for a mapping, or -1 when all 64 are taken (the mapping is
// then read unguarded).
int guard(const char *start, std::size_t size)
{
    installBusHandler();
    for (int k = 0; k < kGuards; ++k) {
        bool expected = false;
        if (g_guards[k].used.compare_exchange_strong(expected, true)) {
            g_guards[k].shortened.store(false);
            g_guards[k].size.store(size, std::memory_order_release);
            g_guards[k].start.store(const_cast<char *>(start), std::memory_order_release);
            return k;
        }
    }
    return -1;
}

void unguard(int k)
{
    if (k < 0)
        return;
    g_guards[k].start.store(nullptr, std::memory_order_release);
    g_guards[k].size.store(0, std::memory_order_release);
    g_guards[k].used.store(false, std::memory_order_release);
}

} // namespace

std::size_t smallestMappedFile() { return g_smallestMapped.load(std::memory_order_relaxed); }
void setSmallestMappedFile(std::size_t bytes) { g_smallestMapped.store(std::max<std::size_t>(bytes, 1)); }

MappedText::MappedText(const std::filesystem::path &file, bool populate)
{
    const std::uint64_t smallest = smallestMappedFile();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::uint64_t(st.st_size) >= smallest &&
        std::uint64_t(st.st_size) <= kMaxTextFileBytes) {
        void *p =
            ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE | (populate ? MAP_POPULATE : 0), fd, 0);
        if (p != MAP_FAILED) {
            m_data = static_cast<const char *>(p);
            m_size = std::size_t(st.st_size);
            m_guard = guard(m_data, m_size);
            ::madvise(p, m_size, MADV_SEQUENTIAL);
            // Kept open to tell, once read, whether the file got shorter.
            m_fd = fd;
            return;
        }
    }
    ::close(fd);
}

MappedText::~MappedText()
{
    unguard(m_guard);
    if (m_data)
        ::munmap(const_cast<char *>(m_data), m_size);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool MappedText::shortened() const
{
    if (m_guard >= 0 && g_guards[m_guard].shortened.load(std::memory_order_acquire))
        return true;
    // Cut short inside its last page, the file loses no page: the bytes
    // past its new end read as zeros without a bus error.
    struct stat st {};
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && std::uint64_t(st.st_size) < m_size;
}

void MappedText::throwIfShortened(const std::filesystem::path &file) const
{
    if (shortened())
        throw ReadError(Message(msg::FileShortenedWhileRead, displayName(file)));
}

bool MappedText::utf8(std::string_view &text, bool &noNul) const
{
    if (!m_data)
        return false;
    std::string_view bytes(m_data, m_size);
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return false;
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    // Plain ASCII without a NUL is looked at once for both, 64 bytes at
    // a time; from the first other byte on, each is looked for apart.
    const std::size_t plain = plainAsciiPrefix(bytes);
    if (!isValidUtf8(bytes.substr(plain)))
        return false;
    text = bytes;
    noNul = plain == bytes.size();
    return true;
}

} // namespace velmora::detail
