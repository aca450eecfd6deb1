// A CSV or TSV data base: records of fields as RFC 4180 writes them (a field
// in double quotes may hold delimiters, line breaks and doubled quotes), the
// first record naming the columns.  The delimiter is the one of comma,
// semicolon and tab that splits the first records alike.  Numbers stay text
// in the grid; the constructions read both decimal separators, so a
// semicolon table may write them either way (a comma table can only use
// the point, or quote its numbers).
#include "database/csv_format.h"
#include "database/data_base.h"
#include "database/read_messages.h"
#include "database/text_table_read.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace velmora {

namespace {

// Where the unquoted field at `pos` ends: the next delimiter, CR or LF, or
// the end of the text.
inline std::size_t unquotedEnd(std::string_view text, std::size_t pos, char delimiter)
{
    const std::size_t n = text.size();
    const char *data = text.data();
#ifdef __SSE2__
    const __m128i d = _mm_set1_epi8(delimiter), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    while (pos + 16 <= n) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + pos));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(chunk, d), _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)))));
        if (mask)
            return pos + unsigned(__builtin_ctz(mask));
        pos += 16;
    }
#endif
    while (pos < n && data[pos] != delimiter && data[pos] != '\r' && data[pos] != '\n')
        ++pos;
    return pos;
}

// Line ends within a quoted field's text (CR LF counts once).
std::size_t lineEndsIn(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++count;
        } else if (text[i] == '\r') {
            ++count;
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        }
    }
    return count;
}

// A large UTF-8 file is read where the system maps it: no copy of its text
// is made before the cells are.  Anything else (a small file, UTF-16, bytes
// that are not UTF-8, a file that cannot be mapped) is left to the common
// text reading.
class MappedText {
public:
    explicit MappedText(const std::filesystem::path &file)
    {
        constexpr std::uint64_t kWorthMapping = 1 << 20;
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::uint64_t(st.st_size) >= kWorthMapping &&
            std::uint64_t(st.st_size) <= kMaxTextFileBytes) {
            void *p = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (p != MAP_FAILED) {
                m_data = static_cast<const char *>(p);
                m_size = std::size_t(st.st_size);
                ::madvise(p, m_size, MADV_SEQUENTIAL);
            }
        }
        ::close(fd);
    }
    ~MappedText()
    {
        if (m_data)
            ::munmap(const_cast<char *>(m_data), m_size);
    }
    MappedText(const MappedText &) = delete;
    MappedText &operator=(const MappedText &) = delete;

    std::size_t fileBytes() const { return m_size; }
    // The text when it is UTF-8 as it stands (its byte-order mark left out),
    // else nothing.
    bool utf8(std::string_view &text) const
    {
        if (!m_data)
            return false;
        std::string_view bytes(m_data, m_size);
        if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
            return false;
        if (bytes.starts_with("\xEF\xBB\xBF"))
            bytes.remove_prefix(3);
        if (!isValidUtf8(bytes))
            return false;
        text = bytes;
        return true;
    }

private:
    const char *m_data = nullptr;
    std::size_t m_size = 0;
};

class CsvTableReader {
public:
    CsvTableReader(const std::filesystem::path &file, std::string_view text, detail::TextTableProgress &report)
        : m_file(file), m_text(text), m_report(report), m_delimiter(csvDelimiter(text, file.extension().string())),
          // Empty cells above a column's first field cost an offset each; a
          // table may hold about as many of them as its text has bytes.
          m_paddingLeft(text.size() + (std::size_t(1) << 20))
    {
    }

