#!/usr/bin/python3
"""Writes small versions of hostile inputs into fuzz/seeds/<target>/: shared
strings used by many cells, SST strings running on in CONTINUE records, lying
counts, nested relationships, loops in a compound file's chains, bare BIFF
worksheet streams, long lines.  Run from the repository's root; the files it
writes are committed."""
import io
import os
import struct
import zipfile

SEEDS = "fuzz/seeds"


def put(target, name, data):
    os.makedirs(os.path.join(SEEDS, target), exist_ok=True)
    with open(os.path.join(SEEDS, target, name), "wb") as f:
        f.write(data)


# ---- BIFF records and a compound file ------------------------------------

def rec(kind, body=b""):
    return struct.pack("<HH", kind, len(body)) + body


def bof8(kind):
    return rec(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0, 6))


def xl_string(text):  # 8-bit characters, 16-bit count
    return struct.pack("<HB", len(text), 0) + text


def workbook8(cells, globals_extra=b""):
    g = bof8(0x0005) + globals_extra
    eof = rec(0x000A)

    def bound(at):
        return rec(0x0085, struct.pack("<IBBBB", at, 0, 0, 6, 0) + b"Sheet1")
    at = len(g) + len(bound(0)) + len(eof)
    return g + bound(at) + eof + bof8(0x0010) + cells + eof


def label_sst(row, col, index):
    return rec(0x00FD, struct.pack("<HHHI", row, col, 15, index))


