#!/usr/bin/python3
"""Writes the .xlsx fixtures of the Excel reader tests into tests/data/.

Some come from openpyxl as a user's script would write them; the others are
written part by part (raw XML in a ZIP archive) to hold what openpyxl never
writes: rich-text runs, inline strings, cached formula results, cells without
references, a lying <dimension>, chart sheets, prefixed element names and the
broken archives the reader must refuse.

Run with /usr/bin/python3 (Debian's python3-openpyxl); the .xls fixtures come
from make_excel_fixtures.pl.
"""
import datetime
import io
import os
import struct
import zipfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))


def out(name):
    return os.path.join(HERE, name)


def save_openpyxl(wb, name):
    wb.save(out(name))


# ---- openpyxl workbooks -------------------------------------------------------

def openpyxl_values():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Flight"
    ws.append(["t", "value", "name", "flag", "when", "err"])
    ws.append([0, 0.1, "alpha", True, datetime.date(2023, 3, 15), "#DIV/0!"])
    ws.append([0.5, 1 / 3, "beta gamma", False, datetime.datetime(2023, 3, 15, 12, 30, 15), "#N/A"])
    ws.append([1, 1e20, "  spaced  ", None, datetime.time(18, 0, 0), None])
    ws.append([1.5, 1e-5, "Высота", None, None, None])
    ws.append([2, -0.0, "", None, None, None])
    ws.append([2.5, 123456789012345678, None, None, None, None])
    ws.append([3, -2.5e-7, None, None, None, None])
    other = wb.create_sheet("Other")
    other["A1"] = "must not be read"
    other["Z99"] = 1
    save_openpyxl(wb, "xlsx_openpyxl.xlsx")


def openpyxl_one_cell():
    wb = openpyxl.Workbook()
    wb.active["A1"] = 42
    save_openpyxl(wb, "xlsx_one_cell.xlsx")


def openpyxl_d11():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(["a", "b", "c", "d"])
    for i in range(1, 10):
        ws.append([i, i * 0.25, None, None])
    ws["D11"] = "last"
    save_openpyxl(wb, "xlsx_d11.xlsx")


def openpyxl_1904():
    wb = openpyxl.Workbook()
    wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    ws = wb.active
    ws["A1"] = datetime.date(2000, 1, 1)
    save_openpyxl(wb, "xlsx_date1904.xlsx")


# ---- raw packages ----------------------------------------------------------------

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
NS_R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
T_SHEET = REL + "/worksheet"
T_CHART = REL + "/chartsheet"
T_SST = REL + "/sharedStrings"
T_STYLES = REL + "/styles"

CONTENT_TYPES = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                 '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                 '<Default Extension="xml" ContentType="application/xml"/></Types>')

ROOT_RELS = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
             '<Relationship Id="rId1" Type="' + REL + '/officeDocument" Target="xl/workbook.xml"/>'
             '</Relationships>')


def rels(entries):
    body = "".join('<Relationship Id="%s" Type="%s" Target="%s"/>' % e for e in entries)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            + body + '</Relationships>')


def workbook(sheets, extra=""):
    body = "".join('<sheet name="%s" sheetId="%d" r:id="%s"/>' % (n, i + 1, rid)
                   for i, (n, rid) in enumerate(sheets))
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<workbook %s %s>%s<sheets>%s</sheets></workbook>' % (NS, NS_R, extra, body))


def worksheet(rows_xml, dimension="A1"):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<worksheet %s %s><dimension ref="%s"/><sheetData>%s</sheetData></worksheet>'
            % (NS, NS_R, dimension, rows_xml))


def sst(items):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<sst %s count="%d" uniqueCount="%d">%s</sst>' % (NS, len(items), len(items), "".join(items)))


STAMP = (2024, 1, 1, 0, 0, 0)  # fixed, so that a rerun writes the same bytes


