#pragma once
// Small workbooks of Excel 95 (BIFF5) and worksheets of Excel 2.x-4.0
// (BIFF2, 3, 4) written byte by byte for the .xls reader's tests, packed
// into a compound file as biff8_workbook.h packs BIFF8 ones.  Text is given
// as the bytes of the workbook's code page.
#include "biff8_workbook.h"

namespace velmora::biff5 {

using biff8::Body;
using biff8::record;

constexpr unsigned kXf = 15; // General

// An 8-bit string with a 16-bit (or, BIFF2, 8-bit) count.
inline Body &text8(Body &b, std::string_view bytes, bool count16 = true)
{
    count16 ? b.u16(unsigned(bytes.size())) : b.u8(unsigned(bytes.size()));
    return b.bytes(bytes);
}

inline std::string bof(unsigned kind) { return record(0x0809, Body().u16(0x0500).u16(kind).u16(0x0DBB).u16(0x07CC)); }
inline std::string eof() { return record(0x000A, Body()); }
inline std::string codePage(unsigned cp) { return record(0x0042, Body().u16(cp)); }
inline std::string format(unsigned index, std::string_view code)
{
    Body b;
    b.u16(index).u8(unsigned(code.size())).bytes(code);
    return record(0x041E, b);
}
inline std::string dimension(unsigned rows, unsigned cols)
{
    return record(0x0200, Body().u16(0).u16(rows).u16(0).u16(cols).u16(0));
}

inline std::string number(unsigned row, unsigned col, double v, unsigned xf = kXf)
{
    return record(0x0203, Body().u16(row).u16(col).u16(xf).f64(v));
}
inline std::string rk(unsigned row, unsigned col, std::uint32_t value, unsigned xf = kXf)
{
    return record(0x027E, Body().u16(row).u16(col).u16(xf).u32(value));
}
inline std::string label(unsigned row, unsigned col, std::string_view bytes)
{
    Body b;
    b.u16(row).u16(col).u16(kXf);
    return record(0x0204, text8(b, bytes));
}
inline std::string rstring(unsigned row, unsigned col, std::string_view bytes, unsigned runs)
{
    Body b;
    b.u16(row).u16(col).u16(kXf);
    text8(b, bytes).u8(runs);
    for (unsigned i = 0; i < runs; ++i)
        b.u8(i).u8(5 + i);
    return record(0x00D6, b);
}
inline std::string boolErr(unsigned row, unsigned col, unsigned value, bool isError)
{
    return record(0x0205, Body().u16(row).u16(col).u16(kXf).u8(value).u8(isError ? 1 : 0));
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
// FORMULA with its cached result; the expression is tInt 1.
inline std::string formulaNumber(unsigned row, unsigned col, double v, unsigned xf = kXf)
{
    return record(0x0006, Body().u16(row).u16(col).u16(xf).f64(v).u16(0).u32(0).u16(3).u8(0x1E).u16(1));
}
// kind 0 text (a STRING record follows), 1 boolean, 2 error, 3 empty text.
inline std::string formulaSpecial(unsigned row, unsigned col, unsigned kind, unsigned value = 0)
{
    return record(0x0006, Body()
                              .u16(row)
                              .u16(col)
                              .u16(kXf)
                              .u8(kind)
                              .u8(0)
                              .u8(value)
                              .u8(0)
                              .u8(0)
                              .u8(0)
                              .u16(0xFFFF)
                              .u16(0)
                              .u32(0)
                              .u16(3)
                              .u8(0x1E)
                              .u16(1));
}
inline std::string stringResult(std::string_view bytes)
{
    Body b;
    return record(0x0207, text8(b, bytes));
}

// The Workbook stream of Excel 95: globals (BOF, `extraGlobals`, the 16
// cell formats and cell formats 16, 17 ... of the number formats
// `xfFormats`, one BOUNDSHEET, EOF), then the worksheet (BOF, `cells`, EOF).
inline std::string workbookStream(const std::string &cells, const std::string &extraGlobals = {},
                                  const std::vector<unsigned> &xfFormats = {})
{
    std::string globals = bof(0x0005) + extraGlobals;
    auto xf = [](unsigned format, bool style) {
        return record(0x00E0, Body().u16(0).u16(format).u16(style ? 0xFFF5 : 0x0001).bytes(std::string(10, '\0')));
    };
    for (int i = 0; i < 16; ++i)
        globals += xf(0, i < 15);
    for (unsigned format : xfFormats)
        globals += xf(format, false);
    auto boundSheet = [](std::uint32_t at) {
        Body b;
        b.u32(at).u8(0).u8(0);
        return text8(b, "Sheet1", false);
    };
    const std::size_t boundSheetSize = record(0x0085, boundSheet(0)).size();
    globals += record(0x0085, boundSheet(std::uint32_t(globals.size() + boundSheetSize + 4))) + eof();
    return globals + bof(0x0010) + cells + eof();
}

// A worksheet stream of Excel 2.x (version 2), 3.0 or 4.0: BOF, `records`
// (formats and cells), EOF.
inline std::string olderWorksheet(unsigned version, const std::string &records)
{
    const unsigned bofType = version == 2 ? 0x0009 : version == 3 ? 0x0209 : 0x0409;
    return record(bofType, Body().u16(version == 2 ? 0x0002 : 0x0000).u16(0x0010)) + records + eof();
}

// A compound file holding `stream` as the "Book" stream Excel 95 writes.
inline std::string compoundFile(std::string stream) { return biff8::compoundFileOf({{u"Book", std::move(stream)}}); }

} // namespace velmora::biff5
