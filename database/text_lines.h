#pragma once
// Text files of tables and projects: decoded to UTF-8 (byte-order marks for
// UTF-8 and UTF-16 LE/BE; otherwise UTF-8 when the bytes are valid UTF-8,
// else Windows-1251) and split at CR LF, LF or CR.
#include "database/read_error.h"
#include "database/data_base.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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
std::string decodeToUtf8(std::string_view bytes);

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
// the bytes.
bool looksLikeText(std::string_view utf8);

} // namespace velmora
