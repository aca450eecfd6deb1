#!/usr/bin/python3
"""Inputs and competitors of bench/run_database_excel.sh.

  excel_bench_helper.py make-xlsx FILE [ROWS COLS]   write the .xlsx (openpyxl, write-only mode)
  excel_bench_helper.py openpyxl FILE [REPEAT]       seconds to iterate every value, read-only mode
  excel_bench_helper.py compare XLSX JSON...          time the other tools on XLSX and set them
                                                    against VELMORA's figures in the benchmarks' JSON
"""
import json
import random
import subprocess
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


def best_of(runs, command, **kwargs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, **kwargs)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def compare(xlsx, *json_files):
    bench = {}
    for json_file in json_files:
        with open(json_file) as f:
            report = json.load(f)
        bench.update({b["name"].split("/")[0]: b for b in report["benchmarks"]
                      if b.get("run_type", "iteration") == "iteration"})

    def seconds(name):
        b = bench[name]
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        return b["real_time"] * scale

    velmora_xlsx = seconds("BM_ReadXlsx")
    velmora_xls = seconds("BM_ReadXls")
    devnull = subprocess.DEVNULL
    unzip = best_of(5, ["unzip", "-p", xlsx, "xl/worksheets/sheet1.xml"], stdout=devnull)
    xlsx2csv = best_of(2, ["xlsx2csv", xlsx, "--ignore-formats", "float"], stdout=devnull)
    out = subprocess.run([sys.executable, __file__, "openpyxl", xlsx, "1"], check=True, capture_output=True, text=True)
    openpyxl_s = float(out.stdout.split()[0])

    print()
    print("Reading %s (first sheet, every value)" % xlsx)
    print("  %-44s %9.3f s" % ("VELMORA readExcel (.xlsx)", velmora_xlsx))
    print("  %-44s %9.3f s   VELMORA is %6.1fx faster (goal >= 20x)" % ("openpyxl read-only, all values", openpyxl_s, openpyxl_s / velmora_xlsx))
    print("  %-44s %9.3f s   VELMORA is %6.1fx faster (goal >= 8x)" % ("xlsx2csv --ignore-formats float", xlsx2csv, xlsx2csv / velmora_xlsx))
    print("  %-44s %9.3f s   VELMORA takes %5.2fx the floor (goal <= 2x)" % ("unzip -p sheet1.xml > /dev/null (floor)", unzip, velmora_xlsx / unzip))
    print("  %-44s %9.3f s" % ("VELMORA readExcel (.xls, 65536 x 7)", velmora_xls))
    for name in ("BM_PeakMemoryXlsx", "BM_PeakMemoryXls"):
        b = bench[name]
        print("  %-44s peak %6.1f MiB for %6.1f MiB of cell text: %.2f of the limit 2 x text + 60 MiB"
              % (name[len("BM_PeakMemory"):] + " peak memory", b["peak_MiB"], b["text_MiB"], b["peak/limit"]))
    g, p = bench["BM_FormatGeneral"], bench["BM_FormatPrintf15G"]
    print("  %-44s %6.1fx the speed of snprintf %%.15G" % ("General number format", g["items_per_second"] / p["items_per_second"]))


if __name__ == "__main__":
    if sys.argv[1] == "make-xlsx":
        make_xlsx(sys.argv[2], *(int(a) for a in sys.argv[3:5]))
    elif sys.argv[1] == "compare":
        compare(sys.argv[2], *sys.argv[3:])
    elif sys.argv[1] == "openpyxl":
        openpyxl_read(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    else:
        sys.exit("unknown command " + sys.argv[1])
