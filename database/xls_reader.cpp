// The .xls reader: the first worksheet of a BIFF workbook inside an OLE2
// compound file, values shown as the .xlsx reader shows them (numbers with
// 15 significant digits, dates as "dd.mm.yyyy" / "hh:mm:ss" by their number
// format, booleans TRUE / FALSE, error values as text, formulas by their
// cached result).
//
// Workbooks of Excel 97 and later (BIFF8) are read here record by record,
// through a compound-file reader that checks every sector and chain against
// the file's size, and a record reader that checks every length against its
// record.  FreeXL reads the older BIFF versions; it trusts the compound
// file's directory, so it only gets files whose structure passed the checks
// here.  In BIFF8 a blank cell with a format of its own counts as used, as
// in .xlsx; FreeXL does not report those.
#include "database/data_base.h"
#include "database/read_messages.h"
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

Message freexlProblem(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return Message(msg::XlsCannotBeOpened);
    case FREEXL_INSUFFICIENT_MEMORY: return Message(msg::XlsNoMemory);
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE: return Message(msg::XlsHeaderDamaged);
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR: return Message(msg::XlsTruncated);
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY: return Message(msg::XlsChainsDamaged);
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return Message(msg::XlsNoExcelStream);
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX: return Message(msg::XlsStringsDamaged);
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return Message(msg::XlsCharacterSet);
    case FREEXL_CRAFTED_FILE: return Message(msg::XlsCorrupt);
    default: return Message(msg::XlsOtherDamage, code);
    }
}

ReadError unreadable(const std::string &label, Message why)
{
    return ReadError(Message(msg::NotAReadableWorkbook, label, std::move(why)));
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

    // Whether the header, the sector tables and the directory hold together:
    // every chain within the file and free of loops, every entry's name
    // within its 64 bytes.  FreeXL trusts these and is not given a file
    // that fails here.
    bool structureIsSound()
    {
        if (!readHeader())
            return false;
        std::string dir;
        if (!chain(m_fat, m_firstDir, std::uint64_t(-1), dir) || dir.empty())
            return false;
        for (std::size_t off = 0; off + 128 <= dir.size(); off += 128) {
            const unsigned nameBytes = le16(reinterpret_cast<const unsigned char *>(dir.data()) + off + 64);
            if (nameBytes > 64 || nameBytes % 2)
                return false;
        }
        return true;
    }

    bool stream(std::initializer_list<const char *> names, std::string &out)
    {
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
    unsigned m_major = 3;
    unsigned m_sectorSize = 512;
    std::uint32_t m_firstDir = kEndOfChain, m_firstMiniFat = kEndOfChain, m_miniCutoff = 4096;
    std::vector<std::uint32_t> m_fat;
};

// ---- BIFF records --------------------------------------------------------------

// ---- BIFF8 records --------------------------------------------------------------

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

// The payload of one record and of the CONTINUE records after it, read as
// one: a string's characters that run on into a CONTINUE record start there
// with a new option byte.
class Segments {
public:
    void add(std::string_view part) { m_parts.push_back(part); }
    bool u8(unsigned &v)
    {
        if (!settle())
            return false;
        v = (unsigned char)m_parts[m_i][m_pos++];
        return true;
    }
    bool u16(unsigned &v)
    {
        unsigned a, b;
        if (!u8(a) || !u8(b))
            return false;
        v = a | b << 8;
        return true;
    }
    bool u32(std::uint32_t &v)
    {
        unsigned a, b;
        if (!u16(a) || !u16(b))
            return false;
        v = std::uint32_t(a) | std::uint32_t(b) << 16;
        return true;
    }
    bool skip(std::uint64_t n)
    {
        while (n > 0) {
            if (!settle())
                return false;
            const std::size_t take = std::size_t(std::min<std::uint64_t>(n, m_parts[m_i].size() - m_pos));
            m_pos += take;
            n -= take;
        }
        return true;
    }
    // An XLUnicodeString (16-bit count) or ShortXLUnicodeString (8-bit count).
    bool string(bool count16, std::string &out)
    {
        out.clear();
        unsigned cch, flags;
        if (!(count16 ? u16(cch) : u8(cch)) || !u8(flags))
            return false;
        unsigned runs = 0;
        std::uint32_t ext = 0;
        if ((flags & 0x08) && !u16(runs))
            return false;
        if ((flags & 0x04) && !u32(ext))
            return false;
        unsigned high = 0;
        bool wide = flags & 1;
        while (cch > 0) {
            if (m_i < m_parts.size() && m_pos >= m_parts[m_i].size()) {
                // the characters go on in the next CONTINUE record
                if (++m_i >= m_parts.size())
                    return false;
                m_pos = 0;
                unsigned f;
                if (!u8(f))
                    return false;
                wide = f & 1;
                continue;
            }
            unsigned unit;
            if (!(wide ? u16(unit) : u8(unit)))
                return false;
            --cch;
            if (unit >= 0xD800 && unit < 0xDC00) {
                high = unit;
                continue;
            }
            if (unit >= 0xDC00 && unit < 0xE000 && high) {
                const unsigned cp = 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00);
                out.push_back(char(0xF0 | cp >> 18));
                out.push_back(char(0x80 | (cp >> 12 & 0x3F)));
                out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
                out.push_back(char(0x80 | (cp & 0x3F)));
            } else {
                appendUtf8(out, (unit >= 0xD800 && unit < 0xE000) ? 0xFFFD : unit);
            }
            high = 0;
        }
        return skip(std::uint64_t(runs) * 4 + ext);
    }

private:
    bool settle()
    {
        while (m_i < m_parts.size() && m_pos >= m_parts[m_i].size()) {
            ++m_i;
            m_pos = 0;
        }
        return m_i < m_parts.size();
    }
    std::vector<std::string_view> m_parts;
    std::size_t m_i = 0, m_pos = 0;
};

