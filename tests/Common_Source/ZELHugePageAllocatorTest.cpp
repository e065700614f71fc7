// The allocator of the large per-listing arrays: the arrays behave as with the standard
// allocator, and their blocks are heap memory that the heap's own count includes.

#include <ZELHugePageAllocator.h>

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <vector>

// The sanitizers' allocators keep counts of their own, which the heap's count does not see.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  #define HEAP_COUNT_SEES_THE_BLOCKS 0
#elif defined(__has_feature)
  #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    #define HEAP_COUNT_SEES_THE_BLOCKS 0
  #endif
#endif
#ifndef HEAP_COUNT_SEES_THE_BLOCKS
  #define HEAP_COUNT_SEES_THE_BLOCKS 1
#endif

namespace
{
size_t heapInUse()
{
    const auto m = mallinfo2();
    return m.uordblks + m.hblkhd;
}
} // namespace

TEST(ZELHugePageAllocatorTest, ArraysSmallAndLargeKeepTheirValuesAsTheyGrowAndAreCountedByTheHeap)
{
    for (const size_t count : { size_t(1000), size_t(1) << 20, (size_t(3) << 20) + 12345 })
    {
        SCOPED_TRACE(count);
        const auto before = heapInUse();
        {
            std::vector<uint64_t, ZELHugePageAllocator<uint64_t>> values;
            for (size_t i = 0; i < count; ++i)
                values.push_back(i * 2654435761u);
            for (size_t i = 0; i < count; ++i)
                ASSERT_EQ(values[i], i * 2654435761u) << i;
#if HEAP_COUNT_SEES_THE_BLOCKS
            EXPECT_GE(heapInUse(), before + count * sizeof(uint64_t));
#endif
        }
#if HEAP_COUNT_SEES_THE_BLOCKS
        EXPECT_LT(heapInUse(), before + (size_t(1) << 20)) << "the blocks are given back";
#endif
    }
}
