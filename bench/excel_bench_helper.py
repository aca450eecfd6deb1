#!/usr/bin/python3
"""Inputs and competitors of bench/run_database_excel.sh.

  excel_bench_helper.py make-xlsx FILE [ROWS COLS]   write the .xlsx (openpyxl, write-only mode)
  excel_bench_helper.py openpyxl FILE [REPEAT]       seconds to iterate every value, read-only mode
"""
import random
import sys
import time

import openpyxl


def make_xlsx(path, rows=100000, cols=20):
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Flight")
    ws.append(["t"] + ["p%02d" % c for c in range(1, cols - 1)] + ["phase"])
    rnd = random.Random(7)
    for r in range(1, rows + 1):
        row = [r * 0.5]
        for c in range(1, cols - 1):
            if c % 5 == 0:
                row.append(rnd.randint(-5000, 30000))          # whole numbers
            elif c % 5 == 4:
                row.append(rnd.uniform(-1, 1))                 # full double precision
            else:
                row.append(round(rnd.uniform(-1000, 1000), c % 4 + 1))  # recorded with 1-4 decimals
        row.append("phase %d" % (r % 9))
        ws.append(row)
    wb.save(path)


def openpyxl_read(path, repeat=1):
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        wb = openpyxl.load_workbook(path, read_only=True, data_only=True)
        ws = wb.worksheets[0]
        count = 0
        for row in ws.iter_rows(values_only=True):
            for v in row:
                if v is not None:
                    count += 1
        wb.close()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print("%.6f %d" % (best, count))


if __name__ == "__main__":
    if sys.argv[1] == "make-xlsx":
        make_xlsx(sys.argv[2], *(int(a) for a in sys.argv[3:5]))
    elif sys.argv[1] == "openpyxl":
        openpyxl_read(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    else:
        sys.exit("unknown command " + sys.argv[1])