struct Record {
    unsigned type = 0;
    std::string_view data;
};

class RecordReader {
public:
    RecordReader(std::string_view stream, std::size_t pos) : m_s(stream), m_pos(pos) {}
    // False at the end of the stream; throws for a record that runs past it.
    template <typename Fail>
    bool next(Record &r, Fail fail)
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
    // Adds the CONTINUE records that follow to seg.
    template <typename Fail>
    void continues(Segments &seg, Fail fail)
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

double rkValue(std::uint32_t rk)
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

// Reads the first worksheet of a BIFF8 workbook stream.  Returns false when
// the stream is no BIFF8 workbook (an older BIFF version).
bool readBiff8(const std::string &stream, const std::filesystem::path &file, const ReadProgress &progress,
               LoadedTable &out)
{
    const std::string label = fileLabel(file);
    auto damaged = [&]() { throw unreadable(label, Message(msg::WorkbookStreamDamaged)); };
    RecordReader globals(stream, 0);
    Record rec;
    if (!globals.next(rec, damaged) || rec.type != 0x0809 || rec.data.size() < 4 ||
        le16(reinterpret_cast<const unsigned char *>(rec.data.data())) != 0x0600)
        return false;
    auto u16At = [](const Record &r, std::size_t at) { return le16(reinterpret_cast<const unsigned char *>(r.data.data()) + at); };
    auto u32At = [](const Record &r, std::size_t at) { return le32(reinterpret_cast<const unsigned char *>(r.data.data()) + at); };

    // The workbook globals: date system, number formats, cell formats,
    // shared strings and where the first worksheet starts.
    bool date1904 = false;
    std::map<unsigned, DateParts> formats;
    std::vector<unsigned> xfFormats;
    std::string sstBytes;
    std::vector<std::uint32_t> sstOffsets{0};
    std::int64_t sheetPos = -1;
    unsigned sheets = 0;
    std::string text;
    bool ended = false;
    while (globals.next(rec, damaged)) {
        if (rec.type == 0x000A) {
            ended = true;
            break;
        }
        switch (rec.type) {
        case 0x002F: throw ReadError(Message(msg::PasswordProtected, label));
        case 0x0022:
            if (rec.data.size() >= 2)
                date1904 = u16At(rec, 0) == 1;
            break;
        case 0x041E:
            if (rec.data.size() >= 5) {
                Segments seg;
                seg.add(rec.data.substr(2));
                if (seg.string(true, text))
                    formats[u16At(rec, 0)] = customDateParts(text);
            }
            break;
        case 0x00E0:
            if (rec.data.size() >= 4)
                xfFormats.push_back(u16At(rec, 2));
            break;
        case 0x0085:
            if (rec.data.size() >= 8) {
                if (sheetPos < 0 && (unsigned char)rec.data[5] == 0)
                    sheetPos = u32At(rec, 0);
                ++sheets;
            }
            break;
        case 0x00FC: {
            if (rec.data.size() < 8)
                damaged();
            Segments seg;
            seg.add(rec.data.substr(8));
            globals.continues(seg, damaged);
            const std::uint32_t count = u32At(rec, 4);
            for (std::uint32_t i = 0; i < count; ++i) {
                if (!seg.string(true, text))
                    break; // a short table: the missing strings are errors where used
                if (sstBytes.size() + text.size() > 0xFFFFFFF0u)
                    damaged();
                sstBytes += text;
                sstOffsets.push_back(std::uint32_t(sstBytes.size()));
            }
            break;
        }
        default: break;
        }
    }
    if (!ended && sheetPos < 0)
        damaged();
    if (sheets == 0 || sheetPos < 0)
        throw ReadError(Message(msg::NoWorksheet, label));
    if (std::size_t(sheetPos) >= stream.size())
        damaged();
    auto dateParts = [&](unsigned xf) -> DateParts {
        if (xf >= xfFormats.size())
            return NoDate;
        const unsigned id = xfFormats[xf];
        const auto it = formats.find(id);
        return it != formats.end() ? it->second : builtinDateParts(id);
    };

    // The sheet's cells, in the order of the records; sorted afterwards,
    // since writers need not keep rows in order.
    // A cell's text lies in cellText, or for a shared string in sstBytes
    // (kShared set in offset): a string used by many cells is kept once.
    // Offsets are 64-bit, so no total of text can wrap them.
    struct Cell {
        std::uint32_t key; // row << 8 | column
        std::uint32_t length; // kUsedOnly: a formatted blank
        std::uint64_t offset;
    };
    constexpr std::uint32_t kUsedOnly = 0xFFFFFFFFu;
    constexpr std::uint64_t kShared = std::uint64_t(1) << 63;
    std::vector<Cell> cells;
    std::string cellText;
    const char separator = currentNumberSyntax().decimalSeparator;
    char buf[kGeneralNumberMax];
    auto put = [&](unsigned row, unsigned col, std::string_view t) {
        if (col >= 256)
            throw ReadError(Message(msg::InFile, label, Message(msg::CellBeyond256Columns)));
        if (cellText.size() + t.size() > kMaxTableTextBytes)
            throw ReadError(Message(msg::TableTextTooLarge, label, kMaxTableTextBytes >> 30));
        cells.push_back({std::uint32_t(row) << 8 | col, std::uint32_t(t.size()), cellText.size()});
        cellText.append(t);
    };
    auto blank = [&](unsigned row, unsigned col) {
        if (col >= 256)
            throw ReadError(Message(msg::InFile, label, Message(msg::CellBeyond256Columns)));
        cells.push_back({std::uint32_t(row) << 8 | col, kUsedOnly, 0});
    };
    auto number = [&](unsigned row, unsigned col, unsigned xf, double v) {
        const DateParts parts = dateParts(xf);
        if (parts != NoDate && formatDateSerial(v, date1904, parts, text))
            put(row, col, text);
        else
            put(row, col, std::string_view(buf, formatGeneralNumber(v, separator, buf)));
    };
    auto sharedString = [&](unsigned row, unsigned col, std::uint32_t index) {
        if (index >= sstOffsets.size() - 1)
            throw ReadError(Message(msg::InFile, label, Message(msg::MissingSharedString, cellName(col, row), index)));
        if (col >= 256)
            throw ReadError(Message(msg::InFile, label, Message(msg::CellBeyond256Columns)));
        const std::string_view t = std::string_view(sstBytes).substr(sstOffsets[index], sstOffsets[index + 1] - sstOffsets[index]);
        if (exceedsCellLength(t))
            throw ReadError(Message(msg::InFile, label, Message(msg::CellTooLong, cellName(col, row), quotedStart(t))));
        cells.push_back({std::uint32_t(row) << 8 | col, std::uint32_t(t.size()), kShared | sstOffsets[index]});
    };

    RecordReader sheet(stream, std::size_t(sheetPos));
    if (!sheet.next(rec, damaged) || rec.type != 0x0809)
        damaged();
    std::uint64_t records = 0;
    while (sheet.next(rec, damaged) && rec.type != 0x000A) {
        if (progress && (++records & 0xFFFF) == 0 && !progress(sheet.pos(), stream.size()))
            throw ReadCancelled();
        const std::size_t n = rec.data.size();
        switch (rec.type) {
        case 0x0203: // NUMBER
            if (n >= 14) {
                double v;
                std::memcpy(&v, rec.data.data() + 6, 8);
                number(u16At(rec, 0), u16At(rec, 2), u16At(rec, 4), v);
            }
            break;
        case 0x027E: // RK
            if (n >= 10)
                number(u16At(rec, 0), u16At(rec, 2), u16At(rec, 4), rkValue(u32At(rec, 6)));
            break;
        case 0x00BD: // MULRK
            if (n >= 6) {
                const unsigned row = u16At(rec, 0), first = u16At(rec, 2);
                for (std::size_t i = 0; 4 + i * 6 + 6 <= n - 2; ++i)
                    number(row, first + unsigned(i), u16At(rec, 4 + i * 6), rkValue(u32At(rec, 4 + i * 6 + 2)));
            }
            break;
        case 0x00FD: // LABELSST
            if (n >= 10)
                sharedString(u16At(rec, 0), u16At(rec, 2), u32At(rec, 6));
            break;
        case 0x0204:   // LABEL
        case 0x00D6: { // RSTRING
            if (n < 8)
                break;
            const unsigned row = u16At(rec, 0), col = u16At(rec, 2);
            Segments seg;
            seg.add(rec.data.substr(6));
            sheet.continues(seg, damaged);
            // RSTRING's formatting runs follow the text; the text is all we keep
            if (!seg.string(true, text) && rec.type != 0x00D6)
                damaged();
            if (text.empty())
                blank(row, col);
            else
                put(row, col, text);
            break;
        }
        case 0x0205: // BOOLERR
            if (n >= 8) {
                const unsigned value = (unsigned char)rec.data[6];
                put(u16At(rec, 0), u16At(rec, 2), rec.data[7] ? errorText(value) : (value ? "TRUE" : "FALSE"));
            }
            break;
        case 0x0201: // BLANK
            if (n >= 6)
                blank(u16At(rec, 0), u16At(rec, 2));
            break;
        case 0x00BE: // MULBLANK
            if (n >= 6) {
                const unsigned row = u16At(rec, 0), first = u16At(rec, 2);
                for (std::size_t i = 0; 4 + i * 2 + 2 <= n - 2; ++i)
                    blank(row, first + unsigned(i));
            }
            break;
        case 0x0006: { // FORMULA, with its cached result
            if (n < 20)
                break;
            const unsigned row = u16At(rec, 0), col = u16At(rec, 2), xf = u16At(rec, 4);
            const auto *result = reinterpret_cast<const unsigned char *>(rec.data.data()) + 6;
            if (le16(result + 6) != 0xFFFF) {
                double v;
                std::memcpy(&v, result, 8);
                number(row, col, xf, v);
            } else if (result[0] == 0) { // text, in the STRING record that follows
                const std::size_t mark = sheet.pos();
                Record str;
                bool found = false;
                while (sheet.next(str, damaged)) {
                    if (str.type == 0x04BC || str.type == 0x0221 || str.type == 0x0236)
                        continue; // shared formula, array and table records come between
                    found = str.type == 0x0207;
                    break;
                }
                if (!found) {
                    sheet.seek(mark);
                    blank(row, col);
                    break;
                }
                Segments seg;
                seg.add(str.data);
                sheet.continues(seg, damaged);
                if (seg.string(true, text) && !text.empty())
                    put(row, col, text);
                else
                    blank(row, col);
            } else if (result[0] == 1) {
                put(row, col, result[2] ? "TRUE" : "FALSE");
            } else if (result[0] == 2) {
                put(row, col, errorText(result[2]));
            } else {
                blank(row, col); // an empty text
            }
            break;
        }
        default: break;
        }
    }

    std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) { return a.key < b.key; });
    SheetCollector collector(file);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i + 1 < cells.size() && cells[i + 1].key == cells[i].key)
            continue; // a cell written twice: the later record counts
        const Cell &c = cells[i];
        if (c.length == kUsedOnly)
            collector.markUsed(c.key & 0xFF, c.key >> 8);
        else
            collector.addCell(c.key & 0xFF, c.key >> 8,
                              c.offset & kShared ? std::string_view(sstBytes).substr(c.offset & ~kShared, c.length)
                                                 : std::string_view(cellText).substr(c.offset, c.length));
    }
    if (progress && !progress(stream.size(), stream.size()))
        throw ReadCancelled();
    out = collector.finish();
    return true;
}