    LoadedTable read()
    {
        const std::size_t n = m_text.size();
        if (n == 0)
            throw ReadError(Message(msg::CsvEmpty, detail::displayName(m_file)));
        std::size_t row = 0, widest = 0;
        while (m_pos < n) {
            if (row >= detail::kMaxTableRows)
                throw detail::tooManyAt(m_file, m_line, false);
            const std::size_t fields = readRecord(row);
            widest = std::max(widest, fields);
            ++row;
            if (row == kEstimateAfter)
                reserveAhead(row);
            m_report.filled(m_pos);
        }
        for (auto &writer : m_writers)
            writer->finish();
        LoadedTable result;
        result.table = std::move(m_table);
        result.table.resize(std::max<std::size_t>(widest, 1), row);
        result.TableCols = result.table.columnCount();
        result.TableRows = result.table.rowCount();
        return result;
    }

private:
    static constexpr std::size_t kEstimateAfter = 4096;

#ifdef __SSE2__
    // Where delimiters and line ends lie in the 64 bytes from `at`.
    std::uint64_t endsIn64(std::size_t at) const
    {
        const __m128i d = _mm_set1_epi8(m_delimiter), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
        std::uint64_t mask = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_text.data() + at + 16 * k));
            const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(chunk, d),
                                             _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
            mask |= std::uint64_t(unsigned(_mm_movemask_epi8(hit))) << (16 * k);
        }
        return mask;
    }
