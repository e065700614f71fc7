#pragma once

#include <cstddef>
#include <memory>

// Working arrays of doubles for code that transforms several arrays at once, placed so that
// they do not share cache sets.
//
// Arrays of a power-of-two length allocated one by one all start at the same offset modulo
// 4096 bytes (large blocks come from fresh pages). The transform's strided passes then send the
// rows of its input and output arrays into the same few sets of the first-level cache, where
// they evict each other, and loads wait on unrelated stores whose addresses match in their low
// 12 bits. An arena hands out its arrays from one block, each starting kSpacing bytes further
// modulo 4096 than the one before: the first kSlots arrays, and any kSlots in a row, start in
// different cache sets. Callers hand out the arrays that are transformed together next to
// each other.
//
// Every array is aligned to 64 bytes and zeroed. The arena is built once and never grows.
//
// An arena of a huge page (2 MB) or more is placed on huge pages where the system gives them
// on request: zeroing it then takes a few page faults instead of one for each 4 KB page (the
// series mix's 12 MB took 50-100 ms of faults on a virtual machine, 3 ms on huge pages), and
// the transforms' strided passes over it need far fewer address translations.
class ZELFftArena
{
public:
    static constexpr std::size_t kSpacing = 128;
    static constexpr std::size_t kSlots = 4096 / kSpacing;

    // Room for `arrays` arrays of `length` doubles each.
    ZELFftArena(std::size_t arrays, std::size_t length);

    // The next array of `length` doubles; null once the arena is full.
    double* take();

    std::size_t length() const noexcept { return arrayLength; }
    std::size_t taken() const noexcept { return handedOut; }

private:
    struct Release
    {
        std::size_t alignment; // of the block
        void operator()(double* p) const noexcept;
    };

    std::unique_ptr<double, Release> block;
    std::size_t arrayLength = 0, capacity = 0, stride = 0, handedOut = 0;
};
