#pragma once
// The table: a grid of text cells addressed by column and row from 0, row 0
// holding the column names.  Cells are kept compactly: per column, the UTF-8
// bytes of its cells back to back and one offset per cell.  A column only
// stores the cells up to its last non-empty one, so empty columns and the
// empty rows below the data cost next to nothing.  A workbook's shared
// strings are kept once, in the table's SharedStrings, and a cell that
// uses one holds only its number: a long text in many cells costs its
// length once and four bytes a cell.
#include "numeric/column_view.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// The most characters (UTF-16 code units, as the spreadsheet application
// counts them) one cell may hold; readers refuse longer cells.
inline constexpr std::size_t kMaxCellCharacters = 32767;
// The most decoded text one table may hold; readers refuse a larger table.
inline constexpr std::uint64_t kMaxTableTextBytes = std::uint64_t(4) << 30;

// Whether a UTF-8 text holds more than kMaxCellCharacters characters.
bool exceedsCellLength(std::string_view utf8);
// The first 60 characters of a text, with "..." when it goes on: how a cell
// or line is quoted in a message.
std::string quotedStart(std::string_view utf8);

// Texts kept once for many cells, numbered from 0 in the order added.
// Offsets are 64-bit, so no total of text can wrap them.
class SharedStrings {
public:
    // Adds a text and returns its number.  Throws (MessageError
    // std::length_error) past 2^32 - 2 strings.
    std::uint32_t add(std::string_view text);
    std::size_t size() const { return m_offsets.size() - 1; }
    std::string_view operator[](std::size_t index) const
    {
        return std::string_view(m_bytes).substr(m_offsets[index], m_offsets[index + 1] - m_offsets[index]);
    }
    // Whether string `index` is longer than a cell may be (exceedsCellLength),
    // known from the time it was added.
    bool exceedsCellLength(std::size_t index) const { return m_long[index]; }
    std::uint64_t textBytes() const { return m_bytes.size(); }
    // Gives back the room that growing left unused.
    void shrinkToFit();

    std::string_view bytes() const { return m_bytes; }
    std::span<const std::uint64_t> offsets() const { return m_offsets; }

private:
    std::string m_bytes;
    std::vector<std::uint64_t> m_offsets{0};
    std::vector<bool> m_long;
};

namespace detail {

// Room for a large column is mapped from the system whole, in large pages
// where it allows them; smaller room comes from the ordinary heap.
void *allocateRoom(std::size_t bytes);
void freeRoom(void *data, std::size_t bytes) noexcept;

// Room for a column's cells: large pieces are mapped by the system alone
// (see allocateRoom), and growing leaves the new elements unwritten, for
// the reader that fills them to write once.
template <class T> struct RoomAllocator {
    using value_type = T;
    RoomAllocator() noexcept = default;
    template <class U> RoomAllocator(const RoomAllocator<U> &) noexcept {}
    T *allocate(std::size_t n) { return static_cast<T *>(allocateRoom(n * sizeof(T))); }
    void deallocate(T *data, std::size_t n) noexcept { freeRoom(data, n * sizeof(T)); }
    template <class U> void construct(U *at) noexcept { ::new (static_cast<void *>(at)) U; }
    template <class U, class... Args> void construct(U *at, Args &&...args)
    {
        ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
    }
    template <class U> friend bool operator==(const RoomAllocator &, const RoomAllocator<U> &) noexcept { return true; }
};

using OffsetRoom = std::vector<std::uint32_t, RoomAllocator<std::uint32_t>>;
using ByteRoom = std::vector<char, RoomAllocator<char>>;

// A column's cell text: either a string (taken from a reader that filled
// the column from its own text, or built cell by cell) or the room a
// column writer filled.
class ColumnBytes {
public:
    void assign(std::string &&text)
    {
        m_string = std::move(text);
        m_room = ByteRoom();
        m_inRoom = false;
    }
    void assign(ByteRoom &&room)
    {
        m_room = std::move(room);
        m_string = std::string();
        m_inRoom = true;
    }
    std::size_t size() const { return m_inRoom ? m_room.size() : m_string.size(); }
    std::string_view view() const
    {
        return m_inRoom ? std::string_view(m_room.data(), m_room.size()) : std::string_view(m_string);
    }
    void append(std::string_view text)
    {
        if (m_inRoom)
            m_room.insert(m_room.end(), text.begin(), text.end());
        else
            m_string.append(text);
    }
    void replace(std::size_t at, std::size_t length, std::string_view text);
    void reserve(std::size_t bytes)
    {
        if (m_inRoom)
            m_room.reserve(bytes);
        else
            m_string.reserve(bytes);
    }
    // Drops the bytes from `size` on.
    void truncate(std::size_t size)
    {
        if (size >= this->size())
            return;
        if (m_inRoom)
            m_room.resize(size);
        else
            m_string.resize(size);
    }

private:
    std::string m_string;
    ByteRoom m_room;
    bool m_inRoom = false;
};

} // namespace detail

class TableStore {
public:
    TableStore();                                       // one column, one row, one empty cell
    void reset();                                       // back to one empty cell
    void resize(std::size_t columns, std::size_t rows); // grid counts; cells beyond are dropped

    std::size_t columnCount() const { return m_columnCount; }
    std::size_t rowCount() const { return m_rowCount; }

    std::string_view cell(std::size_t column, std::size_t row) const; // empty outside the grid
    // Sets a cell, growing the grid when (column, row) lies outside it.
    // Appending below a column's last stored cell is O(length of text);
    // overwriting an earlier cell rewrites the rest of the column.
    void setCell(std::size_t column, std::size_t row, std::string_view text);

