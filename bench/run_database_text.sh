#!/usr/bin/env bash
# Times readKsdb on a generated .ksdb of 1 000 000 lines against counting
# its lines, in one run, and prints the ratio (goal: within 3x).  Like is set
# against like: readKsdb's warm in-process median against the same count
# done in the same process (BM_countLines), and `wc -l` as a whole process
# beside them for reference only.  Every one of them runs on one thread.
#   bench/run_database_text.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
BENCH="$BUILD/bin/bench_database_text"
[ -x "$BENCH" ] || { echo "build $BENCH first" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
FILE="$WORK/flight.ksdb"
"$BENCH" --ksdb="$FILE" --write_only
echo "file: $FILE, $(stat -c %s "$FILE") bytes, $(wc -l < "$FILE") lines"

# wc -l: median wall time of 21 runs, process start included (as a user
# running it sees it); the first run warms the page cache for both.
wc -l "$FILE" > /dev/null
times=()
for _ in $(seq 21); do
  s=$(date +%s%N); wc -l "$FILE" > /dev/null; e=$(date +%s%N)
  times+=($(( (e - s) / 1000 )))
done
WC_US=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 11p)

"$BENCH" --ksdb="$FILE" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$WORK/bench.json" --benchmark_out_format=json | grep -E '^(memory|BM_)'

/usr/bin/python3 - "$WORK/bench.json" "$WC_US" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
wc_ms = int(sys.argv[2]) / 1000.0
def median(name):
    for b in data["benchmarks"]:
        if b["name"].startswith(name) and b.get("aggregate_name") == "median":
            scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
            return b["real_time"] * scale
    raise SystemExit("no result for " + name)
ksdb = median("BM_readKsdb")
txt = median("BM_readTxt")
count = median("BM_countLines")
print("all on one thread; in-process figures: warm, median of 5 repetitions")
print(f"line count in process (BM_countLines): {count:.1f} ms")
print(f"readKsdb: {ksdb:.1f} ms -> {ksdb / count:.2f}x the line count in process (goal <= 3x)")
print(f"readTxt:  {txt:.1f} ms -> {txt / count:.2f}x the line count in process")
print(f"for reference, wc -l as a whole process: {wc_ms:.1f} ms (median of 21, process start included; "
      f"readKsdb in process is {ksdb / wc_ms:.2f}x that)")
PY
