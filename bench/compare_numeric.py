#!/usr/bin/python3
"""Times numpy's polyfit/polyval/polyder and scipy's natural CubicSpline on the
inputs bench_numeric.cpp generates, and writes the medians as JSON."""
import argparse
import json
import statistics
import time
import warnings

import numpy as np
from scipy.interpolate import CubicSpline

N = 65535
DEGREE = 10
SUB_POINTS = 50
MASK = (1 << 64) - 1


def noisy_sine(n):
    """sin over three periods plus uniform noise of amplitude 0.1 from the same
    64-bit linear congruential generator as bench_numeric.cpp."""
    noise = np.empty(n)
    state = 0x9E3779B97F4A7C15
    for j in range(n):
        state = (state * 6364136223846793005 + 1442695040888963407) & MASK
        noise[j] = (state >> 11) * 2.0 ** -53 - 0.5
    j = np.arange(n, dtype=np.float64)
    return np.sin(2.0 * np.pi * 3.0 * j / n) + 0.1 * noise


def median_seconds(fn, runs):
    fn()  # warm up
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t0)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--json", help="write the results here")
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()

    y = noisy_sine(N)
    x = np.arange(N, dtype=np.float64)
    u = (np.arange(SUB_POINTS * (N - 1), dtype=np.float64) + 1.0) / SUB_POINTS

    def lsm():
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            c = np.polyfit(x, y, DEGREE)
        values = np.polyval(c, x)
        derivs = np.polyval(np.polyder(c), x)
        return values, derivs

    def spline():
        cs = CubicSpline(x, y, bc_type="natural")
        return cs(u), cs(u, 1)

    results = {
        "numpy_lsm_ms": 1e3 * median_seconds(lsm, args.runs),
        "scipy_spline_ms": 1e3 * median_seconds(spline, args.runs),
        "numpy_version": np.__version__,
    }
    import scipy
    results["scipy_version"] = scipy.__version__
    text = json.dumps(results, indent=2)
    if args.json:
        with open(args.json, "w") as f:
            f.write(text + "\n")
    print(text)


if __name__ == "__main__":
    main()
