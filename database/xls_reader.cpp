// The .xls reader (BIFF workbooks inside an OLE2 compound file) over FreeXL:
// the first worksheet, values shown as the .xlsx reader shows them.  FreeXL
// gives dates as ISO text, which becomes "dd.mm.yyyy" (with " hh:mm:ss" for
// date-times).  FreeXL does not tell an empty formatted cell from no cell, so
// the last cell with a value sets TableRows / TableCols.
//
// FreeXL reports formula cells, booleans and error values as empty.  Their
// cached results are read here from the BIFF records of the first worksheet
// (FORMULA with its STRING, BOOLERR), through a small compound-file reader
// that checks every sector and chain against the file's size.
#include "database/data_base.h"
#include "database/excel_internal.h"
#include "database/number_syntax.h"

#include <freexl.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

namespace velmora {

namespace {

std::string freexlProblem(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return "the file cannot be opened";
    case FREEXL_INSUFFICIENT_MEMORY: return "there is not enough memory to read it";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE: return "its compound file header is damaged";
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR: return "it ends before its compound file does (truncated or damaged)";
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY: return "its compound file's sector chains are damaged";
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return "it holds no Excel workbook stream";
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX: return "its shared string table is damaged";
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return "its text uses a character set that cannot be read";
    case FREEXL_CRAFTED_FILE: return "its structure is corrupt";
    default: return "it is damaged (FreeXL error " + std::to_string(code) + ")";
    }
}

// ---- compound file ---------------------------------------------------------

std::uint16_t le16(const unsigned char *p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t le32(const unsigned char *p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24; }

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;

// Reads one stream of an OLE2 compound file held in memory; every step is
// checked, and a fault gives an empty result (the caller then does without).
class CompoundFile {
public:
    explicit CompoundFile(std::string bytes) : m_bytes(std::move(bytes)) {}

    // Whether the header and the sector tables can be read.
    bool headerSound() { return readHeader(); }

    // Whether (after headerSound) the directory can be walked and every entry's name fits its
    // 64 bytes.  FreeXL converts each name with the length the entry gives
    // and reads past its buffer when that is larger, so such a file must not
    // reach it.
    bool directorySound()
    {
        std::string dir;
        if (!chain(m_fat, m_firstDir, std::uint64_t(-1), dir))
            return false;
        for (std::size_t off = 0; off + 128 <= dir.size(); off += 128)
            if (le16(reinterpret_cast<const unsigned char *>(dir.data()) + off + 64) > 64)
                return false;
        return true;
    }

    // Whether the last stream() found an entry of that name (whether or not
    // its sectors could then be read).
    bool found() const { return m_found; }

    bool stream(std::initializer_list<const char *> names, std::string &out)
    {
        m_found = false;
        if (!readHeader())
            return false;
        std::string dir;
        if (!chain(m_fat, m_firstDir, std::uint64_t(-1), dir))
            return false;
        std::uint32_t miniStart = kEndOfChain;
        std::uint64_t miniSize = 0;
        for (std::size_t off = 0; off + 128 <= dir.size(); off += 128) {
            const auto *e = reinterpret_cast<const unsigned char *>(dir.data() + off);
            const unsigned type = e[66];
            const std::uint32_t start = le32(e + 116);
            std::uint64_t size = le32(e + 120);
            if (m_major == 4)
                size |= std::uint64_t(le32(e + 124)) << 32;
            if (type == 5) {
                miniStart = start;
                miniSize = size;
                continue;
            }
            if (type != 2)
                continue;
            const unsigned nameBytes = std::min<unsigned>(le16(e + 64), 64);
            std::string name;
            for (unsigned i = 0; i + 1 < nameBytes; i += 2)
                if (e[i] || e[i + 1])
                    name.push_back(e[i + 1] ? '?' : char(e[i]));
            for (const char *wanted : names) {
                if (name.size() != std::strlen(wanted) ||
                    !std::equal(name.begin(), name.end(), wanted, [](char a, char b) { return (a | 0x20) == (b | 0x20); }))
                    continue;
                m_found = true;
                if (size >= m_miniCutoff)
                    return chain(m_fat, start, size, out);
                std::string mini, miniFat;
                if (!chain(m_fat, miniStart, miniSize, mini) || !chain(m_fat, m_firstMiniFat, std::uint64_t(-1), miniFat))
                    return false;
                std::vector<std::uint32_t> mfat(miniFat.size() / 4);
                for (std::size_t i = 0; i < mfat.size(); ++i)
                    mfat[i] = le32(reinterpret_cast<const unsigned char *>(miniFat.data()) + 4 * i);
                return miniChain(mfat, mini, start, size, out);
            }
        }
        return false;
    }

private:
    bool readHeader()
    {
        if (m_bytes.size() < 512)
            return false;
        const auto *h = reinterpret_cast<const unsigned char *>(m_bytes.data());
        m_major = le16(h + 26);
        const unsigned shift = le16(h + 30);
        if (shift != 9 && shift != 12)
            return false;
        m_sectorSize = 1u << shift;
        m_firstDir = le32(h + 48);
        m_miniCutoff = le32(h + 56);
        m_firstMiniFat = le32(h + 60);
        const std::uint64_t sectors = (m_bytes.size() + m_sectorSize - 1) / m_sectorSize; // bounds every count
        // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
        std::vector<std::uint32_t> fatSectors;
        for (unsigned i = 0; i < 109; ++i) {
            const std::uint32_t s = le32(h + 76 + 4 * i);
            if (s < 0xFFFFFFFA)
                fatSectors.push_back(s);
        }
        std::uint32_t difat = le32(h + 68);
        for (std::uint64_t steps = 0; difat < 0xFFFFFFFA; ++steps) {
            if (steps > sectors)
                return false;
            const unsigned char *d = sector(difat);
            if (!d)
                return false;
            for (unsigned i = 0; i + 1 < m_sectorSize / 4; ++i) {
                const std::uint32_t s = le32(d + 4 * i);
                if (s < 0xFFFFFFFA)
                    fatSectors.push_back(s);
            }
            difat = le32(d + m_sectorSize - 4);
        }
        if (fatSectors.size() > sectors)
            return false;
        m_fat.clear();
        m_fat.reserve(fatSectors.size() * (m_sectorSize / 4));
        for (std::uint32_t s : fatSectors) {
            const unsigned char *f = sector(s);
            if (!f)
                return false;
            for (unsigned i = 0; i < m_sectorSize / 4; ++i)
                m_fat.push_back(le32(f + 4 * i));
        }
        return true;
    }

    const unsigned char *sector(std::uint32_t index) const
    {
        const std::uint64_t off = (std::uint64_t(index) + 1) * m_sectorSize;
        if (off + m_sectorSize > m_bytes.size())
            return nullptr;
        return reinterpret_cast<const unsigned char *>(m_bytes.data()) + off;
    }

    // The sectors of a chain, cut to size; size -1 takes the whole chain.
    bool chain(const std::vector<std::uint32_t> &fat, std::uint32_t start, std::uint64_t size, std::string &out) const
    {
        out.clear();
        if (size != std::uint64_t(-1) && size > m_bytes.size())
            return false;
        std::uint32_t s = start;
        for (std::size_t steps = 0; s != kEndOfChain; ++steps) {
            if (steps > fat.size() || s >= fat.size())
                return false;
            const unsigned char *data = sector(s);
            if (!data)
                return false;
            out.append(reinterpret_cast<const char *>(data), m_sectorSize);
            if (size != std::uint64_t(-1) && out.size() >= size)
                break;
            s = fat[s];
        }
        if (size != std::uint64_t(-1)) {
            if (out.size() < size)
                return false;
            out.resize(size);
        }
        return true;
    }

    bool miniChain(const std::vector<std::uint32_t> &mfat, const std::string &mini, std::uint32_t start,
                   std::uint64_t size, std::string &out) const
    {
        out.clear();
        std::uint32_t s = start;
        for (std::size_t steps = 0; out.size() < size; ++steps) {
            if (steps > mfat.size() || s >= mfat.size() || (std::uint64_t(s) + 1) * 64 > mini.size())
                return false;
            out.append(mini, std::size_t(s) * 64, 64);
            s = mfat[s];
        }
        out.resize(size);
        return true;
    }

    std::string m_bytes;
    bool m_found = false;
    unsigned m_major = 3;
    unsigned m_sectorSize = 512;
    std::uint32_t m_firstDir = kEndOfChain, m_firstMiniFat = kEndOfChain, m_miniCutoff = 4096;
    std::vector<std::uint32_t> m_fat;
};

// ---- BIFF records --------------------------------------------------------------

struct Record {
    std::uint16_t type;
    const unsigned char *data;
    std::size_t size;
};

class RecordCursor {
public:
    RecordCursor(const std::string &stream, std::size_t pos) : m_s(stream), m_pos(pos) {}
    bool next(Record &r)
    {
        if (m_pos + 4 > m_s.size())
            return false;
        const auto *p = reinterpret_cast<const unsigned char *>(m_s.data()) + m_pos;
        r.type = le16(p);
        r.size = le16(p + 2);
        if (m_pos + 4 + r.size > m_s.size())
            return false;
        r.data = p + 4;
        m_pos += 4 + r.size;
        return true;
    }
    std::size_t position() const { return m_pos; }
    bool peek(Record &r)
    {
        const std::size_t saved = m_pos;
        const bool ok = next(r);
        m_pos = saved;
        return ok;
    }

private:
    const std::string &m_s;
    std::size_t m_pos;
};

void appendUtf8(std::string &out, unsigned cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | cp >> 6));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xE0 | cp >> 12));
        out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// A BIFF8 unicode string starting at data[pos]; the characters may run on
