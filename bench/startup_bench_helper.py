#!/usr/bin/python3
"""Times programs from their start to the first paint of their first window.

  startup_bench_helper.py [--until-idle] RUNS LABEL=COMMAND...

Each command runs RUNS times, the commands taking turns (after one warm-up
run each, not counted), with VELMORA_EXIT_AFTER_FIRST_PAINT set so that the
program ends right after that paint (main/first_paint.h) and VELMORA_LAUNCH_NS
the moment it was started.  Prints, per command, the best and the median of
the time to the first paint (as the program measured it) and of the whole
process's wall time, and each one's ratio to the first command's.

With --until-idle the programs go on after the first paint until their event
loop first has nothing queued (VELMORA_EXIT_AFTER_FIRST_PAINT=idle): what a
program builds behind its first window is then counted too, and the table
gives the time to that moment instead of the whole process's.
"""
import os
import shlex
import statistics
import subprocess
import sys
import time


def run_once(command, until_idle):
    env = dict(os.environ, VELMORA_EXIT_AFTER_FIRST_PAINT="idle" if until_idle else "1")
    env["VELMORA_LAUNCH_NS"] = str(time.monotonic_ns())
    start = time.perf_counter()
    out = subprocess.run(command, env=env, check=True, capture_output=True, text=True).stdout
    wall = time.perf_counter() - start
    paint = idle = None
    for line in out.splitlines():
        if line.startswith("first-paint-ms "):
            paint = float(line.split()[1]) / 1000.0
        elif line.startswith("idle-ms "):
            idle = float(line.split()[1]) / 1000.0
    if paint is None:
        sys.exit("%s printed no first-paint time" % command[0])
    if until_idle:
        if idle is None:
            sys.exit("%s printed no idle time" % command[0])
        return paint, idle
    return paint, wall


def main():
    args = sys.argv[1:]
    until_idle = args[0] == "--until-idle"
    if until_idle:
        args = args[1:]
    runs = int(args[0])
    commands = []
    for entry in args[1:]:
        label, _, command = entry.partition("=")
        commands.append((label, shlex.split(command)))
    samples = {label: ([], []) for label, _ in commands}
    for label, command in commands:
        run_once(command, until_idle)  # warm-up: caches, fonts
    for _ in range(runs):
        for label, command in commands:
            paint, wall = run_once(command, until_idle)
            samples[label][0].append(paint)
            samples[label][1].append(wall)
    base = commands[0][0]
    bp, bw = samples[base]
    second = ("idle best", "idle median") if until_idle else ("process best", "process median")
    print("  %-22s %14s %14s %14s %14s" % (("", "paint best", "paint median") + second))
    for label, _ in commands:
        p, w = samples[label]
        print("  %-22s %11.1f ms %11.1f ms %11.1f ms %11.1f ms" %
              (label, min(p) * 1e3, statistics.median(p) * 1e3, min(w) * 1e3, statistics.median(w) * 1e3))
        if label != base:
            print("  %-22s %13.2fx %13.2fx %13.2fx %13.2fx" %
                  ("  ratio to " + base, min(p) / min(bp), statistics.median(p) / statistics.median(bp),
                   min(w) / min(bw), statistics.median(w) / statistics.median(bw)))


if __name__ == "__main__":
    main()
