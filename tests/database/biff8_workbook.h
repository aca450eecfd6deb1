#pragma once
// Small BIFF8 workbooks written byte by byte for the .xls reader's tests: the
// records of a workbook's globals and of its one worksheet, packed into a
// Workbook stream inside a minimal OLE2 compound file (version 3, 512-byte
// sectors, the stream padded to the 4096 bytes that keep it out of the mini
// stream).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::biff8 {

// Little-endian fields of a record body.
class Body {
public:
    Body &u8(unsigned v)
    {
        m_bytes.push_back(char(v & 0xFF));
        return *this;
    }
    Body &u16(unsigned v) { return u8(v).u8(v >> 8); }
    Body &u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Body &f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return u32(std::uint32_t(bits)).u32(std::uint32_t(bits >> 32));
    }
    Body &bytes(std::string_view b)
    {
        m_bytes.append(b);
        return *this;
    }
    // An XLUnicodeString with a 16-bit count: 8-bit characters when every
    // UTF-16 unit fits in a byte, 16-bit ones otherwise.
    Body &text(std::u16string_view s)
    {
        bool wide = false;
        for (char16_t c : s)
            wide = wide || c > 0xFF;
        u16(unsigned(s.size())).u8(wide ? 1 : 0);
        for (char16_t c : s)
            wide ? u16(c) : u8(c);
        return *this;
    }
    const std::string &str() const { return m_bytes; }

private:
    std::string m_bytes;
};

inline std::string record(unsigned type, const Body &body)
{
    Body head;
    head.u16(type).u16(unsigned(body.str().size()));
    return head.str() + body.str();
}

// ---- records ---------------------------------------------------------------------

constexpr unsigned kXf = 15; // the cell format every cell uses: General

inline std::uint32_t rkInteger(std::int32_t v, bool times100 = false)
{
    return std::uint32_t(v) << 2 | 2u | (times100 ? 1u : 0u);
}
// The upper 30 bits of a double; the lower ones are lost (an exact RK float
// has them zero).
inline std::uint32_t rkFloat(double v, bool times100 = false)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return (std::uint32_t(bits >> 32) & ~3u) | (times100 ? 1u : 0u);
}

inline std::string number(unsigned row, unsigned col, double v, unsigned xf = kXf)
{
    return record(0x0203, Body().u16(row).u16(col).u16(xf).f64(v));
}
inline std::string rk(unsigned row, unsigned col, std::uint32_t value)
{
    return record(0x027E, Body().u16(row).u16(col).u16(kXf).u32(value));
}
inline std::string mulrk(unsigned row, unsigned firstCol, const std::vector<std::uint32_t> &values)
{
    Body b;
    b.u16(row).u16(firstCol);
    for (std::uint32_t v : values)
        b.u16(kXf).u32(v);
    return record(0x00BD, b.u16(firstCol + unsigned(values.size()) - 1));
}
inline std::string blank(unsigned row, unsigned col) { return record(0x0201, Body().u16(row).u16(col).u16(kXf)); }
inline std::string mulblank(unsigned row, unsigned firstCol, unsigned count)
{
    Body b;
    b.u16(row).u16(firstCol);
    for (unsigned i = 0; i < count; ++i)
        b.u16(kXf);
    return record(0x00BE, b.u16(firstCol + count - 1));
}
inline std::string boolErr(unsigned row, unsigned col, unsigned value, bool isError)
{
    return record(0x0205, Body().u16(row).u16(col).u16(kXf).u8(value).u8(isError ? 1 : 0));
}
inline std::string label(unsigned row, unsigned col, std::u16string_view s)
{
    return record(0x0204, Body().u16(row).u16(col).u16(kXf).text(s));
}
// RSTRING: the text, then its formatting runs (character index, font index).
inline std::string rstring(unsigned row, unsigned col, std::u16string_view s, unsigned runs)
{
    Body b;
    b.u16(row).u16(col).u16(kXf).text(s).u16(runs);
    for (unsigned i = 0; i < runs; ++i)
        b.u16(i).u16(5 + i);
    return record(0x00D6, b);
}
inline std::string labelSst(unsigned row, unsigned col, std::uint32_t index)
{
    return record(0x00FD, Body().u16(row).u16(col).u16(kXf).u32(index));
}