// into CONTINUE records, each of which begins with a new option byte.
bool biff8String(RecordCursor &cursor, Record rec, std::size_t pos, bool cch16, std::string &out)
{
    out.clear();
    if (pos + (cch16 ? 3 : 2) > rec.size)
        return false;
    std::size_t cch = cch16 ? le16(rec.data + pos) : rec.data[pos];
    pos += cch16 ? 2 : 1;
    unsigned char flags = rec.data[pos++];
    if (flags & 0x08)
        pos += 2; // rich-text run count
    if (flags & 0x04)
        pos += 4; // extended data size
    std::uint32_t high = 0;
    while (cch > 0) {
        if (pos >= rec.size) {
            Record more;
            if (!cursor.peek(more) || more.type != 0x003C || more.size < 1)
                return false;
            cursor.next(rec);
            flags = rec.data[0];
            pos = 1;
            continue;
        }
        if (flags & 0x01) {
            if (pos + 2 > rec.size)
                return false;
            const unsigned unit = le16(rec.data + pos);
            pos += 2;
            // A surrogate without its partner becomes U+FFFD: the cell
            // stays valid UTF-8.
            if (unit >= 0xD800 && unit < 0xDC00) {
                if (high)
                    appendUtf8(out, 0xFFFD);
                high = unit;
            } else if (unit >= 0xDC00 && unit < 0xE000 && high) {
                const unsigned cp = 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00);
                out.push_back(char(0xF0 | cp >> 18));
                out.push_back(char(0x80 | (cp >> 12 & 0x3F)));
                out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
                out.push_back(char(0x80 | (cp & 0x3F)));
                high = 0;
            } else {
                if (high)
                    appendUtf8(out, 0xFFFD);
                appendUtf8(out, unit >= 0xDC00 && unit < 0xE000 ? 0xFFFD : unit);
                high = 0;
            }
        } else {
            appendUtf8(out, rec.data[pos++]);
        }
        --cch;
    }
    if (high)
        appendUtf8(out, 0xFFFD);
    return true;
}

