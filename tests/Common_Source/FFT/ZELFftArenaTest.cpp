#include "FFT/ZELFftArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

// Arrays handed out together start in different cache sets (different offsets modulo 4096),
// are aligned to cache lines, zeroed, do not overlap, and the arena never hands out more
// than it holds.
TEST(ZELFftArenaTest, ArraysStartInDifferentCacheSets)
{
    constexpr std::size_t length = 16384;
    ZELFftArena arena(ZELFftArena::kSlots + 2, length);
    std::set<std::uintptr_t> offsets;
    double* previous = nullptr;
    for (std::size_t i = 0; i < ZELFftArena::kSlots + 2; ++i)
    {
        double* a = arena.take();
        ASSERT_NE(a, nullptr);
        const auto address = reinterpret_cast<std::uintptr_t>(a);
        EXPECT_EQ(address % 64, 0u);
        if (i < ZELFftArena::kSlots)
        {
            EXPECT_TRUE(offsets.insert(address % 4096).second) << "array " << i;
        }
        if (previous != nullptr)
        {
            EXPECT_GE(a - previous, (std::ptrdiff_t) length);
        }
        EXPECT_EQ(a[0], 0.0);
        EXPECT_EQ(a[length - 1], 0.0);
        a[length - 1] = 1.0; // the whole array is the caller's
        previous = a;
    }
    EXPECT_EQ(arena.take(), nullptr);
    EXPECT_EQ(arena.taken(), ZELFftArena::kSlots + 2);
}