// FORMULA records with their cached result; the parsed expression is a
// single constant (tInt 1), which the reader does not look at.
inline std::string formulaRecord(unsigned row, unsigned col, const Body &result)
{
    return record(0x0006, Body().u16(row).u16(col).u16(kXf).bytes(result.str()).u16(0).u32(0).u16(3).u8(0x1E).u16(1));
}
inline std::string formulaNumber(unsigned row, unsigned col, double v)
{
    return formulaRecord(row, col, Body().f64(v));
}
// kind 0 text (a STRING record follows), 1 boolean, 2 error, 3 empty text.
inline std::string formulaSpecial(unsigned row, unsigned col, unsigned kind, unsigned value = 0)
{
    return formulaRecord(row, col, Body().u8(kind).u8(0).u8(value).u8(0).u8(0).u8(0).u16(0xFFFF));
}
inline std::string stringResult(std::u16string_view s) { return record(0x0207, Body().text(s)); }
inline std::string sharedFormula()
{
    return record(0x04BC, Body().u16(0).u16(1).u8(0).u8(0).u16(0).u16(3).u8(0x1E).u16(1));
}

inline std::string filePass() { return record(0x002F, Body().u16(1).u16(1).u16(1).bytes(std::string(48, '\x5A'))); }

// ---- the workbook --------------------------------------------------------------------

// The Workbook stream: globals (BOF, `extraGlobals`, the 16 cell formats,
// cell formats 16, 17 ... of the number formats `xfFormats`, a shared string
// table of `sst`, one BOUNDSHEET, EOF), then the worksheet (BOF, `cells`,
// EOF).
inline std::string workbookStream(const std::string &cells, const std::vector<std::u16string> &sst = {},
                                  const std::string &extraGlobals = {}, const std::vector<unsigned> &xfFormats = {})
{
    auto bof = [](unsigned kind) {
        return record(0x0809, Body().u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06));
    };
    std::string globals = bof(0x0005) + extraGlobals;
    for (int i = 0; i < 16; ++i)
        globals += record(0x00E0, Body().u16(0).u16(0).u16(i < 15 ? 0xFFF5 : 0x0001).bytes(std::string(14, '\0')));
    for (unsigned format : xfFormats)
        globals += record(0x00E0, Body().u16(0).u16(format).u16(0x0001).bytes(std::string(14, '\0')));
    if (!sst.empty()) {
        Body b;
        b.u32(std::uint32_t(sst.size())).u32(std::uint32_t(sst.size()));
        for (const std::u16string &s : sst)
            b.text(s);
        globals += record(0x00FC, b);
    }
    auto boundSheet = [](std::uint32_t at) {
        const std::u16string name = u"Sheet1";
        Body b;
        b.u32(at).u8(0).u8(0).u8(unsigned(name.size())).u8(1); // visible worksheet, 16-bit name
        for (char16_t c : name)
            b.u16(c);
        return b;
    };
    const std::size_t boundSheetSize = record(0x0085, boundSheet(0)).size();
    const Body sheet = boundSheet(std::uint32_t(globals.size() + boundSheetSize + 4)); // + the globals' EOF
    globals += record(0x0085, sheet) + record(0x000A, Body());
    return globals + bof(0x0010) + cells + record(0x000A, Body());
}

