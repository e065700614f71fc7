#pragma once

// What several benchmarks share: placed arrays of doubles and repeatable test signals.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
    // One block, the arrays a whole number of pages plus a quarter page apart (offsets 0,
    // 1024, 2048, 3072 modulo 4096, then round again): no two of four share cache sets.
    staggered,
};

inline const char* placementName(Placement p)
{
    return p == Placement::separate ? "separate allocations (same offset mod 4096)" : "staggered (offsets k x 1 KiB mod 4096)";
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
        // Arrays of whole pages plus a quarter page, in one 4096-aligned block.
        const std::size_t pageDoubles = 4096 / sizeof(double);
        const std::size_t stride = (length + pageDoubles - 1) / pageDoubles * pageDoubles + pageDoubles / 4;
        block.reset(static_cast<double*>(std::aligned_alloc(4096, (stride * (std::size_t) count * sizeof(double) + 4095) / 4096 * 4096)));
        for (int i = 0; i < count; ++i)
        {
            double* a = block.get() + stride * (std::size_t) i;
            for (std::size_t n = 0; n < length; ++n)
                a[n] = 0.0;
            arrays.push_back(a);
        }
    }

    double* operator[](int i) const { return arrays[(std::size_t) i]; }

private:
    struct FreeBlock
    {
        void operator()(double* p) const { std::free(p); }
    };
    std::vector<std::unique_ptr<double[]>> owned;
    std::unique_ptr<double, FreeBlock> block;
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
