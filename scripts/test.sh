#!/usr/bin/env bash
# Installs what is missing, builds VELMORA into build/ and runs the whole test
# suite offscreen; then builds the suite with AddressSanitizer (leak checking
# on) and UndefinedBehaviorSanitizer into build-asan/ and runs it again.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh all
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

echo "== Tests"
(cd build && ctest --output-on-failure --parallel "$jobs")

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_BENCH=OFF > /dev/null
cmake --build build-asan --parallel "$jobs"
export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build-asan && ctest --output-on-failure --parallel "$jobs")
