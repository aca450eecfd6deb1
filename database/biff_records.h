#pragma once
// The record layer of BIFF workbook streams (every version), shared by the
// .xls readers: little-endian fields, records checked against the stream,
// embedded substreams, cell values that need no string decoding.
#include "database/data_base.h"
#include "database/excel_internal.h"

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::biff {

// The cells of one sheet in the order of its records (writers need not keep
// rows in order).  A cell's text lies in `text`, or for a shared string in
// the workbook's string table, which the table keeps once for all the cells
// using it.  Offsets are 64-bit, so no total of text can wrap them.  The
// caller checks each cell's place and size before adding it.
class SheetCells {
public:
    void add(unsigned row, unsigned col, std::string_view t)
    {
        m_cells.push_back({key(row, col), std::uint32_t(t.size()), m_text.size()});
        m_text.append(t);
    }
    // A blank that carries a format: it counts in the used range.
    void blank(unsigned row, unsigned col) { m_cells.push_back({key(row, col), kUsedOnly, 0}); }
    void shared(unsigned row, unsigned col, std::uint32_t index) { m_cells.push_back({key(row, col), kShared, index}); }
    std::size_t textSize() const { return m_text.size(); }

    // Every cell into the collector by its place; of a cell written twice,
    // the later record counts.
    void collect(SheetCollector &collector)
    {
        std::stable_sort(m_cells.begin(), m_cells.end(), [](const Cell &a, const Cell &b) { return a.key < b.key; });
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            if (i + 1 < m_cells.size() && m_cells[i + 1].key == m_cells[i].key)
                continue;
            const Cell &c = m_cells[i];
            if (c.length == kUsedOnly)
                collector.markUsed(c.key & 0xFF, c.key >> 8);
            else if (c.length == kShared)
                collector.addShared(c.key & 0xFF, c.key >> 8, c.offset);
            else
                collector.addCell(c.key & 0xFF, c.key >> 8, std::string_view(m_text).substr(c.offset, c.length));
        }
    }

private:
    struct Cell {
        std::uint32_t key;    // row << 8 | column
        std::uint32_t length; // kUsedOnly: a formatted blank; kShared: offset is a shared string's number
        std::uint64_t offset;
    };
    static constexpr std::uint32_t kUsedOnly = 0xFFFFFFFFu;
    static constexpr std::uint32_t kShared = 0xFFFFFFFEu;
    static std::uint32_t key(unsigned row, unsigned col) { return std::uint32_t(row) << 8 | col; }

    std::vector<Cell> m_cells;
    std::string m_text;
};

inline std::uint16_t le16(const unsigned char *p) { return std::uint16_t(p[0] | p[1] << 8); }
inline std::uint32_t le32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

struct Record {
    unsigned type = 0;
    std::string_view data;
    unsigned u8(std::size_t at) const { return (unsigned char)data[at]; }
    unsigned u16(std::size_t at) const { return le16(reinterpret_cast<const unsigned char *>(data.data()) + at); }
    std::uint32_t u32(std::size_t at) const { return le32(reinterpret_cast<const unsigned char *>(data.data()) + at); }
    double f64(std::size_t at) const
    {
        double v;
        std::memcpy(&v, data.data() + at, 8);
        return v;
    }
};

// BOF records of BIFF2, 3, 4 and 5-8.
inline bool isBof(unsigned type) { return type == 0x0009 || type == 0x0209 || type == 0x0409 || type == 0x0809; }

class RecordReader {
public:
    RecordReader(std::string_view stream, std::size_t pos) : m_s(stream), m_pos(pos) {}
    // False at the end of the stream; calls fail (which throws) for a record
    // that runs past it.
    template <typename Fail> bool next(Record &r, Fail fail)
    {
        if (m_pos >= m_s.size())
            return false;
        if (m_pos + 4 > m_s.size())
            fail();
        const auto *p = reinterpret_cast<const unsigned char *>(m_s.data()) + m_pos;
        r.type = le16(p);
        const std::size_t size = le16(p + 2);
        if (m_pos + 4 + size > m_s.size())
            fail();
        r.data = m_s.substr(m_pos + 4, size);
        m_pos += 4 + size;
        return true;
    }
    // Passes over a substream (an embedded chart, a dialog, ...) whose BOF
    // has just been read, up to and including its own EOF; substreams inside
    // it are passed over whole.  A substream that the stream's end cuts off
    // is damage.
    template <typename Fail> void skipSubstream(Fail fail)
    {
        Record r;
        std::size_t depth = 1;
        while (next(r, fail)) {
            if (isBof(r.type))
                ++depth;
            else if (r.type == 0x000A && --depth == 0)
                return;
        }
        fail();
    }
    // Adds the CONTINUE records that follow to seg (which takes string_views).
    template <typename Segments, typename Fail> void continues(Segments &seg, Fail fail)
    {
        Record more;
        std::size_t after = m_pos;
        while (next(more, fail) && more.type == 0x003C) {
            seg.add(more.data);
            after = m_pos;
        }
        m_pos = after;
    }
    std::size_t pos() const { return m_pos; }
    void seek(std::size_t pos) { m_pos = pos; }

private:
    std::string_view m_s;
    std::size_t m_pos;
};

inline const char *errorText(unsigned code)
{
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2A:
        return "#N/A";
    default:
        return "#N/A";
    }
}

inline double rkValue(std::uint32_t rk)
{
    double v;
    if (rk & 2) {
        v = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 1) ? v / 100 : v;
}

// Reads the first worksheet of a workbook stream of Excel 95 (BIFF5) or of a
// worksheet stream of the versions before it (BIFF2, 3, 4); 8-bit strings are
// decoded by the workbook's CODEPAGE (Windows-1252 without one).  Returns
// false when the stream is none of these.
bool readOlderBiff(std::string_view stream, const std::filesystem::path &file, const ReadProgress &progress,
                   LoadedTable &out);

} // namespace velmora::biff
