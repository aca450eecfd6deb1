#include "database/mapped_file.h"

#include "database/text_lines.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include <fcntl.h>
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
            ::madvise(p, m_size, MADV_SEQUENTIAL);
        }
    }
    ::close(fd);
}

MappedText::~MappedText()
{
    if (m_data)
        ::munmap(const_cast<char *>(m_data), m_size);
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
