// The .xls reader for workbooks of Excel 95 (BIFF5) and for the worksheets
// of Excel 2.x, 3.0 and 4.0 (BIFF2, 3, 4), record by record as the BIFF8
// reader reads Excel 97 and later: the same cell kinds (numbers, text,
// booleans TRUE / FALSE, error values, formulas by their cached result,
// blanks with a format of their own counted as used), dates by their number
// format, and every length checked against its record.  Text is 8-bit in the
// workbook's code page.
#include "database/biff_records.h"
#include "database/excel_internal.h"
#include "database/number_syntax.h"
#include "database/read_messages.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace velmora::biff {

namespace {

// The name under which the system's converters know a CODEPAGE value.
QByteArray codePageName(unsigned cp)
{
    switch (cp) {
    case 367:    // US-ASCII
    case 1200:   // UTF-16, which BIFF5's 8-bit strings cannot be: read as the default
    case 0x8001: // Windows-1252 in the older versions
        return "windows-1252";
    case 0x8000:
    case 10000:
        return "macintosh";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    default:
        break;
    }
    if (cp == 874 || (cp >= 1250 && cp <= 1258))
        return "windows-" + QByteArray::number(cp);
    return "CP" + QByteArray::number(cp);
}

// 8-bit text in one code page, as UTF-8.
class CodePage {
public:
    CodePage() { select(1252); }
    void select(unsigned cp)
    {
        m_decoder.emplace(codePageName(cp).constData(), QStringConverter::Flag::Stateless);
        if (!m_decoder->isValid())
            m_decoder.emplace("windows-1252", QStringConverter::Flag::Stateless);
    }
    void decode(std::string_view bytes, std::string &out)
    {
        out.clear();
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c < 0x80; })) {
            out.assign(bytes);
            return;
        }
        const QString text = m_decoder->decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        const QByteArray utf8 = text.toUtf8();
        out.assign(utf8.constData(), std::size_t(utf8.size()));
    }

private:
    std::optional<QStringDecoder> m_decoder;
};

} // namespace

