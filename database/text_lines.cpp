#include "database/text_lines.h"
#include "database/read_messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace velmora {

namespace {

// Windows-1251, bytes 0x80 .. 0xBF (0xC0 .. 0xFF are U+0410 .. U+044F).
// 0x98 is unassigned and reads as the replacement character.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Bytes of a code point in UTF-8.
std::size_t utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// Length of the well-formed UTF-8 sequence at s[i] (no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when there is none.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    const std::size_t left = s.size() - i;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return left >= 2 && (b(i + 1) & 0xC0) == 0x80 ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3)
            return 0;
        const unsigned char c1 = b(i + 1);
        if ((c1 & 0xC0) != 0x80 || (b(i + 2) & 0xC0) != 0x80)
            return 0;
        if (c == 0xE0 && c1 < 0xA0)
            return 0; // overlong
        if (c == 0xED && c1 >= 0xA0)
            return 0; // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4)
            return 0;
        const unsigned char c1 = b(i + 1);
        if ((c1 & 0xC0) != 0x80 || (b(i + 2) & 0xC0) != 0x80 || (b(i + 3) & 0xC0) != 0x80)
            return 0;
        if (c == 0xF0 && c1 < 0x90)
            return 0; // overlong
        if (c == 0xF4 && c1 >= 0x90)
            return 0; // above U+10FFFF
        return 4;
    }
    return 0;
}

} // namespace

bool isValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        // Runs of ASCII, sixteen or eight bytes at a time.
#ifdef __SSE2__
        while (i + 16 <= n && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s.data() + i))) == 0)
            i += 16;
#endif
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const std::size_t len = utf8SequenceLength(s, i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

namespace {

// UTF-8 with every ill-formed byte replaced by U+FFFD.
std::string sanitizeUtf8(std::string_view s)
{
    // The exact size first: an ill-formed byte grows to three, and a buffer
    // left to double as it fills could take twice the text.
    std::size_t size = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = utf8SequenceLength(s, i);
        size += len ? len : 3;
        i += len ? len : 1;
    }
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = utf8SequenceLength(s, i);
        if (len == 0) {
            appendUtf8(out, kReplacement);
            ++i;
        } else {
            out.append(s.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string decodeUtf16(std::string_view s, bool bigEndian)
{
    const auto unit = [&](std::size_t i) -> char16_t {
        const unsigned char a = static_cast<unsigned char>(s[i]);
        const unsigned char b = static_cast<unsigned char>(s[i + 1]);
        return bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a);
    };
    // The exact size first (a pair of surrogates gives four bytes, a lone
    // one the three of the replacement character).
    std::size_t size = s.size() % 2 ? 3 : 0;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < s.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
            size += 4;
            i += 2;
        } else {
            size += u >= 0xD800 && u <= 0xDFFF ? 3 : utf8Length(u);
        }
    }
    std::string out;
    out.reserve(size);
    std::size_t i = 0;
    for (; i + 1 < s.size(); i += 2) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 3 < s.size()) {
                const char16_t low = unit(i + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
                    i += 2;
                    continue;
                }
            }
            appendUtf8(out, kReplacement);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    if (i < s.size())
        appendUtf8(out, kReplacement); // an odd byte at the end
    return out;
}

std::string decodeCp1251(std::string_view s)
{
    // The exact size first, so that the text never takes more room than it
    // needs (most letters take two bytes, some signs three).
    std::size_t size = 0;
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        size += c < 0x80 ? 1 : c >= 0xC0 ? 2 : utf8Length(kCp1251High[c - 0x80]);
    }
    std::string out;
    out.reserve(size);
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out.push_back(ch);
        else if (c >= 0xC0)
            appendUtf8(out, char32_t(0x0410 + (c - 0xC0)));
        else
            appendUtf8(out, kCp1251High[c - 0x80]);
    }
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Decodes a file's bytes, reusing their buffer when they are UTF-8 already.
std::string decodeOwned(std::string &&bytes)
{
    const std::string_view view(bytes);
    if (startsWith(view, "\xEF\xBB\xBF")) {
        if (isValidUtf8(view.substr(3))) {
            bytes.erase(0, 3);
            return std::move(bytes);
        }
        return sanitizeUtf8(view.substr(3));
    }
    if (startsWith(view, "\xFF\xFE"))
        return decodeUtf16(view.substr(2), false);
    if (startsWith(view, "\xFE\xFF"))
        return decodeUtf16(view.substr(2), true);
    if (isValidUtf8(view))
        return std::move(bytes);
    return decodeCp1251(view);
}

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};

