// A CSV or TSV data base: records of fields as RFC 4180 writes them (a field
// in double quotes may hold delimiters, line breaks and doubled quotes), the
// first record naming the columns.  The delimiter is the one of comma,
// semicolon and tab that splits the first records alike.  Numbers stay text
// in the grid; the constructions read both decimal separators, so a
// semicolon table may write them either way (a comma table can only use
// the point, or quote its numbers).
#include "database/csv_format.h"
#include "database/data_base.h"
#include "database/mapped_file.h"
#include "database/read_messages.h"
#include "database/text_parts.h"
#include "database/text_table_read.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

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

thread_local unsigned t_lastParts = 1;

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
        const std::size_t threadsAfter = std::max<std::size_t>(csvThreadedReading().firstRecords, 1);
        while (m_pos < n) {
            if (row >= detail::kMaxTableRows)
                throw detail::tooManyAt(m_file, m_line, false);
            const std::size_t fields = readRecord(row);
            widest = std::max(widest, fields);
            ++row;
            if (row == threadsAfter && readRestOnThreads(row))
                break;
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
        std::size_t field = readPlainFields(row);
        const std::size_t n = m_text.size();
        if (field == kRecordDone)
            return m_fieldsRead;
        for (;;) {
            if (m_pos < n && m_text[m_pos] == '"') {
                store(field, row, quotedField(field));
            } else {
                const std::size_t end = fieldEnd(m_pos);
                const std::string_view value(m_text.data() + m_pos, end - m_pos);
                m_pos = end;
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

    static constexpr std::size_t kRecordDone = std::size_t(-1);

    // The common case, kept to local state: unquoted fields of a cell's
    // length, each to a column that is filled down to this row.  Returns
    // the field the general reading goes on from, or kRecordDone (with the
    // record's field count in m_fieldsRead) when the record was read whole.
    std::size_t readPlainFields(std::size_t row)
    {
        const std::size_t n = m_text.size();
        const char *const data = m_text.data();
        const char delimiter = m_delimiter;
        TableStore::ColumnWriter *const *const columns = m_columns.data();
        const std::size_t known = m_columns.size();
        std::size_t pos = m_pos, field = 0;
        std::size_t blockAt = m_blockAt;
        std::uint64_t blockMask = m_blockMask;
        std::size_t result = 0;
        for (;;) {
            if (field >= known || pos >= n || data[pos] == '"' || columns[field]->cells() != row) {
                result = field;
                break;
            }
            const std::size_t end = scanEnd(pos, blockAt, blockMask);
            const std::size_t len = end - pos;
            if (len > kMaxCellCharacters) [[unlikely]] {
                result = field;
                break;
            }
            columns[field]->appendWithin(std::string_view(data + pos, len), m_text);
            ++field;
            pos = end;
            if (pos >= n) {
                m_fieldsRead = field;
                result = kRecordDone;
                break;
            }
            const char c = data[pos];
            if (c == delimiter) {
                ++pos;
                continue;
            }
            pos += c == '\r' && pos + 1 < n && data[pos + 1] == '\n' ? 2 : 1;
            ++m_line;
            m_fieldsRead = field;
            result = kRecordDone;
            break;
        }
        m_pos = pos;
        m_blockAt = blockAt;
        m_blockMask = blockMask;
        return result;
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

    // The end of the field at `pos` (not quoted), looked for 64 bytes at a
    // time from `at` (no field end lies between pos and at), with the last
    // look kept in blockAt and blockMask.
    std::size_t scanEnd(std::size_t at, std::size_t &blockAt, std::uint64_t &blockMask) const
    {
#ifdef __SSE2__
        const std::size_t n = m_text.size();
        for (;;) {
            if (at >= blockAt && at - blockAt < 64) {
                const std::uint64_t mask = blockMask & (~std::uint64_t(0) << (at - blockAt));
                if (mask)
                    return blockAt + std::size_t(__builtin_ctzll(mask));
                at = blockAt + 64;
            }
            if (at + 64 > n)
                return unquotedEnd(m_text, at, m_delimiter);
            blockAt = at;
            blockMask = endsIn64(at);
        }
#else
        (void)blockAt;
        (void)blockMask;
        return unquotedEnd(m_text, at, m_delimiter);
#endif
    }

    // Goes over the records in [from, to), each of `columns` unquoted
    // fields of a cell's length, calling field(k, pos, length) for each
    // field and record(pos) after each record.  False when a record is not
    // like that (or `stop` is set): the part is then read otherwise.
    template <class Field, class Record>
    bool scanPart(std::size_t from, std::size_t to, std::size_t columns, const std::atomic<bool> &stop, Field &&field,
                  Record &&record) const
    {
        const std::size_t n = m_text.size();
        const char *const data = m_text.data();
        std::size_t blockAt = std::size_t(-1);
        std::uint64_t blockMask = 0;
        std::size_t pos = from;
        while (pos < to) {
            if (stop.load(std::memory_order_relaxed))
                return false;
            for (std::size_t k = 0;; ++k) {
                if (pos < n && data[pos] == '"') // only a field's first quote makes it quoted
                    return false;
                const std::size_t end = scanEnd(pos, blockAt, blockMask);
                if (end - pos > kMaxCellCharacters)
                    return false;
                field(k, pos, end - pos);
                if (end >= n) {
                    if (k + 1 != columns)
                        return false;
                    pos = end;
                    break;
                }
                const char c = data[end];
                if (k + 1 < columns) {
                    if (c != m_delimiter)
                        return false;
                    pos = end + 1;
                    continue;
                }
                if (c == m_delimiter)
                    return false;
                pos = end + (c == '\r' && end + 1 < n && data[end + 1] == '\n' ? 2 : 1);
                break;
            }
            record(pos);
        }
        return pos == to;
    }

    // After the first `row` records: when the rest of a long text is records
    // like the first (no quotes, as many fields as there are columns, which
    // are all filled down to here), it is read in parts on several threads,
    // twice: once for the size of every part's share of every column, then
    // to write the shares where they go.  Returns whether it read the rest;
    // when it did not, nothing has changed.
    bool readRestOnThreads(std::size_t &row)
    {
        const CsvThreadedReading settings = csvThreadedReading();
        const std::size_t n = m_text.size();
        const std::size_t columns = m_writers.size();
        if (n < settings.minimumBytes || m_pos >= n || columns == 0)
            return false;
        for (const auto &writer : m_writers)
            if (writer->cells() != row)
                return false;
        const std::size_t rest = n - m_pos;
        const std::vector<std::size_t> bounds =
            detail::partBounds(m_text, m_pos, settings.threads, settings.minimumPartBytes);
        if (bounds.empty())
            return false;
        const std::size_t parts = bounds.size() - 1;

        // Each part's bytes per column and record count.
        std::vector<std::size_t> bytes(parts * columns, 0), records(parts, 0);
        std::vector<char> ok(parts, 0);
        std::atomic<bool> stop{false};
        const auto measure = [&](std::size_t t) {
            // Counted apart and stored once: the parts' counts lie side by
            // side, and threads writing them as they go would share their
            // cache lines.
            std::vector<std::size_t> share(columns, 0);
            std::size_t count = 0;
            ok[t] = scanPart(
                bounds[t], bounds[t + 1], columns, stop,
                [&share](std::size_t k, std::size_t, std::size_t length) { share[k] += length; },
                [&count](std::size_t) { ++count; });
            std::copy(share.begin(), share.end(), bytes.begin() + std::ptrdiff_t(t * columns));
            records[t] = count;
            if (!ok[t])
                stop.store(true); // the others need not go on
        };
        detail::onThreads(parts, stop, measure, [&] { measure(0); });
        std::size_t total = 0;
        for (std::size_t t = 0; t < parts; ++t) {
            if (!ok[t])
                return false;
            total += records[t];
        }
        if (row + total > detail::kMaxTableRows)
            return false;
        for (std::size_t k = 0; k < columns; ++k) {
            std::size_t columnBytes = m_writers[k]->bytes();
            for (std::size_t t = 0; t < parts; ++t)
                columnBytes += bytes[t * columns + k];
            if (columnBytes > std::numeric_limits<std::uint32_t>::max())
                return false;
        }

        for (std::size_t k = 0; k < columns; ++k) {
            std::size_t columnBytes = 0;
            for (std::size_t t = 0; t < parts; ++t)
                columnBytes += bytes[t * columns + k];
            m_writers[k]->makeRoom(columnBytes, total);
        }
        const auto write = [&](std::size_t t, auto &&onRecord) {
            struct Share {
                char *out;
                char *end;
                std::uint32_t *offsets;
                std::uint32_t used;
            };
            std::vector<Share> shares(columns);
            std::size_t cellsBefore = 0;
            for (std::size_t u = 0; u < t; ++u)
                cellsBefore += records[u];
            for (std::size_t k = 0; k < columns; ++k) {
                TableStore::ColumnWriter &w = *m_writers[k];
                std::size_t before = w.bytes();
                for (std::size_t u = 0; u < t; ++u)
                    before += bytes[u * columns + k];
                shares[k] = Share{w.text() + before, w.text() + before + bytes[t * columns + k],
                                  w.offsets() + w.cells() + 1 + cellsBefore, std::uint32_t(before)};
            }
            const char *const data = m_text.data();
            const std::size_t n = m_text.size();
            scanPart(
                bounds[t], bounds[t + 1], columns, stop,
                [&shares, data, n](std::size_t k, std::size_t pos, std::size_t length) {
                    Share &s = shares[k];
                    // Sixteen bytes in one move where both sides have them:
                    // the bytes past the field are written over by the next.
                    if (length <= 16 && s.end - s.out >= 16 && n - pos >= 16)
                        std::memcpy(s.out, data + pos, 16);
                    else
                        std::memcpy(s.out, data + pos, length);
                    s.out += length;
                    s.used += std::uint32_t(length);
                    *s.offsets++ = s.used;
                },
                onRecord);
        };
        const std::size_t firstFrom = bounds[0], firstLength = std::max<std::size_t>(bounds[1] - bounds[0], 1);
        detail::onThreads(
            parts, stop, [&](std::size_t t) { write(t, [](std::size_t) {}); },
            [&] {
                // The first part's progress stands for all of them.
                write(0, [&](std::size_t pos) {
                    m_report.filled(firstFrom +
                                    std::size_t(double(pos - firstFrom) / double(firstLength) * double(rest)));
                });
            });
        if (stop.load())
            return false; // not reached: a stop is only set while throwing
        for (std::size_t k = 0; k < columns; ++k) {
            std::size_t columnBytes = 0;
            for (std::size_t t = 0; t < parts; ++t)
                columnBytes += bytes[t * columns + k];
            m_writers[k]->commit(columnBytes, total);
        }
        row += total;
        m_pos = n;
        m_blockAt = std::size_t(-1);
        t_lastParts = unsigned(parts);
        return true;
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
    std::size_t m_fieldsRead = 0; // the field count of a record readPlainFields read whole
};

} // namespace

unsigned lastCsvReadParts() { return t_lastParts; }

LoadedTable readCsv(const std::filesystem::path &file, const ReadProgress &progress)
{
    t_lastParts = 1;
    detail::TextTableProgress report(progress);
    const detail::MappedText mapped(file);
    // A file made shorter while it was read is refused as such, whatever
    // its lost part (read as zeros) made of the rest.
    try {
        std::string_view text;
        std::string decoded;
        bool noNul = false;
        if (mapped.utf8(text, noNul)) {
            report.mapped(mapped.fileBytes());
        } else {
            decoded = report.read(file, false);
            text = decoded;
        }
        // What is plainly not text is refused, either way it was read.  With
        // no NUL in it, only the start of the text has more to say.
        if (!looksLikeText(noNul ? text.substr(0, 64 * 1024) : text))
            throw ReadError(Message(msg::NotATextFile, detail::displayName(file)));
        report.textBytes(text.size());
        CsvTableReader reader(file, text, report);
        LoadedTable result = reader.read();
        mapped.throwIfShortened(file);
        report.finished();
        return result;
    } catch (const ReadError &) {
        mapped.throwIfShortened(file);
        throw;
    }
}

} // namespace velmora
