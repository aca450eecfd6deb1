#!/usr/bin/python3
"""Turns an .xlsx workbook into the input form of fuzz_xlsx_parts: every entry
of the archive as b"\\0PART:" + name + b"\\n" + content, so that the fuzzer
mutates the XML itself rather than compressed bytes.

usage: xlsx_to_parts.py workbook.xlsx out"""
import sys
import zipfile

SEPARATOR = b"\0PART:"


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    out = bytearray()
    with zipfile.ZipFile(sys.argv[1]) as archive:
        for info in archive.infolist():
            if info.is_dir():
                continue
            out += SEPARATOR + info.filename.encode("utf-8") + b"\n" + archive.read(info)
    with open(sys.argv[2], "wb") as f:
        f.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