// Watches the bytes of a text file as they are read for a line longer than
// a cell may be, before the file is decoded.  Each line's characters are
// counted as few as any decoding could make them: in UTF-16 (by its
// byte-order mark) every two bytes are a unit; otherwise every byte that
// does not continue a UTF-8 sequence is at least one character, whether the
// text turns out UTF-8 or Windows-1251.  So a line found too long here is
// too long however the file decodes; a line of four-byte characters the
// count misses is still refused once the file has been decoded.
class LongLineWatch {
public:
    explicit LongLineWatch(std::string_view head)
    {
        if (startsWith(head, "\xFF\xFE") || startsWith(head, "\xFE\xFF")) {
            m_wide = true;
            m_bigEndian = head[0] == '\xFE';
            m_lineStart = m_scanned = 2;
        } else if (startsWith(head, "\xEF\xBB\xBF")) {
            m_lineStart = m_scanned = 3;
        }
    }

    // Looks at bytes [scanned, size) of the file read so far; true when the
    // current line is too long.
    bool tooLong(std::string_view bytes) { return m_wide ? scanWide(bytes) : scanNarrow(bytes); }

    // The index of the long line, from 0.
    std::size_t lineIndex(std::string_view bytes) const
    {
        if (m_wide)
            return m_lineIndex;
        // Counted only now: a file with no long line never needs it.  CR LF,
        // LF and CR each end a line.
        std::size_t lines = 0;
        for (std::size_t i = 0; i < m_lineStart; ++i) {
            if (bytes[i] == '\n')
                ++lines;
            else if (bytes[i] == '\r' && !(i + 1 < bytes.size() && bytes[i + 1] == '\n'))
                ++lines;
        }
        return lines;
    }

    // The start of the long line, decoded as the bytes read so far decode,
    // for the message.
    std::string lineStart(std::string_view bytes) const
    {
        constexpr std::size_t kQuoteBytes = 4 * 64;
        const std::string_view piece = bytes.substr(m_lineStart, kQuoteBytes);
        if (m_wide)
            return decodeUtf16(piece.substr(0, piece.size() & ~std::size_t(1)), m_bigEndian);
        // Cut at a character's start, so that a sequence the cut splits does
        // not make the text look like another encoding.
        std::size_t cut = piece.size();
        if (cut == kQuoteBytes) {
            while (cut > 0 && (static_cast<unsigned char>(piece[cut - 1]) & 0xC0) == 0x80)
                --cut;
            if (cut > 0 && static_cast<unsigned char>(piece[cut - 1]) >= 0xC0)
                --cut;
        }
        const std::string_view quoted = piece.substr(0, cut);
        const std::size_t from = startsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
        if (isValidUtf8(bytes.substr(from, m_lineStart - from)) && isValidUtf8(quoted))
            return std::string(quoted);
        return from ? sanitizeUtf8(quoted) : decodeCp1251(quoted);
    }

private:
    void newLine(std::size_t at, bool afterCr)
    {
        ++m_lineIndex;
        m_lineStart = m_counted = at;
        m_units = 0;
        m_afterCr = afterCr;
    }

    // Only the line ends matter, not which kind they are: a line is looked
    // at more closely once it holds more bytes than a cell may characters.
    bool scanNarrow(std::string_view bytes)
    {
        const std::size_t n = bytes.size();
        const char *const data = bytes.data();
        std::size_t i = m_scanned;
#ifdef __SSE2__
        // Sixteen bytes at a time; a line starts after the last line end.
        const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
        for (; i + 16 <= n; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            const unsigned mask =
                unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr))));
            if (!mask)
                continue;
            const std::size_t first = i + unsigned(__builtin_ctz(mask));
            if (first - m_lineStart > kMaxCellCharacters && countNarrow(bytes, first))
                return true;
            nextLine(i + unsigned(31 - __builtin_clz(mask)) + 1);
        }