def write_zip(name, parts):
    with zipfile.ZipFile(out(name), "w", zipfile.ZIP_DEFLATED) as z:
        for part, text in parts:
            z.writestr(zipfile.ZipInfo(part, STAMP), text.encode("utf-8") if isinstance(text, str) else text,
                       compress_type=zipfile.ZIP_DEFLATED)


def simple_package(name, sheet_xml, shared=None, styles=None):
    """One worksheet at xl/worksheets/sheet1.xml, optional strings and styles."""
    wb_rels = [("rId1", T_SHEET, "worksheets/sheet1.xml")]
    parts = [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
             ("xl/workbook.xml", workbook([("Sheet1", "rId1")])),
             ("xl/worksheets/sheet1.xml", sheet_xml)]
    if shared is not None:
        wb_rels.append(("rId2", T_SST, "sharedStrings.xml"))
        parts.append(("xl/sharedStrings.xml", sst(shared)))
    if styles is not None:
        wb_rels.append(("rId3", T_STYLES, "styles.xml"))
        parts.append(("xl/styles.xml", styles))
    parts.append(("xl/_rels/workbook.xml.rels", rels(wb_rels)))
    write_zip(name, parts)


STYLES = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
          '<styleSheet %s><numFmts count="4">'
          '<numFmt numFmtId="164" formatCode="yyyy\\-mm\\-dd\\ hh:mm"/>'
          '<numFmt numFmtId="165" formatCode="[h]:mm:ss"/>'
          '<numFmt numFmtId="166" formatCode="&quot;day &quot;0"/>'
          '<numFmt numFmtId="167" formatCode="[Red][$-409]d\\.mm\\.yy"/>'
          '</numFmts>'
          '<cellXfs count="7">'
          '<xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/>'
          '<xf numFmtId="2"/><xf numFmtId="166"/><xf numFmtId="167"/>'
          '</cellXfs></styleSheet>' % NS)


