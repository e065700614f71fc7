#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__linux__)
  #include <sys/mman.h>
  #include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
  #define ZEL_HUGE_PAGE_LEAK_CHECKED 1
#elif defined(__has_feature)
  #if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
    #define ZEL_HUGE_PAGE_LEAK_CHECKED 1
  #endif
#endif
#if defined(ZEL_HUGE_PAGE_LEAK_CHECKED)
  #include <sanitizer/lsan_interface.h>
#endif

// An allocator for the large arrays that are made afresh for each long listing (the grid list's
// entries of 100,000 files, the folder scan's sort keys). Such an array's memory comes new from
// the system, one page fault for each 4 KB page it touches; a large block is mapped on its own,
// aligned to the 2 MB of a huge page, and asked for as huge pages before it is first touched, so
// that it takes one fault for each 2 MB. It is unmapped when the array lets it go: the memory
// goes back to the system at once, whatever the heap holds around it, and the heap's own memory
// never carries the huge-page advice (small blocks put later where a large one was would each
// hold a whole huge page). Smaller blocks, and every block where the system maps no such blocks,
// come from the heap as usual.
//
// The blocks mapped here are counted (mappedBytes), beside the heap's own count.
//
// Threading: the allocator keeps no state but the count, an atomic, so any thread may use it: the
// grid list on the message thread, the browser's scan on its worker, the releaser of a listing.
struct ZELHugePageAllocatorCount
{
    // Bytes of the blocks mapped by the allocator and not yet given back.
    static std::size_t mappedBytes() noexcept { return mapped().load(std::memory_order_relaxed); }

    static std::atomic<std::size_t>& mapped() noexcept
    {
        static std::atomic<std::size_t> bytes { 0 };
        return bytes;
    }
};

template <typename T>
struct ZELHugePageAllocator
{
    using value_type = T;

    static constexpr std::size_t kHugePage = std::size_t(2) << 20;
    // Below this a block is left to the heap: mapping it on its own would cost more than its
    // faults.
    static constexpr std::size_t kMappedFrom = 2 * kHugePage;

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
        if (bytes < kMappedFrom)
            return static_cast<T*>(::operator new(bytes));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        // A mapping a huge page longer than the block, cut to the block at a huge page's start.
        const std::size_t length = mappedLength(bytes);
        void* area = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(area);
        const auto aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
        if (aligned > start)
            ::munmap(area, aligned - start);
        if (const auto tail = start + length + kHugePage - (aligned + length); tail > 0)
            ::munmap(reinterpret_cast<void*>(aligned + length), tail);
        auto* block = reinterpret_cast<void*>(aligned);
        ::madvise(block, length, MADV_HUGEPAGE); // advice only
        ZELHugePageAllocatorCount::mapped().fetch_add(length, std::memory_order_relaxed);
  #if defined(ZEL_HUGE_PAGE_LEAK_CHECKED)
        // The leak checker looks for pointers in the heap, not in mappings of the program's own.
        __lsan_register_root_region(block, length);
  #endif
        return static_cast<T*>(block);
#else
        return static_cast<T*>(::operator new(bytes));
#endif
    }

    void deallocate(T* block, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (bytes >= kMappedFrom)
        {
            const std::size_t length = mappedLength(bytes);
  #if defined(ZEL_HUGE_PAGE_LEAK_CHECKED)
            __lsan_unregister_root_region(block, length);
  #endif
            ::munmap(block, length);
            ZELHugePageAllocatorCount::mapped().fetch_sub(length, std::memory_order_relaxed);
            return;
        }
#endif
        ::operator delete(block);
    }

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

#if defined(__linux__)
private:
    // The block's length in whole pages.
    static std::size_t mappedLength(std::size_t bytes) noexcept
    {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        return (bytes + page - 1) / page * page;
    }
#endif
};