// ---- older BIFF versions, through FreeXL --------------------------------------

// FreeXL copies records and their strings by the lengths they state; a
// workbook of the older versions reaches it only when every record lies
// within the stream and the format's 2080 bytes, and every string within its
// record.
bool legacyRecordsAreSound(std::string_view stream)
{
    const auto *p = reinterpret_cast<const unsigned char *>(stream.data());
    std::size_t pos = 0;
    while (pos + 4 <= stream.size()) {
        const unsigned type = le16(p + pos), size = le16(p + pos + 2);
        if (size > 2080 || pos + 4 + size > stream.size())
            return false;
        const unsigned char *d = p + pos + 4;
        auto fits = [&](std::size_t fixed, std::size_t count) { return size >= fixed && fixed + count <= size; };
        switch (type) {
        case 0x0085: if (size < 7 || !fits(7, d[6])) return false; break;               // BOUNDSHEET
        case 0x0204:                                                                      // LABEL
        case 0x00D6: if (size < 8 || !fits(8, le16(d + 6))) return false; break;        // RSTRING
        case 0x041E: if (size < 3 || !fits(3, d[2])) return false; break;               // FORMAT
        case 0x001E: if (size < 1 || !fits(1, d[0])) return false; break;               // FORMAT (BIFF2, 3)
        case 0x0207: if (size < 2 || !fits(2, le16(d))) return false; break;            // STRING
        case 0x0004: if (size < 8 || !fits(8, d[7])) return false; break;               // LABEL (BIFF2)
        case 0x0203: if (size < 14) return false; break;                                 // NUMBER
        case 0x027E: if (size < 10) return false; break;                                 // RK
        case 0x00BD: if (size < 6 || (size - 6) % 6) return false; break;              // MULRK
        default: break;
        }
        pos += 4 + size;
    }
    return true;
}

