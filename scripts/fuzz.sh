#!/usr/bin/env bash
# Builds VELMORA's fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, seeds their corpora and runs
# every chosen target for the given number of seconds, all targets at once.
#
#   scripts/fuzz.sh [seconds] [targets...]     (default: 60 s, every target)
#
# Corpora grow in fuzz/corpus-<target>/; crashing, leaking, slow or
# memory-hungry inputs land in fuzz/findings-<target>/; logs in
# build-fuzz/fuzz-logs/.  VELMORA_FUZZ_WORKERS sets the processes per target
# (default: the cores less three, shared out among the targets),
# VELMORA_FUZZ_JOBS the build's parallel jobs (default: every core).
#
# The inputs are small (the seeds stay below 256 KB), so an input that makes
# a reader allocate more than VELMORA_FUZZ_MALLOC_MB in one block (default
# 512) or grow the process beyond VELMORA_FUZZ_RSS_MB (default 1024, the
# sanitizers' own overhead included) costs more than its size can justify:
# libFuzzer keeps it as a finding.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_PER_TARGET="${1:-60}"
shift || true
ALL_TARGETS=(text_decode ksdb txt csv xls xls_biff xlsx xlsx_parts project project_file)
BUILD="${VELMORA_FUZZ_BUILD:-build-fuzz}"

if ! command -v clang++ >/dev/null; then
  echo "clang is missing: scripts/setup.sh installs it" >&2
  exit 1
fi

if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_FUZZ=ON -DVELMORA_BUILD_GUI=OFF -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD" --parallel "${VELMORA_FUZZ_JOBS:-$(nproc)}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "${ALL_TARGETS[@]}"; do
    [ -x "$BUILD/fuzz/fuzz_$t" ] && targets+=("$t")
  done
fi
for t in "${targets[@]}"; do
  if [ ! -x "$BUILD/fuzz/fuzz_$t" ]; then
    echo "no fuzz target '$t' (built: $(cd "$BUILD/fuzz" && ls fuzz_* | sed 's/^fuzz_//' | tr '\n' ' '))" >&2
    exit 1
  fi
done

scripts/fuzz_seed.sh "${targets[@]}" >/dev/null

cores=$(nproc)
workers="${VELMORA_FUZZ_WORKERS:-$(( (cores - 3) / ${#targets[@]} ))}"
[ "$workers" -ge 1 ] || workers=1

mkdir -p "$BUILD/fuzz-logs"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "fuzz/corpus-$t" "fuzz/findings-$t"
  args=(-fork="$workers" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1
        -max_total_time="$SECONDS_PER_TARGET" -timeout=10
        -rss_limit_mb="${VELMORA_FUZZ_RSS_MB:-1024}" -malloc_limit_mb="${VELMORA_FUZZ_MALLOC_MB:-512}"
        -print_final_stats=1 -artifact_prefix="fuzz/findings-$t/")
  [ -f "fuzz/dict/$t.dict" ] && args+=(-dict="fuzz/dict/$t.dict")
  before=$(find "fuzz/findings-$t" -type f | wc -l)
  echo "$before" >"$BUILD/fuzz-logs/$t.before"
  ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0:abort_on_error=1" \
  LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$BUILD/fuzz/fuzz_$t" "${args[@]}" "fuzz/corpus-$t" >"$BUILD/fuzz-logs/$t.log" 2>&1 &
  pids+=($!)
  echo "fuzz_$t: $workers process(es) for ${SECONDS_PER_TARGET} s, log $BUILD/fuzz-logs/$t.log"
done

status=0
for pid in "${pids[@]}"; do wait "$pid" || true; done

printf '\n%-16s %14s %8s %8s %8s %9s\n' target executions cov ft corpus findings
for t in "${targets[@]}"; do
  log="$BUILD/fuzz-logs/$t.log"
  # Fork mode prints "#<execs>: cov: <n> ft: <n> corp: <n> ..." lines; the last one is the total.
  last=$(grep -E '^#[0-9]+: cov: ' "$log" | tail -n 1 || true)
  execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
  cov=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$last")
  ft=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$last")
  corp=$(find "fuzz/corpus-$t" -type f | wc -l)
  new=$(( $(find "fuzz/findings-$t" -type f | wc -l) - $(cat "$BUILD/fuzz-logs/$t.before") ))
  printf '%-16s %14s %8s %8s %8s %9s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$corp" "$new"
  if [ "$new" -gt 0 ]; then
    status=1
    find "fuzz/findings-$t" -type f -newer "$BUILD/fuzz-logs/$t.before" | head -n 10 | sed 's/^/    /'
  fi
done
exit $status