const char *errorText(unsigned code)
{
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return "#N/A";
    }
}

// ---- texts FreeXL must not see --------------------------------------------------

// FreeXL takes the lengths of the texts in FORMAT, LABEL and the shared
// string table (SST with its CONTINUE records) on trust and copies that many
// bytes out of its record buffer, past the record's end and past the buffer.
// This walks those texts the way FreeXL walks them and tells whether each one
// lies inside its record (a shared string may run on into one following
// CONTINUE record, as far as FreeXL follows it); a workbook where one does not
// is refused before FreeXL sees it.  So is a sheet with more than one
// DIMENSION record or one beyond the BIFF8 sheet (FreeXL allocates the cells
// for each such record and keeps only the last), and a stream that ends
// inside a sheet, without its EOF record, or whose sheets do not begin where
// the workbook's sheet list says (FreeXL then loses the sheet's cells).
class BiffTextCheck {
public:
    bool sound(const std::string &stream)
    {
        RecordCursor cursor(stream, 0);
        Record rec;
        if (!cursor.next(rec) || rec.type != 0x0809 || rec.size < 2)
            return true; // no BIFF5/BIFF8 workbook: FreeXL refuses it by itself
        const unsigned version = le16(rec.data);
        if (version != 0x0500 && version != 0x0600)
            return true;
        m_biff8 = version == 0x0600;
        const std::size_t maxRecord = m_biff8 ? 8224 : 2080;
        std::uint16_t previous = rec.type;
        int dimensions = 0; // in the current substream
        int depth = 1;      // substreams begun (BOF) and not yet ended (EOF)
        std::vector<std::uint32_t> sheetOffsets, substreams;
        std::size_t at = cursor.position();
        while (cursor.next(rec)) {
            const std::size_t recordAt = at;
            at = cursor.position();
            if (rec.size > maxRecord)
                return false;
            if (rec.type == 0x0085 && substreams.empty() && depth == 1) {
                if (rec.size < 4)
                    return false;
                sheetOffsets.push_back(le32(rec.data));
            }
            if (rec.type == 0x000A && depth > 0) {
                --depth;
            } else if (rec.type == 0x0809) {
                if (depth == 0)
                    substreams.push_back(std::uint32_t(recordAt));
                ++depth;
                dimensions = 0;
            } else if (rec.type == 0x0200) {
                if (++dimensions > 1 || rec.size < (m_biff8 ? 12u : 8u))
                    return false;
                const std::uint64_t rows = m_biff8 ? le32(rec.data + 4) : le16(rec.data + 2);
                const unsigned columns = m_biff8 ? le16(rec.data + 10) : le16(rec.data + 6);
                if (rows > 65536 || columns > 256)
                    return false;
            }
            if (rec.type == 0x003C) { // CONTINUE: only the SST's own are read
                if (previous == 0x00FC && m_biff8 && !m_sstDone && !sst(rec))
                    return false;
                continue;
            }
            previous = rec.type;
            if (rec.type == 0x00FC && m_biff8 && !m_sstDone && !sst(rec))
                return false;
            if (rec.type == 0x041E && m_biff8 && !unicodeFits(rec, 2))
                return false;
            if (rec.type == 0x0204) {
                if (rec.size < 8)
                    return false;
                if (m_biff8 ? !unicodeFits(rec, 6) : std::size_t(8) + le16(rec.data + 6) > rec.size)
                    return false;
            }
        }
        // Every sheet the workbook lists begins where it says, and every
        // sheet in the stream is listed: FreeXL files cells by these offsets.
        std::sort(sheetOffsets.begin(), sheetOffsets.end());
        return depth == 0 && sheetOffsets == substreams;
    }

private:
    struct Header {
        std::size_t chars, width, extra, textAt;
    };

