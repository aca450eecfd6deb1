#!/usr/bin/env bash
# Fills fuzz/corpus-<target>/ with the committed seeds (fuzz/seeds/<target>/)
# and the test fixtures of tests/data that suit each target: text tables,
# projects and workbooks, the workbooks told apart by their first bytes
# (converted to the input form of xls_biff and xlsx_parts for those).
# Files already in a corpus are kept.  Usage: scripts/fuzz_seed.sh [targets...]
set -euo pipefail
cd "$(dirname "$0")/.."

MAX_SEED_BYTES=$((256 * 1024)) # bigger fixtures only slow the fuzzer down

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(text_decode ksdb txt csv xls xls_biff xlsx xlsx_parts project project_file)
fi

signature() { head -c 4 "$1" | od -An -tx1 | tr -d ' \n'; }

# The targets a fixture seeds.
targets_for() {
  local f="$1" sig
  sig=$(signature "$f")
  case "$sig" in
    d0cf11e0) echo xls xls_biff; return ;;
    504b0304) echo xlsx xlsx_parts; return ;;
  esac
  case "${f,,}" in
    *.ksdb) echo ksdb txt csv text_decode project project_file ;;
    *.txt) echo txt ksdb csv text_decode ;;
    *.ksp) echo project project_file text_decode ksdb ;;
    *.csv|*.tsv) echo csv txt text_decode ;;
  esac
}

wanted() {
  local t
  for t in "${targets[@]}"; do [ "$t" = "$1" ] && return 0; done
  return 1
}

add_seed() { # target file
  local dir="fuzz/corpus-$1" name
  mkdir -p "$dir"
  name="fixture-$(sha1sum "$2" | cut -c1-16)"
  if [ "$1" = xlsx_parts ]; then
    /usr/bin/python3 fuzz/xlsx_to_parts.py "$2" "$dir/$name" 2>/dev/null || true
  elif [ "$1" = xls_biff ]; then
    /usr/bin/python3 fuzz/xls_to_biff.py "$2" "$dir/$name" 2>/dev/null || true
  else
    cp -n "$2" "$dir/$name"
  fi
}

for t in "${targets[@]}"; do
  mkdir -p "fuzz/corpus-$t"
  seeds="fuzz/seeds/$t"
  [ -d "$seeds" ] || seeds="fuzz/seeds/${t%_file}" # the file reader shares its checker's seeds
  if [ -d "$seeds" ]; then
    cp -n "$seeds"/* "fuzz/corpus-$t/" 2>/dev/null || true
  fi
done

# The fixtures, and the seeds of one target for the others (an .xls seed is
# also a record stream seed, a .ksdb seed also a .txt seed ...).
while IFS= read -r -d '' f; do
  [ "$(stat -c %s "$f")" -le "$MAX_SEED_BYTES" ] || continue
  for t in $(targets_for "$f"); do
    if wanted "$t"; then add_seed "$t" "$f"; fi
  done
done < <(find tests/data fuzz/seeds -type f -print0 2>/dev/null)

for t in "${targets[@]}"; do
  printf '%-12s %6d inputs in fuzz/corpus-%s\n' "$t" "$(find "fuzz/corpus-$t" -type f | wc -l)" "$t"
done