struct XlsHandle {
    const void *handle = nullptr;
    ~XlsHandle()
    {
        if (handle)
            freexl_close(handle);
    }
};

LoadedTable readWithFreeXl(const std::filesystem::path &file, const ReadProgress &progress)
{
    const std::string label = fileLabel(file);
    XlsHandle xls;
    int rc = freexl_open(file.c_str(), &xls.handle);
    if (rc != FREEXL_OK) {
        if (rc == FREEXL_FILE_NOT_FOUND)
            throw ReadError(Message(msg::WorkbookCannotBeOpened, label));
        throw unreadable(label, freexlProblem(rc));
    }
    unsigned int info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw ReadError(Message(msg::PasswordProtected, label));
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        throw ReadError(Message(msg::NoWorksheet, label));
    if ((rc = freexl_select_active_worksheet(xls.handle, 0)) != FREEXL_OK)
        throw unreadable(label, freexlProblem(rc));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if ((rc = freexl_worksheet_dimensions(xls.handle, &rows, &columns)) != FREEXL_OK)
        throw unreadable(label, freexlProblem(rc));
    if (std::uint64_t(rows) * columns > std::uint64_t(65536) * 256)
        throw unreadable(label, Message(msg::SheetClaims, rows, columns));

    const char separator = currentNumberSyntax().decimalSeparator;
    SheetCollector sheet(file);
    std::string text;
    char buf[kGeneralNumberMax];
    for (unsigned int r = 0; r < rows; ++r) {
        if (progress && (r & 1023) == 0 && !progress(r, rows))
            throw ReadCancelled();
        for (unsigned int c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if ((rc = freexl_get_cell_value(xls.handle, r, (unsigned short)c, &v)) != FREEXL_OK)
                throw ReadError(Message(msg::InFile, label, Message(msg::CellCannotBeRead, cellName(c, r), freexlProblem(rc))));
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
            default: // FREEXL_CELL_NULL
                break;
            }
        }
    }
    if (progress && !progress(rows, rows))
        throw ReadCancelled();
    return sheet.finish();
}

} // namespace

LoadedTable readXls(const std::filesystem::path &file, const ReadProgress &progress)
{
    const std::string label = fileLabel(file);
    std::string stream;
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw ReadError(Message(msg::WorkbookCannotBeOpened, label));
        CompoundFile cfb(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        in.close();
        if (!cfb.structureIsSound())
            throw unreadable(label, Message(msg::CompoundFileDamaged));
        if (!cfb.stream({"Workbook", "Book"}, stream))
            throw unreadable(label, Message(msg::NoWorkbookStream));
    } // the file's bytes are let go; the workbook stream is all that is read
    LoadedTable table;
    if (readBiff8(stream, file, progress, table))
        return table;
    if (!legacyRecordsAreSound(stream))
        throw unreadable(label, Message(msg::WorkbookStreamDamaged));
    return readWithFreeXl(file, progress);
}

} // namespace velmora
