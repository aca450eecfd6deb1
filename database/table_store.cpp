/*
 * Keeps a table column by column, each as one run of bytes with 32-bit end offsets, and edits,
 * fills, compares and views it. Single cells go through setCell and setSharedCell, which change a
 * column in place; a ColumnWriter gathers a whole column in buffers of its own and hands them over
 * in finish. A cell's text lies between two neighbouring offsets, unless a nonzero shared entry
 * sends the reader to the table's shared strings, which must be set before such cells. Edits that
 * can leave empty cells at a column's end trim them, so the stored length marks the last non-empty
 * row.
 */
#include "database/table_store.h"
#include "database/read_messages.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include <sys/mman.h>
#include <unistd.h>

namespace velmora {

namespace detail {

namespace {

// A large column is filled once from first to last byte: the system may
// back its room with large pages, which costs one fault where small pages
// cost five hundred.  Such room is mapped on its own, starting and ending
// on a large page's bounds, so that every bit of it can be.
constexpr std::size_t kLargePage = std::size_t(2) << 20;
constexpr std::size_t kMapFrom = std::size_t(4) << 20;

// Rounds up to whole large pages: 5 MB becomes 6 MB, while 4 MB stays as it is.
std::size_t mappedLength(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }

} // namespace

void *allocateRoom(std::size_t bytes)
{
    if (bytes < kMapFrom)
        return ::operator new(bytes);
    const std::size_t length = mappedLength(bytes);
    // One large page more than needed is mapped, so that an aligned start with the full length
    // behind it surely lies inside. For 4 MB mapped at address 3 MB, the room starts at 4 MB, and
    // 1 MB goes back at each end.
    void *p = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // The mapping's ends beyond the large pages' bounds are given back.
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
    if (aligned > start)
        ::munmap(p, aligned - start);
    if (const std::size_t tail = start + length + kLargePage - (aligned + length))
        ::munmap(reinterpret_cast<void *>(aligned + length), tail);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void *>(aligned), length, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void *>(aligned);
}

// `bytes` must be the count given to allocateRoom: it alone tells heap room from mapped room and
// yields the length to unmap.
void freeRoom(void *data, std::size_t bytes) noexcept
{
    if (!data)
        return;
    if (bytes < kMapFrom)
        ::operator delete(data);
    else
        ::munmap(data, mappedLength(bytes));
}

void ColumnBytes::replace(std::size_t at, std::size_t length, std::string_view text)
{
    if (!m_inRoom) {
        m_string.replace(at, length, text);
        return;
    }
    const auto where = m_room.begin() + std::ptrdiff_t(at);
    // The part both texts cover is overwritten and only the difference is inserted or erased, so
    // the bytes behind move at most once. Five bytes over three copy three and insert two.
    if (text.size() >= length) {
        std::copy(text.begin(), text.begin() + std::ptrdiff_t(length), where);
        m_room.insert(where + std::ptrdiff_t(length), text.begin() + std::ptrdiff_t(length), text.end());
    } else {
        std::copy(text.begin(), text.end(), where);
        m_room.erase(where + std::ptrdiff_t(text.size()), where + std::ptrdiff_t(length));
    }
}

} // namespace detail

bool exceedsCellLength(std::string_view utf8)
{
    // Well-formed UTF-8 never has more units than bytes, so a short text needs no count.
    if (utf8.size() <= kMaxCellCharacters)
        return false;
    // Every byte that starts a character counts one unit, a four-byte
    // sequence (a surrogate pair) two.
    std::size_t units = 0;
    for (const char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        units += (c & 0xC0) != 0x80;
        units += c >= 0xF0;
        if (units > kMaxCellCharacters)
            return true;
    }
    return false;
}

std::string quotedStart(std::string_view text)
{
    constexpr std::size_t kMaxCharacters = 60;
    std::size_t cut = 0, characters = 0;
    // Each turn takes one whole character: its first byte, then the continuation bytes after it.
    while (cut < text.size() && characters < kMaxCharacters) {
        ++cut;
        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            ++cut; // not inside a UTF-8 sequence
        ++characters;
    }
    // A text of exactly 60 characters ends here and gets no dots; one of 61 does.
    if (cut >= text.size())
        return std::string(text);
    return std::string(text.substr(0, cut)) + "...";
}

std::uint32_t SharedStrings::add(std::string_view text)
{
    // The limit keeps index + 1, which setSharedCell stores in 32 bits, from wrapping to 0.
    if (m_offsets.size() >= std::numeric_limits<std::uint32_t>::max())
        throw MessageError<std::length_error>(Message(msg::ColumnTextFull));
    m_bytes.append(text);
    m_offsets.push_back(m_bytes.size());
    m_long.push_back(velmora::exceedsCellLength(text));
    // The offsets begin with a 0 of their own, so after the first text there are two and its
    // number is 0.
    return std::uint32_t(m_offsets.size() - 2);
}

void SharedStrings::shrinkToFit()
{
    m_bytes.shrink_to_fit();
    m_offsets.shrink_to_fit();
    m_long.shrink_to_fit();
}

TableStore::TableStore() { reset(); }

void TableStore::reset()
{
    // Clearing alone would keep the vector's memory; shrinking asks for it to be given back.
    m_columns.clear();
    m_columns.shrink_to_fit();
    m_shared.reset();
    m_columnCount = 1;
    m_rowCount = 1;
}

// An empty extent is not enough, since a cell using a shared string has one too. The row must be a
// stored one.
bool TableStore::isEmptyCell(const Column &c, std::size_t row)
{
    return c.offsets[row + 1] == c.offsets[row] && (row >= c.shared.size() || c.shared[row] == 0);
}

// Keeps storedCells the last non-empty row + 1.
void TableStore::dropTrailingEmpty(Column &c)
{
    // The last stored cell is row size - 2, as there is one offset more than cells. Offsets 0, 3,
    // 3, 3 shrink to 0, 3; the bytes need no cut, because the dropped cells own none.
    while (c.offsets.size() > 1 && isEmptyCell(c, c.offsets.size() - 2))
        c.offsets.pop_back();
    // A lone 0 holds no cell, and a column without cells is kept with no offsets at all.
    if (c.offsets.size() == 1)
        c.offsets.clear();
    const std::size_t stored = c.offsets.empty() ? 0 : c.offsets.size() - 1;
    if (c.shared.size() > stored)
        c.shared.resize(stored);
    // With no shared string left in use, the column goes back to the plain form, which column()
    // hands out without shared parts.
    if (std::all_of(c.shared.begin(), c.shared.end(), [](std::uint32_t k) { return k == 0; })) {
        c.shared.clear();
        c.shared.shrink_to_fit();
    }
}

void TableStore::setSharedStrings(std::shared_ptr<const SharedStrings> strings)
{
    // The old numbers would pick other texts from the new strings, or none, so the cells using
    // them are emptied before the exchange.
    for (Column &c : m_columns) {
        if (c.shared.empty())
            continue;
        c.shared.clear();
        dropTrailingEmpty(c);
    }
    m_shared = std::move(strings);
}

void TableStore::setSharedCell(std::size_t column, std::size_t row, std::uint32_t index)
{
    if (!m_shared || index >= m_shared->size())
        throw std::out_of_range("no such shared string");
    // An empty shared string is stored as a plain empty cell; a nonzero entry would count as text
    // in isEmptyCell and stop the trimming.
    if ((*m_shared)[index].empty()) {
        setCell(column, row, {});
        return;
    }
    // This also grows the grid. It may trim the column to fewer cells than before, so the stored
    // count is taken only afterwards.
    setCell(column, row, {}); // the cell's own text goes; its extent is empty
    if (column >= m_columns.size())
        m_columns.resize(column + 1);
    Column &c = m_columns[column];
    if (c.offsets.empty())
        c.offsets.push_back(0);
    const std::size_t stored = c.offsets.size() - 1;
    // Rows up to and including this one get empty extents: with 2 cells stored and row 4, three
    // copies of the last offset make 5 cells.
    if (row >= stored)
        c.offsets.insert(c.offsets.end(), row + 1 - stored, c.offsets.back());
    if (c.shared.size() < c.offsets.size() - 1)
        c.shared.resize(c.offsets.size() - 1, 0);
    // Stored one higher, because 0 marks a cell with its own text.
    c.shared[row] = index + 1;
}

void TableStore::resize(std::size_t columns, std::size_t rows)
{
    m_columnCount = columns;
    m_rowCount = rows;
    // Only a smaller grid touches the storage; added columns and rows read as empty without any.
    if (m_columns.size() > columns)
        m_columns.resize(columns);
    for (Column &c : m_columns) {
        if (c.offsets.size() > rows + 1) {
            c.offsets.resize(rows + 1);
            // Cells left at the end may be empty: storedCells stays the last
            // non-empty row + 1.
            dropTrailingEmpty(c);
            // The dropped cells' bytes must go as well: setCell appends at the end of the bytes,
            // and a new cell's extent would otherwise take in the old text.
            c.bytes.truncate(c.offsets.empty() ? 0 : c.offsets.back());
        }
    }
}

std::string_view TableStore::cell(std::size_t column, std::size_t row) const
{
    if (column >= m_columns.size() || row >= m_rowCount)
        return {};
    const Column &c = m_columns[column];
    // Rows of the grid below the stored cells read as empty; this also covers a column with no
    // offsets.
    if (row + 1 >= c.offsets.size())
        return {};
    if (row < c.shared.size() && c.shared[row] != 0)
        return (*m_shared)[c.shared[row] - 1];
    return c.bytes.view().substr(c.offsets[row], c.offsets[row + 1] - c.offsets[row]);
}

void TableStore::setCell(std::size_t column, std::size_t row, std::string_view text)
{
    // The grid grows even for an empty text, before the early return below.
    if (column >= m_columnCount)
        m_columnCount = column + 1;
    if (row >= m_rowCount)
        m_rowCount = row + 1;
    if (text.empty() && (column >= m_columns.size() || row + 1 >= m_columns[column].offsets.size()))
        return; // an empty cell beyond the stored ones is already empty
    if (column >= m_columns.size())
        m_columns.resize(column + 1);
    Column &c = m_columns[column];
    if (c.offsets.empty())
        c.offsets.push_back(0);
    const std::size_t stored = c.offsets.size() - 1;
    // The text is not empty here, the return above having taken that case, so nothing needs
    // trimming after the append.
    if (row >= stored) {
        if (c.bytes.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
            throw MessageError<std::length_error>(Message(msg::ColumnTextFull));
        // Skipped rows become empty cells: with 2 stored and row 4, two copies of the last offset
        // go in before the new cell's end.
        if (row > stored)
            c.offsets.insert(c.offsets.end(), row - stored, c.offsets.back());
        c.bytes.append(text);
        c.offsets.push_back(std::uint32_t(c.bytes.size()));
        if (!c.shared.empty())
            c.shared.resize(c.offsets.size() - 1, 0);
        return;
    }
    // The cell now has its own text, so its link to a shared string is cut.
    if (row < c.shared.size())
        c.shared[row] = 0;
    const std::uint32_t begin = c.offsets[row];
    const std::uint32_t end = c.offsets[row + 1];
    // Signed, since the text may get shorter: 2 bytes over 5 give -3, and this cell's end and all
    // later ones drop by 3.
    const std::int64_t delta = std::int64_t(text.size()) - std::int64_t(end - begin);
    if (std::int64_t(c.bytes.size()) + delta > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        throw MessageError<std::length_error>(Message(msg::ColumnTextFull));
    c.bytes.replace(begin, end - begin, text);
    for (std::size_t r = row + 1; r < c.offsets.size(); ++r)
        c.offsets[r] = std::uint32_t(std::int64_t(c.offsets[r]) + delta);
    // Emptying the last stored cell can also expose empty cells above it.
    dropTrailingEmpty(c);
}

void TableStore::reserve(std::size_t column, std::size_t bytes, std::size_t cells)
{
    // A column outside the grid is ignored, as taking it in would mean growing the grid.
    if (column >= m_columnCount)
        return;
    if (column >= m_columns.size())
        m_columns.resize(column + 1);
    m_columns[column].bytes.reserve(bytes);
    m_columns[column].offsets.reserve(cells + 1);
}

TableStore::ColumnWriter::ColumnWriter(TableStore &table, std::size_t column) : m_table(&table), m_column(column)
{
    m_offsets.resize(16);
    // The resize leaves its elements unwritten, so the first cell's start has to be set by hand.
    m_offsets[0] = 0;
}

void TableStore::ColumnWriter::reserve(std::size_t bytes, std::size_t cells)
{
    // The sizes are totals for the column, not additions as in makeRoom. The 16 spare bytes are
    // for appendWithin, which may write a full 16 bytes for a shorter text.
    if (m_capacity < bytes + 16)
        grow(bytes + 16 - m_used);
    if (m_offsets.size() < cells + 1) {
        detail::OffsetRoom room(cells + 1);
        std::memcpy(room.data(), m_offsets.data(), (m_cells + 1) * sizeof(std::uint32_t));
        m_offsets.swap(room);
    }
}

std::string_view TableStore::ColumnWriter::adopt(std::string &&text)
{
    // Checked once here because appendMoved checks no size: moving pieces down within this text
    // cannot make it longer.
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw MessageError<std::length_error>(Message(msg::ColumnTextFull));
    m_adopted = std::move(text);
    m_isAdopted = true;
    m_room = detail::ByteRoom();
    // Taken after the move, since a short string keeps its bytes inside the object itself.
    m_data = m_adopted.data();
    m_capacity = m_adopted.size();
    // The adopted bytes are still only a source; cells appended earlier are forgotten, and
    // appendMoved packs new ones from the front.
    m_used = 0;
    m_cells = 0;
    return m_adopted;
}

void TableStore::ColumnWriter::appendMoved(std::size_t at, std::size_t length)
{
    // Source and target may overlap. Taking cells at 0 and 2 from "a,b" moves the b from 2 to 1
    // and leaves the ends 1 and 2.
    if (length)
        std::memmove(m_data + m_used, m_data + at, length);
    m_used += length;
    if (m_cells + 1 >= m_offsets.size())
        growOffsets();
    m_offsets[++m_cells] = std::uint32_t(m_used);
}

void TableStore::ColumnWriter::grow(std::size_t needed, bool exactly)
{
    // `needed` includes the 16 spare bytes, which hold no text and so do not count towards the
    // limit.
    if (m_used + needed - 16 > std::numeric_limits<std::uint32_t>::max())
        throw MessageError<std::length_error>(Message(msg::ColumnTextFull));
    // Never more room than 4 GB of offsets can address, so the check above
    // runs before any offset could overflow.
    const std::size_t limit = std::size_t(std::numeric_limits<std::uint32_t>::max()) + 16;
    const std::size_t size = exactly ? m_used + needed : std::max(m_used + needed, std::min(m_capacity * 2, limit));
    // Only the bytes in use move to the new room; the rest stays unwritten.
    detail::ByteRoom room(size);
    if (m_used)
        std::memcpy(room.data(), m_data, m_used);
    m_room.swap(room);
    // Let go only after the copy, because m_data may have pointed into it.
    m_adopted = std::string();
    m_isAdopted = false;
    m_data = m_room.data();
    m_capacity = size;
}

void TableStore::ColumnWriter::makeRoom(std::size_t bytes, std::size_t cells)
{
    // Either buffer may be replaced here, so text() and offsets() must be fetched after this call.
    if (m_capacity - m_used < bytes + 16)
        grow(bytes + 16, true);
    if (m_offsets.size() < m_cells + cells + 1) {
        detail::OffsetRoom room(m_cells + cells + 1);
        std::memcpy(room.data(), m_offsets.data(), (m_cells + 1) * sizeof(std::uint32_t));
        m_offsets.swap(room);
    }
}

void TableStore::ColumnWriter::appendEmpty(std::size_t count)
{
    // The first offset below is written without a test, so a count of 0 must not get there.
    if (count == 0)
        return;
    if (m_offsets.size() < m_cells + count + 1) {
        detail::OffsetRoom room(std::max(m_offsets.size() * 2, m_cells + count + 1));
        std::memcpy(room.data(), m_offsets.data(), (m_cells + 1) * sizeof(std::uint32_t));
        m_offsets.swap(room);
    }
    // Filled by doubling copies: a hostile sheet may put a cell a million
    // rows down, and a copy costs less than a step per cell.
    std::uint32_t *out = m_offsets.data() + m_cells + 1;
    out[0] = std::uint32_t(m_used);
    for (std::size_t done = 1; done < count;) {
        // Each copy doubles what is filled, the last one taking the rest: for 5 cells one is
        // written, then 1, 2 and 1 are copied.
        const std::size_t step = std::min(done, count - done);
        std::memcpy(out + done, out, step * sizeof(std::uint32_t));
        done += step;
    }
    m_cells += count;
}

void TableStore::ColumnWriter::growOffsets()
{
    detail::OffsetRoom room(std::max<std::size_t>(16, m_offsets.size() * 2));
    std::memcpy(room.data(), m_offsets.data(), (m_cells + 1) * sizeof(std::uint32_t));
    m_offsets.swap(room);
}

void TableStore::ColumnWriter::finish()
{
    // The destructor calls this again after an explicit finish, and that second call must do
    // nothing.
    if (!m_table)
        return;
    TableStore &t = *m_table;
    m_table = nullptr;
    const std::size_t cells = m_cells;
    t.m_columnCount = std::max(t.m_columnCount, m_column + 1);
    // Taken before the trimming, so that empty cells at the end still count as rows of the grid.
    t.m_rowCount = std::max(t.m_rowCount, cells);
    m_offsets.resize(m_cells + 1);
    // The trailing empty cells are not stored: the offsets never fall, so
    // they are the run of ends equal to the last one, found by halving.
    const std::uint32_t *ends = m_offsets.data();
    // Offsets 0, 3, 5, 5, 5 have their first 5 at index 2, so three are kept, for two cells. When
    // all cells are empty only the 0 is left.
    const std::size_t keep = std::size_t(std::lower_bound(ends, ends + m_cells + 1, ends[m_cells]) - ends) + 1;
    m_offsets.resize(keep);
    if (m_offsets.size() == 1)
        m_offsets.clear();
    if (t.m_columns.size() <= m_column) {
        if (m_offsets.empty())
            return; // an empty column beyond the stored ones costs nothing
        t.m_columns.resize(m_column + 1);
    }
    Column &c = t.m_columns[m_column];
    c.shared.clear();
    c.shared.shrink_to_fit();
    // Keep the room when it is small against the text, else give it back.
    if (m_isAdopted) {
        // Cuts off what remains of the adopted text behind the packed cells.
        m_adopted.resize(m_used);
        // For 800 bytes of text, a capacity of up to 964 is kept.
        if (m_adopted.capacity() > m_adopted.size() + m_adopted.size() / 8 + 64)
            m_adopted.shrink_to_fit();
        c.bytes.assign(std::move(m_adopted));
    } else {
        m_room.resize(m_used);
        if (m_room.capacity() > m_room.size() + m_room.size() / 8 + 64)
            m_room.shrink_to_fit();
        c.bytes.assign(std::move(m_room));
    }
    if (m_offsets.capacity() > m_offsets.size() + m_offsets.size() / 8 + 16)
        m_offsets.shrink_to_fit();
    c.offsets = std::move(m_offsets);
}

ColumnView TableStore::column(std::size_t column) const
{
    if (column >= m_columns.size())
        return {};
    const Column &c = m_columns[column];
    std::span<const std::uint32_t> offsets(c.offsets);
    if (offsets.size() > m_rowCount + 1)
        offsets = offsets.first(m_rowCount + 1);
    ColumnView view{c.bytes.view(), offsets};
    if (!c.shared.empty()) {
        // One entry per cell, so the cut is at the row count, without the extra one the offsets
        // have.
        view.shared = std::span<const std::uint32_t>(c.shared).first(std::min(c.shared.size(), m_rowCount));
        // The pointer is set whenever a column has shared entries: setSharedCell demands it, and
        // setSharedStrings clears them before replacing it.
        view.sharedBytes = m_shared->bytes();
        view.sharedOffsets = m_shared->offsets();
    }
    return view;
}

std::size_t TableStore::storedCells(std::size_t column) const
{
    // Without offsets, the subtraction below would wrap around.
    if (column >= m_columns.size() || m_columns[column].offsets.empty())
        return 0;
    return m_columns[column].offsets.size() - 1;
}

std::size_t TableStore::textBytes() const
{
    std::size_t total = 0;
    for (const Column &c : m_columns) {
        total += c.bytes.size();
        for (const std::uint32_t k : c.shared)
            if (k != 0)
                total += (*m_shared)[k - 1].size();
    }
    return total;
}

std::uint64_t TableStore::storedTextBytes() const
{
    // Every shared string counts here, even one that no cell uses.
    std::uint64_t total = m_shared ? m_shared->textBytes() : 0;
    for (const Column &c : m_columns)
        total += c.bytes.size();
    return total;
}

bool TableStore::operator==(const TableStore &other) const
{
    if (m_columnCount != other.m_columnCount || m_rowCount != other.m_rowCount)
        return false;
    for (std::size_t c = 0; c < m_columnCount; ++c) {
        // Rows past the longer column are empty in both tables. Texts are compared, not storage,
        // so a shared string equals the same text held by the cell itself.
        const std::size_t n = std::max(storedCells(c), other.storedCells(c));
        for (std::size_t r = 0; r < n; ++r)
            if (cell(c, r) != other.cell(c, r))
                return false;
    }
    return true;
}

} // namespace velmora
