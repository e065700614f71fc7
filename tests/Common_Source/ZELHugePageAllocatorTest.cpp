// The allocator of the large per-listing arrays: the arrays behave as with the standard
// allocator, and their blocks are heap memory that the heap's own count includes.

#include <ZELHugePageAllocator.h>

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <vector>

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
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
            // The sanitizers' allocators keep counts of their own.
            EXPECT_GE(heapInUse(), before + count * sizeof(uint64_t));
#endif
        }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        EXPECT_LT(heapInUse(), before + (size_t(1) << 20)) << "the blocks are given back";
#endif
    }
}
