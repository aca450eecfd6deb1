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

# The comparison is fair only with the same compiler and flags: printed from
# the build's own compile commands and link rules.
/usr/bin/python3 - "$BUILD" <<'PY'
import json, re, shlex, sys
build = sys.argv[1]
def options(command):
    words, kept, skip = shlex.split(command), [], False
    for w in words[1:]:
        if skip:
            skip = False
        elif w in ("-o", "-c", "-isystem", "-I"):
            skip = True
        elif not w.startswith(("-I", "-D")) and not w.endswith(".cpp"):
            kept.append(w)
    return words[0], " ".join(kept)
compiled = {}
for entry in json.load(open(build + "/compile_commands.json")):
    for name, source in (("velmora", "app/velmora_main.cpp"), ("minimal", "bench/startup_minimal.cpp")):
        if entry["file"].endswith(source):
            compiled[name] = options(entry["command"])
linked = {}
rules = open(build + "/build.ninja").read()
for name, target in (("velmora", "bin/velmora"), ("minimal", "bin/startup_minimal")):
    block = re.search(r"^build %s: .*?\n((?:  .*\n)*)" % re.escape(target), rules, re.M)
    flags = dict(re.findall(r"^  (FLAGS|LINK_FLAGS) = (.*)$", block.group(1), re.M)) if block else {}
    linked[name] = (flags.get("FLAGS", ""), flags.get("LINK_FLAGS", ""))
if compiled.get("velmora") == compiled.get("minimal") and linked["velmora"] == linked["minimal"]:
    print("Same compiler and flags for both: %s %s; linked with: %s" %
          (compiled["velmora"] + (" ".join(f for f in linked["velmora"] if f),)))
else:
    print("The two programs are NOT built alike: compiled %s, linked %s" % (compiled, linked))
PY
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
