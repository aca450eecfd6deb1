#!/usr/bin/python3
"""Takes the "Workbook" (or "Book") stream out of an .xls compound file: the
input form of fuzz_xls_biff.

usage: xls_to_biff.py workbook.xls out"""
import struct
import sys

END = 0xFFFFFFFE


def read_chain(table, first):
    seen, out = set(), []
    s = first
    while s < 0xFFFFFFFA and s not in seen and s < len(table) + 1:
        seen.add(s)
        out.append(s)
        s = table[s] if s < len(table) else END
    return out


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    data = open(sys.argv[1], "rb").read()
    if data[:8] != bytes.fromhex("d0cf11e0a1b11ae1"):
        print("not an OLE2 compound file", file=sys.stderr)
        return 1
    shift, mini_shift = struct.unpack_from("<HH", data, 30)
    size, mini_size = 1 << shift, 1 << mini_shift
    nfat, first_dir, _, cutoff, first_minifat, nminifat, first_difat, ndifat = struct.unpack_from("<IIIIIIII", data, 44)
    difat = list(struct.unpack_from("<109I", data, 76))
    s = first_difat
    while s < 0xFFFFFFFA and ndifat > 0:
        entries = struct.unpack_from("<%dI" % (size // 4), data, size * (s + 1))
        difat += entries[:-1]
        s = entries[-1]
        ndifat -= 1
    sector = lambda n: data[size * (n + 1): size * (n + 2)]
    fat = []
    for f in difat[:nfat]:
        fat += struct.unpack("<%dI" % (size // 4), sector(f))
    directory = b"".join(sector(n) for n in read_chain(fat, first_dir))
    entries = []
    for i in range(len(directory) // 128):
        e = directory[128 * i: 128 * (i + 1)]
        name_len = struct.unpack_from("<H", e, 64)[0]
        name = e[: max(0, name_len - 2)].decode("utf-16-le", "replace")
        start, length = struct.unpack_from("<II", e, 116)
        entries.append((name, e[66], start, length))
    root = entries[0]
    ministream = b"".join(sector(n) for n in read_chain(fat, root[2]))
    minifat = []
    for n in read_chain(fat, first_minifat):
        minifat += struct.unpack("<%dI" % (size // 4), sector(n))
    for name, kind, start, length in entries:
        if kind == 2 and name in ("Workbook", "Book"):
            if length < cutoff:
                stream = b"".join(ministream[mini_size * n: mini_size * (n + 1)] for n in read_chain(minifat, start))
            else:
                stream = b"".join(sector(n) for n in read_chain(fat, start))
            open(sys.argv[2], "wb").write(stream[:length])
            return 0
    print("no Workbook stream", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
