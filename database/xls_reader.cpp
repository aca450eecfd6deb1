// The .xls reader: the first worksheet of a BIFF workbook inside an OLE2
// compound file, values shown as the .xlsx reader shows them (numbers with
// 15 significant digits, dates as "dd.mm.yyyy" / "hh:mm:ss" by their number
// format, booleans TRUE / FALSE, error values as text, formulas by their
// cached result).
//
// Workbooks of Excel 97 and later (BIFF8) are read here record by record,
// through a compound-file reader that checks every sector and chain against
// the file's size, and a record reader that checks every length against its
// record; the older versions the same way in biff5_reader.cpp.  A blank cell
// with a format of its own counts as used, as in .xlsx.
#include "database/data_base.h"
#include "database/read_messages.h"
#include "database/excel_internal.h"
#include "database/number_syntax.h"
#include "database/biff_records.h"
#include "database/compound_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

namespace velmora {

namespace {

ReadError unreadable(const std::string &label, Message why)
{
    return ReadError(Message(msg::NotAReadableWorkbook, label, std::move(why)));
}

// The whole file, read into a buffer of its size (growing a buffer as the
// bytes come could take twice the file).
std::string wholeFile(const std::filesystem::path &file, const std::string &label)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ReadError(Message(msg::WorkbookCannotBeOpened, label));
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    std::string bytes;
    if (!ec)
        bytes.reserve(std::size_t(size));
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        bytes.append(chunk, std::size_t(in.gcount()));
    return bytes;
}

using biff::errorText;
using biff::le16;
using biff::le32;
using biff::Record;
using biff::RecordReader;
using biff::rkValue;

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
    auto u16At = [](const Record &r, std::size_t at) {
        return le16(reinterpret_cast<const unsigned char *>(r.data.data()) + at);
    };
    auto u32At = [](const Record &r, std::size_t at) {
        return le32(reinterpret_cast<const unsigned char *>(r.data.data()) + at);
    };

    // The workbook globals: date system, number formats, cell formats,
    // shared strings and where the first worksheet starts.
    bool date1904 = false;
    std::map<unsigned, DateParts> formats;
    std::vector<unsigned> xfFormats;
    auto strings = std::make_shared<SharedStrings>();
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
        case 0x002F:
            throw ReadError(Message(msg::PasswordProtected, label));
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
                if (strings->textBytes() + text.size() > kMaxTableTextBytes)
                    throw ReadError(Message(msg::TableTextTooLarge, label, kMaxTableTextBytes >> 30));
                strings->add(text);
            }
            strings->shrinkToFit();
            break;
        }
        default:
            break;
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

    // Shared strings stay in `strings`, kept once however many cells use them.
    biff::SheetCells cells;
    const char separator = currentNumberSyntax().decimalSeparator;
    char buf[kGeneralNumberMax];
    auto put = [&](unsigned row, unsigned col, std::string_view t) {
        if (col >= 256)
            throw ReadError(Message(msg::InFile, label, Message(msg::CellBeyond256Columns)));
        if (cells.textSize() + t.size() > kMaxTableTextBytes)
            throw ReadError(Message(msg::TableTextTooLarge, label, kMaxTableTextBytes >> 30));
        cells.add(row, col, t);
    };
    auto blank = [&](unsigned row, unsigned col) {
        if (col >= 256)
            throw ReadError(Message(msg::InFile, label, Message(msg::CellBeyond256Columns)));
        cells.blank(row, col);
    };
    auto number = [&](unsigned row, unsigned col, unsigned xf, double v) {
        const DateParts parts = dateParts(xf);
        if (parts != NoDate && formatDateSerial(v, date1904, parts, text))
            put(row, col, text);
        else
            put(row, col, std::string_view(buf, formatGeneralNumber(v, separator, buf)));
    };
    auto sharedString = [&](unsigned row, unsigned col, std::uint32_t index) {
        if (index >= strings->size())
            throw ReadError(Message(msg::InFile, label, Message(msg::MissingSharedString, cellName(col, row), index)));
        if (col >= 256)
            throw ReadError(Message(msg::InFile, label, Message(msg::CellBeyond256Columns)));
        if (strings->exceedsCellLength(index))
            throw ReadError(Message(msg::InFile, label,
                                    Message(msg::CellTooLong, cellName(col, row), quotedStart((*strings)[index]))));
        cells.shared(row, col, index);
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
        case 0x0809: // an embedded chart or other substream: none of its records are cells
            sheet.skipSubstream(damaged);
            break;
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
        default:
            break;
        }
    }

    SheetCollector collector(file, std::move(strings));
    cells.collect(collector);
    if (progress && !progress(stream.size(), stream.size()))
        throw ReadCancelled();
    out = collector.finish();
    return true;
}

} // namespace

LoadedTable readXls(const std::filesystem::path &file, const ReadProgress &progress)
{
    const std::string label = fileLabel(file);
    std::string stream;
    {
        CompoundFile cfb(wholeFile(file, label));
        if (!cfb.structureIsSound())
            throw unreadable(label, Message(msg::CompoundFileDamaged));
        // A file with both streams keeps its Excel 97 workbook in "Workbook".
        switch (cfb.stream({"Workbook", "Book"}, stream)) {
        case CompoundFile::Lookup::Found:
            break;
        case CompoundFile::Lookup::Damaged:
            throw unreadable(label, Message(msg::XlsChainsDamaged));
        case CompoundFile::Lookup::Missing:
            // an .xlsx package encrypted with a password travels in a compound file
            if (cfb.hasStream("EncryptedPackage"))
                throw ReadError(Message(msg::WorkbookEncrypted, label));
            throw unreadable(label, Message(msg::NoWorkbookStream));
        }
    } // the file's bytes are let go; the workbook stream is all that is read
    LoadedTable table;
    if (readBiff8(stream, file, progress, table) || biff::readOlderBiff(stream, file, progress, table))
        return table;
    throw unreadable(label, Message(msg::WorkbookStreamDamaged));
}

LoadedTable readPlainBiff(const std::filesystem::path &file, const ReadProgress &progress)
{
    // Excel 2.x - 4.0 saved a worksheet as its record stream alone.
    const std::string label = fileLabel(file);
    const std::string stream = wholeFile(file, label);
    LoadedTable table;
    if (biff::readOlderBiff(stream, file, progress, table))
        return table;
    throw unreadable(label, Message(msg::WorkbookStreamDamaged));
}

} // namespace velmora