def raw_features():
    """The first worksheet in the workbook's order is xl/worksheets/data.xml,
    behind a chart sheet; xl/worksheets/sheet1.xml is the second sheet."""
    shared = [
        "<si><t>time</t></si>",                                              # 0
        "<si><r><t>alt</t></r><r><rPr><b/></rPr><t>itude</t></r></si>",      # 1
        '<si><t>name</t><rPh sb="0" eb="1"><t>NAME-READING</t></rPh></si>',  # 2
        "<si><t>line_x000A_two</t></si>",                                    # 3
        "<si><t/></si>",                                                     # 4
        '<si><t xml:space="preserve"> padded </t></si>',                     # 5
        "<si><t>A &amp; B &lt;c&gt;</t></si>",                               # 6
    ]
    rows = (
        '<row r="1">'
        '<c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
        '<c r="C1" t="inlineStr"><is><r><t>la</t></r><r><t>bel</t></r></is></c>'
        '<c r="D1" t="s"><v>2</v></c></row>'
        '<row r="2">'
        '<c r="A2"><v>0</v></c><c r="B2"><v>100.5</v></c><c r="C2" t="b"><v>1</v></c>'
        '<c r="D2" t="e"><v>#DIV/0!</v></c></row>'
        # cells without references follow the previous cell
        '<row r="3"><c><v>0.5</v></c><c t="s"><v>3</v></c>'
        '<c t="str"><f>"cached"&amp;" text"</f><v>cached text</v></c>'
        '<c t="b"><f>A3&lt;0</f><v>0</v></c></row>'
        '<row r="4">'
        '<c r="A4"><f>A3+0.5</f><v>1</v></c><c r="B4" s="1"><v>45000</v></c>'
        '<c r="C4" s="2"><v>45000.5</v></c><c r="D4" s="3"><v>0.75</v></c></row>'
        '<row r="5">'
        '<c r="A5" s="4"><v>1.25</v></c><c r="B5" s="5"><v>3</v></c><c r="C5" s="4"/>'
        '<c r="D5" t="e"><v>#N/A</v></c></row>'
        # a row without its number follows the previous row
        '<row><c r="A6"><v>0.1</v></c><c r="B6" t="e"><f>1/0</f><v>#DIV/0!</v></c>'
        '<c r="C6" s="6"><v>45000</v></c><c r="D6" t="s"><v>5</v></c></row>'
        '<row r="7"><c r="A7"><v>2</v></c><c r="B7" t="s"><v>6</v></c><c r="F7"/></row>'
        '<row r="8"><c r="A8"><f>SUM(A2:A7)</f></c><c r="B8" t="inlineStr"><is><t>in_x0020_line</t>'
        '<rPh sb="0" eb="1"><t>X</t></rPh></is></c></row>'
        '<row r="9"><c r="E9" t="s"><v>4</v></c><c r="G9"/></row>'
        '<row r="12"><c r="H12"/></row>'
    )
    data = worksheet(rows, dimension="A1:B2")
    second = worksheet('<row r="1"><c r="A1" t="inlineStr"><is><t>second sheet</t></is></c>'
                       '<c r="Z100"><v>7</v></c></row>', dimension="A1:Z100")
    chart = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<chartsheet %s %s><sheetViews><sheetView workbookViewId="0"/></sheetViews></chartsheet>' % (NS, NS_R))
    wb_rels = [("rId1", T_SHEET, "worksheets/sheet1.xml"),
               ("rId7", T_SHEET, "/xl/worksheets/data.xml"),
               ("rId9", T_CHART, "chartsheets/sheet1.xml"),
               ("rId2", T_SST, "sharedStrings.xml"),
               ("rId3", T_STYLES, "styles.xml")]
    parts = [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
             ("xl/workbook.xml", workbook([("Chart", "rId9"), ("Data", "rId7"), ("Second", "rId1")])),
             ("xl/_rels/workbook.xml.rels", rels(wb_rels)),
             ("xl/worksheets/sheet1.xml", second),
             ("xl/worksheets/data.xml", data),
             ("xl/chartsheets/sheet1.xml", chart),
             ("xl/sharedStrings.xml", sst(shared)),
             ("xl/styles.xml", STYLES)]
    write_zip("xlsx_features.xlsx", parts)


def raw_prefixed():
    """Element names with a namespace prefix and a workbook part that is not
    xl/workbook.xml, as some writers produce."""
    ns = 'xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    book = ('<?xml version="1.0" encoding="UTF-8"?>'
            '<x:workbook %s %s><x:sheets><x:sheet name="S" sheetId="1" r:id="R1"/></x:sheets></x:workbook>'
            % (ns, NS_R))
    sheet = ('<?xml version="1.0" encoding="UTF-8"?>'
             '<x:worksheet %s><x:sheetData><x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>speed</x:t></x:is></x:c>'
             '</x:row><x:row r="2"><x:c r="A2"><x:v>2.75</x:v></x:c></x:row></x:sheetData></x:worksheet>' % ns)
    root = rels([("R0", REL + "/officeDocument", "/book/main.xml")])
    parts = [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", root),
             ("book/main.xml", book),
             ("book/_rels/main.xml.rels", rels([("R1", T_SHEET, "../sheets/only.xml")])),
             ("sheets/only.xml", sheet)]
    write_zip("xlsx_prefixed.xlsx", parts)


def raw_far_cell():
    """The sheet's very last cell in use."""
    simple_package("xlsx_far_cell.xlsx",
                   worksheet('<row r="1"><c r="A1" t="inlineStr"><is><t>x</t></is></c></row>'
                             '<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>'))