#endif
        for (; i < n; ++i) {
            if (data[i] != '\n' && data[i] != '\r')
                continue;
            if (i - m_lineStart > kMaxCellCharacters && countNarrow(bytes, i))
                return true;
            nextLine(i + 1);
        }
        m_scanned = n;
        return countNarrow(bytes, n);
    }

    void nextLine(std::size_t at)
    {
        m_lineStart = m_counted = at;
        m_units = 0;
    }

    // Counts the line's characters up to `to`; true past the most.
    bool countNarrow(std::string_view bytes, std::size_t to)
    {
        if (to - m_lineStart <= kMaxCellCharacters)
            return false; // no more characters than bytes
        for (; m_counted < to; ++m_counted)
            m_units += (static_cast<unsigned char>(bytes[m_counted]) & 0xC0) != 0x80;
        return m_units > kMaxCellCharacters;
    }

    bool scanWide(std::string_view bytes)
    {
        const std::size_t n = bytes.size();
        std::size_t i = m_scanned;
        for (; i + 1 < n; i += 2) {
            const unsigned a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
            const unsigned unit = m_bigEndian ? (a << 8 | b) : (b << 8 | a);
            if (unit != '\n' && unit != '\r')
                continue;
            if (unit == '\n' && m_afterCr && i == m_lineStart) {
                m_lineStart = i + 2;
                m_afterCr = false;
                continue;
            }
            if ((i - m_lineStart) / 2 > kMaxCellCharacters)
                return true;
            newLine(i + 2, unit == '\r');
        }
        m_scanned = i;
        return (i - m_lineStart) / 2 > kMaxCellCharacters;
    }

    bool m_wide = false, m_bigEndian = false;
    bool m_afterCr = false;
    std::size_t m_scanned = 0;   // bytes looked at
    std::size_t m_lineStart = 0; // where the current line begins
    std::size_t m_counted = 0;   // its characters are counted up to here
    std::size_t m_units = 0;
    std::size_t m_lineIndex = 0;
};

ReadError longLineError(const LongLineWatch &watch, std::string_view read, const std::filesystem::path &file)
{
    return ReadError(Message(msg::AtLine, file.filename().string(), watch.lineIndex(read) + 1,
                             Message(msg::LineTooLong, quotedStart(watch.lineStart(read)))));
}

} // namespace

std::string decodeToUtf8(std::string_view bytes) { return decodeOwned(std::string(bytes)); }

std::vector<std::string_view> splitLines(std::string_view utf8)
{
    std::vector<std::string_view> lines;
    LineReader reader(utf8);
    std::string_view line;
    while (reader.next(line))
        lines.push_back(line);
    return lines;
}

bool looksLikeText(std::string_view utf8)
{
    if (std::memchr(utf8.data(), '\0', utf8.size()))
        return false;
    // Control characters are counted in the first 64 KB, which tells a
    // binary file well enough.
    const std::string_view head = utf8.substr(0, 64 * 1024);
    std::size_t controls = 0;
    for (const char ch : head) {
        const unsigned char c = static_cast<unsigned char>(ch);
        controls += (c < 0x20 && (c < '\t' || c > '\r')) || c == 0x7F;
    }
    return controls * 10 <= head.size();
}

std::string readTextFileUtf8(const std::filesystem::path &file, const ReadProgress &progress)
{
    return readTextFileUtf8(file, progress, false);
}

std::string readTextFileUtf8(const std::filesystem::path &file, const ReadProgress &progress, bool refuseBinary)
{
    return readTextFileUtf8(file, progress, refuseBinary, false);
}