def compound(stream, loop_stream=False):
    """Version 3, 512-byte sectors: FAT in sector 0, directory in sector 1,
    the stream after them (padded past the mini stream cutoff)."""
    sector = 512
    stream = stream + b"\0" * (max(4096, -(-len(stream) // sector) * sector) - len(stream))
    count = len(stream) // sector
    assert count + 2 <= 128
    header = bytearray(sector)
    header[0:8] = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
    struct.pack_into("<HHHHH", header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<IIIIIII", header, 44, 1, 1, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE)
    for i in range(109):
        struct.pack_into("<I", header, 76 + 4 * i, 0 if i == 0 else 0xFFFFFFFF)
    fat = [0xFFFFFFFF] * 128
    fat[0] = 0xFFFFFFFD
    fat[1] = 0xFFFFFFFE
    for i in range(count):
        fat[2 + i] = 2 + i + 1 if i + 1 < count else 0xFFFFFFFE
    if loop_stream:
        fat[2 + count - 1] = 2  # the stream's chain runs back to its start
    d = bytearray(sector)

    def entry(index, name, kind, child, start, size):
        at = index * 128
        raw = name.encode("utf-16-le")
        d[at:at + len(raw)] = raw
        struct.pack_into("<HBB", d, at + 64, len(raw) + 2 if name else 0, kind, 1)
        struct.pack_into("<III", d, at + 68, 0xFFFFFFFF, 0xFFFFFFFF, child)
        struct.pack_into("<II", d, at + 116, start, size)
    entry(0, "Root Entry", 5, 1, 0xFFFFFFFE, 0)
    entry(1, "Workbook", 2, 0xFFFFFFFF, 2, len(stream))
    for k in (2, 3):
        entry(k, "", 0, 0xFFFFFFFF, 0, 0)
    return bytes(header) + struct.pack("<128I", *fat) + bytes(d) + stream


def xls_seeds():
    # one SST string used by many cells
    sst = rec(0x00FC, struct.pack("<II", 1, 1) + xl_string(b"s" * 300))
    cells = b"".join(label_sst(r, c, 0) for r in range(40) for c in range(3))
    put("xls", "sst_many_cells.xls", compound(workbook8(cells, sst)))
    # a string whose characters run on in a CONTINUE record, 16-bit there
    head = struct.pack("<II", 2, 2) + struct.pack("<HB", 10, 0) + b"abcd"
    more = b"\x01" + "éfgh€ü".encode("utf-16-le") + xl_string(b"second")
    sst = rec(0x00FC, head) + rec(0x003C, more)
    put("xls", "sst_continue_wide.xls", compound(workbook8(label_sst(0, 0, 0) + label_sst(1, 0, 1), sst)))
    # an SST that says it holds 100000 strings and holds two
    sst = rec(0x00FC, struct.pack("<II", 100000, 100000) + xl_string(b"a") + xl_string(b"b"))
    put("xls", "sst_lying_count.xls", compound(workbook8(label_sst(0, 0, 1) + label_sst(1, 0, 7), sst)))
    # the workbook stream's FAT chain loops
    put("xls", "fat_stream_loop.xls",
        compound(workbook8(label_sst(0, 0, 0), rec(0x00FC, struct.pack("<II", 1, 1) + xl_string(b"x"))),
                 loop_stream=True))
    # bare worksheet streams of Excel 2.x, 3.0 and 4.0, no compound file
    biff2 = (rec(0x0009, struct.pack("<HH", 2, 0x10)) + rec(0x0002, struct.pack("<HHBBBH", 0, 0, 0, 0, 0, 42)) +
             rec(0x0004, struct.pack("<HHBBBB", 0, 1, 0, 0, 0, 3) + b"abc") +
             rec(0x0003, struct.pack("<HHBBBd", 1, 0, 0, 0, 0, 2.5)) + rec(0x000A))
    put("xls", "plain_biff2.xls", biff2)
    biff3 = (rec(0x0209, struct.pack("<HHH", 0, 0x10, 0)) + rec(0x001E, b"\x08hh:mm:ss") +
             rec(0x0243, b"\0\0" + b"\0" * 8) + rec(0x0204, struct.pack("<HHHH", 0, 0, 0, 4) + b"Zeit") +
             rec(0x0203, struct.pack("<HHHd", 1, 0, 0, 0.75)) + rec(0x0201, struct.pack("<HHH", 2, 1, 0)) +
             rec(0x000A))
    put("xls", "plain_biff3.xls", biff3)
    biff4 = (rec(0x0409, struct.pack("<HHH", 0, 0x10, 0)) + rec(0x041E, b"\0\0\x0Add.mm.yyyy") +
             rec(0x0443, b"\0\0" + b"\0" * 10) + rec(0x0203, struct.pack("<HHHd", 0, 0, 0, 45000)) +
             rec(0x0406, struct.pack("<HHHBBBBBBHHHBH", 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xFFFF, 0, 3, 0x1E, 1)) +
             rec(0x0207, struct.pack("<H", 4) + b"four") + rec(0x000A))
    put("xls", "plain_biff4.xls", biff4)


# ---- .xlsx ------------------------------------------------------------------

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"


def xlsx(sheet_rows, more_rels="", parts=None, sheets='<sheet name="S" sheetId="1" r:id="rId1"/>', root_rels=None):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        if root_rels is not None:
            z.writestr("_rels/.rels", root_rels)
        z.writestr("xl/workbook.xml", f'<workbook xmlns="{MAIN}" xmlns:r="{REL[:-1]}"><sheets>{sheets}</sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   f'<Relationships xmlns="{RELS}"><Relationship Id="rId1" Type="{REL}worksheet" '
                   f'Target="worksheets/sheet1.xml"/>{more_rels}</Relationships>')
        z.writestr("xl/worksheets/sheet1.xml", f'<worksheet xmlns="{MAIN}"><sheetData>{sheet_rows}</sheetData></worksheet>')
        for name, text in (parts or {}).items():
            z.writestr(name, text)
    return buf.getvalue()


def rel(rid, kind, target):
    return f'<Relationship Id="{rid}" Type="{REL}{kind}" Target="{target}"/>'


def xlsx_seeds():
    rows = "".join(f'<row r="{r}"><c r="A{r}" t="s"><v>0</v></c><c r="B{r}" t="s"><v>1</v></c></row>'
                   for r in range(1, 60))
    sst = f'<sst xmlns="{MAIN}"><si><t>{"w" * 2000}</t></si><si><r><t>rich</t></r><r><t> text</t></r></si></sst>'
    put("xlsx", "sst_many_cells.xlsx",
        xlsx(rows, rel("rId2", "sharedStrings", "sharedStrings.xml"), {"xl/sharedStrings.xml": sst}))
    put("xlsx", "nested_rels.xlsx",
        xlsx('<row r="1"><c r="A1"><v>1</v></c></row>', root_rels=f'<Relationships xmlns="{RELS}">' + "<a>" * 300))
    styles = f'<styleSheet xmlns="{MAIN}"><numFmts><numFmt numFmtId="170" formatCode="0.0"/></numFmts></styleSheet>'
    put("xlsx", "many_style_rels.xlsx",
        xlsx('<row r="1"><c r="A1"><v>1</v></c></row>',
             "".join(rel(f"s{i}", "styles", "styles.xml") for i in range(50)), {"xl/styles.xml": styles}))
    sheets = "".join(f'<sheet name="S{i}" sheetId="{i + 2}" r:id="x{i}"/>' for i in range(200))
    sheets += '<sheet name="Last" sheetId="1" r:id="rId1"/>'
    put("xlsx", "many_sheets.xlsx", xlsx('<row r="1"><c r="A1"><v>1</v></c></row>', sheets=sheets))
    put("xlsx", "nul_in_cell.xlsx",
        xlsx('<row r="1"><c r="A1" t="inlineStr"><is><t>a_x0000_b</t></is></c></row>'))
    # the local header and the central directory disagree on the sheet's size
    data = bytearray(xlsx('<row r="1"><c r="A1"><v>1</v></c></row>'))
    at = data.rfind(b"PK\x01\x02")
    while at >= 0:
        name_len = struct.unpack_from("<H", data, at + 28)[0]
        if data[at + 46:at + 46 + name_len] == b"xl/worksheets/sheet1.xml":
            struct.pack_into("<I", data, at + 24, 10)  # uncompressed size
        at = data.rfind(b"PK\x01\x02", 0, at)
    put("xlsx", "lying_size.xlsx", bytes(data))


def text_seeds():
    put("ksdb", "long_line.ksdb", b"1\r\n2\r\n" + b"N" * 33000 + b"\r\n1\r\n")
    put("ksdb", "nul_bytes.ksdb", b"1\r\n2\r\nt\r\n\0\0\0\0\r\n")
    put("txt", "long_line.txt", b"a\r\n" + "Ж".encode() * 16500 + b"\r\nb\r\n")
    put("txt", "long_line_utf16.txt", b"\xFF\xFE" + ("a\r\n" + "x" * 33000).encode("utf-16-le"))


if __name__ == "__main__":
    xls_seeds()
    xlsx_seeds()
    text_seeds()