def raw_blocks():
    """A longer sheet for reading in blocks of rows: rows and cells with and
    without references, gaps, shared and inline strings, booleans, styled
    dates and numbers written in every way, with blank text between rows."""
    import random
    rnd = random.Random(5)
    words = ["w%d %s" % (i, "x" * (i % 7)) for i in range(40)]
    shared = ["<si><t>%s</t></si>" % w for w in words]
    rows = []
    r = 0
    for i in range(2500):
        r += rnd.choice([1, 1, 1, 1, 2, 5])
        numbered = i % 7 != 3
        if not numbered:
            r = r_prev + 1 if i else 1
        cells = []
        col = 0
        for k in range(rnd.randint(1, 7)):
            col += rnd.choice([1, 1, 1, 2])
            ref = ' r="%s%d"' % (openpyxl.utils.get_column_letter(col), r) if (numbered and k % 3 != 2) else ""
            if not ref:
                col_used = col
            kind = rnd.randrange(9)
            if kind == 0:
                cells.append('<c%s t="s"><v>%d</v></c>' % (ref, rnd.randrange(len(words))))
            elif kind == 1:
                cells.append('<c%s t="inlineStr"><is><t>in %d &amp; out</t></is></c>' % (ref, i))
            elif kind == 2:
                cells.append('<c%s t="b"><v>%d</v></c>' % (ref, rnd.randrange(2)))
            elif kind == 3:
                cells.append('<c%s s="1"><v>%d.25</v></c>' % (ref, 40000 + i))
            elif kind == 4:
                cells.append('<c%s><v>%s</v></c>' % (ref, rnd.choice(["1.50", "-0", "1e-7", "123456789012345678", "007", "2.5E+3"])))
            elif kind == 5:
                cells.append('<c%s s="4"/>' % ref)
            else:
                cells.append('<c%s><v>%r</v></c>' % (ref, rnd.uniform(-1e4, 1e4)))
            if not ref:
                # a cell without reference sits right after the one before
                pass
        rows.append(('<row r="%d">' % r if numbered else "<row>") + "".join(cells) + "</row>" +
                     rnd.choice(["", "\n", "  "]))
        r_prev = r
    sheet = worksheet("".join(rows), dimension="A1") .replace("</sheetData>", "</sheetData><mergeCells count=\"0\"/>")
    wb_rels = [("rId1", T_SHEET, "worksheets/sheet1.xml"), ("rId2", T_SST, "sharedStrings.xml"),
               ("rId3", T_STYLES, "styles.xml")]
    parts = [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
             ("xl/workbook.xml", workbook([("Sheet1", "rId1")])),
             ("xl/_rels/workbook.xml.rels", rels(wb_rels)),
             ("xl/worksheets/sheet1.xml", sheet), ("xl/sharedStrings.xml", sst(shared)), ("xl/styles.xml", STYLES)]
    write_zip("xlsx_blocks.xlsx", parts)

    # Rows that a cut after a row end tag would split wrongly: a comment and a
    # CDATA section holding "</row>", and a cell outside any row.
    trap_rows = "".join('<row r="%d"><c r="A%d"><v>%d</v></c><c t="inlineStr"><is><t><![CDATA[a</row>b]]></t></is></c>'
                        '</row>' % (n, n, n) for n in range(1, 60))
    trap_rows += '<c><v>99</v></c><row r="70"><c r="B70"><v>1</v></c></row><!-- </row> -->'
    simple_package("xlsx_blocks_traps.xlsx", worksheet(trap_rows))