std::string readTextFileUtf8(const std::filesystem::path &file, const ReadProgress &progress, bool refuseBinary,
                             bool refuseLongLines)
{
    const std::string name = file.string();
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        throw ReadError(Message(msg::CannotOpenFolder, name));
    // Devices and pipes could give bytes without end.
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw ReadError(Message(msg::CannotOpenNotRegular, name));
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "rb"));
    if (!f)
        throw ReadError(Message(msg::CannotOpenFile, name, std::strerror(errno)));
    std::uint64_t size = 0;
    const std::uintmax_t statSize = std::filesystem::file_size(file, ec);
    if (!ec)
        size = statSize;
    const auto tooLarge = [&] { return ReadError(Message(msg::FileTooLargeForTable, name, kMaxTextFileBytes >> 20)); };
    if (size > kMaxTextFileBytes)
        throw tooLarge();

    constexpr std::size_t kChunk = 64 * 1024;
    std::string bytes;
    std::size_t used = 0;
    std::optional<LongLineWatch> watch;
    const auto watchLines = [&] {
        if (!refuseLongLines)
            return;
        const std::string_view read(bytes.data(), used);
        if (!watch)
            watch.emplace(read);
        if (watch->tooLong(read))
            throw longLineError(*watch, read, file);
    };
    if (refuseBinary) {
        // The first block tells a binary file: it is refused before the rest
        // is read (UTF-16 holds NUL bytes and is judged once decoded).
        bytes.resize(kChunk);
        used = std::fread(bytes.data(), 1, kChunk, f.get());
        if (used < kChunk && std::ferror(f.get()))
            throw ReadError(Message(msg::CannotReadFile, name, std::strerror(errno)));
        const std::string_view head(bytes.data(), used);
        if (!startsWith(head, "\xFF\xFE") && !startsWith(head, "\xFE\xFF") && !looksLikeText(head))
            throw ReadError(Message(msg::NotATextFile, file.filename().string()));
        watchLines();
        if (used < kChunk) {
            bytes.resize(used);
            if (progress && !progress(used, std::max<std::uint64_t>(size, used)))
                throw ReadCancelled();
            return decodeOwned(std::move(bytes));
        }
        if (progress && !progress(used, std::max<std::uint64_t>(size, used)))
            throw ReadCancelled();
    }
    // Room for the file's size and one byte more, to see its end; the pages
    // are touched only as the bytes arrive.
    bytes.reserve(std::max<std::size_t>(std::size_t(size) + 1, used + 1));
    for (;;) {
        // A special file may report no size or keep on giving bytes, a file
        // may grow while it is read: read in chunks and stop at the limit
        // either way.  Past the room the size gave, the buffer grows by a
        // quarter (std::string would double it).
        if (used == bytes.capacity()) {
            std::string larger;
            larger.reserve(used + std::max(kChunk, used / 4));
            larger.assign(bytes.data(), used);
            bytes.swap(larger);
        }
        if (bytes.size() < used + kChunk)
            bytes.resize(std::min<std::size_t>(bytes.capacity(), used + kChunk * 16));
        const std::size_t want = std::min(kChunk, bytes.size() - used);
        const std::size_t got = std::fread(bytes.data() + used, 1, want, f.get());
        used += got;
        if (used > kMaxTextFileBytes)
            throw tooLarge();
        if (got < want || got == 0) {
            if (std::ferror(f.get()))
                throw ReadError(Message(msg::CannotReadFile, name, std::strerror(errno)));
            if (std::feof(f.get()))
                break;
        }
        watchLines();
        if (progress && !progress(used, std::max<std::uint64_t>(size, used)))
            throw ReadCancelled();
    }
    watchLines();
    bytes.resize(used);
    if (progress && !progress(used, std::max<std::uint64_t>(size, used)))
        throw ReadCancelled();
    return decodeOwned(std::move(bytes));
}

void refuseLongLines(std::string_view fileBytes, const std::filesystem::path &file)
{
    // Looked at a megabyte at a time: a line is measured at its end or at
    // the end of what is looked at, so a huge file of one line is refused
    // after its first megabyte, not after all of it.
    constexpr std::size_t kStep = std::size_t(1) << 20;
    LongLineWatch watch(fileBytes);
    for (std::size_t end = 0; end < fileBytes.size();) {
        end = std::min(fileBytes.size(), end + kStep);
        const std::string_view read = fileBytes.substr(0, end);
        if (watch.tooLong(read))
            throw longLineError(watch, read, file);
    }
}

} // namespace velmora
