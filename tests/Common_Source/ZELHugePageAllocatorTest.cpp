// The allocator of the large per-listing arrays: the arrays behave as with the standard
// allocator; small blocks are heap memory that the heap's own count includes, large ones are
// mappings of their own that the allocator counts and that go back to the system the moment
// their array lets them go.

#include <ZELHugePageAllocator.h>

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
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

template <typename T>
using HugePageVector = std::vector<T, ZELHugePageAllocator<T>>;

// The state of the pages of [start, start + bytes): how many of them are in memory, or -1 when
// some of the range is not mapped at all.
long residentPages(const void* start, size_t bytes)
{
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<uintptr_t>(start) / page * page;
    const auto count = (reinterpret_cast<uintptr_t>(start) + bytes - first + page - 1) / page;
    std::vector<unsigned char> state(count);
    if (::mincore(reinterpret_cast<void*>(first), count * page, state.data()) != 0)
        return errno == ENOMEM ? -1 : -2;
    long resident = 0;
    for (const auto s : state)
        resident += s & 1;
    return resident;
}
} // namespace

TEST(ZELHugePageAllocatorTest, ArraysSmallAndLargeKeepTheirValuesAsTheyGrowAndAreCounted)
{
    for (const size_t count : { size_t(1000), size_t(1) << 20, (size_t(3) << 20) + 12345 })
    {
        SCOPED_TRACE(count);
        [[maybe_unused]] const auto heapBefore = heapInUse(); // read where the heap count sees the blocks
        const auto mappedBefore = ZELHugePageAllocatorCount::mappedBytes();
        {
            HugePageVector<uint64_t> values;
            for (size_t i = 0; i < count; ++i)
                values.push_back(i * 2654435761u);
            for (size_t i = 0; i < count; ++i)
                ASSERT_EQ(values[i], i * 2654435761u) << i;
            const size_t bytes = values.capacity() * sizeof(uint64_t);
            if (bytes >= ZELHugePageAllocator<uint64_t>::kMappedFrom)
                EXPECT_GE(ZELHugePageAllocatorCount::mappedBytes(), mappedBefore + bytes);
#if HEAP_COUNT_SEES_THE_BLOCKS
            else
                EXPECT_GE(heapInUse(), heapBefore + bytes);
#endif
        }
        EXPECT_EQ(ZELHugePageAllocatorCount::mappedBytes(), mappedBefore) << "the mapped blocks are given back";
#if HEAP_COUNT_SEES_THE_BLOCKS
        EXPECT_LT(heapInUse(), heapBefore + (size_t(1) << 20)) << "the heap's blocks are given back";
#endif
    }
}

// A listing's large arrays, made and let go again and again as listings replace each other (the
// scan's sort keys of 100,000 names are some 27 MB, the grid list's entries some 8 MB): each
// time, the array's pages are in memory while it lives and are no longer the program's once it
// is gone, whatever the heap would have kept of blocks it handed out before.
TEST(ZELHugePageAllocatorTest, ALargeBlockGoesBackToTheSystemAsItsArrayLetsItGo)
{
    for (const size_t bytes : { size_t(4) << 20, size_t(9) << 20, size_t(27) << 20, size_t(9) << 20 })
        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE(::testing::Message() << bytes << " bytes, round " << round);
            const auto mappedBefore = ZELHugePageAllocatorCount::mappedBytes();
            const void* block = nullptr;
            {
                HugePageVector<char> array(bytes, 'k');
                block = array.data();
                EXPECT_EQ(ZELHugePageAllocatorCount::mappedBytes(), mappedBefore + bytes);
                const auto pages = bytes / static_cast<size_t>(::sysconf(_SC_PAGESIZE));
                EXPECT_GE(residentPages(block, bytes), static_cast<long>(pages));
                EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % ZELHugePageAllocator<char>::kHugePage, 0u)
                    << "a large block starts on a huge page";
            }
            EXPECT_EQ(ZELHugePageAllocatorCount::mappedBytes(), mappedBefore);
            EXPECT_EQ(residentPages(block, bytes), -1) << "the block's pages are still the program's";
        }
}
