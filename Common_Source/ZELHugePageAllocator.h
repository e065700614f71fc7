#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__linux__)
  #include <sys/mman.h>
#endif

// An allocator for the large arrays that are made afresh for each long listing (the grid list's
// entries of 100,000 files, the folder scan's sort keys). Such an array's memory usually comes
// new from the system, one page fault for each 4 KB page it touches; the whole 2 MB pages that
// lie inside a large block are asked for as huge pages before the block is first touched, so
// they take one fault each. The block itself is an ordinary one from the heap: the heap counts
// it as before, and where the system gives no huge pages it works the same.
template <typename T>
struct ZELHugePageAllocator
{
    using value_type = T;

    // Below this a block holds no whole huge page often enough to be worth the advice.
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;
    static constexpr std::size_t kAdvisedFrom = 2 * kHugePage;

    ZELHugePageAllocator() noexcept = default;
    template <typename U>
    ZELHugePageAllocator(const ZELHugePageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        auto* block = static_cast<T*>(::operator new(bytes));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (bytes >= kAdvisedFrom)
        {
            const auto start = reinterpret_cast<std::uintptr_t>(block);
            const auto first = (start + kHugePage - 1) / kHugePage * kHugePage;
            const auto end = (start + bytes) / kHugePage * kHugePage;
            if (end > first)
                madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE); // advice only
        }
#endif
        return block;
    }

    void deallocate(T* block, std::size_t) noexcept { ::operator delete(block); }

    template <typename U>
    bool operator==(const ZELHugePageAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const ZELHugePageAllocator<U>&) const noexcept
    {
        return false;
    }
};