    // The 16-bit count, option byte and optional run count and extension
    // size of a BIFF8 text at `at`, all inside the record.
    static bool header(const Record &rec, std::size_t at, Header &h)
    {
        if (at + 3 > rec.size)
            return false;
        h.chars = le16(rec.data + at);
        const unsigned char flags = rec.data[at + 2];
        h.width = (flags & 0x01) ? 2 : 1;
        std::size_t p = at + 3, runs = 0, ext = 0;
        if (flags & 0x08) {
            if (p + 2 > rec.size)
                return false;
            runs = le16(rec.data + p);
            p += 2;
        }
        if (flags & 0x04) {
            if (p + 4 > rec.size)
                return false;
            ext = le32(rec.data + p);
            p += 4;
        }
        h.extra = ext + 4 * runs;
        h.textAt = p;
        return true;
    }

    static bool unicodeFits(const Record &rec, std::size_t at)
    {
        Header h;
        return header(rec, at, h) && h.textAt + h.chars * h.width <= rec.size;
    }

    // One record of the shared string table; false where FreeXL would read
    // outside it.
    bool sst(const Record &rec)
    {
        std::size_t p = 0;
        if (!m_started) {
            if (rec.size < 8)
                return false;
            m_count = le32(rec.data + 4);
            if (m_count > 1024 * 1024) { // FreeXL gives up on such a table by itself
                m_sstDone = true;
                return true;
            }
            m_started = true;
            p = 8;
        } else if (m_pending > 0) {
            if (rec.size < 1)
                return false;
            const std::size_t width = (rec.data[0] & 0x01) ? 2 : 1;
            p = 1 + m_pending * width;
            if (p > rec.size) {
                if (width == 1) { // FreeXL notices this one and stops
                    m_sstDone = true;
                    return true;
                }
                return false;
            }
            p += m_skip;
            m_skip = p >= rec.size ? p - rec.size : 0;
            m_pending = 0;
            ++m_index;
            m_carry = 0;
        }
        for (; m_index < m_count; ++m_index) {
            if (p >= rec.size)
                return true; // goes on in the next CONTINUE
            p += m_carry;
            Header h;
            if (!header(rec, p, h))
                return false;
            m_skip = h.extra;
            m_carry = 0;
            const std::size_t available = rec.size - h.textAt;
            if (h.chars * h.width > available) {
                m_pending = h.chars - (h.width == 2 ? available / 2 : available);
                return true;
            }
            if (h.chars == 0) { // FreeXL refuses an empty shared string by itself
                m_sstDone = true;
                return true;
            }
            p = h.textAt + h.chars * h.width + m_skip;
            m_carry = p >= rec.size ? p - rec.size : 0;
            m_skip = 0;
        }
        return true;
    }

