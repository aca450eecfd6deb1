#pragma once
// Deterministic inputs shared by the numeric tests.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::test {

// A sine over `periods` periods plus uniform noise of the given amplitude from
// a fixed 64-bit linear congruential generator, so every run sees the same data.
inline std::vector<double> noisySine(std::size_t n, double periods = 3.0, double noise = 0.1, double offset = 0.0)
{
    std::vector<double> y(n);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const double pi = 3.14159265358979323846;
    for (std::size_t j = 0; j < n; ++j) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double u = double(state >> 11) * 0x1p-53 - 0.5;
        y[j] = offset + std::sin(2.0 * pi * periods * double(j) / double(n)) + noise * u;
    }
    return y;
}

} // namespace velmora::test
