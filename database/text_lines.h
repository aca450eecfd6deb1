#pragma once
// Text files of tables and projects: decoded to UTF-8 (byte-order marks for
// UTF-8 and UTF-16 LE/BE; otherwise UTF-8 when the bytes are valid UTF-8,
// else Windows-1251) and split at CR LF, LF or CR.
#include "database/read_error.h"
#include "database/data_base.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace velmora {

// Lines of a whole text, as views into `utf8` (which the caller keeps).
// CR LF, LF and CR each end a line; a line end at the very end of the text
// does not start another (empty) line, so "a\r\nb\r\n" and "a\r\nb" both
// give two lines, "" gives none and "\r\n" one empty line.
std::vector<std::string_view> splitLines(std::string_view utf8);
// The file's bytes decoded to UTF-8; throws ReadError when it cannot be read
// or is larger than kMaxTextFileBytes.  progress gets the bytes read and the
// file's size after every 64 KB; returning false throws ReadCancelled.
std::string readTextFileUtf8(const std::filesystem::path &file, const ReadProgress &progress = {});
// The same; with refuseBinary, a file whose first 64 KB are plainly not text
// (see looksLikeText) is refused with "%1 is not a text file" before the rest
// is read.
std::string readTextFileUtf8(const std::filesystem::path &file, const ReadProgress &progress, bool refuseBinary);
// The same; with refuseLongLines, a line longer than a cell may be
// (kMaxCellCharacters) is refused with "%1, line %2: the line holds more
// than ..." as soon as the bytes read show it, before the rest is read.
std::string readTextFileUtf8(const std::filesystem::path &file, const ReadProgress &progress, bool refuseBinary,
                             bool refuseLongLines);
// Refuses the first line of a file's bytes longer than a cell may be, with
// the message readTextFileUtf8 gives under refuseLongLines; returns when
// there is none.
void refuseLongLines(std::string_view fileBytes, const std::filesystem::path &file);
std::string decodeToUtf8(std::string_view bytes);
// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Larger text files are refused rather than read into memory.
inline constexpr std::uint64_t kMaxTextFileBytes = std::uint64_t(2) << 30;

// The lines of a text one after another, by the same rules as splitLines,
// without building the whole list.
class LineReader {
public:
    explicit LineReader(std::string_view utf8) : m_text(utf8) {}
    bool next(std::string_view &line);
    std::size_t position() const { return m_pos; } // bytes consumed so far

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// False for what is plainly not a text: a NUL character, or control
// characters (other than tab, line and page ends) in more than a tenth of
// the first 64 KB.
bool looksLikeText(std::string_view utf8);

inline bool LineReader::next(std::string_view &line)
{
    const std::size_t n = m_text.size();
    if (m_pos >= n)
        return false;
    const char *data = m_text.data();
    std::size_t end = m_pos;
#ifdef __SSE2__
    // Sixteen bytes at a time while they lie inside the text.
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (;;) {
        if (end + 16 > n) {
            while (end < n && data[end] != '\n' && data[end] != '\r')
                ++end;
            break;
        }
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + end));
        const unsigned mask =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr))));
        if (mask) {
            end += unsigned(__builtin_ctz(mask));
            break;
        }
        end += 16;
    }
#else
    while (end < n && data[end] != '\n' && data[end] != '\r')
        ++end;
#endif
    line = std::string_view(data + m_pos, end - m_pos);
    if (end + 1 < n && data[end] == '\r' && data[end + 1] == '\n')
        m_pos = end + 2;
    else
        m_pos = end + 1;
    return true;
}

} // namespace velmora
