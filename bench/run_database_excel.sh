#!/usr/bin/env bash
# Reads the same workbooks with VELMORA and with the other tools, in one run:
# a 100 000 x 20 .xlsx (written by openpyxl in write-only mode) against zlib
# alone inflating its sheet (bench/zlib_floor.cpp), unzip, xlsx2csv and
# openpyxl's read-only iteration, and a 65 536 x 7 .xls
# (Spreadsheet::WriteExcel).  Whole processes are set against whole
# processes (velmora-batch table), in-process figures against in-process
# ones (bench_database_excel).  The inputs are made once and kept in
# bench/out/.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=bench/out
BUILD="${VELMORA_BUILD_DIR:-build}"
XLSX="$OUT/flight_100k_20.xlsx"
XLS="$OUT/flight_65536_7.xls"
mkdir -p "$OUT"

if [ ! -s "$XLSX" ]; then
  echo "Writing $XLSX (openpyxl, takes a while)"
  /usr/bin/python3 bench/excel_bench_helper.py make-xlsx "$OUT/partial.xlsx" 100000 20
  mv "$OUT/partial.xlsx" "$XLSX"
fi
if [ ! -s "$XLS" ]; then
  echo "Writing $XLS (Spreadsheet::WriteExcel)"
  perl tests/data/make_excel_fixtures.pl --bench "$XLS"
fi

if [ ! -d "$BUILD" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" --target bench_database_excel velmora-batch zlib_floor

export VELMORA_BENCH_XLSX="$PWD/$XLSX" VELMORA_BENCH_XLS="$PWD/$XLS"
# Speed first; each peak-memory run in a process of its own, since memory
# freed by an earlier run stays resident and would hide the peak.
"$BUILD/bin/bench_database_excel" --benchmark_filter='BM_(Read|Inflate|Format)' \
  --benchmark_out="$OUT/bench_database_excel.json" --benchmark_out_format=json "$@"
for kind in Xlsx Xls; do
  "$BUILD/bin/bench_database_excel" --benchmark_filter="BM_PeakMemory$kind/" \
    --benchmark_out="$OUT/bench_database_excel_memory_$kind.json" --benchmark_out_format=json
done
/usr/bin/python3 bench/excel_bench_helper.py compare "$XLSX" "$BUILD/bin" "$OUT/bench_database_excel.json" \
  "$OUT/bench_database_excel_memory_Xlsx.json" "$OUT/bench_database_excel_memory_Xls.json"