#endif

    // The end of the unquoted field at `pos`.  Fields are short: one look
    // at 64 bytes finds the ends of several, and is kept for the next ones.
    std::size_t fieldEnd(std::size_t pos)
    {
#ifdef __SSE2__
        const std::size_t n = m_text.size();
        for (;;) {
            if (pos >= m_blockAt && pos - m_blockAt < 64) {
                const std::uint64_t mask = m_blockMask & (~std::uint64_t(0) << (pos - m_blockAt));
                if (mask)
                    return m_blockAt + std::size_t(__builtin_ctzll(mask));
                pos = m_blockAt + 64;
                continue;
            }
            if (pos + 64 > n)
                return unquotedEnd(m_text, pos, m_delimiter);
            m_blockAt = pos;
            m_blockMask = endsIn64(pos);
        }
#else
        return unquotedEnd(m_text, pos, m_delimiter);
#endif
    }

    ReadError at(std::size_t line, Message what) const
    {
        return ReadError(Message(msg::AtLine, detail::displayName(m_file), line + 1, std::move(what)));
    }

    // Reads the record at m_pos as row `row`; returns its field count.
    std::size_t readRecord(std::size_t row)
    {
        const std::size_t n = m_text.size();
        std::size_t field = 0;
        for (;;) {
            if (m_pos < n && m_text[m_pos] == '"') {
                store(field, row, quotedField(field));
            } else {
                const std::size_t end = fieldEnd(m_pos);
                const std::string_view value(m_text.data() + m_pos, end - m_pos);
                m_pos = end;
                // Most fields go to a column that is filled down to them.
                TableStore::ColumnWriter *writer = field < m_columns.size() ? m_columns[field] : nullptr;
                if (writer && writer->cells() == row && value.size() <= kMaxCellCharacters) [[likely]]
                    writer->appendWithin(value, m_text);
                else
                    store(field, row, value);
            }
            ++field;
            if (m_pos >= n)
                return field;
            const char c = m_text[m_pos];
            if (c == m_delimiter) {
                ++m_pos;
                continue;
            }
            // A line end closes the record; one at the very end of the text
            // starts no other.
            m_pos += c == '\r' && m_pos + 1 < n && m_text[m_pos + 1] == '\n' ? 2 : 1;
            ++m_line;
            return field;
        }
    }

    std::string_view quotedField(std::size_t field)
    {
        const std::size_t n = m_text.size();
        const std::size_t start = m_pos + 1;
        const std::size_t firstLine = m_line;
        std::size_t q = start;
        bool doubled = false;
        for (;;) {
            const void *found = q < n ? std::memchr(m_text.data() + q, '"', n - q) : nullptr;
            if (!found)
                throw at(firstLine, Message(msg::CsvUnclosedQuote, field + 1));
            q = std::size_t(static_cast<const char *>(found) - m_text.data());
            if (q + 1 < n && m_text[q + 1] == '"') {
                doubled = true;
                q += 2;
                continue;
            }
            break;
        }
        std::string_view inner = m_text.substr(start, q - start);
        m_pos = q + 1;
        if (std::memchr(inner.data(), '\n', inner.size()) || std::memchr(inner.data(), '\r', inner.size()))
            m_line += lineEndsIn(inner);
        if (m_pos < n && m_text[m_pos] != m_delimiter && m_text[m_pos] != '\r' && m_text[m_pos] != '\n')
            throw at(m_line, Message(msg::CsvTextAfterQuote, field + 1));
        if (!doubled)
            return inner;
        m_unquoted.clear();
        for (std::size_t i = 0; i < inner.size(); ++i) {
            m_unquoted.push_back(inner[i]);
            if (inner[i] == '"')
                ++i; // the second of a doubled quote
        }
        return m_unquoted;
    }

    void store(std::size_t field, std::size_t row, std::string_view value)
    {
        if (field >= m_writers.size()) {
            if (field >= detail::kMaxTableColumns)
                throw detail::tooManyAt(m_file, m_line, true);
            m_writers.push_back(std::make_unique<TableStore::ColumnWriter>(m_table, field));
            m_columns.push_back(m_writers.back().get());
        }
        TableStore::ColumnWriter &writer = *m_writers[field];
        if (writer.cells() < row) {
            // The records above were shorter: their missing fields are empty.
            const std::size_t missing = row - writer.cells();
            if (missing > m_paddingLeft)
                throw at(m_line, Message(msg::CsvTooManyEmptyCells, field + 1));
            m_paddingLeft -= missing;
            // An empty view into the text: the writer's short copy must not
            // start from a null pointer.
            const std::string_view empty(m_text.data(), 0);
            for (std::size_t i = 0; i < missing; ++i)
                writer.appendWithin(empty, m_text);
        }
        if (value.size() > kMaxCellCharacters && exceedsCellLength(value))
            throw at(m_line, Message(msg::CsvFieldTooLong, field + 1, quotedStart(value)));
        writer.appendWithin(value, m_text);
    }

    // After the first records, room for the whole column in one piece: a
    // recording's records are much alike.
    void reserveAhead(std::size_t rows)
    {
        const double scale = double(m_text.size()) / double(std::max<std::size_t>(m_pos, 1));
        const double expected = double(rows) * scale * 1.05 + 16;
        if (expected > double(detail::kMaxTableRows))
            return;
        for (auto &writer : m_writers) {
            const double bytes = double(writer->bytes()) * scale * 1.05 + 64;
            if (bytes < double(std::uint32_t(-1)))
                writer->reserve(std::size_t(bytes), std::size_t(expected));
        }
    }

    const std::filesystem::path &m_file;
    std::string_view m_text;
    detail::TextTableProgress &m_report;
    char m_delimiter;
    std::size_t m_paddingLeft;
    std::size_t m_pos = 0;
    std::size_t m_line = 0;                  // the line m_pos lies on, from 0
    std::size_t m_blockAt = std::size_t(-1); // the 64 bytes fieldEnd looked at last
    std::uint64_t m_blockMask = 0;
    TableStore m_table;
    std::vector<std::unique_ptr<TableStore::ColumnWriter>> m_writers;
    std::vector<TableStore::ColumnWriter *> m_columns; // m_writers' writers, one look-up away
    std::string m_unquoted;
};

} // namespace

LoadedTable readCsv(const std::filesystem::path &file, const ReadProgress &progress)
{
    detail::TextTableProgress report(progress);
    const MappedText mapped(file);
    std::string_view text;
    std::string decoded;
    if (mapped.utf8(text)) {
        report.mapped(mapped.fileBytes());
    } else {
        decoded = report.read(file, false);
        text = decoded;
    }
    // What is plainly not text is refused, either way it was read.
    if (!looksLikeText(text))
        throw ReadError(Message(msg::NotATextFile, detail::displayName(file)));
    report.textBytes(text.size());
    CsvTableReader reader(file, text, report);
    LoadedTable result = reader.read();
    report.finished();
    return result;
}

} // namespace velmora
