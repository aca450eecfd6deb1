#!/usr/bin/env bash
# Runs bench_numeric and compare_numeric.py in one go and prints VELMORA's
# times over numpy's, scipy's and std::from_chars' as ratios (below 1: faster).
# Usage: bench/run_numeric.sh [build-dir]   (default build/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build}"
bench="$build/bin/bench_numeric"
if [ ! -x "$bench" ]; then
  echo "no $bench; build first (cmake --build $build)" >&2
  exit 1
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/velmora.json" --benchmark_out_format=json
/usr/bin/python3 "$here/compare_numeric.py" --json "$out/other.json"

/usr/bin/python3 - "$out/velmora.json" "$out/other.json" <<'PY'
import json, sys
ours = json.load(open(sys.argv[1]))
other = json.load(open(sys.argv[2]))
unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
median = {}
for b in ours["benchmarks"]:
    if b.get("aggregate_name") == "median":
        median[b["run_name"]] = b["real_time"] * unit[b["time_unit"]]

def row(label, mine, theirs, goal):
    print(f"{label:<44} {mine:9.2f} ms {theirs:9.2f} ms   ratio {mine / theirs:5.2f}   goal {goal}")

print()
print(f"{'':<44} {'VELMORA':>12} {'other':>12}")
row("mnk N=65535 m=10 / numpy polyfit+polyval", median["BM_Mnk/10/real_time"], other["numpy_lsm_ms"], "< 1")
row("spline N=65535 / scipy CubicSpline natural", median["BM_Spline/real_time"], other["scipy_spline_ms"], "<= 0.33")
row("CM 1M cells / std::from_chars alone", median["BM_CM/real_time"], median["BM_FromChars/real_time"], "<= 2")
row("CM 1M comma cells / std::from_chars alone", median["BM_CM_Comma/real_time"], median["BM_FromChars/real_time"], "(info)")
PY
