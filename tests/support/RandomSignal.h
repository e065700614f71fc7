#pragma once

#include <cmath>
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

// A repeatable IR-like signal: Gaussian noise under an exponential decay of the time constant
// (in samples), n samples long.
inline std::vector<double> decayingNoise(int n, unsigned seed, double decay = 400.0)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> d(0.0, 1.0);
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = d(rng) * std::exp(-i / decay);
    return x;
}
