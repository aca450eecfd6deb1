#!/usr/bin/env bash
# VELMORA's start-up against a minimal Qt Widgets window built with the same
# flags (bench/startup_minimal.cpp): the time from the process's start to
# the first paint of its first window, and the whole process's time when it
# ends right there, under QT_QPA_PLATFORM=offscreen and under xvfb-run (one X
# server for all runs).  Best and median of RUNS runs (default 21), the two
# programs taking turns.  Goal: VELMORA within 1.5x the minimal window.
# Both programs are built by this project with the same compiler and link
# flags.  VELMORA builds its main window right after the start window's
# first paint, so a second table under each platform also counts that: the
# time until the event loop first has nothing queued after the first paint.
#
#   bench/run_startup.sh [RUNS]        VELMORA_BUILD_DIR picks the build (build/)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${VELMORA_BUILD_DIR:-build}"
RUNS="${1:-21}"
if [ ! -d "$BUILD" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" --target velmora startup_minimal
BIN="$PWD/$BUILD/bin"
HELPER="$PWD/bench/startup_bench_helper.py"

echo "Both programs built in $BUILD with the same compiler and link flags."
echo
echo "Start-up to the first painted window, QT_QPA_PLATFORM=offscreen, $RUNS runs each"
QT_QPA_PLATFORM=offscreen /usr/bin/python3 "$HELPER" "$RUNS" \
  "minimal window=$BIN/startup_minimal" "velmora=$BIN/velmora"
echo
echo "The same until the first idle moment after that paint (VELMORA's main window built), offscreen"
QT_QPA_PLATFORM=offscreen /usr/bin/python3 "$HELPER" --until-idle "$RUNS" \
  "minimal window=$BIN/startup_minimal" "velmora=$BIN/velmora"
echo
echo "Start-up to the first painted window, xvfb-run 1600x1000x24, $RUNS runs each"
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/python3 "$HELPER" "$RUNS" \
  "minimal window=$BIN/startup_minimal" "velmora=$BIN/velmora"
echo
echo "The same until the first idle moment after that paint (VELMORA's main window built), xvfb-run"
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/python3 "$HELPER" --until-idle "$RUNS" \
  "minimal window=$BIN/startup_minimal" "velmora=$BIN/velmora"