    bool m_biff8 = false;
    bool m_started = false, m_sstDone = false;
    std::uint64_t m_count = 0, m_index = 0;
    std::size_t m_pending = 0; // characters of a shared string still to come
    std::size_t m_skip = 0;    // run and extension bytes after the current string
    std::size_t m_carry = 0;   // bytes of the last string beyond its record
};

using CellKey = std::uint64_t; // row << 16 | column
struct ExtraCell {
    std::string text;
};

// What the BIFF records tell beyond FreeXL: which sheet is the first
// worksheet (FreeXL counts chart sheets too) and the cached results of its
// formula, boolean and error cells, by position.  BIFF8 only; for older
// workbooks `known` stays false.
struct SheetExtras {
    bool known = false;
    unsigned sheetIndex = 0; // among all sheets, in the workbook's order
    std::string sheetName;
    std::map<CellKey, ExtraCell> cells;
};

SheetExtras readSheetExtras(const std::filesystem::path &file, char separator)
{
    SheetExtras extras;
    std::map<CellKey, ExtraCell> &cells = extras.cells;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return extras;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CompoundFile cfb(std::move(bytes));
    std::string stream;
    if (!cfb.stream({"Workbook", "Book"}, stream))
        return extras;

    // The workbook globals: BIFF version, date system, formats, cell styles
    // and where the first worksheet starts.
    RecordCursor globals(stream, 0);
    Record rec;
    if (!globals.next(rec) || rec.type != 0x0809 || rec.size < 4 || le16(rec.data) != 0x0600)
        return extras;
    bool date1904 = false;
    std::map<unsigned, DateParts> formats;
    std::vector<unsigned> xfFormats;
    std::int64_t sheetPos = -1;
    unsigned sheets = 0;
    std::string text;
    while (globals.next(rec) && rec.type != 0x000A) {
        if (rec.type == 0x0022 && rec.size >= 2) {
            date1904 = le16(rec.data) == 1;
        } else if (rec.type == 0x041E && rec.size >= 5) {
            if (biff8String(globals, rec, 2, true, text))
                formats[le16(rec.data)] = customDateParts(text);
        } else if (rec.type == 0x00E0 && rec.size >= 4) {
            xfFormats.push_back(le16(rec.data + 2));
        } else if (rec.type == 0x0085 && rec.size >= 8) {
            if (sheetPos < 0 && rec.data[5] == 0 && biff8String(globals, rec, 6, false, extras.sheetName)) {
                sheetPos = le32(rec.data);
                extras.sheetIndex = sheets;
            }
            ++sheets;
        }
    }
    if (sheetPos < 0 || std::size_t(sheetPos) >= stream.size())
        return extras;
    extras.known = true;
    auto dateParts = [&](unsigned xf) -> DateParts {
        if (xf >= xfFormats.size())
            return NoDate;
        const unsigned id = xfFormats[xf];
        const auto it = formats.find(id);
        return it != formats.end() ? it->second : builtinDateParts(id);
    };

    RecordCursor sheet(stream, std::size_t(sheetPos));
    if (!sheet.next(rec) || rec.type != 0x0809)
        return extras;
    while (sheet.next(rec) && rec.type != 0x000A) {
        if ((rec.type == 0x0006 || rec.type == 0x0205) && (rec.size < 4 || le16(rec.data + 2) >= 256))
            continue; // BIFF8 sheets have 256 columns
        if (rec.type == 0x0006 && rec.size >= 20) {
            const CellKey key = CellKey(le16(rec.data)) << 16 | le16(rec.data + 2);
            const unsigned xf = le16(rec.data + 4);
            const unsigned char *result = rec.data + 6;
            ExtraCell cell;
            if (le16(result + 6) != 0xFFFF) {
                double v;
                std::memcpy(&v, result, 8);
                const DateParts parts = dateParts(xf);
                if (parts == NoDate || !formatDateSerial(v, date1904, parts, cell.text)) {
                    char buf[kGeneralNumberMax];
                    cell.text.assign(buf, formatGeneralNumber(v, separator, buf));
                }
            } else if (result[0] == 0) { // text, in the STRING record that follows
                Record str;
                while (sheet.peek(str) && (str.type == 0x04BC || str.type == 0x0221 || str.type == 0x0236))
                    sheet.next(str); // shared formula, array and table records come between
                if (sheet.peek(str) && str.type == 0x0207) {
                    sheet.next(str);
                    biff8String(sheet, str, 0, true, cell.text);
                }
            } else if (result[0] == 1) {
                cell.text = result[2] ? "TRUE" : "FALSE";
            } else if (result[0] == 2) {
                cell.text = errorText(result[2]);
            } // 3: an empty text
            cells[key] = std::move(cell);
        } else if (rec.type == 0x0205 && rec.size >= 8) {
            const CellKey key = CellKey(le16(rec.data)) << 16 | le16(rec.data + 2);
            cells[key].text = rec.data[7] ? errorText(rec.data[6]) : (rec.data[6] ? "TRUE" : "FALSE");
        }
    }
    return extras;
}