bool readOlderBiff(std::string_view stream, const std::filesystem::path &file, const ReadProgress &progress,
                   LoadedTable &out)
{
    const std::string label = fileLabel(file);
    auto damaged = [&]() {
        throw ReadError(Message(msg::NotAReadableWorkbook, label, Message(msg::WorkbookStreamDamaged)));
    };
    RecordReader reader(stream, 0);
    Record rec;
    if (!reader.next(rec, damaged) || !isBof(rec.type) || rec.data.size() < 4)
        return false;
    // BIFF2 ... BIFF4 by the BOF's type; BIFF5 by its version field.
    unsigned version = 0;
    switch (rec.type) {
    case 0x0009:
        version = 2;
        break;
    case 0x0209:
        version = 3;
        break;
    case 0x0409:
        version = 4;
        break;
    default:
        if (rec.u16(0) != 0x0500)
            return false;
        version = 5;
        break;
    }
    // BIFF5's globals name their sheets; a BIFF2-4 stream is a worksheet
    // whose formats come before its cells.
    const bool workbook = version == 5 && rec.u16(2) == 0x0005;
    if (!workbook && rec.u16(2) != 0x0010)
        throw ReadError(Message(msg::NoWorksheet, label));

    CodePage codePage;
    bool date1904 = false;
    std::map<unsigned, DateParts> formats; // by format index
    unsigned formatCount = 0;              // BIFF2-4 number their formats in order
    std::vector<unsigned> xfFormats;       // the format of each cell format
    std::string text;

    // Records of the globals (and of a BIFF2-4 worksheet's head); true when
    // the record was one of them.
    auto global = [&](const Record &r) {
        const std::size_t n = r.data.size();
        switch (r.type) {
        case 0x002F:
            throw ReadError(Message(msg::PasswordProtected, label)); // FILEPASS
        case 0x0042:                                                 // CODEPAGE
            if (n >= 2)
                codePage.select(r.u16(0));
            return true;
        case 0x0022: // DATEMODE
            if (n >= 2)
                date1904 = r.u16(0) == 1;
            return true;
        case 0x041E:   // FORMAT: index, then an 8-bit counted string (BIFF4: unused word)
        case 0x001E: { // FORMAT of BIFF2, 3: the string alone
            const std::size_t at = r.type == 0x041E ? 2 : 0;
            if (n < at + 1 || at + 1 + r.u8(at) > n)
                return true;
            codePage.decode(r.data.substr(at + 1, r.u8(at)), text);
            const unsigned index = version == 5 ? r.u16(0) : formatCount;
            formats[index] = customDateParts(text);
            ++formatCount;
            return true;
        }
        case 0x00E0: // XF of BIFF5: font, format
            if (n >= 4)
                xfFormats.push_back(r.u16(2));
            return true;
        case 0x0443: // XF of BIFF4, 0x0243 of BIFF3: font, format (bytes)
        case 0x0243:
            if (n >= 2)
                xfFormats.push_back(r.u8(1));
            return true;
        default:
            return false;
        }
    };

    std::int64_t sheetPos = -1;
    if (workbook) {
        unsigned sheets = 0;
        bool ended = false;
        while (reader.next(rec, damaged)) {
            if (rec.type == 0x000A) {
                ended = true;
                break;
            }
            if (global(rec))
                continue;
            if (rec.type == 0x00FC) // SST: Excel 97's shared strings, which no older workbook has
                damaged();
            if (rec.type == 0x0085 && rec.data.size() >= 6) { // BOUNDSHEET: offset, visibility, type, name
                if (sheetPos < 0 && rec.u8(5) == 0)
                    sheetPos = rec.u32(0);
                ++sheets;
            }
        }
        if (!ended && sheetPos < 0)
            damaged();
        if (sheets == 0 || sheetPos < 0)
            throw ReadError(Message(msg::NoWorksheet, label));
        if (std::size_t(sheetPos) >= stream.size())
            damaged();
        reader.seek(std::size_t(sheetPos));
        if (!reader.next(rec, damaged) || !isBof(rec.type))
            damaged();
    }

    auto dateParts = [&](unsigned xf) -> DateParts {
        if (xf >= xfFormats.size())
            return NoDate;
        const unsigned id = xfFormats[xf];
        const auto it = formats.find(id);
        return it != formats.end() ? it->second : version == 5 ? builtinDateParts(id) : NoDate;
    };

    SheetCells cells;
    const char separator = currentNumberSyntax().decimalSeparator;
    char buf[kGeneralNumberMax];
    auto checkColumn = [&](unsigned col) {
        if (col >= 256)
            throw ReadError(Message(msg::InFile, label, Message(msg::CellBeyond256Columns)));
    };
    auto put = [&](unsigned row, unsigned col, std::string_view t) {
        checkColumn(col);
        if (t.empty())
            cells.blank(row, col);
        else
            cells.add(row, col, t);
    };
    auto blank = [&](unsigned row, unsigned col) { put(row, col, {}); };
    auto number = [&](unsigned row, unsigned col, DateParts parts, double v) {
        if (parts != NoDate && formatDateSerial(v, date1904, parts, text))
            put(row, col, text);
        else
            put(row, col, std::string_view(buf, formatGeneralNumber(v, separator, buf)));
    };
    // A counted 8-bit string at `at` of the record (the count 8 or 16 bits).
    auto string8 = [&](const Record &r, std::size_t at, bool count16, std::string &o) {
        const std::size_t n = r.data.size();
        if (at + (count16 ? 2 : 1) > n)
            return false;
        const std::size_t count = count16 ? r.u16(at) : r.u8(at);
        at += count16 ? 2 : 1;
        if (at + count > n)
            return false;
        codePage.decode(r.data.substr(at, count), o);
        return true;
    };
    // The cell format of a record: BIFF2 gives the cell's attributes, whose
    // second byte holds the format's index.
    auto partsAt = [&](const Record &r) {
        if (version == 2) {
            const auto it = formats.find(r.u8(5) & 0x3F);
            return it != formats.end() ? it->second : NoDate;
        }
        return dateParts(r.u16(4));
    };
    // BIFF2 cell records carry 3 attribute bytes where the later versions
    // keep a 16-bit cell format: their values start one byte further.
    const std::size_t head = version == 2 ? 7 : 6;
    // A formula's cached result (8 bytes at `at`); a text result comes in the
    // STRING record that follows.
    auto formula = [&](const Record &r, std::size_t at) {
        const unsigned row = r.u16(0), col = r.u16(2);
        const auto *result = reinterpret_cast<const unsigned char *>(r.data.data()) + at;
        if (le16(result + 6) != 0xFFFF) {
            number(row, col, partsAt(r), r.f64(at));
        } else if (result[0] == 0) {
            const std::size_t mark = reader.pos();
            Record str;
            bool found = false;
            while (reader.next(str, damaged)) {
                if (str.type == 0x04BC || str.type == 0x0221 || str.type == 0x0236 || str.type == 0x0021 ||
                    str.type == 0x0036)
                    continue; // shared formula, array and table records come between
                found = str.type == 0x0207 || str.type == 0x0007;
                break;
            }
            if (found && string8(str, 0, str.type == 0x0207, text)) {
                put(row, col, text);
            } else {
                if (!found)
                    reader.seek(mark);
                blank(row, col);
            }
        } else if (result[0] == 1) {
            put(row, col, result[2] ? "TRUE" : "FALSE");
        } else if (result[0] == 2) {
            put(row, col, errorText(result[2]));
        } else {
            blank(row, col); // an empty text
        }
    };

    std::uint64_t records = 0;
    while (reader.next(rec, damaged) && rec.type != 0x000A) {
        if (progress && (++records & 0xFFFF) == 0 && !progress(reader.pos(), stream.size()))
            throw ReadCancelled();
        const std::size_t n = rec.data.size();
        if (isBof(rec.type)) { // an embedded chart or other substream: none of its records are cells
            reader.skipSubstream(damaged);
            continue;
        }
        if (!workbook && global(rec))
            continue;
        switch (rec.type) {
        case 0x0203: // NUMBER
        case 0x0003: // NUMBER of BIFF2
            if (n >= head + 8)
                number(rec.u16(0), rec.u16(2), partsAt(rec), rec.f64(head));
            break;
        case 0x0002: // INTEGER of BIFF2
            if (n >= head + 2)
                number(rec.u16(0), rec.u16(2), partsAt(rec), double(rec.u16(head)));
            break;
        case 0x027E: // RK
            if (n >= 10)
                number(rec.u16(0), rec.u16(2), partsAt(rec), rkValue(rec.u32(6)));
            break;
        case 0x00BD: // MULRK
            if (n >= 6) {
                const unsigned row = rec.u16(0), first = rec.u16(2);
                for (std::size_t i = 0; 4 + i * 6 + 6 <= n - 2; ++i)
                    number(row, first + unsigned(i), dateParts(rec.u16(4 + i * 6)), rkValue(rec.u32(4 + i * 6 + 2)));
            }
            break;
        case 0x0204:   // LABEL: a 16-bit count
        case 0x00D6:   // RSTRING: the same, then its formatting runs
        case 0x0004: { // LABEL of BIFF2: an 8-bit count
            if (n < head)
                break;
            if (!string8(rec, head, rec.type != 0x0004, text))
                damaged();
            put(rec.u16(0), rec.u16(2), text);
            break;
        }
        case 0x0205: // BOOLERR
        case 0x0005:
            if (n >= head + 2) {
                const unsigned value = rec.u8(head);
                put(rec.u16(0), rec.u16(2), rec.u8(head + 1) ? errorText(value) : (value ? "TRUE" : "FALSE"));
            }
            break;
        case 0x0201: // BLANK
        case 0x0001:
            if (n >= head)
                blank(rec.u16(0), rec.u16(2));
            break;
        case 0x00BE: // MULBLANK
            if (n >= 6) {
                const unsigned row = rec.u16(0), first = rec.u16(2);
                for (std::size_t i = 0; 4 + i * 2 + 2 <= n - 2; ++i)
                    blank(row, first + unsigned(i));
            }
            break;
        case 0x00FD: // LABELSST: a string of a table that no older workbook has
            damaged();
            break;
        case 0x0006: // FORMULA (BIFF2 and BIFF5), 0x0206 of BIFF3, 0x0406 of BIFF4
        case 0x0206:
        case 0x0406:
            if (n >= head + 8)
                formula(rec, head);
            break;
        default:
            break;
        }
    }

    SheetCollector collector(file);
    cells.collect(collector);
    if (progress && !progress(stream.size(), stream.size()))
        throw ReadCancelled();
    out = collector.finish();
    return true;
}

} // namespace velmora::biff