    // The table's shared strings (none at first).  Setting them drops every
    // cell that uses a shared string; a reader sets them before its cells.
    void setSharedStrings(std::shared_ptr<const SharedStrings> strings);
    const SharedStrings *sharedStrings() const { return m_shared.get(); }
    // Sets a cell to shared string `index` (which must exist), as setCell
    // with its text would, without a copy of the text.
    void setSharedCell(std::size_t column, std::size_t row, std::uint32_t index);

    // Room for a column's cells ahead of filling it (a reader that knows
    // the sizes saves the regrowth); changes no cell and no count.
    void reserve(std::size_t column, std::size_t bytes, std::size_t cells);

    ColumnView column(std::size_t column) const; // rows past the stored cells read as empty
    std::size_t storedCells(std::size_t column) const;
    std::size_t textBytes() const; // sum of all cells' bytes, a shared string counted in every cell using it
    // The bytes of text the table keeps: its cells' own text and each shared
    // string once.
    std::uint64_t storedTextBytes() const;

    bool operator==(const TableStore &other) const;

    // Fills one column from row 0 down, one cell after another, replacing
    // what it held: the fast way for a reader.  The grid grows to take the
    // column and its cells when the writer finishes (also on destruction).
    // While a writer is open, the table must not be changed otherwise.
    class ColumnWriter {
    public:
        ColumnWriter(TableStore &table, std::size_t column);
        ~ColumnWriter()
        {
            try {
                finish();
            } catch (...) { // only out of memory; the table is being given up then
            }
        }
        ColumnWriter(const ColumnWriter &) = delete;
        ColumnWriter &operator=(const ColumnWriter &) = delete;

        void reserve(std::size_t bytes, std::size_t cells);
        void append(std::string_view text) { appendWithin(text, {}); }
        // `count` empty cells, the same as append({}) so many times.
        void appendEmpty(std::size_t count);
        // The same as append(text) for a text that lies inside `buffer`;
        // short texts are copied in one move that may read past their end
        // within the buffer.
        void appendWithin(std::string_view text, std::string_view buffer);
        // Takes `text` as the room to write into, for appendMoved: a reader
        // that fills the column from its own text keeps one copy of it.
        // Returns the text where it now lies (valid until finish).
        std::string_view adopt(std::string &&text);
        // Appends the bytes at [at, at + length) of the adopted text, moving
        // them down; at must not lie before bytes().
        void appendMoved(std::size_t at, std::size_t length);
        std::size_t cells() const { return m_cells; }
        std::size_t bytes() const { return m_used; }
        // For a reader that fills the column from several threads at once:
        // room for `bytes` more bytes (and 16 to spare) and `cells` more
        // cells.  The threads write the bytes from text() + bytes() on and
        // the cells' end offsets from offsets() + cells() + 1 on, each exactly
        // once; commit then counts them in.  Until it does, the column holds
        // what it held before.
        void makeRoom(std::size_t bytes, std::size_t cells);
        char *text() { return m_data; }
        std::uint32_t *offsets() { return m_offsets.data(); }
        void commit(std::size_t bytes, std::size_t cells)
        {
            m_used += bytes;
            m_cells += cells;
        }
        void finish();

    private:
        void grow(std::size_t needed, bool exactly = false);
        void growOffsets();

        TableStore *m_table;
        std::size_t m_column;
        // The text is written at m_data: the adopted text's bytes, or else
        // m_room's.  m_used bytes are in use, the rest of m_capacity is room.
        std::string m_adopted;
        bool m_isAdopted = false;
        detail::ByteRoom m_room;
        char *m_data = nullptr;
        std::size_t m_capacity = 0;
        std::size_t m_used = 0;
        // m_cells + 1 offsets in use; the rest of m_offsets is room.
        detail::OffsetRoom m_offsets;
        std::size_t m_cells = 0;
    };

private:
    struct Column {
        detail::ColumnBytes bytes;
        detail::OffsetRoom offsets; // storedCells + 1 entries, or empty
        // Empty while no cell of the column uses a shared string; else
        // storedCells entries, 0 for a cell of its own text (kept in bytes),
        // k + 1 for shared string k (whose own extent in bytes is empty).
        std::vector<std::uint32_t> shared;
    };
    static bool isEmptyCell(const Column &c, std::size_t row);
    static void dropTrailingEmpty(Column &c);
    std::vector<Column> m_columns;
    std::shared_ptr<const SharedStrings> m_shared;
    std::size_t m_columnCount = 1;
    std::size_t m_rowCount = 1;
};

// Called for every cell a reader fills: inlined into the reader's loop.
[[gnu::always_inline]] inline void TableStore::ColumnWriter::appendWithin(std::string_view text,
                                                                          std::string_view buffer)
{
    constexpr std::size_t kMove = 16;
    const std::size_t len = text.size();
    if (m_capacity - m_used < len + kMove) [[unlikely]]
        grow(len + kMove);
    if (m_cells + 1 >= m_offsets.size()) [[unlikely]]
        growOffsets();
    char *out = m_data + m_used;
    // Addresses compared as numbers: an empty text or buffer may have no
    // address at all, and nothing may be added to that.
    const auto at = reinterpret_cast<std::uintptr_t>(text.data());
    const auto from = reinterpret_cast<std::uintptr_t>(buffer.data());
    if (len <= kMove && at >= from && at - from <= buffer.size() && buffer.size() - (at - from) >= kMove)
        std::memcpy(out, text.data(), kMove);
    else if (len)
        std::memcpy(out, text.data(), len);
    m_used += len;
    m_offsets[++m_cells] = std::uint32_t(m_used);
}

} // namespace velmora
