#pragma once

#include <random>
#include <vector>

// A repeatable uniform random signal in [-amplitude, amplitude].
inline std::vector<double> randomSignal(int n, unsigned seed, double amplitude = 1.0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-amplitude, amplitude);
    std::vector<double> x(static_cast<size_t>(n));
    for (auto& v : x)
        v = d(rng);
    return x;
}
