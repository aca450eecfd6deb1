#!/usr/bin/env bash
# Times readKsdb on a generated .ksdb of 1 000 000 lines and readCsv on a
# generated CSV of 1 000 000 records x 10 fields against counting their lines,
# in one run, and prints the ratios (goal: within 3x).  Like is set against
# like: each reader's warm in-process median against the same count done in
# the same process (BM_countLines, BM_countCsvLines), and `wc -l` as a whole
# process beside them for reference only.  The line counts and readTxt run
# on one thread; readKsdb and readCsv read a long file on several threads,
# so they are shown both ways: as the program runs them (wall time, and the
# CPU time of all their threads summed) and held to one thread.
#   bench/run_database_text.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
BENCH="$BUILD/bin/bench_database_text"
[ -x "$BENCH" ] || { echo "build $BENCH first" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
FILE="$WORK/flight.ksdb"
CSV="$WORK/flight.csv"
"$BENCH" --ksdb="$FILE" --csv="$CSV" --write_only
echo "file: $FILE, $(stat -c %s "$FILE") bytes, $(wc -l < "$FILE") lines"
echo "file: $CSV, $(stat -c %s "$CSV") bytes, $(wc -l < "$CSV") lines"

# wc -l: median wall time of 21 runs, process start included (as a user
# running it sees it); the first run warms the page cache for both.
wc_median_us() {
  wc -l "$1" > /dev/null
  local times=() s e
  for _ in $(seq 21); do
    s=$(date +%s%N); wc -l "$1" > /dev/null; e=$(date +%s%N)
    times+=($(( (e - s) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 11p
}
WC_US=$(wc_median_us "$FILE")
WC_CSV_US=$(wc_median_us "$CSV")

"$BENCH" --ksdb="$FILE" --csv="$CSV" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$WORK/bench.json" --benchmark_out_format=json | grep -E '^(memory|BM_)'

/usr/bin/python3 - "$WORK/bench.json" "$WC_US" "$WC_CSV_US" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
wc_ms = int(sys.argv[2]) / 1000.0
wc_csv_ms = int(sys.argv[3]) / 1000.0
def median(name):
    for b in data["benchmarks"]:
        if b["name"].startswith(name) and b.get("aggregate_name") == "median":
            scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
            return b["real_time"] * scale
    raise SystemExit("no result for " + name)
ksdb = median("BM_readKsdb/")
txt = median("BM_readTxt")
def cpu(name):
    for b in data["benchmarks"]:
        if b["name"].startswith(name) and b.get("aggregate_name") == "median":
            scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
            return b["cpu_time"] * scale, int(b["parts"])
    raise SystemExit("no result for " + name)
ksdb_cpu, ksdb_parts = cpu("BM_readKsdb/")
ksdb1 = median("BM_readKsdbOneThread")
csv = median("BM_readCsv/")
csv_cpu, csv_parts = cpu("BM_readCsv/")
csv1 = median("BM_readCsvOneThread")
count = median("BM_countLines")
count_csv = median("BM_countCsvLines")
print("in-process figures: warm, median of 5 repetitions; all on one thread but readKsdb and readCsv")
print(f"line count in process (BM_countLines): {count:.1f} ms")
print(f"readKsdb on {ksdb_parts} threads: {ksdb:.1f} ms wall -> {ksdb / count:.2f}x the line count in process "
      f"(goal <= 3x); CPU time of all threads {ksdb_cpu:.1f} ms -> {ksdb_cpu / count:.2f}x")
print(f"readKsdb on one thread: {ksdb1:.1f} ms -> {ksdb1 / count:.2f}x the line count in process")
print(f"readTxt:  {txt:.1f} ms -> {txt / count:.2f}x the line count in process")
print(f"line count of the CSV in process (BM_countCsvLines): {count_csv:.1f} ms")
print(f"readCsv on {csv_parts} threads: {csv:.1f} ms wall -> {csv / count_csv:.2f}x the line count in process "
      f"(goal <= 3x); CPU time of all threads {csv_cpu:.1f} ms -> {csv_cpu / count_csv:.2f}x")
print(f"readCsv on one thread: {csv1:.1f} ms -> {csv1 / count_csv:.2f}x the line count in process")
print(f"for reference, wc -l as a whole process: {wc_ms:.1f} ms on the .ksdb, {wc_csv_ms:.1f} ms on the CSV "
      f"(median of 21, process start included; readKsdb is {ksdb / wc_ms:.2f}x that on {ksdb_parts} threads, "
      f"{ksdb1 / wc_ms:.2f}x on one, readCsv {csv / wc_csv_ms:.2f}x "
      f"that on {csv_parts} threads, {csv1 / wc_csv_ms:.2f}x on one)")
PY