struct XlsHandle {
    const void *handle = nullptr;
    ~XlsHandle()
    {
        if (handle)
            freexl_close(handle);
    }
};

} // namespace

LoadedTable readXls(const std::filesystem::path &file, const ReadProgress &progress)
{
    const std::string label = fileLabel(file);
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw ReadError(label + " cannot be opened");
        CompoundFile cfb(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        if (!cfb.headerSound())
            throw ReadError(label + " is not a readable Excel workbook: its compound file is damaged or cut short");
        if (!cfb.directorySound())
            throw ReadError(label + " is not a readable Excel workbook: its compound file directory is damaged");
        for (const char *name : {"Workbook", "Book"}) {
            std::string stream;
            // A stream FreeXL would read but whose sectors do not add up is
            // refused as well: what FreeXL makes of it cannot be checked.
            const bool read = cfb.stream({name}, stream);
            if ((!read && cfb.found()) || (read && !BiffTextCheck().sound(stream)))
                throw ReadError(label + " is not a readable Excel workbook: its records are damaged or cut short");
        }
    }
    XlsHandle xls;
    int rc = freexl_open(file.c_str(), &xls.handle);
    if (rc != FREEXL_OK) {
        if (rc == FREEXL_FILE_NOT_FOUND)
            throw ReadError(label + " cannot be opened");
        throw ReadError(label + " is not a readable Excel workbook: " + freexlProblem(rc));
    }
    unsigned int info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw ReadError(label + " is password-protected and cannot be read");
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        throw ReadError(label + " holds no worksheet");
    const char separator = currentNumberSyntax().decimalSeparator;
    const SheetExtras found = readSheetExtras(file, separator);
    // The first worksheet, by its place among all sheets, checked by name.
    unsigned short sheetIndex = 0;
    if (found.known) {
        const char *name = nullptr;
        if (found.sheetIndex < info && freexl_get_worksheet_name(xls.handle, (unsigned short)found.sheetIndex, &name) == FREEXL_OK &&
            name && found.sheetName == name) {
            sheetIndex = (unsigned short)found.sheetIndex;
        } else {
            for (unsigned i = 0; i < info && i < 65535; ++i)
                if (freexl_get_worksheet_name(xls.handle, (unsigned short)i, &name) == FREEXL_OK && name &&
                    found.sheetName == name) {
                    sheetIndex = (unsigned short)i;
                    break;
                }
        }
    }
    if ((rc = freexl_select_active_worksheet(xls.handle, sheetIndex)) != FREEXL_OK)
        throw ReadError(label + " is not a readable Excel workbook: " + freexlProblem(rc));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if ((rc = freexl_worksheet_dimensions(xls.handle, &rows, &columns)) != FREEXL_OK)
        throw ReadError(label + " is not a readable Excel workbook: " + freexlProblem(rc));

    if (std::uint64_t(rows) * columns > std::uint64_t(65536) * 256)
        throw ReadError(label + " is not a readable Excel workbook: its sheet claims " + std::to_string(rows) + " rows and " +
                        std::to_string(columns) + " columns");
    const std::map<CellKey, ExtraCell> &extras = found.cells;
    // Cells FreeXL leaves out may lie beyond the extent it reports.
    unsigned int lastRow = rows;
    unsigned int lastCol = columns;
    for (const auto &[key, cell] : extras) {
        lastRow = std::max(lastRow, unsigned(key >> 16) + 1);
        lastCol = std::max(lastCol, unsigned(key & 0xFFFF) + 1);
    }
    SheetCollector sheet(file);
    std::string text;
    char buf[kGeneralNumberMax];
    auto extra = extras.begin();
    for (unsigned int r = 0; r < lastRow; ++r) {
        if (progress && (r & 1023) == 0 && !progress(r, lastRow))
            throw ReadCancelled();
        for (unsigned int c = 0; c < lastCol; ++c) {
            const CellKey key = CellKey(r) << 16 | c;
            while (extra != extras.end() && extra->first < key)
                ++extra;
            FreeXL_CellValue v;
            v.type = FREEXL_CELL_NULL;
            if (r < rows && c < columns && (rc = freexl_get_cell_value(xls.handle, r, (unsigned short)c, &v)) != FREEXL_OK)
                throw ReadError(label + ": cell " + cellName(c, r) + " cannot be read: " + freexlProblem(rc));
            switch (v.type) {
            case FREEXL_CELL_INT: {
                const auto res = std::to_chars(buf, buf + sizeof buf, v.value.int_value);
                sheet.addCell(c, r, std::string_view(buf, std::size_t(res.ptr - buf)));
                break;
            }
            case FREEXL_CELL_DOUBLE:
                sheet.addCell(c, r, std::string_view(buf, formatGeneralNumber(v.value.double_value, separator, buf)));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                if (v.value.text_value && *v.value.text_value)
                    sheet.addCell(c, r, v.value.text_value);
                else
                    sheet.markUsed(c, r);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (v.value.text_value && formatIsoDate(v.value.text_value, text))
                    sheet.addCell(c, r, text);
                else
                    sheet.addCell(c, r, v.value.text_value ? v.value.text_value : "");
                break;
            default: // FREEXL_CELL_NULL: a formula, boolean or error value, or nothing
                if (extra != extras.end() && extra->first == key)
                    sheet.addCell(c, r, extra->second.text);
                break;
            }
        }
    }
    if (progress && !progress(lastRow, lastRow))
        throw ReadCancelled();
    return sheet.finish();
}

} // namespace velmora