def compound_file(stream_name, stream):
    """An OLE2 compound file (version 3, 512-byte sectors) holding one stream
    of at least 4096 bytes."""
    SECT, END, FAT, FREE, NOSTREAM = 512, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF, 0xFFFFFFFF
    stream = stream + b"\0" * (max(4096, -(-len(stream) // SECT) * SECT) - len(stream))
    n = len(stream) // SECT
    fat = [FAT, END] + [3 + i if i + 1 < n else END for i in range(n)]
    fat += [FREE] * (SECT // 4 - len(fat))
    header = bytearray(SECT)
    header[0:8] = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
    struct.pack_into("<HHHHH", header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<IIIIIIIII", header, 40, 0, 1, 1, 0, 4096, END, 0, END, 0)
    struct.pack_into("<I", header, 76, 0)
    for i in range(1, 109):
        struct.pack_into("<I", header, 76 + 4 * i, FREE)

    def entry(name, kind, child, start, size):
        e = bytearray(128)
        raw = name.encode("utf-16-le")
        e[0:len(raw)] = raw
        struct.pack_into("<HBB", e, 64, len(raw) + 2 if name else 0, kind, 1)
        struct.pack_into("<III", e, 68, NOSTREAM, NOSTREAM, child)
        struct.pack_into("<IQ", e, 116, start, size)
        return bytes(e)

    directory = (entry("Root Entry", 5, 1, END, 0) + entry(stream_name, 2, NOSTREAM, 2, len(stream)) +
                 entry("", 0, NOSTREAM, 0, 0) * 2)
    return bytes(header) + struct.pack("<%dI" % (SECT // 4), *fat) + directory + stream


def biff5_workbook():
    """An Excel 5.0/95 workbook (BIFF5), which FreeXL reads: 8-bit text in
    code page 1252."""
    def rec(kind, body):
        return struct.pack("<HH", kind, len(body)) + body

    def bof(dt):
        return rec(0x0809, struct.pack("<HHHH", 0x0500, dt, 0x0DBB, 0x07CC))

    def label(row, col, text):
        raw = text.encode("cp1252")
        return rec(0x0204, struct.pack("<HHHH", row, col, 15, len(raw)) + raw)

    def number(row, col, value):
        return rec(0x0203, struct.pack("<HHHd", row, col, 15, value))

    xfs = b"".join(rec(0x00E0, struct.pack("<HH", 0, 0) + b"\0" * 12) for _ in range(16))
    sheet = (bof(0x0010) + rec(0x0200, struct.pack("<HHHHH", 0, 3, 0, 2, 0)) +
             label(0, 0, "t") + label(0, 1, "Höhe") + number(1, 0, 0) + number(1, 1, 0.1) +
             number(2, 0, 0.5) + number(2, 1, 1 / 3) + rec(0x000A, b""))
    name = b"Data"
    boundsheet_len = 4 + 4 + 2 + 1 + len(name)
    globals_ = bof(0x0005) + rec(0x0042, struct.pack("<H", 1252)) + xfs
    sheet_pos = len(globals_) + boundsheet_len + 4
    globals_ += rec(0x0085, struct.pack("<IHB", sheet_pos, 0, len(name)) + name) + rec(0x000A, b"")
    with open(out("xls_biff5.xls"), "wb") as f:
        f.write(compound_file("Book", globals_ + sheet))


def bad_inputs():
    with open(out("xlsx_empty.xlsx"), "wb"):
        pass
    with open(out("xlsx_text.xlsx"), "w") as f:
        f.write("t;value\n0;1\n")
    whole = open(out("xlsx_openpyxl.xlsx"), "rb").read()
    with open(out("xlsx_truncated.xlsx"), "wb") as f:
        f.write(whole[: len(whole) // 2])
    write_zip("xlsx_not_workbook.xlsx", [("readme.txt", "just a zip archive\n")])

    simple_package("xlsx_no_sheets.xlsx", worksheet(""))
    # overwrite the workbook with one that lists no sheet
    parts = [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
             ("xl/workbook.xml", workbook([])), ("xl/_rels/workbook.xml.rels", rels([]))]
    write_zip("xlsx_no_sheets.xlsx", parts)

    simple_package("xlsx_bad_xml.xlsx", worksheet('<row r="1"><c r="A1"><v>1</v></row>'))
    simple_package("xlsx_column_too_far.xlsx", worksheet('<row r="1"><c r="XFE1"><v>1</v></c></row>'))
    simple_package("xlsx_row_too_far.xlsx", worksheet('<row r="1048577"><c><v>1</v></c></row>'))
    simple_package("xlsx_out_of_order.xlsx",
                   worksheet('<row r="2"><c r="A2"><v>1</v></c></row><row r="1"><c r="A1"><v>2</v></c></row>'))
    simple_package("xlsx_missing_string.xlsx", worksheet('<row r="1"><c r="A1" t="s"><v>3</v></c></row>'),
                   shared=["<si><t>only</t></si>"])
    simple_package("xlsx_huge_string_index.xlsx",
                   worksheet('<row r="1"><c r="A1" t="s"><v>18446744073709551615</v></c></row>'),
                   shared=["<si><t>only</t></si>"])
    simple_package("xlsx_bad_number.xlsx", worksheet('<row r="1"><c r="A1"><v>12abc</v></c></row>'))
    # 100 columns whose only values sit on the last row of the sheet: the
    # store would keep a slot for every empty cell above them (400 MB).
    far = "".join('<c r="%s1048576"><v>1</v></c>' % openpyxl.utils.get_column_letter(c) for c in range(1, 101))
    simple_package("xlsx_sparse.xlsx", worksheet('<row r="1048576">%s</row>' % far))
    laughs = ('<?xml version="1.0"?>\n<!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa">'
              '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>'
              '<worksheet %s><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&b;</t></is></c></row>'
              '</sheetData></worksheet>' % NS)
    simple_package("xlsx_doctype.xlsx", laughs)

    # A sheet that inflates to 80 MB: one inline string of 80 million letters.
    head = worksheet('<row r="1"><c r="A1" t="inlineStr"><is><t>@</t></is></c></row>').encode()
    before, after = head.split(b"@")
    bomb = before + b"a" * (80 << 20) + after
    parts = [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
             ("xl/workbook.xml", workbook([("Sheet1", "rId1")])),
             ("xl/_rels/workbook.xml.rels", rels([("rId1", T_SHEET, "worksheets/sheet1.xml")]))]
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for part, text in parts:
            z.writestr(zipfile.ZipInfo(part, STAMP), text, compress_type=zipfile.ZIP_DEFLATED)
        z.writestr(zipfile.ZipInfo("xl/worksheets/sheet1.xml", STAMP), bomb, compress_type=zipfile.ZIP_DEFLATED,
                   compresslevel=9)
    honest = buf.getvalue()
    with open(out("xlsx_bomb.xlsx"), "wb") as f:
        f.write(honest)
    # The same archive claiming the sheet inflates to 4 KB (local header and
    # central directory patched); only counting the inflated bytes finds it.
    with open(out("xlsx_bomb_lying.xlsx"), "wb") as f:
        f.write(patch_sizes(honest, b"xl/worksheets/sheet1.xml", 4096))


def patch_sizes(data, name, size):
    data = bytearray(data)
    # local file header: signature PK\3\4, uncompressed size at offset 22
    pos = 0
    while True:
        pos = data.find(b"PK\x03\x04", pos)
        if pos < 0:
            break
        name_len = struct.unpack_from("<H", data, pos + 26)[0]
        if bytes(data[pos + 30: pos + 30 + name_len]) == name:
            struct.pack_into("<I", data, pos + 22, size)
        pos += 4
    # central directory header: signature PK\1\2, uncompressed size at offset 24
    pos = 0
    while True:
        pos = data.find(b"PK\x01\x02", pos)
        if pos < 0:
            break
        name_len = struct.unpack_from("<H", data, pos + 28)[0]
        if bytes(data[pos + 46: pos + 46 + name_len]) == name:
            struct.pack_into("<I", data, pos + 24, size)
        pos += 4
    return bytes(data)


def main():
    openpyxl_values()
    openpyxl_one_cell()
    openpyxl_d11()
    openpyxl_1904()
    raw_features()
    raw_prefixed()
    raw_far_cell()
    raw_blocks()
    biff5_workbook()
    bad_inputs()


if __name__ == "__main__":
    main()
