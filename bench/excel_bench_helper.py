#!/usr/bin/python3
"""Inputs and competitors of bench/run_database_excel.sh.

  excel_bench_helper.py make-xlsx FILE [ROWS COLS]   write the .xlsx (openpyxl, write-only mode)
  excel_bench_helper.py openpyxl FILE [REPEAT]       seconds to iterate every value, read-only mode
  excel_bench_helper.py compare XLSX BIN JSON...      time the other tools on XLSX and set them
                                                    against VELMORA's figures: whole processes against
                                                    velmora-batch (in BIN), in-process figures against
                                                    the benchmarks' JSON

Like is set against like: a whole process (started cold, page cache warm)
against a whole process, the runs of the programs taking turns; a warm
in-process figure against a warm in-process figure.  Each line says which
it is, and how many threads the program reads with.
"""
import os
import resource
import statistics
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


def processes(runs, commands):
    """Whole-process times of each (label, command), the commands taking
    turns after one warm-up run each: {label: (best, median, median CPU)}
    in seconds, CPU being user + system of the process and its threads."""
    devnull = subprocess.DEVNULL
    for _, command in commands:
        subprocess.run(command, check=True, stdout=devnull)
    walls = {label: [] for label, _ in commands}
    cpus = {label: [] for label, _ in commands}
    for _ in range(runs):
        for label, command in commands:
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            start = time.perf_counter()
            subprocess.run(command, check=True, stdout=devnull)
            walls[label].append(time.perf_counter() - start)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpus[label].append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
    return {label: (min(walls[label]), statistics.median(walls[label]), statistics.median(cpus[label]))
            for label, _ in commands}


def compare(xlsx, bin_dir, *json_files):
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

    threads = min(8, os.cpu_count() or 1)
    velmora_xlsx = seconds("BM_ReadXlsx")
    velmora_xls = seconds("BM_ReadXls")
    zlib_in = seconds("BM_InflateSheetZlib")
    libzip_in = seconds("BM_InflateSheetLibzip")
    sheet = "xl/worksheets/sheet1.xml"
    runs = 11
    whole = processes(runs, [
        ("velmora-batch", [os.path.join(bin_dir, "velmora-batch"), "table", xlsx]),
        ("zlib", [os.path.join(bin_dir, "zlib_floor"), xlsx, sheet]),
        ("unzip", ["unzip", "-p", xlsx, sheet]),
    ])
    slow = processes(2, [("xlsx2csv", ["xlsx2csv", xlsx, "--ignore-formats", "float"])])
    out = subprocess.run([sys.executable, __file__, "openpyxl", xlsx, "1"], check=True, capture_output=True, text=True)
    openpyxl_s = float(out.stdout.split()[0])

    vb, vm, vc = whole["velmora-batch"]
    zb, zm, zc = whole["zlib"]
    ub, um, uc = whole["unzip"]
    xb, xm, xc = slow["xlsx2csv"]
    print()
    print("Reading %s (first sheet, every value)" % xlsx)
    print("VELMORA inflates on 1 thread and parses the rows on up to %d more; velmora-batch table makes its lines"
          " on up to %d threads; every other program here uses 1 (hence CPU beside wall time)." % (threads, threads))
    print("Whole processes (cold process, warm page cache; %d runs each taking turns, xlsx2csv 2):" % runs)
    print("  %-46s %12s %12s %12s" % ("", "best", "median", "median CPU"))
    row = "  %-46s %10.3f s %10.3f s %10.3f s"
    print(row % ("velmora-batch table > /dev/null", vb, vm, vc))
    print(row % ("zlib alone inflating the sheet (zlib_floor)", zb, zm, zc))
    print(row % ("unzip -p sheet1.xml > /dev/null", ub, um, uc))
    print(row % ("xlsx2csv --ignore-formats float", xb, xm, xc))
    print("  velmora-batch takes %.2fx (best) / %.2fx (median) zlib alone inflating the sheet (goal <= 1x)"
          % (vb / zb, vm / zm))
    print("  velmora-batch takes %.2fx (best) / %.2fx (median) unzip -p (goal <= 2x)" % (vb / ub, vm / um))
    print("  velmora-batch is %.1fx (best) / %.1fx (median) faster than xlsx2csv (goal >= 8x)" % (xb / vb, xm / vm))
    print("In process (warm; Google Benchmark means over 2 s, openpyxl best of 1 after its import):")
    print("  %-46s %9.3f s" % ("VELMORA readExcel (.xlsx)", velmora_xlsx))
    print("  %-46s %9.3f s   VELMORA takes %5.2fx that" % ("zlib alone inflating the sheet", zlib_in, velmora_xlsx / zlib_in))
    print("  %-46s %9.3f s   VELMORA takes %5.2fx that" % ("libzip inflating the sheet (zip_fread)", libzip_in, velmora_xlsx / libzip_in))
    print("  %-46s %9.3f s   VELMORA is %6.1fx faster (goal >= 20x)" % ("openpyxl read-only, all values", openpyxl_s, openpyxl_s / velmora_xlsx))
    print("  %-46s %9.3f s" % ("VELMORA readExcel (.xls, 65536 x 7)", velmora_xls))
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
        compare(sys.argv[2], sys.argv[3], *sys.argv[4:])
    elif sys.argv[1] == "openpyxl":
        openpyxl_read(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    else:
        sys.exit("unknown command " + sys.argv[1])
