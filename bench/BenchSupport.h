#pragma once

// What several benchmarks share: placed arrays of doubles and repeatable test signals.

#include "FFT/ZELFftArena.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace bench
{
// How a set of equal arrays lies in memory. Where arrays start modulo 4096 bytes decides
// whether a transform's strided accesses to several of them fall into the same cache sets.
enum class Placement
{
    // Each array its own allocation of at least 128 KiB, as separate std::vector<double>s of
    // 16384 get them: the allocator maps each from fresh pages, so all start at the same
    // offset modulo 4096.
    separate,
    // From one ZELFftArena, as the engine places the arrays it transforms: each array 128
    // bytes further modulo 4096 than the one before, so no two share cache sets.
    staggered,
};

inline const char* placementName(Placement p)
{
    return p == Placement::separate ? "separate allocations (same offset mod 4096)" : "staggered as the engine places them";
}

class PlacedArrays
{
public:
    PlacedArrays(int count, std::size_t length, Placement placement)
    {
        if (placement == Placement::separate)
        {
            for (int i = 0; i < count; ++i)
            {
                owned.emplace_back(new double[length]());
                arrays.push_back(owned.back().get());
            }
            return;
        }
        arena = std::make_unique<ZELFftArena>((std::size_t) count, length);
        for (int i = 0; i < count; ++i)
            arrays.push_back(arena->take());
    }

    double* operator[](int i) const { return arrays[(std::size_t) i]; }

private:
    std::vector<std::unique_ptr<double[]>> owned;
    std::unique_ptr<ZELFftArena> arena;
    std::vector<double*> arrays;
};

// A decaying noise burst, as an IR looks: n samples, the first `length` of them non-zero.
inline std::vector<double> decayingNoise(int n, int length, unsigned seed, double decaySamples = 800.0)
{
    std::vector<double> x((std::size_t) n, 0.0);
    std::mt19937 rng(seed);
    std::normal_distribution<double> d(0.0, 1.0);
    for (int i = 0; i < length && i < n; ++i)
        x[(std::size_t) i] = d(rng) * std::exp(-i / decaySamples);
    return x;
}
} // namespace bench