// A compound file holding each of `streams` (name, bytes) in the order
// given, every one padded to the 4096 bytes that keep it out of the mini
// stream; empty when they need more than the 109 FAT sectors the header
// lists (about 7 MB) or more than three streams.
inline std::string compoundFileOf(std::vector<std::pair<std::u16string, std::string>> streams)
{
    constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD, kFree = 0xFFFFFFFF;
    constexpr std::size_t kSector = 512, kPerFat = kSector / 4;
    std::size_t streamSectors = 0;
    for (auto &[name, bytes] : streams) {
        bytes.resize(std::max<std::size_t>(4096, (bytes.size() + kSector - 1) / kSector * kSector), '\0');
        streamSectors += bytes.size() / kSector;
    }
    // sectors 0 .. fats - 1: the FAT, sector fats: the directory, then the streams
    std::size_t fats = 1;
    while (fats * kPerFat < fats + 1 + streamSectors)
        ++fats;
    if (fats > 109 || streams.size() > 3)
        return {};
    auto put16 = [](std::string &b, std::size_t at, unsigned v) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char(v >> 8 & 0xFF);
    };
    auto put32 = [&](std::string &b, std::size_t at, std::uint32_t v) {
        put16(b, at, v & 0xFFFF);
        put16(b, at + 2, v >> 16);
    };
    std::string header(kSector, '\0');
    header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    put16(header, 24, 0x003E);
    put16(header, 26, 3);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, std::uint32_t(fats)); // FAT sectors
    put32(header, 48, std::uint32_t(fats)); // first directory sector
    put32(header, 56, 4096);                // mini stream cutoff
    put32(header, 60, kEnd);                // no mini FAT
    put32(header, 68, kEnd);                // no DIFAT sectors
    for (std::size_t i = 0; i < 109; ++i)
        put32(header, 76 + 4 * i, i < fats ? std::uint32_t(i) : kFree);

    std::string fat(fats * kSector, '\0');
    for (std::size_t i = 0; i < fats * kPerFat; ++i)
        put32(fat, 4 * i, kFree);
    for (std::size_t i = 0; i < fats; ++i)
        put32(fat, 4 * i, kFatSector);
    put32(fat, 4 * fats, kEnd);
    std::string dir(kSector, '\0');
    auto entry = [&](std::size_t index, std::u16string_view name, unsigned type, std::uint32_t right,
                     std::uint32_t child, std::uint32_t start, std::uint32_t size) {
        const std::size_t at = index * 128;
        for (std::size_t i = 0; i < name.size(); ++i)
            put16(dir, at + 2 * i, name[i]);
        put16(dir, at + 64, unsigned(name.empty() ? 0 : 2 * (name.size() + 1)));
        dir[at + 66] = char(type);
        dir[at + 67] = 1;
        put32(dir, at + 68, kFree);
        put32(dir, at + 72, right);
        put32(dir, at + 76, child);
        put32(dir, at + 116, start);
        put32(dir, at + 120, size);
    };
    entry(0, u"Root Entry", 5, kFree, streams.empty() ? kFree : 1, kEnd, 0);
    std::string body;
    std::uint32_t next = std::uint32_t(fats + 1);
    for (std::size_t k = 0; k < streams.size(); ++k) {
        const auto &[name, bytes] = streams[k];
        const std::uint32_t count = std::uint32_t(bytes.size() / kSector);
        for (std::uint32_t i = 0; i < count; ++i)
            put32(fat, 4 * (next + i), i + 1 < count ? next + i + 1 : kEnd);
        entry(k + 1, name, 2, k + 1 < streams.size() ? std::uint32_t(k + 2) : kFree, kFree, next,
              std::uint32_t(bytes.size()));
        next += count;
        body += bytes;
    }
    for (std::size_t k = streams.size() + 1; k < 4; ++k)
        entry(k, u"", 0, kFree, kFree, 0, 0);
    return header + fat + dir + body;
}

// A compound file holding `stream` as its "Workbook" stream.
inline std::string compoundFile(std::string stream) { return compoundFileOf({{u"Workbook", std::move(stream)}}); }

} // namespace velmora::biff8
